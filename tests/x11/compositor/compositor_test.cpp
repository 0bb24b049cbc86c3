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
#include <ostream>
#include <string>

#include "support/x11/quellixdesktop.h"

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

  int compositorpid = 0;
  Window beneath = 0;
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

INSTANTIATE_TEST_SUITE_P(, compositor,
                         ::testing::Values(tcompositor{"picom", "picom --backend xrender --config /dev/null"},
                                           tcompositor{"xcompmgr", "xcompmgr"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
