// The font dialog: family (from fontconfig), style, size, effects and a sample.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/fltkfonts.h"
#include "platform/fonts/fontlist.h"
#include "platform/ui/scale.h"
#include "platform/x11/commondialogs_fltk.h"
#include "platform/x11/dialogkit.h"

namespace {
// In styleindex() order, bit 1 bold and bit 0 italic; update() decodes the selected row by the
// same bits, so the three must change together.
const char* const stylenames[4] = {"標準", "斜体", "太字", "太字 斜体"};
constexpr int sizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

int styleindex(tfontstyles s) { return ((s & fsBold) ? 2 : 0) + ((s & fsItalic) ? 1 : 0); }

// Folds ASCII letters only: other bytes, such as those of Japanese names in UTF-8, must match
// exactly. Folding never changes a length, so unequal sizes can be rejected first.
bool samefolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Draws the sample text in the chosen family, style and size.
class tfontsample : public Fl_Box, public tscaledwidget {
 public:
  tfontsample(int x, int y, int w, int h) : Fl_Box(FL_DOWN_BOX, x, y, w, h, nullptr) {}
  tfontchoice font;

  void draw() override {
    draw_box(FL_DOWN_BOX, FL_WHITE);
    int style = 0;
    if (font.style & fsBold) style += FL_BOLD;
    if (font.style & fsItalic) style += FL_ITALIC;
    // Relies on a family's regular, bold, italic and bold italic faces sitting in consecutive
    // slots, as FL_BOLD is 1 and FL_ITALIC 2.
    const Fl_Font slot = Fl_Font(fltkfamily(font.name) + style);
    // Points to pixels at 96 dpi, rounded down before scaling: 10 points give 960 / 72 = 13, and
    // 26 at scale 2.
    int px = font.size * 96 / 72 * scale();
    if (px < 1) px = 1;
    fl_push_clip(x() + 2, y() + 2, w() - 4, h() - 4);
    fl_font(slot, px);
    fl_color(FL_BLACK);
    const char* text = "AaBbYyZz";
    int tw = int(fl_width(text));
    // fl_draw() takes the baseline, so the descent is taken off the bottom of the centred line.
    int tx = x() + (w() - tw) / 2, ty = y() + (h() + fl_height()) / 2 - fl_descent();
    fl_draw(text, tx, ty);
    // The added 1 keeps the line visible at small sizes: 13 pixels give a thickness of 1, 28 give
    // 3.
    if (font.style & fsUnderline) fl_rectf(tx, ty + 1, tw, px / 14 + 1);
    if (font.style & fsStrikeOut) fl_rectf(tx, ty - px / 3, tw, px / 14 + 1);
    fl_pop_clip();
  }
};

// The text fields, style list and check boxes hold the state; update() gathers it into choice_ and
// the sample after each change. Setting a field or a list row from code runs no callback in FLTK,
// so fields and lists can update each other without looping.
class tfontdialogwindow {
 public:
  tfontdialogwindow(const tfontchoice& font, bool latinonly) : win_(460, 292, "フォント"), choice_(font) {
    families_ = fontfamilylist(installedfontfaces(), latinonly);
    // Widgets made from here until win_.end() become children of win_, which deletes them; each
    // inner group must end before the next widget, or that widget would land inside it.
    name_ = new Fl_Input(8, 24, 170, 22, "フォント名(&F):");
    familylist_ = new Fl_Hold_Browser(8, 46, 170, 150);
    style_ = new Fl_Input(186, 24, 110, 22, "スタイル(&Y):");
    stylelist_ = new Fl_Hold_Browser(186, 46, 110, 150);
    size_ = new Fl_Int_Input(304, 24, 60, 22, "サイズ(&S):");
    sizelist_ = new Fl_Hold_Browser(304, 46, 60, 150);
    ok_ = new Fl_Return_Button(372, 24, 80, 24, "OK");
    cancel_ = new Fl_Button(372, 54, 80, 24, "キャンセル");
    auto* effects = new Fl_Group(8, 222, 170, 62, "文字飾り");
    effects->box(FL_ENGRAVED_BOX);
    strike_ = new Fl_Check_Button(16, 228, 150, 24, "取り消し線(&K)");
    underline_ = new Fl_Check_Button(16, 254, 150, 24, "下線(&U)");
    effects->end();
    auto* samplegroup = new Fl_Group(186, 222, 266, 62, "サンプル");
    samplegroup->box(FL_ENGRAVED_BOX);
    sample_ = new tfontsample(194, 228, 250, 50);
    samplegroup->end();
    win_.end();
    usedialogfont(&win_);
    scaledialog(&win_, displayscale());
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(name_), static_cast<Fl_Widget*>(style_),
                         static_cast<Fl_Widget*>(size_)})
      w->align(FL_ALIGN_TOP_LEFT);
    effects->align(FL_ALIGN_TOP_LEFT);
    samplegroup->align(FL_ALIGN_TOP_LEFT);
    // Only the list changes the style, which lets update() read the row and ignore this text.
    style_->readonly(1);

    for (const auto& f : families_) familylist_->add(f.c_str());
    for (const char* s : stylenames) stylelist_->add(s);
    for (int s : sizes) sizelist_->add(std::to_string(s).c_str());

    name_->value(choice_.name.c_str());
    selectfamily();
    stylelist_->value(styleindex(choice_.style) + 1);
    style_->value(stylenames[styleindex(choice_.style)]);
    size_->value(std::to_string(choice_.size).c_str());
    selectsize();
    strike_->value((choice_.style & fsStrikeOut) ? 1 : 0);
    underline_->value((choice_.style & fsUnderline) ? 1 : 0);

    name_->when(FL_WHEN_CHANGED);
    size_->when(FL_WHEN_CHANGED);
    name_->callback([](Fl_Widget*, void* d) { static_cast<tfontdialogwindow*>(d)->typedname(); }, this);
    size_->callback([](Fl_Widget*, void* d) { static_cast<tfontdialogwindow*>(d)->typedsize(); }, this);
    familylist_->callback([](Fl_Widget*, void* d) { static_cast<tfontdialogwindow*>(d)->pickedfamily(); }, this);
    stylelist_->callback([](Fl_Widget*, void* d) { static_cast<tfontdialogwindow*>(d)->pickedstyle(); }, this);
    sizelist_->callback([](Fl_Widget*, void* d) { static_cast<tfontdialogwindow*>(d)->pickedsize(); }, this);
    strike_->callback([](Fl_Widget*, void* d) { static_cast<tfontdialogwindow*>(d)->update(); }, this);
    underline_->callback([](Fl_Widget*, void* d) { static_cast<tfontdialogwindow*>(d)->update(); }, this);
    ok_->callback([](Fl_Widget*, void* d) { static_cast<tfontdialogwindow*>(d)->confirm(); }, this);
    // Leaves confirmed_ false, so run() reports a cancel.
    cancel_->callback([](Fl_Widget* w, void*) { w->window()->hide(); });
    update();
  }

  bool run(tfontchoice& font) {
    runmodal(&win_);
    if (!confirmed_) return false;
    font = choice_;
    return true;
  }

 private:
  // The first match wins and the typed spelling stays in the field. A name not in the list clears
  // the selection but is still accepted.
  void selectfamily() {
    for (std::size_t i = 0; i < families_.size(); ++i)
      if (samefolded(families_[i], name_->value())) {
        familylist_->value(int(i) + 1);
        familylist_->middleline(int(i) + 1);
        return;
      }
    familylist_->deselect();
  }
  void selectsize() {
    int v = std::atoi(size_->value());
    // A size not in the list, such as 13, must not leave the old row selected.
    sizelist_->deselect();
    for (int i = 0; i < int(std::size(sizes)); ++i)
      if (sizes[i] == v) sizelist_->value(i + 1);
  }
  void typedname() {
    selectfamily();
    update();
  }
  void typedsize() {
    selectsize();
    update();
  }
  void pickedfamily() {
    int i = familylist_->value();
    if (i > 0) name_->value(familylist_->text(i));
    update();
  }
  void pickedstyle() {
    int i = stylelist_->value();
    if (i > 0) style_->value(stylenames[i - 1]);
    update();
  }
  void pickedsize() {
    int i = sizelist_->value();
    if (i > 0) size_->value(sizelist_->text(i));
    update();
  }
  // The choice as the fields show it.
  void update() {
    choice_.name = name_->value();
    int s = std::atoi(size_->value());
    // An empty field reads as 0; like other sizes outside 1 to 999, it leaves the last good one in
    // choice_.
    if (s >= 1 && s <= 999) choice_.size = s;
    // Row 4 gives 3, both bold and italic; with no row selected the style is regular.
    int st = stylelist_->value() > 0 ? stylelist_->value() - 1 : 0;
    tfontstyles style = 0;
    if (st & 2) style |= fsBold;
    if (st & 1) style |= fsItalic;
    if (strike_->value()) style |= fsStrikeOut;
    if (underline_->value()) style |= fsUnderline;
    choice_.style = style;
    sample_->font = choice_;
    sample_->redraw();
  }
  void confirm() {
    update();
    // Read again from the field, because update() silently keeps the last good size: with 12
    // erased, choice_ still says 12, but the field gives 0 and the dialog stays open.
    int s = std::atoi(size_->value());
    if (choice_.name.empty() || s < 1 || s > 999) {
      fl_beep();
      (choice_.name.empty() ? static_cast<Fl_Widget*>(name_) : size_)->take_focus();
      return;
    }
    confirmed_ = true;
    win_.hide();
  }

  Fl_Double_Window win_;
  tfontchoice choice_;
  std::vector<std::string> families_;
  Fl_Input* name_;
  Fl_Hold_Browser* familylist_;
  Fl_Input* style_;
  Fl_Hold_Browser* stylelist_;
  Fl_Int_Input* size_;
  Fl_Hold_Browser* sizelist_;
  Fl_Return_Button* ok_;
  Fl_Button* cancel_;
  Fl_Check_Button* strike_;
  Fl_Check_Button* underline_;
  tfontsample* sample_;
  bool confirmed_ = false;
};
}  // namespace

// The window and its widgets live for this one call; font supplies the initial choice and is
// overwritten only on a confirmed one.
bool runfontdialog(tfontchoice& font, bool latinonly) {
  tfontdialogwindow dialog(font, latinonly);
  return dialog.run(font);
}
