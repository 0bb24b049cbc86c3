// The strip under a compositing manager, as a user meets it: over a window it
// shows that window, live, its half-tone panels half white over it; when the
// compositor ends it shows the wallpaper again, and when one starts again it
// is translucent again.
#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/x11/quellixdesktop.h"
#include "util/systemhelpers.h"

namespace {

struct tcompositor {
  const char* name;
  const char* command;
  friend void PrintTo(const tcompositor& c, std::ostream* os) { *os << c.name; }
};

class compositor : public tquellixdesktop, public ::testing::WithParamInterface<tcompositor> {
 protected:
  compositor() : tquellixdesktop("compositor", 10000) {}
  void SetUp() override {
    tquellixdesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (run(std::string("command -v ") + GetParam().name + " >/dev/null").status != 0)
      GTEST_SKIP() << GetParam().name << " is not installed";
    // Not the first start; a known place.
    profile("mainform", "firstboot,0\r\nleft,100\r\ntop,200\r\n");
  }
  void TearDown() override {
    stopcompositor();
    if (beneath) XDestroyWindow(d, beneath);
    tquellixdesktop::TearDown();
  }

  void startcompositor() {
    tcommandresult r = run(std::string("exec ") + GetParam().command + " >/dev/null 2>&1 & echo $!");
    compositorpid = std::atoi(r.output.c_str());
    ASSERT_GT(compositorpid, 0);
  }
  void stopcompositor() {
    if (compositorpid <= 0) return;
    kill(compositorpid, SIGTERM);
    until([&] { return !owned(); }, 5000);
    compositorpid = 0;
  }
  bool owned() {
    return XGetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False)) != 0;
  }
  // The strip's window, whichever it is now, and its depth.
  Window strip(int* depth = nullptr) {
    Window found = viewablewindow("--class Quellix");
    XWindowAttributes a;
    if (found && depth && XGetWindowAttributes(d, found, &a)) *depth = a.depth;
    return found;
  }
  int depth() {
    int depth = 0;
    strip(&depth);
    return depth;
  }
  // A solid window under the strip (override-redirect, at the bottom of the stack).
  void putbeneath(unsigned long colour) {
    if (!beneath) {
      XSetWindowAttributes a{};
      a.override_redirect = True;
      a.background_pixel = colour;
      beneath = XCreateWindow(d, root, 60, 180, 600, 100, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel, &a);
      XLowerWindow(d, beneath);  // before it shows, so it never covers the strip
      XMapWindow(d, beneath);
    } else {
      XSetWindowBackground(d, beneath, colour);
      XClearWindow(d, beneath);
    }
    XSync(d, False);
  }
  // What the screen shows (the compositor's picture where one runs).
  unsigned long screen(int x, int y) { return pixelat(d, root, x, y); }
  static bool near(unsigned long a, unsigned long b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3) return false;
    return true;
  }
  static unsigned long halfwhite(unsigned long c) {
    unsigned long out = 0;
    for (int shift : {0, 8, 16}) out |= ((((c >> shift) & 0xFF) + 255) / 2) << shift;
    return out;
  }

  void screenshot(const std::string& name) {
    if (const char* folder = std::getenv("QUELLIX_SCREENSHOTS"))
      run("import -window root '" + std::string(folder) + "/" + name + ".png' >/dev/null 2>&1");
  }

  // The depths of the copy's windows that the window manager holds (the old one goes once the
  // new one shows), read without a helper process so that sampling goes on meanwhile.
  std::vector<int> managed() {
    std::vector<int> depths;
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, root, XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 4096, False, XA_WINDOW, &type,
                           &format, &n, &after, &data) != Success)
      return depths;
    for (unsigned long i = 0; data && i < n; ++i) {
      Window w = reinterpret_cast<Window*>(data)[i];
      unsigned char* pid = nullptr;
      unsigned long count = 0;
      XWindowAttributes a;
      if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                             &count, &after, &pid) == Success &&
          pid && count == 1 && *reinterpret_cast<long*>(pid) == this->pid && XGetWindowAttributes(d, w, &a) &&
          a.map_state == IsViewable)
        depths.push_back(a.depth);
      if (pid) XFree(pid);
    }
    if (data) XFree(data);
    return depths;
  }
  struct tsampled {
    int samples = 0, wrong = 0, black = 0;  // samples, those with a gap of another colour, black
    unsigned long firstwrong = 0;
    long long ms = 0, shownms = -1;  // sampling time; from the compositor's change to the look reached
  };
  // Reads the strip's rectangle from the screen as fast as it can, from the moment change (which
  // starts or ends the compositor) is called until the gaps show the look to reach (to) in the
  // window of the depth asked for, alone; each gap of each sample must show either the look before
  // (from) or the one to reach.
  tsampled sample(const std::function<void()>& change, const std::vector<unsigned long>& from,
                  const std::vector<unsigned long>& to, bool owner, int depth) {
    tsampled s;
    const auto start = std::chrono::steady_clock::now();
    auto since = [](std::chrono::steady_clock::time_point t) {
      return (long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t)
          .count();
    };
    change();
    std::chrono::steady_clock::time_point changed{};
    bool seen = false;
    int after = -1;  // samples still to take once the look is reached, for a flash that comes late
    while (after != 0 && since(start) < 20000) {
      XImage* img = XGetImage(d, root, stripx, stripy, stripw, striph, AllPlanes, ZPixmap);
      if (!img) continue;
      ++s.samples;
      bool reached = true, wrong = false, black = false;
      for (std::size_t i = 0; i < gaps.size(); ++i) {
        unsigned long c = XGetPixel(img, gaps[i].first - stripx, gaps[i].second - stripy) & 0xFFFFFF;
        if (!near(c, to[i])) reached = false;
        if (near(c, from[i]) || near(c, to[i])) continue;
        if (!s.wrong && !wrong) s.firstwrong = c;
        wrong = true;
        black = black || c == 0;
      }
      XDestroyImage(img);
      s.wrong += wrong;
      s.black += black;
      if (after > 0) {
        --after;
        continue;
      }
      if (s.samples % 8 == 0 && !seen && owned() == owner) {
        seen = true;
        changed = std::chrono::steady_clock::now();
      }
      if (seen && reached && s.samples % 8 == 0) {
        std::vector<int> depths = managed();
        if (depths.size() == 1 && depths[0] == depth) {
          s.shownms = since(changed);
          after = 500;
        }
      }
    }
    s.ms = since(start);
    return s;
  }
  std::vector<unsigned long> onscreen() {
    std::vector<unsigned long> out;
    for (auto [x, y] : gaps) out.push_back(screen(x, y));
    return out;
  }

  int compositorpid = 0;
  Window beneath = 0;
  // A rectangle of the strip on the screen and points of its gaps: its left margin, the gaps
  // after the first and the second panel, its top and bottom margins.
  static constexpr int stripx = 100, stripy = 200, stripw = 300, striph = 40;
  const std::vector<std::pair<int, int>> gaps{{105, 219}, {179, 219}, {253, 219}, {140, 204}, {140, 235}};
};

// Screen points: between the first two panels, and in the half-tone background of the third
// (below its title, above its value, where its gauge of an unknown figure has no fill).
constexpr int left = 100 + 4, top = 200 + 4;
constexpr int gapx = left + 75, gapy = top + 15;
constexpr int panelx = left + 152 + 35, panely = top + 1 + 16;

TEST_P(compositor, TheStripShowsTheWindowBeneathLiveAndTheWallpaperOnceTheCompositorEnds) {
  launch();
  ASSERT_TRUE(until([&] { return strip() != 0; })) << errors();
  Pixmap paper = rootpixmap(d);
  ASSERT_NE(paper, 0u);
  const unsigned long papergap = pixelat(d, paper, gapx, gapy), paperpanel = pixelat(d, paper, panelx, panely);
  // A plain desktop: the wallpaper, and over a window beneath still the wallpaper.
  ASSERT_TRUE(until([&] { return screen(gapx, gapy) == papergap; }));
  ASSERT_TRUE(until([&] { return near(screen(panelx, panely), halfwhite(paperpanel)); }))
      << std::hex << screen(panelx, panely) << " " << paperpanel;
  EXPECT_EQ(depth(), 24);
  putbeneath(0xFF0000);
  EXPECT_EQ(screen(gapx, gapy), papergap);

  startcompositor();
  ASSERT_TRUE(until([&] { return owned() && depth() == 32; })) << GetParam().name << " " << errors();
  EXPECT_TRUE(until([&] { return near(screen(gapx, gapy), 0xFF0000); })) << std::hex << screen(gapx, gapy);
  EXPECT_TRUE(until([&] { return near(screen(panelx, panely), 0xFF8080); })) << std::hex << screen(panelx, panely);
  // What lies beneath changes: the strip shows it at once, with no snapshot taken.
  putbeneath(0x00FF00);
  EXPECT_TRUE(until([&] { return near(screen(gapx, gapy), 0x00FF00); })) << std::hex << screen(gapx, gapy);
  EXPECT_TRUE(until([&] { return near(screen(panelx, panely), 0x80FF80); })) << std::hex << screen(panelx, panely);
  XUnmapWindow(d, beneath);
  EXPECT_TRUE(until([&] { return near(screen(gapx, gapy), papergap); })) << std::hex << screen(gapx, gapy);
  XLowerWindow(d, beneath);
  XMapWindow(d, beneath);
  EXPECT_TRUE(until([&] { return near(screen(gapx, gapy), 0x00FF00); })) << std::hex << screen(gapx, gapy);
  screenshot(std::string("compositor-") + GetParam().name);

  // The compositor ends: the wallpaper again, in a plain window.
  const auto ended = std::chrono::steady_clock::now();
  stopcompositor();
  ASSERT_TRUE(until([&] { return depth() == 24 && screen(gapx, gapy) == papergap; })) << std::hex
                                                                                       << screen(gapx, gapy);
  const auto back = std::chrono::steady_clock::now();
  std::fprintf(stderr, "%s ended: the wallpaper again after %lld ms\n", GetParam().name,
               (long long)std::chrono::duration_cast<std::chrono::milliseconds>(back - ended).count());
  EXPECT_TRUE(until([&] { return near(screen(panelx, panely), halfwhite(paperpanel)); }));

  // And one starts again: translucent again.
  startcompositor();
  ASSERT_TRUE(until([&] { return owned() && depth() == 32; }));
  EXPECT_TRUE(until([&] { return near(screen(gapx, gapy), 0x00FF00); })) << std::hex << screen(gapx, gapy);
  EXPECT_TRUE(alive());
}

// The compositor ends and starts again, a few times over: no sample of the screen ever shows a
// gap of the strip black (or anything but what lay beneath it and the wallpaper), and the
// wallpaper is there within a second of the compositor's end.
TEST_P(compositor, NoGapShowsAnythingButWhatLiesBeneathOrTheWallpaperWhileTheCompositorComesAndGoes) {
  launch();
  ASSERT_TRUE(until([&] { return strip() != 0; })) << errors();
  Pixmap paper = rootpixmap(d);
  ASSERT_NE(paper, 0u);
  std::vector<unsigned long> papergaps, red(gaps.size(), 0xFF0000);
  for (auto [x, y] : gaps) papergaps.push_back(pixelat(d, paper, x, y));
  ASSERT_TRUE(until([&] { return onscreen() == papergaps; }));
  putbeneath(0xFF0000);
  for (int round = 0; round < 3; ++round) {
    tsampled on = sample([&] { startcompositor(); }, papergaps, red, true, 32);
    std::fprintf(stderr,
                 "%s starts: %d samples in %lld ms, %d wrong (%d black, the first %06lx), translucent after %lld ms\n",
                 GetParam().name, on.samples, on.ms, on.wrong, on.black, on.firstwrong, on.shownms);
    EXPECT_EQ(on.wrong, 0) << std::hex << on.firstwrong;
    ASSERT_GE(on.shownms, 0) << "not translucent";
    const int ending = compositorpid;
    tsampled off = sample(
        [&] {
          kill(ending, SIGTERM);
          compositorpid = 0;
        },
        red, papergaps, false, 24);
    std::fprintf(stderr,
                 "%s ends: %d samples in %lld ms, %d wrong (%d black, the first %06lx), the wallpaper after %lld ms\n",
                 GetParam().name, off.samples, off.ms, off.wrong, off.black, off.firstwrong, off.shownms);
    EXPECT_EQ(off.wrong, 0) << std::hex << off.firstwrong;
    ASSERT_GE(off.shownms, 0) << "no wallpaper";
    EXPECT_LT(off.shownms, 1000);
    // Gone before the next one starts, which would not take over from it.
    ASSERT_TRUE(until([&] { return kill(ending, 0) != 0; }));
  }
  EXPECT_TRUE(alive());
}

// Each switch of window keeps the strip where it was, and its handle block names the window shown.
TEST_P(compositor, TheWindowMadeAnewTakesTheOldOnesPlaceAndItsHandleBlock) {
  // Blocks of a name of their own: no other copy of the user's writes this one's handle block.
  struct tnamespace {
    tnamespace() { setenv("VANTOR_NAMESPACE", ("compositor" + std::to_string(getpid())).c_str(), 1); }
    ~tnamespace() { unsetenv("VANTOR_NAMESPACE"); }
  } space;
  launch();
  ASSERT_TRUE(until([&] { return strip() != 0; })) << errors();
  auto place = [&](Window w) {
    int x = -1, y = -1;
    Window child;
    XWindowAttributes a{};
    XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
    XGetWindowAttributes(d, w, &a);
    return std::vector<int>{x, y, a.width, a.height};
  };
  const std::vector<int> at = place(strip());
  EXPECT_EQ(at[0], 100);
  EXPECT_EQ(at[1], 200);
  for (int round = 0; round < 2; ++round) {
    for (bool on : {true, false}) {
      if (on)
        startcompositor();
      else
        stopcompositor();
      const int want = on ? 32 : 24;
      ASSERT_TRUE(until([&] { return managed() == std::vector<int>{want}; })) << errors();
      // The old window may still be found for a moment while it goes.
      Window shown = 0;
      EXPECT_TRUE(until([&] {
        int depth = 0;
        shown = strip(&depth);
        return shown && depth == want && readhandleblock("QuellixHWnd") == std::int64_t(shown);
      })) << std::hex << shown << " " << readhandleblock("QuellixHWnd");
      EXPECT_EQ(place(shown), at) << (on ? "translucent" : "plain");
    }
  }
  EXPECT_TRUE(alive());
}

INSTANTIATE_TEST_SUITE_P(, compositor,
                         ::testing::Values(tcompositor{"picom", "picom --backend xrender --config /dev/null"},
                                           tcompositor{"xcompmgr", "xcompmgr"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
