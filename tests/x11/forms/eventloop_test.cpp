// The real event loop on a real X server: timers, posted work, window events
// and the staged pictures of forms go on whether the loop sleeps on its own
// (nothing of FLTK's shown) or inside one of FLTK's waits (menus, message
// boxes, dialogs).
#include <gtest/gtest.h>
// X11 after the test framework: its macros (None, Bool) would break the framework's headers.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/os/process.h"
#include "platform/ui/application.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"
#include "platform/x11/fltkloop.h"
#include "support/x11/pixels.h"
#include "support/x11/windows.h"

namespace {
using tclock = std::chrono::steady_clock;

class XEventLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 50 && !(d = XOpenDisplay(nullptr)); ++i) usleep(100000);
    ASSERT_NE(d, nullptr) << "these tests need DISPLAY";
    ASSERT_NE(application(), nullptr);
    restartloop();
  }
  void TearDown() override {
    for (int id : timers) loop().killtimer(id);
    if (d) XCloseDisplay(d);
  }
  teventloop& loop() { return eventloop(); }
  int timer(int ms, std::function<void()> proc) {
    timers.push_back(loop().settimer(ms, std::move(proc)));
    return timers.back();
  }
  // Runs the real loop until something ends it; a guard ends it after a few seconds, so a
  // loop that never wakes fails the test instead of hanging it. True when the guard did not fire.
  bool runloop() {
    bool guarded = false;
    int guard = timer(4000, [&] {
      guarded = true;
      loop().terminate();
    });
    loop().run();
    loop().killtimer(guard);
    return !guarded;
  }
  // A key press sent to w from this test's own connection.
  void sendkey(Window w, const char* key) { ::sendkey(d, w, XStringToKeysym(key)); }
  Display* d = nullptr;
  std::vector<int> timers;
};

// Each timer keeps its own pace (never early, never more often than its period) and,
// when several are due in one turn, the one due earliest fires first. Nothing here
// depends on how soon the loop gets the processor: a busy machine only makes
// ticks late.
TEST_F(XEventLoop, TimersFireEarliestFirstEachAtItsOwnPace) {
  struct tfire {
    char timer;
    tclock::duration at;
  };
  std::vector<tfire> fires;
  const auto start = tclock::now();
  // Set first, it fires first, once, and holds the loop past both first due times (10 and
  // 35 ms): the turn after it has both due, and the fast one, due first, must fire first.
  int holder = 0;
  holder = timer(1, [&] {
    loop().killtimer(holder);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fires.push_back({'h', tclock::now() - start});
  });
  int slow = 0;
  timer(10, [&] { fires.push_back({'f', tclock::now() - start}); });
  timer(35, [&] {
    fires.push_back({'s', tclock::now() - start});
    if (++slow == 4) loop().terminate();
  });
  ASSERT_TRUE(runloop());
  const auto elapsed = tclock::now() - start;
  ASSERT_GE(fires.size(), 3u);
  EXPECT_EQ(fires[0].timer, 'h');
  EXPECT_EQ(fires[1].timer, 'f') << "the timer due first fires first";
  EXPECT_EQ(fires[2].timer, 's');
  int counts[2] = {0, 0};
  const int periods[2] = {10, 35};
  for (const auto& f : fires) {
    if (f.timer == 'h') continue;
    const int i = f.timer == 's';
    ++counts[i];
    // The k-th tick comes k periods after the start at the earliest.
    EXPECT_GE(f.at, std::chrono::milliseconds(periods[i] * counts[i])) << f.timer << " tick " << counts[i];
  }
  EXPECT_EQ(counts[1], 4);
  for (int i = 0; i < 2; ++i)
    EXPECT_LE(counts[i], elapsed / std::chrono::milliseconds(periods[i])) << "more ticks than periods, timer " << i;
  EXPECT_GE(counts[0], 2) << "the fast timer stopped";
}


// A child the program starts is reaped by the loop when it ends (SIGCHLD through the
// signal pipe), with no thread of its own waiting for it.
TEST_F(XEventLoop, AChildThatEndsIsReapedByTheLoopWithoutAThread) {
  catchstopsignals();
  auto threads = [] {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory() ? 1 : 0;
    return n;
  };
  const int before = threads();
  ASSERT_TRUE(startprocess("/bin/sleep", {"0.2"}));
  EXPECT_EQ(unreapedchildren(), 1);
  EXPECT_EQ(threads(), before) << "a thread waits for the child";
  timer(10, [&] {
    if (unreapedchildren() == 0) loop().terminate();
  });
  ASSERT_TRUE(runloop()) << "not reaped";
  // No zombie is left: this process has no child at all any more.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// A long timer waits up to a twentieth of its period for another timer's wake instead of
// waking the process on its own: the strip's one-second timers ride on a frame. Each turn
// of the loop runs the checks once, so a count of checks names the turn a timer fired in.
TEST_F(XEventLoop, ALongTimerRidesOnAShortTimersWakeButNeverFiresEarly) {
  int turn = 0;
  auto check = [](void* n) { ++*static_cast<int*>(n); };
  addloopcheck(check, &turn);
  std::vector<int> fastturns;
  std::vector<std::pair<int, tclock::duration>> slowfires;
  timer(30, [&] { fastturns.push_back(turn); });
  // Due at 400 and 800 ms, when the 30 ms timer has no tick (420 and 810).
  const auto start = tclock::now();
  timer(400, [&] {
    slowfires.push_back({turn, tclock::now() - start});
    if (slowfires.size() == 2) loop().terminate();
  });
  ASSERT_TRUE(runloop());
  removeloopcheck(check, &turn);
  ASSERT_EQ(slowfires.size(), 2u);
  for (std::size_t i = 0; i < slowfires.size(); ++i) {
    EXPECT_NE(std::find(fastturns.begin(), fastturns.end(), slowfires[i].first), fastturns.end())
        << "the long timer woke the loop on its own, fire " << i;
    EXPECT_GE(slowfires[i].second, std::chrono::milliseconds(400 * int(i + 1))) << "fired early, fire " << i;
  }
}
TEST_F(XEventLoop, ATimerKilledInItsOwnTickStopsAndOneSetThereStarts) {
  int first = 0, second = 0;
  int id = 0;
  id = timer(10, [&] {
    ++first;
    loop().killtimer(id);
    timer(10, [&] {
      if (++second == 3) loop().terminate();
    });
  });
  ASSERT_TRUE(runloop());
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 3);
}

TEST_F(XEventLoop, WorkPostedFromATickRunsBeforeTheNextTick) {
  std::vector<int> seen;
  int ticks = 0;
  timer(30, [&] {
    seen.push_back(++ticks);
    loop().post([&, t = ticks] {
      seen.push_back(-t);
      if (t == 2) loop().terminate();
    });
  });
  ASSERT_TRUE(runloop());
  EXPECT_EQ(seen, (std::vector<int>{1, -1, 2, -2}));
}

// While a menu or a message box runs, FLTK waits in a loop of its own: the strip's
// timers must keep firing there, and the loop's checks (the staged pictures) run too.
TEST_F(XEventLoop, TimersAndChecksGoOnInsideFLTKsOwnWait) {
  int inner = 0, checks = 0;
  bool nested = false;
  auto check = [](void* n) { ++*static_cast<int*>(n); };
  addloopcheck(check, &checks);
  timer(20, [&] { ++inner; });
  timer(5, [&] {
    if (nested) return;
    nested = true;
    auto until = tclock::now() + std::chrono::seconds(2);
    const int from = inner;
    while (inner < from + 5 && tclock::now() < until) Fl::wait(1.0);
    EXPECT_GE(inner, from + 5) << "no timer fired inside FLTK's wait";
    loop().terminate();
  });
  const int before = checks;
  ASSERT_TRUE(runloop());
  removeloopcheck(check, &checks);
  EXPECT_GE(checks - before, 5);
  const int after = checks;
  loop().processmessages();
  EXPECT_EQ(checks, after) << "a removed check still runs";
}

TEST_F(XEventLoop, WindowEventsWakeTheSleepingLoop) {
  tform f(nullptr);
  f.setPopup(true);
  f.SetBounds(560, 500, 40, 20);
  f.AfterConstruction();
  f.Show();
  int keys = 0;
  f.OnKeyDown = [&](tobject*, int& key, tshiftstate) {
    if (key == 'Q' && ++keys == 1) loop().terminate();
  };
  Window w = Window(f.Handle());
  // Sent from another connection after the loop has gone to sleep with no timer due soon.
  timer(50, [&] {
    sendkey(w, "q");
    loop().killtimer(timers.back());
  });
  auto start = tclock::now();
  ASSERT_TRUE(runloop()) << "the key never reached the form";
  EXPECT_EQ(keys, 1);
  EXPECT_LT(tclock::now() - start, std::chrono::seconds(2));
}

// A flood of window events cannot hold the loop: it reads them in batches and looks
// at the signal pipe between batches, so a SIGTERM in the middle ends it long before
// the flood is read (a stop at logout must not wait for a backlog).
TEST_F(XEventLoop, ASignalInTheMiddleOfAFloodOfEventsEndsTheLoopWithinABatch) {
  tform f(nullptr);
  f.setPopup(true);
  f.SetBounds(560, 540, 40, 20);
  f.AfterConstruction();
  f.Show();
  constexpr int flood = 20000, signalat = 100;
  int keys = 0;
  f.OnKeyDown = [&](tobject*, int&, tshiftstate) {
    if (++keys == signalat) raise(SIGTERM);
  };
  Window w = Window(f.Handle());
  for (int i = 0; i < flood; ++i) {
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.display = d;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.keycode = XKeysymToKeycode(d, XStringToKeysym("q"));
    e.xkey.same_screen = True;
    XSendEvent(d, w, True, KeyPressMask, &e);
  }
  XSync(d, False);
  ASSERT_TRUE(runloop());
  EXPECT_GE(keys, signalat);
  EXPECT_LT(keys, signalat + 1000) << "the loop read on after the signal";
}

// A picture presented from a tick reaches the screen with that tick: the loop puts
// what was staged and flushes before it sleeps.
TEST_F(XEventLoop, APicturePaintedInATickIsOnScreenAfterIt) {
  tform f(nullptr);
  f.setPopup(true);
  f.SetBounds(620, 500, 40, 20);
  f.setColor(0x336699);
  tcolor fill = 0x336699;
  f.OnPaint = [&](tobject*) {
    f.Canvas()->Brush().setColor(fill);
    f.Canvas()->FillRect({0, 0, 40, 20});
  };
  f.AfterConstruction();
  f.Show();
  application()->ProcessMessages();
  Window w = Window(f.Handle());
  int ticks = 0;
  unsigned long seen = 0;
  timer(30, [&] {
    if (++ticks == 1) {
      fill = 0x00FF00;
      f.Repaint();
    } else {
      // The other connection reads what the server shows now.
      seen = pixelat(d, w, 20, 10);
      loop().terminate();
    }
  });
  ASSERT_TRUE(runloop());
  EXPECT_EQ(seen, 0x00FF00ul);
}

// A repaint posted from an event (a key that scrolls, say) reaches the screen before the loop
// sleeps again, with no timer to wake it.
TEST_F(XEventLoop, APictureRepaintedFromPostedWorkIsOnScreenWithoutATimer) {
  tform f(nullptr);
  f.setPopup(true);
  f.SetBounds(680, 500, 40, 20);
  tcolor fill = 0x336699;
  f.OnPaint = [&](tobject*) {
    f.Canvas()->Brush().setColor(fill);
    f.Canvas()->FillRect({0, 0, 40, 20});
  };
  f.OnKeyDown = [&](tobject*, int& key, tshiftstate) {
    if (key == 'Q') loop().terminate();
  };
  f.AfterConstruction();
  f.Show();
  application()->ProcessMessages();
  Window w = Window(f.Handle());
  loop().post([&] {
    fill = 0x00FF00;
    f.InvalidateRect({0, 0, 40, 20});
  });
  // Another connection watches the screen and, seen or not, ends the loop with a key.
  bool seen = false;
  std::thread watcher([&] {
    auto until = tclock::now() + std::chrono::seconds(2);
    while (!seen && tclock::now() < until) {
      seen = pixelat(d, w, 20, 10) == 0x00FF00ul;
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sendkey(w, "q");
  });
  const bool ended = runloop();
  watcher.join();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(seen) << "the repaint stayed in the program until something woke the loop";
}

TEST_F(XEventLoop, LoopTimeoutsFireOnceAndMoveWhenAddedAgain) {
  struct tcount {
    int fired = 0;
    tclock::time_point at;
  } c;
  auto fn = [](void* p) {
    auto* c = static_cast<tcount*>(p);
    ++c->fired;
    c->at = tclock::now();
  };
  auto start = tclock::now();
  addlooptimeout(0.02, fn, &c);
  addlooptimeout(0.12, fn, &c);  // moves the one above
  int other = 0;
  auto never = [](void* p) { ++*static_cast<int*>(p); };
  addlooptimeout(0.05, never, &other);
  removelooptimeout(never, &other);
  timer(250, [&] { loop().terminate(); });
  ASSERT_TRUE(runloop());
  EXPECT_EQ(c.fired, 1);
  EXPECT_GE(c.at - start, std::chrono::milliseconds(110));
  EXPECT_EQ(other, 0);
}
}  // namespace
