// The main window's menu, its commands, keys, mouse and layout.
#include "gauge/displayhelpers.h"
#include "gauge/gaugepanel.h"
#include "panels/batteryrestpanel.h"
#include "panels/cpuloadpanel.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/messages.h"
#include "shell/_mainform.h"
#include "shell/striplayout.h"
#include "shell/wizardlink.h"
#include "util/systemhelpers.h"

// Builds the menu tree in the order of the item calls, and keeps a pointer only to the items that
// other code needs later. No check mark is set here, because MainPopupMenuPopup works them out
// each time the menu opens.
void Tmainform::createmenu() {
  MainPopupMenu = new tpopupmenu(this);
  MainPopupMenu->setname("MainPopupMenu");
  MainPopupMenu->OnPopup = [this](tobject* s) { MainPopupMenuPopup(s); };
  tmenuitem* root = MainPopupMenu->Items();
  using handler = void (Tmainform::*)(tobject*);
  auto item = [this](tmenuitem* parent, const char* name, const char* caption, handler h = nullptr, int shortcut = 0) {
    auto* m = new tmenuitem(this, parent, name, caption, shortcut);
    // Separators and submenu parents pass no handler and get no OnClick. Every other item runs its
    // handler first and then savesoon, so the handlers below change state without asking for a
    // save themselves. A command called directly, as FormKeyDown calls HelpButtonClick, skips that
    // save.
    if (h)
      m->OnClick = [this, h](tobject* s) {
        (this->*h)(s);
        savesoon();
      };
    return m;
  };
  changebatteryrestpaneldisplaymodebutton =
      item(root, "changebatteryrestpaneldisplaymodebutton", "バッテリ残量の割合／時間切り替え(&B)",
           &Tmainform::changebatteryrestpaneldisplaymodebuttonClick);
  KZ1 = item(root, "KZ1", "デフォルトカラーに戻す(&Z)", &Tmainform::KZ1Click);
  item(root, "N1", "-");
  CallPropertyButton =
      item(root, "CallPropertyButton", "プロパティ(&R)...", &Tmainform::CallPropertyButtonClick, scCtrl + 'R');
  KE1 = item(root, "KE1", "イベント(&E)...", &Tmainform::KE1Click, scCtrl + 'E');
  K1 = item(root, "K1", "リフレッシュレート(&M)...");
  K1fpsS1 = item(K1, "K1fpsS1", "1fps(&S)", &Tmainform::K1fpsS1Click);
  K1fpsS2 = item(K1, "K1fpsS2", "5fps(&M)", &Tmainform::K1fpsS2Click);
  K30fpsF1 = item(K1, "K30fpsF1", "30fps(&F)", &Tmainform::K30fpsF1Click);
  againstwinampmodebutton =
      item(root, "againstwinampmodebutton", "対Winamp防御(&S)", &Tmainform::againstwinampmodebuttonClick);
  item(root, "N3", "-");
  hidebutton = item(root, "hidebutton", "隠す／最小化(&I)", &Tmainform::hidebuttonClick);
  stayontopbutton = item(root, "stayontopbutton", "常に手前に表示(&T)", &Tmainform::stayontopbuttonClick);
  lockmovebutton = item(root, "lockmovebutton", "ウインドウ移動をロック(&L)", &Tmainform::lockmovebuttonClick);
  KD1 = item(root, "KD1", "位置合わせ(&D)");
  KU1 = item(KD1, "KU1", "画面上端(&T)", &Tmainform::KU1Click);
  KB1 = item(KD1, "KB1", "画面下端(&B)", &Tmainform::KB1Click);
  KL1 = item(KD1, "KL1", "画面左端(&L)", &Tmainform::KL1Click);
  KR1 = item(KD1, "KR1", "画面右端(&R)", &Tmainform::KR1Click);
  item(KD1, "N5", "-");
  defaultsizingbutton =
      item(KD1, "defaultsizingbutton", "全ゲージをデフォルトサイズに戻す(&Z)", &Tmainform::defaultsizingbuttonClick);
  verticalbutton = item(root, "verticalbutton", "縦に並べる(&F) ", &Tmainform::verticalbuttonClick);
  transparentbackgroundbutton = item(root, "transparentbackgroundbutton", "バックパネル透過(&A)",
                                     &Tmainform::transparentbackgroundbuttonClick);
  transparentforegroundbutton = item(root, "transparentforegroundbutton", "フォアグラウンド透過(&O)",
                                     &Tmainform::transparentforegroundbuttonClick);
  transparentbackgroundhalftonebutton = item(root, "transparentbackgroundhalftonebutton", "ハーフトーン(&N)",
                                             &Tmainform::transparentbackgroundhalftonebuttonClick);
  item(root, "N2", "-");
  HelpButton = item(root, "HelpButton", "ヘルプ(&H)...", &Tmainform::HelpButtonClick);
  VersionButton = item(root, "VersionButton", "バージョン情報(&V)...", &Tmainform::VersionButtonClick);
  QuitButton = item(root, "QuitButton", "終了(&Q)", &Tmainform::QuitButtonClick);
}

// Reads the state afresh at each opening, so a change made outside the menu shows too. The three
// transparency marks come from cpuloadpanel alone, which stands for all panels because the
// matching click handlers also take their new value from it.
void Tmainform::MainPopupMenuPopup(tobject*) {
  againstwinampmodebutton->Checked = againstwinampmode;
  transparentbackgroundbutton->Checked = cpuloadpanel->TransparentBackground();
  transparentforegroundbutton->Checked = cpuloadpanel->TransparentForeground();
  transparentbackgroundhalftonebutton->Checked = cpuloadpanel->TransparentBackgroundHalftone();
  lockmovebutton->Checked = lockmove;
  stayontopbutton->Checked = stayontop();
  hidebutton->Checked = !Visible();
  // In tervomode the item is greyed, so the strip cannot be hidden from this menu.
  hidebutton->Enabled = !tervomode;
  verticalbutton->Checked = fvertical;
}

// --- keys and mouse ----------------------------------------------------------

void Tmainform::KeyDown(int& key, tshiftstate shift) {
  // The menu's shortcuts work on the window without opening it.
  if (MainPopupMenu->IsShortCut(key, shift)) {
    // The key is passed by reference: zeroing it marks it as used, and the early return keeps the
    // base class from acting on the same press, for example Ctrl+R.
    key = 0;
    return;
  }
  ttransparentprimaryform::KeyDown(key, shift);
}

void Tmainform::FormKeyDown(tobject*, int& key, tshiftstate shift) {
  // Function key codes are consecutive, so F1 + 9 is F10.
  constexpr int F10 = vk::F1 + 9;
  if ((key == F10 && (shift & ssShift)) || key == vk::Escape) {
    MainPopupMenu->PopupComponent = this;
    // This has to come before Popup, which takes the window's corner from Left() and Top() as they
    // stand after this call.
    refreshplace();
    MainPopupMenu->Popup(Left(), Top());
  } else if (key == vk::F1) {
    HelpButtonClick(this);
  }
}

// Acts as a drag by the title bar would, unless lockmove is set. The position is packed with y in
// the high 16 bits and x in the low 16. The mask on x matters when x is negative: x = -1, y = 2
// gives 0x0002FFFF, while an unmasked -1 would set the high bits and wipe out y.
void Tmainform::FormMouseMove(tobject*, tshiftstate shift, int x, int y) {
  // The window manager drags the whole strip, from wherever it was picked up.
  if ((shift & ssLeft) && !lockmove) receivemessage(WM_SYSCOMMAND, SC_MOVE + HTCAPTION, (y << 16) | (x & 0xFFFF));
}

void Tmainform::PopupTrayMenu(int x, int y) {
  MainPopupMenu->PopupComponent = this;
  MainPopupMenu->Popup(x, y);
}

// --- layout ----------------------------------------------------------------

void Tmainform::layoutpanels() {
  // The origin is 4 units in and 1 down, times the scale: at scale 2 the first panel starts at (8,
  // 2). In tervomode the frame's size is added so that the panels start inside it.
  int x = 4 * PixelScale(), y = PixelScale();
  if (tervomode) {
    x += framewidth;
    y += frameheight;
  }
  int n = visiblepanelcount();
  std::vector<trect> r = layoutstrip(n, ClientWidth(), ClientHeight(), fvertical, x, y, PixelScale());
  // k counts rectangles and i counts panels, and k moves on only for a visible panel, so a hidden
  // one leaves no gap. With panels 0 and 2 visible, they take r[0] and r[1]. The test against
  // r.size() also ends the loop at once when no panel is visible.
  std::size_t k = 0;
  for (int i = 0; i < panelcount && k < r.size(); ++i) {
    tgaugepanel* p = panel(i);
    if (!p->Visible()) continue;
    const trect& b = r[k++];
    p->SetBounds(b.left, b.top, b.width(), b.height());
  }
}

void Tmainform::defaultsizingbuttonClick(tobject*) {
  int n = visiblepanelcount();
  // Without panels the default size would be a sliver 4 units wide in a row, or a column of height
  // 0, so the window keeps its present size.
  if (n == 0) return;
  tpoint size = defaultstripsize(n, fvertical, PixelScale());
  setClientWidth(size.x);
  setClientHeight(size.y);
  // Must follow both size changes, since layoutpanels divides up the current ClientWidth and
  // ClientHeight.
  layoutpanels();
  // A strip docked at the right edge and turned horizontal would run off its monitor.
  trect r = keepwhollyon(desktop().monitors(), {Left(), Top(), Left() + Width(), Top() + Height()});
  if (r.left != Left() || r.top != Top()) SetBounds(r.left, r.top, Width(), Height());
}

// To the edges of the monitor the window is on (the one it overlaps most).
void Tmainform::dock(int edge) {
  // Only the position changes in docking. Right and bottom are exclusive here, so the rectangle's
  // width and height equal Width() and Height().
  trect window{Left(), Top(), Left() + Width(), Top() + Height()};
  tmonitor m = nearestmonitor(desktop().monitors(), window);
  // The edge arrives as a plain int and must be one of the four tdockedge values; with another
  // value dockedposition would return the corner unchanged.
  tpoint p = dockedposition(tdockedge(edge), window, m.bounds, m.workarea);
  SetBounds(p.x, p.y, Width(), Height());
}

void Tmainform::KU1Click(tobject*) { dock(docktop); }
void Tmainform::KB1Click(tobject*) { dock(dockbottom); }
void Tmainform::KL1Click(tobject*) { dock(dockleft); }
void Tmainform::KR1Click(tobject*) { dock(dockright); }

// --- commands ----------------------------------------------------------------

void Tmainform::changebatteryrestpaneldisplaymodebuttonClick(tobject*) {
  // Any mode other than 0 goes back to 0, so repeated clicks alternate between 0 and 1.
  batteryrestpanel->setdisplaymode(batteryrestpanel->displaymode() == 0 ? 1 : 0);
}

void Tmainform::KZ1Click(tobject*) {
  // Hidden panels are reset as well, so one that is shown later does not bring back its old
  // colours.
  for (int i = 0; i < panelcount; ++i) panel(i)->RestoreDefaultColors();
}

// processmessages can run other handlers in the middle of this command, so form state read before
// such a call may be stale after it. The same holds for KE1Click and VersionButtonClick.
void Tmainform::CallPropertyButtonClick(tobject*) {
  writelog("{Quellix} - Call Property Wizard");
  processmessages();
  runpropertywizard(*this, -1);
  processmessages();
  writelog("{Quellix} - Release Property Wizard");
}

void Tmainform::KE1Click(tobject*) {
  processmessages();
  runeventwizard(*this);
  processmessages();
}

// Intervals are in milliseconds: 1000 gives one tick a second, 200 gives five, and 33 gives about
// 30 (1000 / 33 = 30.3). The fps panel shows the ticks counted by systemtimerTimer, not these
// nominal rates.
void Tmainform::K1fpsS1Click(tobject*) { panelcontroltimer->setInterval(1000); }
void Tmainform::K1fpsS2Click(tobject*) { panelcontroltimer->setInterval(200); }
void Tmainform::K30fpsF1Click(tobject*) { panelcontroltimer->setInterval(33); }
// Switching this on stops nothing by itself: systemtimerTimer looks for Winamp at its next tick
// and pauses the fast timer then.
void Tmainform::againstwinampmodebuttonClick(tobject*) { againstwinampmode = !againstwinampmode; }
void Tmainform::hidebuttonClick(tobject*) { setVisible(!Visible()); }
void Tmainform::stayontopbuttonClick(tobject*) { setstayontop(!stayontop()); }
void Tmainform::lockmovebuttonClick(tobject*) { lockmove = !lockmove; }
void Tmainform::verticalbuttonClick(tobject*) { setvertical(!fvertical); }

void Tmainform::transparentbackgroundbuttonClick(tobject*) {
  // The new value is worked out once, before the loop, because the loop changes cpuloadpanel too
  // and a test inside it would flip halfway. It also brings differing panels into line: with the
  // CPU panel off and another on, one click turns all of them on.
  bool v = !cpuloadpanel->TransparentBackground();
  for (int i = 0; i < panelcount; ++i) panel(i)->setTransparentBackground(v);
}

void Tmainform::transparentforegroundbuttonClick(tobject*) {
  // Fixed before the loop for the same reason as in transparentbackgroundbuttonClick; the halftone
  // handler below follows the same pattern.
  bool v = !cpuloadpanel->TransparentForeground();
  for (int i = 0; i < panelcount; ++i) panel(i)->setTransparentForeground(v);
}

void Tmainform::transparentbackgroundhalftonebuttonClick(tobject*) {
  bool v = !cpuloadpanel->TransparentBackgroundHalftone();
  for (int i = 0; i < panelcount; ++i) panel(i)->setTransparentBackgroundHalftone(v);
}

void Tmainform::HelpButtonClick(tobject*) { application()->HelpCommand(HELP_FINDER, 0); }

void Tmainform::VersionButtonClick(tobject*) {
  processmessages();
  versiondialog->Execute();
}

void Tmainform::QuitButtonClick(tobject*) { application()->Terminate(); }
