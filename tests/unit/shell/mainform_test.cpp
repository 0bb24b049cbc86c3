/*
 * Drives the main window through its timers, messages, menu items and saved settings, with the
 * outside world replaced by the fixture's fakes. A test usually writes a profile, calls create(),
 * which reads it, and then either advances the manual loop, calls a timer handler directly or
 * sends the window a message. The results are read from the form's members, from the logs of the
 * fake statistics, window system and sound, and from the profile files on disk. Time moves just
 * when a test advances the loop, so tick counts are exact. A profile has to be written before
 * create() to have an effect.
 */
#include <algorithm>

#include "panels/allocatedmemorysizepanel.h"
#include "panels/batteryrestpanel.h"
#include "panels/cpuloadpanel.h"
#include "panels/freememorysizepanel.h"
#include "panels/freesystemresourcepanel.h"
#include "panels/passedtimepanel.h"
#include "panels/threadcountpanel.h"
#include "platform/fake/fakewallpaper.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "mainformfixture.h"

namespace {
using MainForm = mainformfixture;

// The row number in this table is also the panel's index in form->panel() and its bit in the mask
// given to showpanels(), so a new or moved panel shifts the masks used by the tests further down.
TEST_F(MainForm, ThirteenPanelsInComponentOrderWithTheirPlacedValues) {
  struct {
    const char* name;
    const char* title;
    tcolor titlecolor;
    const char* value;
    tcolor left, right;
    bool fix, adjust, visible;
  } table[] = {
      {"fpspanel", "FPS", clBlack, "Wait.", clYellow, 16764074, false, false, true},
      {"passedtimepanel", "Passed Time", clBlack, "0 27 04", clAqua, 16764074, false, true, false},
      {"batteryrestpanel", "Battery", clNavy, "Nothing.", clYellow, 16764074, false, false, false},
      {"cpuloadpanel", "CPU", clNavy, "Busy", 16764074, clRed, false, false, true},
      {"pagefaultcountpanel", "Page Faults", clNavy, "46,466", 16764074, clRed, false, true, false},
      {"threadcountpanel", "Threads", clBlack, "33", clYellow, 11205030, true, true, false},
      {"freesystemresourcepanel", "System", clGreen, "55%", 13291511, clLime, false, false, true},
      {"freegdiresourcepanel", "GDI", clGreen, "60%", 13291511, clLime, false, false, false},
      {"freeuserresourcepanel", "User", clGreen, "55%", 13291511, clLime, false, false, false},
      {"allocatedmemorysizepanel", "Allocated", clNavy, "86,236KB", 16764074, clRed, false, false, true},
      {"swapfilesizepanel", "Swapped", clNavy, "0KB", 16764074, clRed, false, true, false},
      {"freememorysizepanel", "Free", clNavy, "203,972KB", 13291511, 16764074, false, true, true},
      {"diskcachesizepanel", "VCache", clNavy, "2,048KB", 16764074, clRed, false, true, false},
  };
  // The placed values, before any panel has read a profile or a source.
  form = std::make_unique<Tmainform>(nullptr);
  int order = 0;
  for (int i = 0; i < form->componentcount(); ++i) {
    // The form owns components of other kinds too, such as timers and menu items. The cast skips
    // them, so order counts panels while i counts components.
    auto* p = dynamic_cast<tgaugepanel*>(form->component(i));
    if (!p) continue;
    // Stops the test before a fourteenth panel would read past the end of the table; the check
    // after the loop catches one too few.
    ASSERT_LT(order, 13);
    const auto& t = table[order];
    SCOPED_TRACE(t.name);
    EXPECT_EQ(p, form->panel(order));
    EXPECT_EQ(p->name(), t.name);
    EXPECT_EQ(p->Parent(), form.get());
    EXPECT_EQ(p->DefaultTitleColor(), t.titlecolor);
    EXPECT_EQ(p->DefaultGaugeLeftColor(), t.left);
    EXPECT_EQ(p->DefaultGaugeRightColor(), t.right);
    EXPECT_EQ(p->DefaultGaugeColor(), tcolor(16764074));
    EXPECT_EQ(p->DefaultValueColor(), clBlack);
    EXPECT_EQ(p->MaxAutoFix, t.fix);
    EXPECT_EQ(p->MaxAutoAdjust, t.adjust);
    EXPECT_EQ(p->Visible(), t.visible);
    EXPECT_TRUE(p->Hibernation);
    EXPECT_FALSE(p->BlinkSignal());
    EXPECT_EQ(p->Beveling(), bldouble);
    EXPECT_TRUE(p->TransparentBackground());
    EXPECT_TRUE(p->TransparentBackgroundHalftone());
    EXPECT_FALSE(p->Interlace());
    EXPECT_TRUE(p->TransparentForeground());
    EXPECT_EQ(p->TitleFont().Name(), "Arial");
    EXPECT_EQ(p->TitleFont().Height(), -11);
    EXPECT_EQ(p->ValueFont().Height(), -11);
    EXPECT_EQ(p->CenterFont().Name(), "ＭＳ Ｐゴシック");
    EXPECT_EQ(p->CenterFont().Height(), -12);
    EXPECT_TRUE(p->OnMouseMove != nullptr);
    ++order;
  }
  EXPECT_EQ(order, 13);
  // The frame-rate panel has no source: its placed title and value stay until the slow tick.
  EXPECT_EQ(form->fpspanel->Title(), table[0].title);
  EXPECT_EQ(form->fpspanel->Value(), table[0].value);
}

TEST_F(MainForm, TimersAndTheirIntervals) {
  // Not the first start: that would open the property wizard.
  writeprofile("mainform", "panelcontroltimer_interval,200\r\nfirstboot,0\r\n");
  create();
  EXPECT_EQ(form->panelcontroltimer->Interval(), 200);
  EXPECT_TRUE(form->panelcontroltimer->Enabled());
  EXPECT_EQ(form->slowpanelcontroltimer->Interval(), 1000);
  EXPECT_TRUE(form->slowpanelcontroltimer->Enabled());
  EXPECT_EQ(form->systemtimer->Interval(), 1000);
  EXPECT_TRUE(form->systemtimer->Enabled());
  EXPECT_EQ(form->erasemirrortimer->Interval(), 4000);
  EXPECT_FALSE(form->erasemirrortimer->Enabled());
  // The mirror timer is the one that creation leaves off; StartUp sets it going.
  form->StartUp();
  EXPECT_TRUE(form->erasemirrortimer->Enabled());
}

// At 200 ms the fast timer makes five frames a second, hence the 5. The number passes through two
// steps: the system tick turns the frame count into framerate, and a later slow tick puts it on
// the gauge. That is why the gauge shows 0fps after one second and 5fps only after three.
TEST_F(MainForm, FrameRateGaugeWaitsThenShowsTheMeasuredRate) {
  writeprofile("mainform", "panelcontroltimer_interval,200\r\n");
  create();
  EXPECT_EQ(form->fpspanel->Value(), "Wait.");
  loop.advance(1000);  // the slow tick comes before the first measurement
  EXPECT_EQ(form->fpspanel->Value(), "0fps");
  loop.advance(1000);
  EXPECT_EQ(form->framerate, 5);  // measured at the second system tick
  loop.advance(1000);
  EXPECT_EQ(form->fpspanel->Value(), "5fps");
  EXPECT_EQ(form->fpspanel->Position(), 5);
  // The measured rate paces the easing of three panels.
  EXPECT_EQ(form->cpuloadpanel->EasingDivisor, 5);
  EXPECT_EQ(form->allocatedmemorysizepanel->EasingDivisor, 5);
  EXPECT_EQ(form->freememorysizepanel->EasingDivisor, 5);
  // A stopped fast timer measures 1, never 0.
  form->panelcontroltimer->setEnabled(false);
  // Two seconds are needed for the same reason as above: one system tick to measure the stopped
  // timer, and a slow tick after it to show the result and pass it on as the divisor.
  loop.advance(2000);
  EXPECT_EQ(form->framerate, 1);
  EXPECT_EQ(form->fpspanel->Value(), "1fps");
  EXPECT_EQ(form->allocatedmemorysizepanel->EasingDivisor, 1);
  EXPECT_EQ(form->freememorysizepanel->EasingDivisor, 1);
}

TEST_F(MainForm, FastAndSlowTicksReadTheirOwnPanelsInOrder) {
  create();
  // 0x1FFF has its lowest 13 bits set, one for each panel, so no source is skipped for being
  // hidden.
  showpanels(0x1FFF);
  sys.stats.logreads = true;
  // Gives the place of a counter's first read in the log, or -1 if it was not read.
  auto firstread = [&](const std::string& counter) {
    auto it = std::find(sys.stats.log.begin(), sys.stats.log.end(), "read " + counter);
    return it == sys.stats.log.end() ? -1 : int(it - sys.stats.log.begin());
  };
  // Showing a panel can read its source, so the log is emptied first and holds the reads of this
  // one tick.
  sys.stats.log.clear();
  form->panelcontroltimerTimer(form.get());
  int cpu = firstread("KERNEL\\CPUUsage"), faults = firstread("VMM\\cPageIns"),
      commit = firstread("VMM\\cpgCommit"), free = firstread("VMM\\cpgFree");
  EXPECT_GE(cpu, 0);
  // Since cpu is known to be 0 or more, this chain also proves that the other three were read: a
  // missing one would be -1 and break it.
  EXPECT_LT(cpu, faults);
  EXPECT_LT(faults, commit);
  EXPECT_LT(commit, free);
  EXPECT_EQ(firstread("KERNEL\\Threads"), -1);
  // The handler was called once and the loop has not run, so exactly one frame is counted.
  EXPECT_EQ(form->framecount, 1);

  sys.stats.log.clear();
  form->slowpanelcontroltimerTimer(form.get());
  EXPECT_GE(firstread("KERNEL\\Threads"), 0);
  EXPECT_EQ(firstread("KERNEL\\CPUUsage"), -1);
  EXPECT_EQ(firstread("VMM\\cpgFree"), -1);
}

TEST_F(MainForm, SlowTickWritesTheTooltipOfTheVisiblePanels) {
  sys.resourcelibrary = true;
  sys.freeresources[0] = 42;
  create();
  // Bit 0 is the frame-rate panel and bit 6 the system resource panel, as in the table of the
  // first test.
  showpanels(1u << 0 | 1u << 6);
  form->slowpanelcontroltimerTimer(form.get());
  // Title and value of the visible panels follow in component order, with a space after each
  // value, the last included. The tip still says "Wait." although the first slow tick also turns
  // that gauge to 0fps, so it is put together before the gauge gets its new value.
  EXPECT_EQ(form->traytiptext, "FPS: Wait. System: 42% ");
  showpanels(0);
  form->slowpanelcontroltimerTimer(form.get());
  EXPECT_EQ(form->traytiptext, "");
}

TEST_F(MainForm, SlowTickBlinksOnEvenSeconds) {
  create();
  // The second is a whole-number division: 4000 gives 4 and 6999 gives 6, both even, while 5000
  // gives 5. The signal therefore holds for a full second and does not flip at each call.
  for (std::uint32_t ms : {4000u, 5000u, 6999u}) {
    sys.tickcount = ms;
    form->slowpanelcontroltimerTimer(form.get());
    bool even = (ms / 1000) % 2 == 0;
    EXPECT_EQ(form->passedtimepanel->Signal, even) << ms;
    EXPECT_EQ(form->batteryrestpanel->signal, even) << ms;
  }
}

// The sound belongs to the end of a busy spell, not to its length being reached. Eight ticks at
// 100 followed by 99 stay silent; nine or twelve play it once, on the tick that sees 99.
TEST_F(MainForm, CpuBusyEventAfterNineTicksAtFullLoad) {
  writeprofile("mainform", "wavefileatendcpubusy,beep\r\n");
  create();
  form->cpuloadpanel->setVisible(false);  // keeps the Position given, without a reading
  for (int ticks : {8, 9, 12}) {
    sound.log.clear();
    for (int i = 0; i < ticks; ++i) {
      form->cpuloadpanel->setPosition(100);
      form->systemtimerTimer(form.get());
    }
    EXPECT_TRUE(sound.log.empty()) << ticks;
    form->cpuloadpanel->setPosition(99);
    form->systemtimerTimer(form.get());
    EXPECT_EQ(sound.log.size(), ticks >= 9 ? 1u : 0u) << ticks;
    EXPECT_EQ(form->cpubusyticks, 0);
    // The count went back to 0 with the last tick, so another one below full load must not play
    // the sound a second time.
    form->systemtimerTimer(form.get());
    EXPECT_EQ(sound.log.size(), ticks >= 9 ? 1u : 0u) << ticks;
  }
}

TEST_F(MainForm, SelfTerminationBetweenOneAndNinePercent) {
  startlogconsole();
  struct {
    // Both ends of the range count: 1 and 9 end the program, 0 and 10 do not. The 5 with the
    // setting off shows that the range alone is not enough.
    int system;
    bool selfterminate, ends;
  } cases[] = {{0, true, false}, {1, true, true}, {9, true, true}, {10, true, false}, {5, false, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.system);
    writeprofile("mainform", std::string("selfterminate,") + (c.selfterminate ? "1" : "0") + "\r\n");
    create();
    // Takes the boot line out of the log and clears the window log and the loop's state, so what
    // is checked below comes from this case's single system tick.
    takelog();
    ws.clearlog();
    loop.reset();
    form->freesystemresourcepanel->setVisible(false);  // keeps the Position given
    form->freesystemresourcepanel->setPosition(c.system);
    form->systemtimerTimer(form.get());
    auto sent = ws.messagesto(form->Handle());
    bool broadcast = std::any_of(sent.begin(), sent.end(), [](auto& e) { return e.msg == FM_TERMINATE; });
    EXPECT_EQ(broadcast, c.ends);
    EXPECT_EQ(loop.terminated(), c.ends);  // our own window took the broadcast and closed
    auto lines = takelog();
    // The line must be there, and alone, exactly when the program ends; in the other cases the
    // comparison has to come out false.
    EXPECT_EQ(lines == std::vector<std::string>{"{Quellix} - Broadcast Self Terminate Command"}, c.ends);
    form.reset();
  }
}

// The desktop hosts' messages make the strip read the desktop again: once for a
// burst of them, from the loop.
TEST_F(MainForm, RecaptureMessagesReadTheDesktopAgainOnceFromTheLoop) {
  tfakewallpaper wallpaper;
  create();
  form->Show();
  loop.advance(1000);
  // The screen position of the client area's corner, taking the frame to be equally thick on
  // opposite sides. The wallpaper is asked by screen position, the captured background by position
  // inside the window.
  const int x = form->Left() + (form->Width() - form->ClientWidth()) / 2,
            y = form->Top() + (form->Height() - form->ClientHeight()) / 2;
  // Reads the pixel at 1,1 of the captured background. The bytes lie as blue, green, red, so they
  // are handed to rgb() in reverse.
  auto shown = [&] {
    tpixelview v = form->background()->View();
    const std::uint8_t* p = v.row(1) + 1 * (v.bitcount / 8);
    return rgb(p[2], p[1], p[0]);
  };
  for (unsigned msg : {FM_RECAPTURE, FM_HARLUNEHOSTCHANGED, FM_TERVOHOSTCHANGED}) {
    SCOPED_TRACE(msg);
    // A new generation changes the wallpaper's colours, which makes an old capture differ from the
    // desktop until it is taken again.
    ++wallpaper.generation;
    const int paints = wallpaper.paints;
    for (int i = 0; i < 50; ++i) ws.sendmessage(form->Handle(), msg, 0, 0);
    // Fifty messages have arrived but the loop has not run, so the old picture must still be
    // there. Once the delay has passed, a single extra paint answers them all.
    EXPECT_NE(shown(), wallpaper.colourat(x + 1, y + 1));
    loop.advance(ttransparentprimaryform::recapturedelayms);
    EXPECT_EQ(shown(), wallpaper.colourat(x + 1, y + 1));
    EXPECT_EQ(wallpaper.paints, paints + 1);
  }
}

// Every visible panel's source is stopped and started again, panel by panel in
// component order; hidden panels are left alone.
TEST_F(MainForm, RestartSourcesStopsAndStartsEachVisiblePanelInComponentOrder) {
  create();
  showpanels(1u << 3 | 1u << 4 | 1u << 5 | 1u << 11);  // CPU, page faults, threads, free memory
  sys.stats.log.clear();
  ws.sendmessage(form->Handle(), FM_RESTARTSOURCES, 0, 0);
  std::vector<std::string> log;
  // Restarted panels may also read their counters; those lines are dropped because just the order
  // of stops and starts matters here.
  for (auto& l : sys.stats.log)
    if (l.rfind("read ", 0) != 0) log.push_back(l);
  EXPECT_EQ(log, (std::vector<std::string>{"stop KERNEL\\CPUUsage", "start KERNEL\\CPUUsage",
                                           "stop VMM\\cPageFaults", "start VMM\\cPageFaults",
                                           "stop KERNEL\\Threads", "start KERNEL\\Threads",
                                           // The free-memory panel's own order for its two counters.
                                           "stop VMM\\cpgDiskcache", "stop VMM\\cpgFree", "start VMM\\cpgFree",
                                           "start VMM\\cpgDiskcache"}));
}

// Destroying the window stops the two refresh timers before anything else goes.
TEST_F(MainForm, FormDestroyStopsTheRefreshTimers) {
  create();
  loop.advance(100);
  const int frames = form->framecount;
  ASSERT_GT(frames, 0);
  form->FormDestroy(form.get());
  EXPECT_FALSE(form->panelcontroltimer->Enabled());
  EXPECT_FALSE(form->slowpanelcontroltimer->Enabled());
  EXPECT_TRUE(form->systemtimer->Enabled());
  // Before the next system tick, which would count the frames afresh.
  loop.advance(500);
  EXPECT_EQ(form->framecount, frames);
}

// A window whose settings store could not be made runs on the defaults.
TEST_F(MainForm, WithoutASettingsStoreTheDefaultsStand) {
  // Each value here is the opposite of, or at least different from, its default, so a setting that
  // FormCreate failed to put back would show up below.
  writeprofile("mainform", "selfterminate,0\r\nagainstwinampmode,1\r\nerasemirror,1\r\nvertical,1\r\n"
                           "wavefileatendcpubusy,a.wav\r\npanelcontroltimer_interval,200\r\n");
  create();
  // Proves that the profile was really read the first time; without that, the defaults checked
  // below would show nothing.
  ASSERT_FALSE(form->selfterminate);
  form->profile.reset();
  form->FormCreate(form.get());
  EXPECT_TRUE(form->selfterminate);
  EXPECT_EQ(form->wavefileatendcpubusy, "");
  EXPECT_FALSE(form->againstwinampmode);
  EXPECT_FALSE(form->erasemirror);
  EXPECT_FALSE(form->vertical());
  EXPECT_EQ(form->panelcontroltimer->Interval(), 33);
}

// What the user changes reaches the disk a while after the last of a run of
// changes: a crash or a kill later loses none of it, and a drag is one save.
TEST_F(MainForm, ChangesAreSavedSoonAfterTheLastOfThem) {
  writeprofile("mainform", "firstboot,0\r\n");
  create();
  form->Show();
  // Lets any save left over from creating and showing the window finish, so that the writes seen
  // afterwards come from the changes made here.
  loop.advance(10 * Tmainform::savedelayms);
  // Looks for a whole line: the line break put in front lets the first line match too, and the one
  // at the end keeps "left,10" from matching "left,109".
  auto has = [&](const std::string& owner, const std::string& line) {
    return ("\n" + profiletext(owner)).find("\n" + line + "\r\n") != std::string::npos;
  };
  // A drag: many moves, each less than the delay after the one before.
  for (int x = 100; x < 110; ++x) {
    form->SetBounds(x, 120, form->Width(), form->Height());
    // Stops 1 ms short of the delay, and the next move starts the delay again. After the last
    // move, to 109, the single millisecond below completes it.
    loop.advance(Tmainform::savedelayms - 1);
    EXPECT_FALSE(has("mainform", "left," + std::to_string(x - 1))) << "saved while still moving";
  }
  loop.advance(1);
  EXPECT_TRUE(has("mainform", "left,109"));
  EXPECT_TRUE(has("mainform", "top,120"));

  // Menu commands: the window's own keys, a panel's settings, and hiding.
  struct {
    tmenuitem* item;
    const char* owner;
    const char* line;
  } cases[] = {{form->lockmovebutton, "mainform", "lockmove,1"},
               {form->stayontopbutton, "mainform", "stayontop,1"},
               {form->transparentbackgroundbutton, "cpuloadpanel", "transparentbackground,0"},
               {form->hidebutton, "mainform", "visible,0"}};
  // Each command is checked on both sides of the delay: not on disk at savedelayms - 1, there 1 ms
  // later. The transparency command is looked up in a panel's own profile, since that setting is
  // stored by the panels and not by the window.
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_FALSE(has(c.owner, c.line));
    c.item->Click();
    loop.advance(Tmainform::savedelayms - 1);
    EXPECT_FALSE(has(c.owner, c.line));
    loop.advance(1);
    EXPECT_TRUE(has(c.owner, c.line));
  }
  // Nothing changes, nothing is written.
  std::filesystem::remove(dir / "profile" / "profile_mainform");
  // The file has just been removed, so even a save of unchanged values would be noticed, because
  // it would bring the file back.
  loop.advance(10 * Tmainform::savedelayms);
  EXPECT_FALSE(std::filesystem::exists(dir / "profile" / "profile_mainform"));
}

TEST_F(MainForm, BootAndTerminatedLines) {
  startlogconsole();
  create();
  EXPECT_EQ(takelog(), std::vector<std::string>{"{Quellix} - Boot up"});
  form.reset();
  EXPECT_EQ(takelog(), std::vector<std::string>{"{Quellix} - Terminated"});
  const char* args[] = {"quellix", "/tervo"};
  setcommandline(2, const_cast<char**>(args));
  create();
  EXPECT_TRUE(form->tervomode);
  // The /tervo argument is read while the form is created, and the mode has to reach every panel,
  // hidden ones included.
  for (int i = 0; i < Tmainform::panelcount; ++i) EXPECT_TRUE(form->panel(i)->SurfaceMode);
  EXPECT_EQ(takelog(), std::vector<std::string>{"{Quellix} - Boot up - Tervo Mode"});
}

// The key written last comes first in the file, so left, the first to be written, is the last of
// the fourteen. A key the program does not know must survive the save.
TEST_F(MainForm, SavedProfileBeginsWithTheWindowKeysInReverseOrderOfWriting) {
  writeprofile("mainform", "someoneelse,1\r\n");
  create();
  std::string text = closeandread();
  std::vector<std::string> keys;
  // Takes the text before the comma as the key and steps over the two characters of the line end
  // to the next line.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    keys.push_back(text.substr(at, text.find(',', at) - at));
    at = end + 2;
  }
  std::vector<std::string> expected = {"panelcontroltimer_interval", "vertical", "wavefileatendcpubusy",
                                       "erasemirror", "selfterminate", "againstwinampmode", "visible",
                                       "taskbarvisible", "stayontop", "lockmove", "clientheight",
                                       "clientwidth", "top", "left"};
  // Guards the next line, which takes the first fourteen keys and would run past the end of a
  // shorter list.
  ASSERT_GE(keys.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 14), expected);
  EXPECT_NE(std::find(keys.begin(), keys.end(), "someoneelse"), keys.end());
}

TEST_F(MainForm, SettingsComeBackFromTheProfile) {
  writeprofile("mainform",
               "againstwinampmode,1\r\nselfterminate,0\r\nerasemirror,1\r\nwavefileatendcpubusy,a.wav+b.wav\r\n"
               "panelcontroltimer_interval,1000\r\n");
  create();
  EXPECT_TRUE(form->againstwinampmode);
  EXPECT_FALSE(form->selfterminate);
  EXPECT_TRUE(form->erasemirror);
  EXPECT_EQ(form->wavefileatendcpubusy, "a.wav+b.wav");
  EXPECT_EQ(form->panelcontroltimer->Interval(), 1000);
  form.reset();
  // No profile is written in between, so these values must have outlived the closing of the first
  // window.
  create();
  EXPECT_TRUE(form->againstwinampmode);
  EXPECT_EQ(form->wavefileatendcpubusy, "a.wav+b.wav");
  // Defaults without a profile.
  form.reset();
  std::filesystem::remove(dir / "profile" / "profile_mainform");
  create();
  EXPECT_FALSE(form->againstwinampmode);
  EXPECT_TRUE(form->selfterminate);
  EXPECT_FALSE(form->erasemirror);
  EXPECT_EQ(form->panelcontroltimer->Interval(), 33);
  EXPECT_EQ(form->Left(), 40);
  EXPECT_EQ(form->Top(), 76);
}

TEST_F(MainForm, EraseMirrorFiresOnceWhetherOrNotItIsOn) {
  for (bool on : {false, true}) {
    writeprofile("mainform", std::string("erasemirror,") + (on ? "1" : "0") + "\r\nfirstboot,0\r\n");
    hwnd other = ws.createwindow("other");
    create();
    form->StartUp();
    ws.clearlog();
    // Exactly the timer's interval. The timer has to switch itself off after firing even when the
    // setting is off; the setting decides only whether the screen is redrawn.
    loop.advance(4000);
    EXPECT_FALSE(form->erasemirrortimer->Enabled());
    bool redrew = std::any_of(ws.log().begin(), ws.log().end(),
                              [](auto& e) { return e.call == tfakewindowsystem::screenredrawn; });
    EXPECT_EQ(redrew, on);
    ws.clearlog();
    // Two more intervals pass, and the window log must stay empty: a timer that was still running
    // would redraw again here.
    loop.advance(8000);
    EXPECT_TRUE(ws.log().empty());
    form.reset();
    ws.destroywindow(other);
  }
}

// The log lines mark the changes of state, not the state itself: a second system tick with the
// same window present writes nothing. The window is recognised with a song title in front of the
// name as well as by the name alone.
TEST_F(MainForm, AgainstWinampSuspendsTheFastTimerWhileWinampIsShown) {
  startlogconsole();
  writeprofile("mainform", "againstwinampmode,1\r\n");
  create();
  takelog();
  form->systemtimerTimer(form.get());
  EXPECT_TRUE(form->panelcontroltimer->Enabled());
  EXPECT_TRUE(takelog().empty());
  hwnd winamp = ws.createwindow("1. Song - Winamp");
  form->systemtimerTimer(form.get());
  EXPECT_FALSE(form->panelcontroltimer->Enabled());
  EXPECT_EQ(takelog(), std::vector<std::string>{"{Quellix} - Enter 'Against The Winamp' Mode"});
  form->systemtimerTimer(form.get());
  EXPECT_TRUE(takelog().empty());
  ws.destroywindow(winamp);
  form->systemtimerTimer(form.get());
  EXPECT_TRUE(form->panelcontroltimer->Enabled());
  EXPECT_EQ(takelog(), std::vector<std::string>{"{Quellix} - Leave 'Against The Winamp' Mode"});
  // Switched off while suspended: the timer stays as it is.
  ws.createwindow("Winamp");
  form->systemtimerTimer(form.get());
  // The click turns the mode off after the fast timer has been suspended, so the next system tick
  // no longer looks after that timer and does not start it again.
  form->againstwinampmodebuttonClick(form.get());
  form->systemtimerTimer(form.get());
  EXPECT_FALSE(form->panelcontroltimer->Enabled());
}

TEST_F(MainForm, FamilyMessages) {
  startlogconsole();
  create();
  showpanels(1u << 3 | 1u << 5);  // CPU and threads
  int cpustarts = sys.stats.startcount("KERNEL\\CPUUsage");
  int threadstarts = sys.stats.startcount("KERNEL\\Threads");
  int faultstarts = sys.stats.startcount("VMM\\cPageFaults");
  ws.sendmessage(form->Handle(), FM_RESTARTSOURCES, 0, 0);
  EXPECT_EQ(sys.stats.startcount("KERNEL\\CPUUsage"), cpustarts + 1);
  EXPECT_EQ(sys.stats.startcount("KERNEL\\Threads"), threadstarts + 1);
  EXPECT_EQ(sys.stats.startcount("VMM\\cPageFaults"), faultstarts);  // hidden: left alone
  // One start still open means that the restart stopped the old one first; a start without its
  // stop would leave two.
  EXPECT_EQ(sys.stats.openstarts("KERNEL\\CPUUsage"), 1);

  // A console that starts later is reached after FM_CONNECTLOG.
  std::strcpy(reinterpret_cast<char*>(consoleblock->data()), "-1");
  ws.sendmessage(form->Handle(), FM_CONNECTLOG, 0, 0);
  // The shared block holds the console's window handle as decimal text, with -1 for none. The form
  // takes over a change when the message tells it to read the block again.
  EXPECT_EQ(logconsolestate().console, -1);
  std::strcpy(reinterpret_cast<char*>(consoleblock->data()), std::to_string(console).c_str());
  ws.sendmessage(form->Handle(), FM_CONNECTLOG, 0, 0);
  EXPECT_EQ(logconsolestate().console, std::int64_t(console));

  // A surface host that starts later is picked up.
  EXPECT_EQ(form->tervosurfacewnd, -1);
  auto host = tsharedmemory::create("TervoSurfaceHWnd", handleblocksize);
  std::strcpy(reinterpret_cast<char*>(host->data()), "4242");
  ws.sendmessage(form->Handle(), FM_TERVOHOSTCHANGED, 0, 0);
  EXPECT_EQ(form->tervosurfacewnd, 4242);
  EXPECT_FALSE(form->labeltabvisible);
  // Dropping the block stands for a host that has gone away; the same message then has to bring
  // the handle back to -1.
  host.reset();
  ws.sendmessage(form->Handle(), FM_TERVOHOSTCHANGED, 0, 0);
  EXPECT_EQ(form->tervosurfacewnd, -1);
  // Shows that none of the messages before it ends the program, so the end seen below is due to
  // FM_TERMINATE.
  EXPECT_FALSE(loop.terminated());
  ws.sendmessage(form->Handle(), FM_TERMINATE, 0, 0);
  EXPECT_TRUE(loop.terminated());
}

}  // namespace

namespace {
// Works with the panels that are visible by default, so page faults, threads and swap file are
// hidden while CPU is shown. The CPU check makes sure that the ticks did read something, without
// which the zero counts would prove nothing.
TEST_F(mainformfixture, HiddenPanelsReadNothingAndShowAFreshReadingWhenShownAgain) {
  create();
  form->Show();
  sys.stats.logreads = true;
  sys.stats.log.clear();
  form->panelcontroltimerTimer(form.get());
  form->slowpanelcontroltimerTimer(form.get());
  for (const char* hidden : {"VMM\\cPageIns", "VMM\\cPageFaults", "KERNEL\\Threads", "VMM\\cpgSwapfile"}) {
    EXPECT_EQ(std::count(sys.stats.log.begin(), sys.stats.log.end(), std::string("read ") + hidden), 0) << hidden;
  }
  EXPECT_GT(std::count(sys.stats.log.begin(), sys.stats.log.end(), std::string("read KERNEL\\CPUUsage")), 0);
  sys.stats.set("KERNEL\\Threads", 321);
  // Neither timer runs between this call and the check, so becoming visible must itself fetch the
  // new reading of 321.
  form->threadcountpanel->setVisible(true);
  EXPECT_EQ(form->threadcountpanel->Value(), "321");
}
}  // namespace

namespace {
TEST_F(mainformfixture, TheAboutComponentGivesCaptionAndTipAndTervoModeNamesItself) {
  create();
  EXPECT_EQ(form->versiondialog->ApplicationTitle(), "Quellix");
  EXPECT_EQ(form->versiondialogalias->ApplicationTitle(), "Quellix");
  EXPECT_FALSE(form->versiondialogalias->SmallIcon().empty());
  EXPECT_EQ(form->Caption(), "Quellix");
  // This is the tip as creation leaves it; the first slow tick replaces it with the values of the
  // visible panels.
  EXPECT_EQ(form->traytiptext, "Quellix " + form->versiondialog->VersionValue());
  // Copied before the form goes, since the dialog goes with it; the title in Tervo mode is
  // compared with this one.
  std::string project = form->versiondialog->ProjectTitle();
  form.reset();
  const char* args[] = {"quellix", "/tervo"};
  setcommandline(2, const_cast<char**>(args));
  create();
  EXPECT_EQ(form->versiondialog->ApplicationTitle(), "Quellix Tervo");
  EXPECT_EQ(form->versiondialog->ProjectTitle(), project + " Tervo");
}
}  // namespace
