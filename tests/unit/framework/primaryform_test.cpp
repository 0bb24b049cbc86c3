/*
 * Drives the primary form through start, hiding, tray clicks, desktop changes, help and
 * destruction, and checks the outcome on the fake window, the fake tray icon and the saved
 * profile. Tests reach the form as the platform would: by messages sent through the icon, by
 * desktop notifications and by the application's events. Profiles and the command line must be set
 * before the form is constructed. The last tray icon made belongs to the newest form, so a test
 * with several forms fetches it right after building the one it means.
 */
#include "framework/primaryform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "frameworkfixture.h"
#include "support/environment.h"
#include "platform/ui/messages.h"

namespace {
using PrimaryForm = Framework;

struct taboutfixture : taboutinfo {
  std::string ApplicationTitle() const override { return "Quellix"; }
  std::string VersionValue() const override { return "Version 1.0"; }
  // 16 x 16 pixels need exactly 256 entries, the count the about test checks.
  ticonimage SmallIcon() const override { return {16, 16, std::vector<std::uint32_t>(256, 0xFF00FF00)}; }
};

// The about component is linked where the main window links it: in TakeDefaultPlacement.
struct tlinkedform : trecordingform {
  // Loading is held back until about_ is set, because AfterConstruction leads to
  // TakeDefaultPlacement. Called from the base constructor, it would reach the base version and
  // link nothing.
  explicit tlinkedform(taboutinfo* about) : trecordingform("", false) {
    about_ = about;
    AfterConstruction();
  }
  // Called here so that this class's overrides still apply; the base destructor then calls it
  // again.
  ~tlinkedform() override { BeforeDestruction(); }
  void TakeDefaultPlacement() override {
    trecordingform::TakeDefaultPlacement();
    versiondialogalias = about_;
  }
  taboutinfo* about_;
};

TEST_F(PrimaryForm, SaveProfileAddsItsKeysAfterThePlacement) {
  {
    // The inner scope matters: the profile is written when the form is destroyed, so it can be
    // read only after the brace. The saved client size is the bounds less 8 each way: 300 gives
    // 292 and 40 gives 32.
    trecordingform f;
    f.Show();
    f.setstayontop(true);
  }
  auto lines = profilelines();
  ASSERT_EQ(lines.size(), 8u);
  // Most recently written first.
  EXPECT_EQ(lines, (std::vector<std::string>{"visible,1", "taskbarvisible,0", "stayontop,1", "lockmove,0",
                                             "clientheight,32", "clientwidth,292", "top,100", "left,100"}));
}

TEST_F(PrimaryForm, StayOnTopReachesTheWindowOnlyOnAChange) {
  trecordingform f;
  tform other(nullptr);
  auto* w = f.window();
  auto* o = theadlesswindow::of(other.Handle());
  // Creating the form may already have set the state, so calls are counted from here: one for the
  // change, two for activating and deactivating, one for the window manager, which makes before +
  // 4.
  int before = w->stayontopcalls;
  f.setstayontop(false);
  EXPECT_EQ(w->stayontopcalls, before);
  f.setstayontop(true);
  EXPECT_EQ(w->stayontopcalls, before + 1);
  EXPECT_TRUE(w->stayontop);
  EXPECT_TRUE(o->stayontop);  // every form of the program
  f.setstayontop(true);
  EXPECT_EQ(w->stayontopcalls, before + 1);
  // Activation changes renew it without comparing.
  application()->OnActivate(application());
  application()->OnDeactivate(application());
  EXPECT_EQ(w->stayontopcalls, before + 3);
  tform later(nullptr);
  EXPECT_TRUE(theadlesswindow::of(later.Handle())->stayontop);
  // A window manager that restarts is told again.
  desk.notify(dcwindowmanager);
  EXPECT_EQ(w->stayontopcalls, before + 4);
  f.setstayontop(false);
  EXPECT_FALSE(o->stayontop);
}

TEST_F(PrimaryForm, TaskbarEntryFollowsTaskbarVisible) {
  writeprofile({"taskbarvisible,1"});
  // The profile is read during construction, so the setting already holds without StartUp.
  trecordingform f;
  EXPECT_TRUE(f.taskbarvisible());
  EXPECT_FALSE(f.window()->skiptaskbar);
  f.settaskbarvisible(false);
  EXPECT_TRUE(f.window()->skiptaskbar);
}

TEST_F(PrimaryForm, HiddenStartHasTheTrayIconAndNoWindow) {
  writeprofile({"visible,0"});
  trecordingform f;
  f.StartUp();
  EXPECT_FALSE(f.Visible());
  EXPECT_FALSE(f.window()->visible);
  ASSERT_NE(tfaketrayicon::last(), nullptr);
  EXPECT_TRUE(tfaketrayicon::last()->docked());
  EXPECT_FALSE(f.window()->iconic);
}

TEST_F(PrimaryForm, VisibleStartShowsTheWindowWithoutTrayIcon) {
  trecordingform f;
  f.StartUp();
  EXPECT_TRUE(f.Visible());
  EXPECT_TRUE(f.window()->visible);
  EXPECT_FALSE(tfaketrayicon::last()->added());
  EXPECT_EQ(ws.getforegroundwindow(), f.Handle());
}

TEST_F(PrimaryForm, StartedIconicStartsHidden) {
  std::string a0 = "quellix", a1 = "-iconic";
  char* argv[] = {a0.data(), a1.data(), nullptr};
  setcommandline(2, argv);
  trecordingform f;
  f.StartUp();
  // The arguments point at local strings, so the command line is cleared before they go out of
  // scope.
  setcommandline(0, nullptr);
  EXPECT_FALSE(f.Visible());
  EXPECT_TRUE(tfaketrayicon::last()->added());
}

TEST_F(PrimaryForm, FirstBootRunsOnceAcrossStarts) {
  {
    // The first form has to be destroyed before the second is made, so that the second start finds
    // what the first one saved.
    trecordingform f;
    f.StartUp();
    EXPECT_EQ(f.firstboots, 1);
  }
  trecordingform g;
  g.StartUp();
  EXPECT_EQ(g.firstboots, 0);
}

TEST_F(PrimaryForm, LeftClickInvertsVisibilityOnlyAfterLoadingAndWhileEnabled) {
  trecordingform loading("", false);
  loading.TrayWndProc(WM_USER, 0, WM_LBUTTONDOWN);
  EXPECT_FALSE(loading.Visible());
  // Loading is completed so that the destructor does not meet a half-built form.
  loading.AfterConstruction();

  trecordingform f;
  f.StartUp();
  f.Hide();
  // Fetched after f is built, so this is f's icon and not that of the loading form.
  auto* icon = tfaketrayicon::last();
  ASSERT_TRUE(icon->added());
  icon->send(WM_LBUTTONDOWN);
  EXPECT_TRUE(f.Visible());
  EXPECT_FALSE(icon->added());  // the icon exists exactly while the window is hidden
  icon->send(WM_LBUTTONDOWN);
  EXPECT_FALSE(f.Visible());
  EXPECT_TRUE(icon->added());
  f.setEnabled(false);
  icon->send(WM_LBUTTONDOWN);
  EXPECT_FALSE(f.Visible());
  // Other messages do nothing.
  f.setEnabled(true);
  // The left button code alone is not enough: the message number must be WM_USER too.
  f.TrayWndProc(WM_USER + 1, 0, WM_LBUTTONDOWN);
  icon->send(0x202);
  EXPECT_FALSE(f.Visible());
}

TEST_F(PrimaryForm, RightClickPopsUpTheWindowsMenuAtThePointer) {
  trecordingform f;
  auto* icon = tfaketrayicon::last();
  ws.setcursor({300, 12});
  icon->send(WM_RBUTTONDOWN);
  EXPECT_TRUE(f.popups.empty());  // no menu
  f.PopupMenu = reinterpret_cast<tpopupmenu*>(&f);  // any menu will do: the hook pops it up
  f.setEnabled(false);
  icon->send(WM_RBUTTONDOWN);
  EXPECT_TRUE(f.popups.empty());
  f.setEnabled(true);
  icon->send(WM_RBUTTONDOWN);
  ASSERT_EQ(f.popups.size(), 1u);
  EXPECT_EQ(f.popups[0], (tpoint{300, 12}));
  // The pointer is not a real menu, so it is taken away before the form is destroyed.
  f.PopupMenu = nullptr;
}

TEST_F(PrimaryForm, TipTextIsHandedOnWhole) {
  // The tip window is ours: nothing limits it to the 63 characters of the system's field, so
  // the last readings (free memory) are not lost.
  trecordingform f;
  auto* icon = tfaketrayicon::last();
  std::string japanese;
  for (int i = 0; i < 70; ++i) japanese += "空";
  // All three pass 63 characters: 200, 69 and 70. The last takes 210 bytes in UTF-8, so a cut
  // counted in bytes would show as well.
  for (const std::string& text : {std::string(200, 'x'), "CPU 5% " + std::string(60, 'a') + "空き", japanese}) {
    f.traytiptext = text;
    // The icon takes over the text on a mouse move; setting traytiptext alone is not relied on.
    icon->send(WM_MOUSEMOVE);
    EXPECT_EQ(icon->tip, text);
  }
}

TEST_F(PrimaryForm, AboutComponentGivesCaptionTipAndIcon) {
  taboutfixture about;
  tlinkedform f(&about);
  EXPECT_EQ(f.Caption(), "Quellix");
  EXPECT_EQ(f.traytiptext, "Quellix Version 1.0");
  auto* icon = tfaketrayicon::last();
  // No mouse move has come yet, so the icon still carries the caption without the version.
  EXPECT_EQ(icon->tip, "Quellix");
  EXPECT_EQ(icon->icon.width, 16);
  EXPECT_EQ(icon->icon.pixels.size(), 256u);
  trecordingform plain;
  EXPECT_EQ(plain.traytiptext, "");
  EXPECT_TRUE(tfaketrayicon::last()->icon.empty());
}

TEST_F(PrimaryForm, WithoutATrayHidingIconifiesWithATaskbarEntryUntilATrayComes) {
  desk.tray = false;
  trecordingform f;  // taskbarvisible is false: normally no taskbar entry
  f.StartUp();
  f.Hide();
  EXPECT_TRUE(f.iconifiedfortray());
  EXPECT_TRUE(f.window()->iconic);
  EXPECT_FALSE(f.window()->skiptaskbar);
  auto* icon = tfaketrayicon::last();
  EXPECT_TRUE(icon->added());
  EXPECT_FALSE(icon->docked());
  // The user restores it from the taskbar.
  f.injectrestore();
  EXPECT_TRUE(f.Visible());
  // The taskbar entry was only lent for the iconified state; once restored, the form follows
  // taskbarvisible again, which is false.
  EXPECT_TRUE(f.window()->skiptaskbar);
  EXPECT_FALSE(icon->added());
  // Hidden again, then a tray starts: the icon docks and the window leaves the taskbar.
  f.Hide();
  EXPECT_TRUE(f.window()->iconic);
  desk.tray = true;
  // The same notice reports a tray coming or going, so desk.tray must be changed before it is
  // sent.
  desk.notify(dctray);
  EXPECT_FALSE(f.iconifiedfortray());
  EXPECT_FALSE(f.window()->iconic);
  EXPECT_FALSE(f.window()->visible);
  EXPECT_TRUE(f.window()->skiptaskbar);
  EXPECT_TRUE(icon->docked());
  // The tray goes away: back to the taskbar.
  desk.tray = false;
  desk.notify(dctray);
  EXPECT_TRUE(f.window()->iconic);
  EXPECT_FALSE(f.window()->skiptaskbar);
}

TEST_F(PrimaryForm, WithoutAWindowManagerThereIsNoIconToMake) {
  desk.tray = false;
  desk.windowmanager = false;
  trecordingform f;
  f.StartUp();
  f.Hide();
  // Iconifying needs a window manager, so hiding here just removes the window.
  EXPECT_FALSE(f.iconifiedfortray());
  EXPECT_FALSE(f.window()->iconic);
  EXPECT_FALSE(f.window()->visible);
}

TEST_F(PrimaryForm, DestructionNeitherIconifiesNorAddsAnIcon) {
  auto* f = new trecordingform;
  f->StartUp();
  auto* w = f->window();
  int adds = tfaketrayicon::last()->adds;
  // Called by hand so that Hide comes after it, as in a teardown. The profile is saved at this
  // point, and neither the later Hide nor the second call from the destructor changes its
  // "visible,1".
  f->BeforeDestruction();
  f->Hide();
  EXPECT_EQ(tfaketrayicon::last()->adds, adds);
  EXPECT_FALSE(w->iconic);
  delete f;
  // Saved while still visible.
  EXPECT_EQ(profilelines().front(), "visible,1");
}

TEST_F(PrimaryForm, HelpPageOpensWithTheDesktopsOpenerOrSaysWhereItLooked) {
  trecordingform f;
  EXPECT_EQ(application()->HelpFile, (dir / "quellix.html").string());
  std::vector<std::string> opened;
  application()->helpopener = [&](const std::string& file, const std::vector<std::string>& args) {
    opened.push_back(file);
    opened.insert(opened.end(), args.begin(), args.end());
    return true;
  };
  // The page does not exist yet, so the opener is not called and one box names the path.
  EXPECT_FALSE(application()->HelpCommand(HELP_FINDER, 0));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(application()->HelpFile), std::string::npos);
  EXPECT_TRUE(opened.empty());
  std::ofstream(application()->HelpFile) << "<html><body>help</body></html>";
  EXPECT_TRUE(application()->HelpCommand(HELP_FINDER, 0));
  EXPECT_EQ(opened, (std::vector<std::string>{"xdg-open", application()->HelpFile}));
  EXPECT_TRUE(application()->HelpCommand(HELP_QUIT, 0));
  EXPECT_EQ(boxes.size(), 1u);
}

// xdg-open without a program for the page (no browser installed) ends with an exit status that
// says so: then the box names the page. The loop runs on while the opener does.
TEST_F(PrimaryForm, AnOpenerThatFailsIsReportedWithoutHoldingTheLoop) {
  trecordingform f;
  std::ofstream(application()->HelpFile) << "<html><body>help</body></html>";
  const std::string go = tree.path("go");
  struct {
    const char* ending;
    bool box;
  } cases[] = {{"exit 0", false}, {"exit 3", true}, {"exit 4", true}, {"kill -9 $$", true}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string bin = "bin" + std::to_string(n++);
    // It waits for the test's word, so it is surely still running when HelpCommand returns.
    tree.writeprogram(bin + "/xdg-open", "#!/bin/sh\nwhile [ ! -e '" + go + "' ]; do sleep 0.02; done\n" +
                                             c.ending + "\n");
    // The script's folder comes first, so it is found as xdg-open; the system folders stay because
    // the script needs sleep.
    tenvironment path("PATH", (tree.path(bin) + ":/usr/bin:/bin").c_str());
    // A file left from the previous case would let this opener end at once.
    tree.remove("go");
    boxes.clear();
    const int timers = loop.timercount();
    EXPECT_TRUE(application()->HelpCommand(HELP_FINDER, 0)) << c.ending;
    EXPECT_EQ(loop.timercount(), timers + 1) << "watching the opener";
    loop.advance(1000);
    EXPECT_TRUE(boxes.empty()) << c.ending << ": still running";
    tree.write("go", "");
    // The opener is a real process while the loop's time is simulated. Each round advances the
    // loop so the watch can look, then really sleeps so the script can finish; 30 seconds bound a
    // hang.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (loop.timercount() > timers && std::chrono::steady_clock::now() < end) {
      loop.advance(250);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(loop.timercount(), timers) << c.ending << ": the watch ends with the opener";
    ASSERT_EQ(boxes.size(), c.box ? 1u : 0u) << c.ending;
    if (c.box) {
      EXPECT_EQ(boxes[0].text, "ヘルプ ファイル \"" + application()->HelpFile + "\" を開けません (xdg-open)。");
    }
  }
}
}  // namespace
