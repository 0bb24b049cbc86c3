// The property wizard's controls: the frame (page list, notebook, page label,
// buttons, status bar) and the fourteen pages with their texts.
#include <initializer_list>

#include "dialogs/_propertywizardform.h"
#include "dialogs/colordialogex.h"
#include "dialogs/colorpalettebutton.h"
#include "dialogs/gaugesample.h"
#include "dialogs/place.h"
#include "dialogs/simpletreeview.h"
#include "platform/ui/commondialogs.h"

// The order is a contract: the index of a row is also that of its panel in host_.monitors and its
// box in monitorcboxes. Rows 0 to 5 go on page 2 and rows 6 to 12 on page 3. The first text must
// be unique, since the gauge editor finds the panel by it.
const std::array<tpropertymonitor, twizardhost::monitorcount> propertymonitors{{
    {"FPS", "fpscbox", "フレームレート(&F)", "このプログラムの現在のフレームレート。"},
    {"システム経過時間", "passedtimecbox", "システム経過時間(&M)", "OSを起動してから経過した時間。"},
    {"バッテリ残量", "batteryrestcbox", "バッテリ残量(&B)", "内蔵バッテリの残量（存在する場合のみ）。"},
    {"CPU負荷", "CPULoadCBox", "CPU負荷(&I)", "CPUの稼働率、および負荷。"},
    {"ページフォルトカウント", "PageFaultCountCBox", "ページフォルトカウント(&T)", "スワップイン、およびスワップアウト。"},
    {"スレッドカウント", "threadcountcbox", "スレッドカウント(&H)", "OSが管理する総スレッド数。"},
    {"システムリソース", "FreeSystemResourceCBox", "システムリソース(&S)", "システムリソースの残量。"},
    {"GDIリソース", "FreeGDIResourceCBox", "GDIリソース(&D)", "GDIリソースの残量。"},
    {"USERリソース", "FreeUserResourceCBox", "USERリソース(&U)", "USERリソースの残量。"},
    {"アロケート済メモリサイズ", "AllocatedMemorySizeCBox", "アロケート済メモリサイズ(&L)", "アロケートされているメモリの総量。"},
    {"空きメモリサイズ", "FreeMemorySizeCBox", "空きメモリサイズ(&F)", "空きメモリの総量。"},
    {"スワップファイルサイズ", "SwapFileSizeCBox", "スワップファイルサイズ(&W)", "スワップファイルのサイズ。"},
    {"VCacheサイズ", "DiskCacheSizeCBox", "VCacheサイズ(&A)", "ディスクキャッシュのサイズ。"},
}};

// Feeds both the page list and the notebook, which keeps their indexes equal. buildpages addresses
// pages by number, so a caption inserted in the middle shifts the contents of the pages after it.
const std::array<const char*, 14> propertypagecaptions{
    "導入",         "概要",       "表示要素0",     "表示要素1", "ゲージエディタ", "リフレッシュレート", "CPUロード下限補正",
    "空きメモリ計測方法", "セルフターミネート", "パネル配置方向", "透過処理",   "エフェクト",     "鏡像対策",           "対Winamp防御"};

namespace {
// Distance in pixels from one text line's top to the next.
constexpr int lineheight = 16;

// Returns the label so that caption() can link it to a control.
tlabel* text(tform* form, twincontrol* page, int left, int top, const char* caption) {
  auto* l = place<tlabel>(form, page, nullptr, left, top, 0, 0);
  l->setCaption(caption);
  return l;
}

// Lines of one paragraph, one label each; returns the top of the next line.
int lines(tform* form, twincontrol* page, int top, std::initializer_list<const char*> texts) {
  for (const char* t : texts) {
    if (*t) text(form, page, 8, top, t);  // an empty line parts two paragraphs
    // Empty strings advance too: five entries starting at 8, one of them empty, make four labels
    // and return 8 + 5 * 16 = 88.
    top += lineheight;
  }
  return top;
}

// A caption whose accelerator focuses the control beside it.
void caption(tform* form, twincontrol* page, int left, int top, const char* caption, twidget* control) {
  tlabel* l = text(form, page, left, top, caption);
  // A label cannot take the focus, so the letter after "&" passes it to this control. The control
  // must therefore be created before its caption.
  l->FocusControl = control;
}
}  // namespace

// Called once from the constructor, before the general binding of handlers. Only the check boxes
// and swatches are bound here, because their handlers need to know which box or swatch was used.
// The frame comes first, then the notebook's pages, then their contents, as each needs its parent.
void Tpropertywizardform::buildpages() {
  // FormCreate builds the profile's name from this one, so it must be set before that runs.
  setname("propertywizardform");
  setCaption("プロパティウィザード - Property Wizard");
  setBorderStyle(bsDialog);
  setClientWidth(449);
  setClientHeight(331);
  // Lets the form see keys before the focused control does, which the Ctrl+Tab handling in
  // FormKeyDown depends on.
  KeyPreview = true;
  tfont f;
  f.setName("ＭＳ Ｐゴシック");
  // A negative height asks for the character height without internal leading: 12 pixels, or 9
  // points at 96 dpi.
  f.setHeight(-12);
  setFont(f);

  PropertyListCBox = place<tcombobox>(this, this, "PropertyListCBox", 8, 8, 433, 20);
  // More than the 14 captions, so the list opens without scrolling.
  PropertyListCBox->DropDownCount = 16;
  propertynote = place<tnotebook>(this, this, "propertynote", 8, 36, 433, 234);
  PageLabel = place<tlabel>(this, this, "PageLabel", 8, 284, 0, 0);
  PageLabel->setCaption("Property: 0/0");
  // A copy, so the form's own font stays without underline.
  tfont underlined = f;
  underlined.setStyle(fsUnderline);
  // The three buttons differ only in name, left edge and caption. The last ends at 360 + 81 = 441,
  // in line with the notebook's right edge at 8 + 433.
  auto button = [&](const char* name, int left, const char* caption) {
    auto* b = place<tbutton>(this, this, name, left, 278, 81, 25);
    b->setCaption(caption);
    b->setFont(underlined);
    return b;
  };
  PrevButton = button("PrevButton", 186, "<< 戻る(&P)");
  NextButton = button("NextButton", 272, "次へ(&N)");
  CloseButton = button("CloseButton", 360, "閉じる(&C)");
  // Enter and Esc both press this button. As changes act at once, Esc closes the wizard without
  // undoing anything.
  CloseButton->setDefault(true);
  CloseButton->setCancel(true);
  StatusBar = place<tstatusbar>(this, this, "StatusBar", 0, 0, 0, 0);
  StatusBar->setPanels({{"", 50}});
  fontdialog = new tfontdialog(this);
  fontdialog->setname("fontdialog");
  fontdialog->AnsiOnly = true;
  colordialogex = new tcolordialogex(this);
  colordialogex->setname("colordialogex");

  // Holds the pages by number, so page[4] below is the page whose caption has index 4.
  std::array<tpage*, 14> page{};
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = propertynote->addPage(propertypagecaptions[i]);

  lines(this, page[0], 8,
        {"ダウンロードいただき誠にありがとうございます。", "このウィザードでは1問1答の形式で全てのプロパティを設定できます。",
         "", "プログラムの概要をつかむため、初めて使用される方は全てのプロパティを設", "定してみることをお勧めします。"});
  lines(this, page[1], 8,
        {"プロパティウィザードは基本的に1問1答ですが、上のコンボボックスにより任意", "のページを開くこともできます。", "",
         "初めてご使用になる方は、このまま「次へ」をクリックして下さい。"});

  // Pages 2 and 3: a check box per monitor with its description at its right.
  for (int p = 0; p < 2; ++p) {
    text(this, page[2 + p], 8, 8, "モニタするパフォーマンスの要素を指定して下さい。");
    // Six and seven rows make up the thirteen monitors; a new monitor needs a change here as well
    // as in the table.
    int first = p == 0 ? 0 : 6, count = p == 0 ? 6 : 7;
    for (int i = 0; i < count; ++i) {
      // The third row of the second page (p = 1, i = 2) is monitor 6 + 2 = 8 at top 32 + 48 = 80.
      int m = first + i, top = 32 + i * 24;
      auto* box = place<tcheckbox>(this, page[2 + p], propertymonitors[m].checkbox, 16, top, 184, 20);
      box->setCaption(propertymonitors[m].caption);
      // m is captured by value, so each box keeps its own monitor number after the loop has moved
      // on.
      box->OnClick = [this, m](tobject*) { monitorcboxClick(m); };
      monitorcboxes[m] = box;
      // Three pixels lower than the box, to bring the text level with the box's caption.
      text(this, page[2 + p], 204, top + 3, propertymonitors[m].description);
    }
    // The sixth row ends at 32 + 5 * 24 + 20 = 172, so this line at 184 stands clear of it.
    if (p == 0) text(this, page[2], 8, 32 + 6 * 24 + 8, "次ページへ続きます。");
  }

  // Page 4: the gauge editor.
  text(this, page[4], 8, 8, "ハイカラー以上の環境ではゲージの色、フォントなどを変更できます。");
  configrationlist = place<tsimpletreeview>(this, page[4], "configrationlist", 8, 28, 193, 177);
  configrationlist->setIndent(19);
  // Keeps the chosen monitor marked in the tree while the focus is on a swatch or font button.
  configrationlist->HideSelection = false;
  // One shared handler serves the four swatches; the captured s tells it which one was
  // double-clicked.
  auto swatch = [&](const char* name, int left, int top) {
    auto* s = place<tcolorpalettebutton>(this, page[4], name, left, top, 20, 20);
    s->setTabStop(true);  // keyboard users reach the swatches too
    s->OnDblClick = [this, s](tobject*) { colorpalettebuttonDblClick(s); };
    return s;
  };
  gaugeleftcolorpalettebutton = swatch("gaugeleftcolorpalettebutton", 330, 34);
  gaugerightcolorpalettebutton = swatch("gaugerightcolorpalettebutton", 382, 34);
  caption(this, page[4], 216, 37, "ゲージ色(&L)", gaugeleftcolorpalettebutton);
  text(this, page[4], 355, 37, "L-R");
  caption(this, page[4], 405, 37, "(&R)", gaugerightcolorpalettebutton);
  // Plain text, since the button beside it carries its own accelerator.
  text(this, page[4], 216, 77, "タイトルフォント");
  changetitlefontbutton = place<tbutton>(this, page[4], "changetitlefontbutton", 330, 72, 72, 23);
  changetitlefontbutton->setCaption("変更(&I)");
  titlecolorpalettebutton = swatch("titlecolorpalettebutton", 330, 108);
  caption(this, page[4], 216, 111, "タイトルフォント色(&T)", titlecolorpalettebutton);
  text(this, page[4], 216, 149, "要素フォント");
  changevaluefontbutton = place<tbutton>(this, page[4], "changevaluefontbutton", 330, 144, 72, 23);
  changevaluefontbutton->setCaption("変更(&A)");
  valuecolorpalettebutton = swatch("valuecolorpalettebutton", 330, 180);
  caption(this, page[4], 216, 183, "要素フォント色(&V)", valuecolorpalettebutton);

  // The question pages: text, then a caption and its drop-down list.
  auto combo = [&](tpage* pg, const char* name, int left, int top, int width, std::vector<std::string> items) {
    // The order of the items is part of their meaning: the change handlers work with the index,
    // not the text.
    auto* c = place<tcombobox>(this, pg, name, left, top, width, 20);
    c->setItems(items);
    return c;
  };
  std::vector<std::string> rates;
  // Sixty items, "01fps" to "60fps", so index i stands for i + 1 frames per second; FormCreate and
  // limitrefreshratecboxChange both count on this.
  for (int i = 1; i <= 60; ++i) rates.push_back((i < 10 ? "0" : "") + std::to_string(i) + "fps");

  // y is the top of the line after the text, and the controls hang from it. Three lines give 8 +
  // 48 = 56, so the list sits at 68 and its caption at 71. A line added to the text moves them
  // down by itself.
  int y = lines(this, page[5], 8,
                {"パフォーマンスモニタのリフレッシュレートを設定して下さい。",
                 "リフレッシュレートを高くするとよりリアルタイムな情報を得ることができますが、", "そのぶん処理は重くなります。"});
  limitrefreshratecbox = combo(page[5], "limitrefreshratecbox", 150, y + 12, 100, rates);
  limitrefreshratecbox->DropDownCount = 12;
  caption(this, page[5], 16, y + 15, "リフレッシュレート(&R)", limitrefreshratecbox);

  // One line gives y = 24: the list at 32, its caption at 35 and the explanation from 68.
  y = lines(this, page[6], 8, {"CPUロードに下限補正を行うかどうかを指定して下さい。"});
  processingmodecbox = combo(page[6], "processingmodecbox", 150, y + 8, 120, {"使用しない", "使用する"});
  caption(this, page[6], 16, y + 11, "下限補正(&F)", processingmodecbox);
  lines(this, page[6], y + 44,
        {"詳しい原因は不明ですが、パフォーマンスカウンタに異常が起き、CPUロードの下",
         "限値が底上げされたような状況（60～80%前後より下がらなくなる）に陥ることがあ", "るようです。",
         "上記のような症状が現れる場合、この機能を使用して下さい。取得値に補正を行",
         "い、ある程度正確な値を取得できるようになります。"});

  // The question takes five lines, so y is 88 and the list stands at 100.
  y = lines(this, page[7], 8,
            {"未アロケートメモリの計測方法を指定して下さい。", "Windowsでは使用されていないメモリは動的にVCacheに回されます。よって単に",
             "空きメモリ量だけを表示してもあまり意味がありません。", "このオプションを指定するとVCache領域を含めて空きメモリ量を計測するように",
             "なります。"});
  freememorycalculatetypecbox =
      combo(page[7], "freememorycalculatetypecbox", 150, y + 12, 180, {"VCache領域を含めない", "VCache領域を含める"});
  caption(this, page[7], 16, y + 15, "計測方法(&A)", freememorycalculatetypecbox);

  y = lines(this, page[8], 8, {"リソースが10%を切った際にプログラムを自動終了させる事ができます。"});
  // Starts at 230 instead of 150 to leave room for the long caption.
  selfterminatecbox = combo(page[8], "selfterminatecbox", 230, y + 8, 100, {"無効", "有効"});
  caption(this, page[8], 16, y + 11, "ローリソースセルフターミネート(&L)", selfterminatecbox);
  lines(this, page[8], y + 44,
        {"この機能は残リソース低下によってWindowsが操作不能になったとき、再起動に", "必要な最低限のリソースを提供します。",
         "この機能はQuellixだけでなくVantorの名を冠する全てのプログラムに適用され",
         "ます（リソースが10%を切ると全VantorXプログラムが同時に終了します）。"});

  y = lines(this, page[9], 8, {"パネルの配置方向を選択して下さい。"});
  // Index 1 is the vertical layout, as verticalcboxChange and FormCreate assume.
  verticalcbox = combo(page[9], "verticalcbox", 150, y + 8, 120, {"横置きにする", "縦置きにする"});
  caption(this, page[9], 16, y + 11, "配置方向(&L)", verticalcbox);

  y = lines(this, page[10], 8, {"パネルのバック／フォアグラウンドを透過させることができます。"});
  // The three lists stand 30 pixels apart, at 32, 62 and 92. In each of them index 1 turns the
  // panel property on.
  transparentbackgroundcbox = combo(page[10], "transparentbackgroundcbox", 140, y + 8, 100, {"実体", "透過"});
  caption(this, page[10], 16, y + 11, "バックグラウンド(&B)", transparentbackgroundcbox);
  transparentforegroundcbox = combo(page[10], "transparentforegroundcbox", 140, y + 38, 100, {"実体", "透過"});
  caption(this, page[10], 16, y + 41, "フォアグラウンド(&F)", transparentforegroundcbox);
  transparentbackgroundhalftonecbox =
      combo(page[10], "transparentbackgroundhalftonecbox", 140, y + 68, 100, {"100%透過", "50%透過"});
  caption(this, page[10], 16, y + 71, "透過深度(&T)", transparentbackgroundhalftonecbox);
  // The two samples are fixed, one transparent and one solid, for comparison; the lists on this
  // page do not alter them.
  transparentsample = place<tgaugesample>(this, page[10], "transparentsample", 264, y + 8, 73, 30);
  transparentsample->setTransparent(true);
  text(this, page[10], 344, y + 16, "透過");
  solidsample = place<tgaugesample>(this, page[10], "solidsample", 264, y + 48, 73, 30);
  solidsample->setTransparent(false);
  text(this, page[10], 344, y + 56, "実体");
  // Beside the pictures, in their column: two lines, as one would not fit the page.
  text(this, page[10], 264, y + 88, "どのような組み合わせでも");
  text(this, page[10], 264, y + 104, "負荷は同じです。");

  y = lines(this, page[11], 8, {"エフェクトの有効／無効を設定できます。"});
  // Index 0 is off and index 1 on, for both lists on this page.
  gaugevisiblecbox = combo(page[11], "gaugevisiblecbox", 150, y + 8, 80, {"なし", "あり"});
  caption(this, page[11], 16, y + 11, "ゲージ(&G)", gaugevisiblecbox);
  interlacecbox = combo(page[11], "interlacecbox", 150, y + 38, 80, {"なし", "あり"});
  caption(this, page[11], 16, y + 41, "インターレース(&I)", interlacecbox);

  y = lines(this, page[12], 8,
            {"起動時、不特定の場所に残像現象が発生することがあります。", "これは何らかのバグですが、現在のところ原因が分かっていません。",
             "この問題への当面の対策として、起動時にデスクトップを再描画するという処理を", "行うことができます。"});
  // Choosing an item only stores the flag; nothing is redrawn at that moment, as the text below
  // the list tells the user.
  erasemirrorcbox = combo(page[12], "erasemirrorcbox", 150, y + 8, 80, {"しない", "する"});
  caption(this, page[12], 16, y + 11, "起動時再描画(&M)", erasemirrorcbox);
  lines(this, page[12], y + 44,
        {"上記のような現象が発生しない場合は「しない」を選択して下さい。", "設定した値は次回起動時より有効です。"});

  y = lines(this, page[13], 8,
            {"VantorXプロセスとWinampを同時に稼働させていると稀に例外が出ます。",
             "QuellixおよびOmbrelでの発生率が非常に高いことからパネル更新の頻度が高",
             "ければ高いほど例外の発生率も増していると思われます。", "この現象に妥当な発生理由はありません。"});
  // Four lines of text put y at 72, so the list is at 80 and the closing remark at 116.
  againstwinampmodecbox = combo(page[13], "againstwinampmodecbox", 150, y + 8, 80, {"無効", "有効"});
  caption(this, page[13], 16, y + 11, "対Winamp防御(&A)", againstwinampmodecbox);
  lines(this, page[13], y + 44, {"本機構はWinampプロセス存在時全てのパネル更新を放棄させます。"});

  // Tab order: the frame first, then the page's controls, then the buttons.
  int order = 0;
  // Gives 0 to 4 in the order of these lines; a new frame control takes its place in the order by
  // where its line is put.
  PropertyListCBox->setTabOrder(order++);
  propertynote->setTabOrder(order++);
  PrevButton->setTabOrder(order++);
  NextButton->setTabOrder(order++);
  CloseButton->setTabOrder(order++);
}
