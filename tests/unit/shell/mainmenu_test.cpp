/*
 * Drives the main window's popup menu and strip layout, and checks what each command does to the
 * window and its panels. A test prepares the command line, profile and log console first, because
 * the window takes them up while create() builds it. Commands then arrive by one of three ways: a
 * scripted choice set in menus just before Popup, a direct call of the click handler, or injected
 * mouse and key input. Results are read back from the form, from the recorded popups, from the
 * headless window's move counter or from the log slots. Layout expectations rest on five panels
 * being visible by default.
 */
#include "panels/batteryrestpanel.h"
#include "panels/cpuloadpanel.h"
#include "panels/freememorysizepanel.h"
#include "mainformfixture.h"
#include "shell/striplayout.h"

namespace {
using MainMenu = mainformfixture;

// Pins the whole menu as one ordered table, so an item that is added, moved, renamed or given
// another shortcut fails here until the table is changed with it.
TEST_F(MainMenu, ItemsCaptionsShortcutsAndSubmenus) {
  create();
  struct {
    const char* name;
    const char* caption;
    // Zero means no shortcut. Otherwise it is the key code plus 16384 for Ctrl: 16466 - 16384 =
    // 82, which is 'R', and 16453 - 16384 = 69, which is 'E'.
    int shortcut;
    // Name of the item that owns the submenu; an empty string stands for the top level.
    const char* parent;
  } table[] = {
      {"changebatteryrestpaneldisplaymodebutton", "バッテリ残量の割合／時間切り替え(&B)", 0, ""},
      {"KZ1", "デフォルトカラーに戻す(&Z)", 0, ""},
      {"N1", "-", 0, ""},
      {"CallPropertyButton", "プロパティ(&R)...", 16466, ""},
      {"KE1", "イベント(&E)...", 16453, ""},
      {"K1", "リフレッシュレート(&M)...", 0, ""},
      {"K1fpsS1", "1fps(&S)", 0, "K1"},
      {"K1fpsS2", "5fps(&M)", 0, "K1"},
      {"K30fpsF1", "30fps(&F)", 0, "K1"},
      {"againstwinampmodebutton", "対Winamp防御(&S)", 0, ""},
      {"N3", "-", 0, ""},
      {"hidebutton", "隠す／最小化(&I)", 0, ""},
      {"stayontopbutton", "常に手前に表示(&T)", 0, ""},
      {"lockmovebutton", "ウインドウ移動をロック(&L)", 0, ""},
      {"KD1", "位置合わせ(&D)", 0, ""},
      {"KU1", "画面上端(&T)", 0, "KD1"},
      {"KB1", "画面下端(&B)", 0, "KD1"},
      {"KL1", "画面左端(&L)", 0, "KD1"},
      {"KR1", "画面右端(&R)", 0, "KD1"},
      {"N5", "-", 0, "KD1"},
      {"defaultsizingbutton", "全ゲージをデフォルトサイズに戻す(&Z)", 0, "KD1"},
      {"verticalbutton", "縦に並べる(&F) ", 0, ""},
      {"transparentbackgroundbutton", "バックパネル透過(&A)", 0, ""},
      {"transparentforegroundbutton", "フォアグラウンド透過(&O)", 0, ""},
      {"transparentbackgroundhalftonebutton", "ハーフトーン(&N)", 0, ""},
      {"N2", "-", 0, ""},
      {"HelpButton", "ヘルプ(&H)...", 0, ""},
      {"VersionButton", "バージョン情報(&V)...", 0, ""},
      {"QuitButton", "終了(&Q)", 0, ""},
  };
  // Walk the tree top to bottom, submenus in place.
  std::vector<tmenuitem*> flat;
  // The lambda calls itself, which needs a named std::function captured by reference. An item is
  // pushed before its children, so K1 is followed directly by its three rates, the same order as
  // in the table.
  std::function<void(tmenuitem*)> walk = [&](tmenuitem* m) {
    for (int i = 0; i < m->Count(); ++i) {
      flat.push_back(m->Items(i));
      walk(m->Items(i));
    }
  };
  walk(form->MainPopupMenu->Items());
  // Has to be an ASSERT: the loop below indexes the table by the position in flat, and a longer
  // menu would read past its end.
  ASSERT_EQ(flat.size(), std::size(table));
  for (std::size_t i = 0; i < flat.size(); ++i) {
    SCOPED_TRACE(table[i].name);
    EXPECT_EQ(flat[i]->name(), table[i].name);
    EXPECT_EQ(flat[i]->Caption, table[i].caption);
    EXPECT_EQ(flat[i]->ShortCut, table[i].shortcut);
    // The menu's root item is mapped to the empty string, to match how the table writes the top
    // level.
    std::string parent = flat[i]->Parent() == form->MainPopupMenu->Items() ? "" : flat[i]->Parent()->name();
    EXPECT_EQ(parent, table[i].parent);
  }
  EXPECT_EQ(form->PopupMenu, form->MainPopupMenu);
}

// Opens the menu twice with the state changed in between. Both openings must show the state of
// that moment, so the marks cannot be something the click handlers maintain.
TEST_F(MainMenu, CheckMarksAndEnablingAreSetBeforeEveryOpening) {
  create();
  form->Show();
  auto& m = *form;
  form->MainPopupMenu->Popup(10, 10);
  EXPECT_FALSE(m.againstwinampmodebutton->Checked);
  EXPECT_TRUE(m.transparentbackgroundbutton->Checked);
  EXPECT_TRUE(m.transparentforegroundbutton->Checked);
  EXPECT_TRUE(m.transparentbackgroundhalftonebutton->Checked);
  EXPECT_FALSE(m.lockmovebutton->Checked);
  EXPECT_FALSE(m.stayontopbutton->Checked);
  EXPECT_FALSE(m.hidebutton->Checked);
  EXPECT_TRUE(m.hidebutton->Enabled);
  EXPECT_FALSE(m.verticalbutton->Checked);

  // State is changed through fields and setters, without any click handler. The transparency
  // settings are changed on the CPU panel alone, and that is enough to clear the three marks, so
  // they are read from that panel.
  m.againstwinampmode = true;
  m.lockmove = true;
  m.setstayontop(true);
  m.setvertical(true);
  m.cpuloadpanel->setTransparentForeground(false);
  m.cpuloadpanel->setTransparentBackgroundHalftone(false);
  m.cpuloadpanel->setTransparentBackground(false);
  m.Hide();
  form->MainPopupMenu->Popup(10, 10);
  EXPECT_TRUE(m.againstwinampmodebutton->Checked);
  EXPECT_FALSE(m.transparentbackgroundbutton->Checked);
  EXPECT_FALSE(m.transparentforegroundbutton->Checked);
  EXPECT_FALSE(m.transparentbackgroundhalftonebutton->Checked);
  EXPECT_TRUE(m.lockmovebutton->Checked);
  EXPECT_TRUE(m.stayontopbutton->Checked);
  EXPECT_TRUE(m.hidebutton->Checked);
  EXPECT_TRUE(m.verticalbutton->Checked);
  // No other item is ever checked or disabled.
  for (tmenuitem* i : {m.changebatteryrestpaneldisplaymodebutton, m.KZ1, m.CallPropertyButton, m.KE1, m.K1,
                       m.K1fpsS1, m.K1fpsS2, m.K30fpsF1, m.KD1, m.KU1, m.KB1, m.KL1, m.KR1, m.defaultsizingbutton,
                       m.HelpButton, m.VersionButton, m.QuitButton}) {
    EXPECT_FALSE(i->Checked) << i->name();
    EXPECT_TRUE(i->Enabled) << i->name();
  }
}

// The switch is put on the command line before create(), since the window is built with the mode
// already in force.
TEST_F(MainMenu, TervoModeDisablesHideButItsCheckFollowsVisibility) {
  const char* args[] = {"quellix", "/tervo"};
  setcommandline(2, const_cast<char**>(args));
  create();
  form->Show();
  form->MainPopupMenu->Popup(0, 0);
  EXPECT_FALSE(form->hidebutton->Enabled);
  EXPECT_FALSE(form->hidebutton->Checked);
  // Hiding the window first makes a wrong choice visible: hidebutton toggles, so if the disabled
  // item ran, the window would be showing again.
  form->Hide();
  menus.choosename = "hidebutton";
  form->MainPopupMenu->Popup(0, 0);
  EXPECT_TRUE(form->hidebutton->Checked);
  EXPECT_FALSE(form->Visible());  // a disabled item cannot be chosen
}

TEST_F(MainMenu, OpensOnRightClickAnywhereAndOnShiftF10OrEsc) {
  create();
  // Gives the window a known origin, so that the popup's screen position can be told from the
  // window-relative mouse position: a click at x must open the menu at 100 + x.
  form->SetBounds(100, 200, form->Width(), form->Height());
  form->Show();
  tgaugepanel* cpu = form->cpuloadpanel;
  // On a panel: the panel has no menu of its own and passes the click on.
  int x = SM_CXFRAME + cpu->Left() + 5, y = SM_CYFRAME + cpu->Top() + 5;
  form->injectmouse(tformwindowsink::mousedown, mbRight, ssRight, x, y);
  form->injectmouse(tformwindowsink::mouseup, mbRight, 0, x, y);
  ASSERT_EQ(menus.popups.size(), 1u);
  EXPECT_EQ(menus.popups[0].menu, form->MainPopupMenu);
  EXPECT_EQ(menus.popups[0].x, 100 + x);
  EXPECT_EQ(menus.popups[0].y, 200 + y);
  // The menu belongs to the form, yet it remembers the panel that was clicked.
  EXPECT_EQ(form->MainPopupMenu->PopupComponent, cpu);
  // Between the panels.
  form->injectmouse(tformwindowsink::mousedown, mbRight, ssRight, 2, 2);
  form->injectmouse(tformwindowsink::mouseup, mbRight, 0, 2, 2);
  ASSERT_EQ(menus.popups.size(), 2u);
  EXPECT_EQ(menus.popups[1].x, 102);
  // Keys: at the window's top-left corner.
  struct {
    // F1 + 9 is F10. It opens the menu with Shift held and not without, while Escape opens it
    // whatever modifiers are tried here.
    int key;
    tshiftstate shift;
    bool opens;
  } keys[] = {{vk::F1 + 9, ssShift, true}, {vk::F1 + 9, 0, false}, {vk::Escape, 0, true},
              {vk::Escape, ssCtrl | ssAlt, true}, {'R', 0, false}};
  for (auto& k : keys) {
    std::size_t before = menus.popups.size();
    // Press and release are both sent before counting, so a key that opened the menu on each of
    // the two would fail as well.
    form->injectkey(true, k.key, k.shift);
    form->injectkey(false, k.key, k.shift);
    ASSERT_EQ(menus.popups.size(), before + (k.opens ? 1 : 0)) << k.key;
    if (k.opens) {
      EXPECT_EQ(menus.popups.back().x, 100);
      EXPECT_EQ(menus.popups.back().y, 200);
    }
  }
}

TEST_F(MainMenu, AccessLettersAndShortcutsChooseTheirItems) {
  // The console must exist before create(), because the window connects to it while being created.
  startlogconsole();
  desk.screens = {{{0, 0, 1280, 800}, {0, 0, 1280, 770}}};
  create();
  // Throws away the lines logged during creation, so that later reads hold just what the shortcuts
  // produced.
  takelog();
  form->Show();
  menus.chooseletters = "db";  // 位置合わせ(&D), then 画面下端(&B)
  form->MainPopupMenu->Popup(0, 0);
  EXPECT_EQ(form->Top(), 770 - form->Height());
  // Letters match in either case: the lower-case "db" above finds D and B, and the capital S here
  // finds the 1fps item, whose interval is 1000 ms.
  menus.chooseletters = "mS";  // 1fps
  form->MainPopupMenu->Popup(0, 0);
  EXPECT_EQ(form->panelcontroltimer->Interval(), 1000);
  // Ctrl+R and Ctrl+E act without opening the menu; each wizard is closed as soon as it runs.
  std::size_t opened = menus.popups.size();
  // Must be running before the shortcuts are sent: a wizard runs its modal loop inside injectkey,
  // and the timer ticking in that loop is what ends it.
  closemodalforms();
  form->injectkey(true, 'R', ssCtrl);
  EXPECT_EQ(takelog(), (std::vector<std::string>{"{Quellix} - Call Property Wizard",
                                                 "{Quellix} - Release Property Wizard"}));
  // Ctrl+E leaves no line in the log, unlike Ctrl+R, which logs both the call and the release of
  // its wizard.
  form->injectkey(true, 'E', ssCtrl);
  EXPECT_TRUE(takelog().empty());
  form->injectkey(true, 'R', 0);
  EXPECT_TRUE(takelog().empty());
  EXPECT_EQ(menus.popups.size(), opened);
}

// Side by side, each panel takes 74 pixels, 69 of panel and 5 of space, after a left gap of 4: 4 +
// 5 * 74 = 374. Stacked, each takes 32, 30 of panel and a pixel above and below: 5 * 32 = 160.
TEST_F(MainMenu, LayoutOfTheDefaultStrip) {
  create();
  form->Show();
  EXPECT_EQ(form->ClientWidth(), 374);
  EXPECT_EQ(form->ClientHeight(), 32);
  std::vector<int> lefts;
  for (int i = 0; i < Tmainform::panelcount; ++i) {
    tgaugepanel* p = form->panel(i);
    if (!p->Visible()) continue;
    lefts.push_back(p->Left());
    EXPECT_EQ(p->Top(), 1);
    EXPECT_EQ(p->Width(), 69);
    EXPECT_EQ(p->Height(), 30);
  }
  EXPECT_EQ(lefts, (std::vector<int>{4, 78, 152, 226, 300}));

  // Changing the direction also gives the window the default size for the new direction, rather
  // than fitting the panels into the old 374 by 32.
  form->verticalbuttonClick(form.get());
  EXPECT_EQ(form->ClientWidth(), 78);
  EXPECT_EQ(form->ClientHeight(), 160);
  std::vector<int> tops;
  for (int i = 0; i < Tmainform::panelcount; ++i) {
    tgaugepanel* p = form->panel(i);
    if (!p->Visible()) continue;
    tops.push_back(p->Top());
    EXPECT_EQ(p->Left(), 4);
    EXPECT_EQ(p->Width(), 70);
    EXPECT_EQ(p->Height(), 30);
  }
  EXPECT_EQ(tops, (std::vector<int>{1, 33, 65, 97, 129}));
  // Setting the value it has does nothing, even after a resize.
  form->setClientHeight(300);
  form->setvertical(true);
  EXPECT_EQ(form->ClientHeight(), 300);
}

// First case: 400 less the left gap of 4 is 396, which gives five cells of 79 and 1 pixel over.
// Each cell holds a 74-wide panel, so they start at 4, 83, 162 and so on, and the odd pixel stays
// unused at the right end.
TEST_F(MainMenu, LayoutSharesAResizedClientAreaAndLeavesTheRemainder) {
  struct {
    int n, width, height;
    bool vertical;
    std::vector<trect> expected;
  } cases[] = {
      {5, 400, 40, false, {{4, 1, 78, 39}, {83, 1, 157, 39}, {162, 1, 236, 39}, {241, 1, 315, 39}, {320, 1, 394, 39}}},
      {2, 100, 20, true, {{4, 1, 96, 9}, {4, 11, 96, 19}}},
      {1, 10, 5, false, {{4, 1, 5, 4}}},
      {3, 10, 2, false, {{4, 1, 1, 1}, {6, 1, 3, 1}, {8, 1, 5, 1}}},  // passed on, even negative
      {0, 400, 40, false, {}},
  };
  for (auto& c : cases) EXPECT_EQ(layoutstrip(c.n, c.width, c.height, c.vertical, 4, 1), c.expected) << c.n;
  // The same cells for 13 panels: 4 + 13 * 74 = 966 across, and 13 * 32 = 416 down.
  EXPECT_EQ(defaultstripsize(13, false), (tpoint{966, 32}));
  EXPECT_EQ(defaultstripsize(13, true), (tpoint{78, 416}));
}

// The usual gaps of 4 and 1 are counted from the inner edge of the frame here, so the first panel
// lies further in by the frame's width and height.
TEST_F(MainMenu, TervoModeStartsTheLayoutInsideTheFrame) {
  const char* args[] = {"quellix", "/tervo"};
  setcommandline(2, const_cast<char**>(args));
  create();
  form->Show();
  EXPECT_EQ(form->fpspanel->Left(), 4 + form->framewidth);
  EXPECT_EQ(form->fpspanel->Top(), 1 + form->frameheight);
}

// No visible panel means no size to derive, so both commands must keep the client area. The width
// of 200 differs from the default widths 374 and 78, so a reset would be noticed.
TEST_F(MainMenu, WithAllPanelsHiddenDefaultSizeAndLayoutLeaveTheWindow) {
  create();
  form->Show();
  showpanels(0);
  form->setClientWidth(200);
  int w = form->ClientWidth(), h = form->ClientHeight();
  form->defaultsizingbuttonClick(form.get());
  form->verticalbuttonClick(form.get());
  EXPECT_EQ(form->ClientWidth(), w);
  EXPECT_EQ(form->ClientHeight(), h);
}

TEST_F(MainMenu, StoredVerticalStartsWithTheDefaultVerticalSize) {
  // The stored 500 by 90 is deliberately unlike the vertical default of 78 by 160: with vertical
  // set, the stored size gives way to the default.
  writeprofile("mainform", "vertical,1\r\nclientwidth,500\r\nclientheight,90\r\n");
  create();
  EXPECT_TRUE(form->vertical());
  EXPECT_EQ(form->ClientWidth(), 78);
  EXPECT_EQ(form->ClientHeight(), 160);
}

TEST_F(MainMenu, DockingUsesTheScreenEdgeAtTopAndLeftAndTheWorkAreaElsewhere) {
  create();
  form->Show();
  // In each monitor the first rectangle is the whole screen and the second its work area, the part
  // left free by bars and panels.
  const tmonitor bottombar{{0, 0, 1280, 800}, {0, 0, 1280, 770}}, topbar{{0, 0, 1280, 800}, {0, 30, 1280, 800}};
  // Two monitors side by side, the second with a panel on its right.
  const tmonitor left{{0, 0, 1280, 800}, {0, 0, 1280, 800}}, right{{1280, 100, 2304, 868}, {1280, 100, 2254, 868}};
  struct {
    std::vector<tmonitor> monitors;
    // The window's starting left edge, which decides the monitor: 500 lies on the first, 1500 on
    // the second, whose screen begins at 1280.
    int atleft;
    const char* item;
    int left, top;
  } cases[] = {
      // Taskbar at the bottom: the window sits on it.
      {{bottombar}, 500, "KB1", 500, 770 - 40},
      {{bottombar}, 500, "KR1", 1280 - 382, 300},
      {{bottombar}, 500, "KU1", 500, 0},
      {{bottombar}, 500, "KL1", 0, 300},
      // Taskbar at the top: the top command still uses the screen edge 0.
      {{topbar}, 500, "KU1", 500, 0},
      {{topbar}, 500, "KB1", 500, 800 - 40},
      // On the second monitor: its own edges and work area.
      {{left, right}, 1500, "KR1", 2254 - 382, 300},
      {{left, right}, 1500, "KL1", 1280, 300},
      {{left, right}, 1500, "KU1", 1500, 100},
      {{left, right}, 1500, "KB1", 1500, 868 - 40},
      {{left, right}, 500, "KR1", 1280 - 382, 300},
  };
  for (auto& c : cases) {
    desk.screens = c.monitors;
    // 382 by 40 is the default 374 by 32 client area with a frame of 4 on every side. Starting
    // afresh at top 300 for each case shows that docking changes one axis and leaves the other
    // alone.
    form->SetBounds(c.atleft, 300, 382, 40);
    menus.choosename = c.item;
    form->MainPopupMenu->Popup(0, 0);
    EXPECT_EQ(form->Left(), c.left) << c.item << " from " << c.atleft;
    EXPECT_EQ(form->Top(), c.top) << c.item << " from " << c.atleft;
  }
}

// Covers the correction made after a change of direction or size, which must not move a strip that
// still fits.
TEST_F(MainMenu, ALayoutChangeKeepsTheStripWhollyOnItsMonitor) {
  create();
  form->Show();
  desk.screens = {{{0, 0, 1280, 800}, {0, 0, 1280, 770}}};
  form->setvertical(true);
  // Docked at the right edge and at the bottom while vertical.
  menus.choosename = "KR1";
  form->MainPopupMenu->Popup(0, 0);
  menus.choosename = "KB1";
  form->MainPopupMenu->Popup(0, 0);
  ASSERT_EQ(form->Left() + form->Width(), 1280);
  const int top = form->Top();
  // Turning the strip flat widens it from the right edge, so it has to shift left to stay on the
  // monitor. It also becomes lower, so the bottom still fits and the top needs no change.
  form->setvertical(false);
  // Moved back only as far as needed: its right edge on the monitor's, its top where it was.
  EXPECT_EQ(form->Left() + form->Width(), 1280);
  EXPECT_EQ(form->Top(), top);
  EXPECT_GT(form->Width(), form->Height());
  // The default size is a layout change too, and the strip's place stays where it fits.
  form->SetBounds(100, 100, 600, 300);
  // The strip shrinks from 600 by 300 at a place well inside the monitor, so no correction is due.
  form->defaultsizingbuttonClick(form.get());
  EXPECT_EQ(form->Left(), 100);
  EXPECT_EQ(form->Top(), 100);
}

TEST_F(MainMenu, TransparencyTogglesFollowTheCpuPanel) {
  create();
  // Sets one panel against the CPU panel. The click must give every panel the opposite of the CPU
  // panel's value; flipping each panel by itself would leave this one out of step.
  form->freememorysizepanel->setTransparentBackground(false);
  form->transparentbackgroundbuttonClick(form.get());
  for (int i = 0; i < Tmainform::panelcount; ++i) EXPECT_FALSE(form->panel(i)->TransparentBackground()) << i;
  form->freememorysizepanel->setTransparentBackground(true);
  form->transparentbackgroundbuttonClick(form.get());
  for (int i = 0; i < Tmainform::panelcount; ++i) EXPECT_TRUE(form->panel(i)->TransparentBackground()) << i;
  // The CPU panel is the reference even when hidden.
  form->cpuloadpanel->setVisible(false);
  form->transparentforegroundbuttonClick(form.get());
  for (int i = 0; i < Tmainform::panelcount; ++i) EXPECT_FALSE(form->panel(i)->TransparentForeground()) << i;
  form->transparentbackgroundhalftonebuttonClick(form.get());
  for (int i = 0; i < Tmainform::panelcount; ++i)
    EXPECT_FALSE(form->panel(i)->TransparentBackgroundHalftone()) << i;
}

// The intervals are whole milliseconds per frame: 1000 / 5 = 200, and 1000 / 30 is cut to 33. A
// stopped timer must stay stopped and a running one must keep running.
TEST_F(MainMenu, RefreshPresetsSetTheIntervalOnly) {
  create();
  form->panelcontroltimer->setEnabled(false);
  form->K1fpsS2Click(form.get());
  EXPECT_EQ(form->panelcontroltimer->Interval(), 200);
  EXPECT_FALSE(form->panelcontroltimer->Enabled());
  form->K1fpsS1Click(form.get());
  EXPECT_EQ(form->panelcontroltimer->Interval(), 1000);
  form->panelcontroltimer->setEnabled(true);
  form->K30fpsF1Click(form.get());
  EXPECT_EQ(form->panelcontroltimer->Interval(), 33);
  EXPECT_TRUE(form->panelcontroltimer->Enabled());
  // Destroys the form to make it write its profile, so nothing after this may use form.
  EXPECT_NE(closeandread().find("panelcontroltimer_interval,33\r\n"), std::string::npos);
}

TEST_F(MainMenu, TogglesHideStayOnTopLockAndBatteryMode) {
  create();
  form->Show();
  form->hidebuttonClick(form.get());
  EXPECT_FALSE(form->Visible());
  form->hidebuttonClick(form.get());
  EXPECT_TRUE(form->Visible());
  form->stayontopbuttonClick(form.get());
  EXPECT_TRUE(form->stayontop());
  form->lockmovebuttonClick(form.get());
  EXPECT_TRUE(form->lockmove);
  form->changebatteryrestpaneldisplaymodebuttonClick(form.get());
  EXPECT_EQ(form->batteryrestpanel->displaymode(), 1);
  // A mode other than 0 or 1 shows the rule of the switch: 0 goes to 1, and 7 goes to 0 instead of
  // on to 8.
  form->batteryrestpanel->setdisplaymode(7);
  form->changebatteryrestpaneldisplaymodebuttonClick(form.get());
  EXPECT_EQ(form->batteryrestpanel->displaymode(), 0);
  // Quitting asks the message loop to end and does not destroy the form, which TearDown still
  // releases.
  form->QuitButtonClick(form.get());
  EXPECT_TRUE(loop.terminated());
}

TEST_F(MainMenu, RestoreDefaultColoursOnEveryPanel) {
  create();
  // Every panel gets a colour that is none of the expected ones, so a panel the command skipped
  // would show. The defaults differ between panels, hence three separate checks.
  for (int i = 0; i < Tmainform::panelcount; ++i) form->panel(i)->setGaugeLeftColor(clPurple);
  form->KZ1Click(form.get());
  EXPECT_EQ(form->fpspanel->GaugeLeftColor(), clYellow);
  EXPECT_EQ(form->cpuloadpanel->GaugeLeftColor(), tcolor(16764074));
  EXPECT_EQ(form->freememorysizepanel->GaugeLeftColor(), tcolor(13291511));
}

// The headless window counts the moves it is asked to begin, and one press, drag and release must
// add exactly one.
TEST_F(MainMenu, DraggingTheWindowOrAPanelMovesItUnlessLocked) {
  create();
  form->Show();
  tgaugepanel* cpu = form->cpuloadpanel;
  int x = SM_CXFRAME + cpu->Left() + 5, y = SM_CYFRAME + cpu->Top() + 5;
  form->injectmouse(tformwindowsink::mousedown, mbLeft, ssLeft, x, y);
  form->injectmouse(tformwindowsink::mousemove, mbLeft, ssLeft, x + 3, y);
  form->injectmouse(tformwindowsink::mouseup, mbLeft, 0, x + 3, y);
  EXPECT_EQ(window().moves, 1);
  form->injectmouse(tformwindowsink::mousemove, mbLeft, 0, x + 3, y);  // no button: no move
  EXPECT_EQ(window().moves, 1);
  // On the strip between the panels.
  form->injectmouse(tformwindowsink::mousedown, mbLeft, ssLeft, SM_CXFRAME + 1, SM_CYFRAME + 10);
  form->injectmouse(tformwindowsink::mousemove, mbLeft, ssLeft, SM_CXFRAME + 2, SM_CYFRAME + 10);
  form->injectmouse(tformwindowsink::mouseup, mbLeft, 0, SM_CXFRAME + 2, SM_CYFRAME + 10);
  EXPECT_EQ(window().moves, 2);
  // With the lock on, the same drag that counted first must leave the counter at 2.
  form->lockmove = true;
  form->injectmouse(tformwindowsink::mousedown, mbLeft, ssLeft, x, y);
  form->injectmouse(tformwindowsink::mousemove, mbLeft, ssLeft, x + 3, y);
  form->injectmouse(tformwindowsink::mouseup, mbLeft, 0, x + 3, y);
  EXPECT_EQ(window().moves, 2);
}

}  // namespace

namespace {
using MainMenu = mainformfixture;

// The window is hidden, so the menu cannot depend on its place: the position comes from the
// pointer, which has to be set before the tray message is delivered.
TEST_F(MainMenu, TheTrayIconsRightClickOpensTheMenuAtThePointer) {
  writeprofile("mainform", "firstboot,0\r\n");  // no property wizard
  create();
  form->StartUp();
  form->Hide();
  ws.setcursor({700, 12});
  form->TrayWndProc(0x400, 0, 0x204);  // WM_USER, WM_RBUTTONDOWN
  ASSERT_EQ(menus.popups.size(), 1u);
  EXPECT_EQ(menus.popups[0].x, 700);
  EXPECT_EQ(menus.popups[0].y, 12);
  EXPECT_TRUE(form->hidebutton->Checked);  // the check marks were set for this opening too
}

TEST_F(MainMenu, F1AndTheHelpItemOpenTheHelpPage) {
  create();
  std::ofstream(application()->HelpFile) << "<html></html>";
  std::vector<std::string> opened;
  // Stands in for the program that would show the page, noting the last argument, which is the
  // help file; returning true reports success.
  application()->helpopener = [&](const std::string&, const std::vector<std::string>& args) {
    opened.push_back(args.empty() ? "" : args.back());
    return true;
  };
  form->injectkey(true, vk::F1, 0);
  // Modifiers make no difference to F1, so this press counts as the second of the three openings
  // expected.
  form->injectkey(true, vk::F1, ssCtrl | ssShift);
  menus.choosename = "HelpButton";
  form->MainPopupMenu->Popup(0, 0);
  // The opener refers to the local vector, so it is removed before that goes out of scope, and
  // ahead of the ASSERT, which may leave the test early.
  application()->helpopener = nullptr;
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], application()->HelpFile);
}
}  // namespace
