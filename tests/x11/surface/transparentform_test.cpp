// See-through windows on a real X server with a window manager: what the
// window shows between its panels is exactly the wallpaper beneath it, a new
// wallpaper renews it, and a desktop program's own desktop window is seen
// through too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "desktop.h"
#include "gauge/gaugepanel.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/application.h"
#include "support/fixturetree.h"
#include "platform/os/sharedmemory.h"
#include "surface/bitmapex.h"
#include "surface/transparentform.h"
#include "surface/transparentprimaryform.h"
#include "util/texthelpers.h"

namespace {

class tstrip : public ttransparentprimaryform {
 public:
  tstrip(int left, int top, bool tervo = false, std::int64_t host = -1) : ttransparentprimaryform(nullptr) {
    setname("stripform");
    sharedname = "QuellixSeeThrough";
    OnCreate = [this, tervo, host](tobject*) {
      tervomode = tervo;
      SetTervoSurfaceWnd(host);
    };
    SetBounds(left, top, 300, 60);
    for (int i = 0; i < 2; ++i) {
      auto* p = new tgaugepanel(this);
      p->setname("strippanel" + std::to_string(i));
      p->setParent(this);
      p->SetBounds(4 + i * 150, 4, 70, 30);
      p->setTitle(i ? "Free" : "CPU");
      p->setValue(i ? "203,972KB" : "Busy");
      p->setMax(100);
      p->setPosition(40 + 30 * i);
    }
    AfterConstruction();
  }
  ~tstrip() override { BeforeDestruction(); }
};

// A secondary window of the same kind.
class tpane : public ttransparentform {
 public:
  tpane(int left, int top) : ttransparentform(nullptr) {
    setname("paneform");
    SetBounds(left, top, 160, 50);
    auto* p = new tgaugepanel(this);
    p->setname("panepanel");
    p->setParent(this);
    p->SetBounds(4, 4, 70, 30);
    p->setTitle("Threads");
    p->setValue("33");
    AfterConstruction();
  }
  ~tpane() override { BeforeDestruction(); }
};

class seethrough : public ::testing::Test {
 protected:
  void SetUp() override {
    d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    root = DefaultRootWindow(d);
    tree = std::make_unique<tfixturetree>("seethrough");
    setprogrampath((tree->dir() / "quellix").string());
  }
  void TearDown() override {
    setprogrampath("");
    tree.reset();
    if (d) XCloseDisplay(d);
  }
  // Waits for a condition; the limit only keeps a broken program from hanging the test,
  // so it is far beyond what a loaded machine needs.
  bool until(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      application()->ProcessMessages();
      XSync(d, False);
      if (done()) return true;
      pause(10);
    }
    return done();
  }
  // Where the window's client area really is on the screen.
  tpoint clientorigin(tform& f) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, Window(f.Handle()), root, 0, 0, &x, &y, &child);
    return {x + f.ClientArea().left, y + f.ClientArea().top};
  }
  bool shown(tform& f) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, Window(f.Handle()), &a) && a.map_state == IsViewable;
  }
  void screenshot(const std::string& name) {
    if (const char* folder = std::getenv("QUELLIX_SCREENSHOTS"))
      sh("import -window root '" + std::string(folder) + "/" + name + ".png' >/dev/null 2>&1");
  }

  Display* d = nullptr;
  Window root = 0;
  std::unique_ptr<tfixturetree> tree;
};

// Client-area points between and around the panels.
const tpoint between[] = {{0, 0}, {80, 10}, {100, 40}, {5, 45}, {240, 20}, {291, 51}};

// The points of `between` where the window does not show what beneath(x, y) says
// lies under client point x, y; empty when it shows exactly that.
std::string mismatches(Display* d, Window w, const std::function<unsigned long(int, int)>& beneath) {
  std::string out;
  for (auto p : between) {
    const unsigned long shows = pixelat(d, w, 4 + p.x, 4 + p.y), expected = beneath(p.x, p.y);
    if (shows != expected)
      out += std::to_string(p.x) + "," + std::to_string(p.y) + ": " + std::to_string(shows) + " instead of " +
             std::to_string(expected) + "; ";
  }
  return out;
}

// Each picture reaches the server when the loop gets to it (a busy machine delays it):
// the test waits for the picture it expects, then checks it point by point.
TEST_F(seethrough, BetweenItsPanelsTheWindowShowsExactlyTheWallpaperBeneath) {
  ASSERT_EQ(sh("hsetroot -add '#ff4000' -add '#2040ff' -gradient 30 >/dev/null 2>&1"), 0);
  XSync(d, False);
  tstrip f(200, 150);
  f.Show();
  ASSERT_TRUE(until([&] { return shown(f); }));
  // The window knows where it is (once the window manager has placed it), or its picture would be off.
  EXPECT_TRUE(until([&] {
    tpoint o = clientorigin(f);
    return o.x == f.Left() + f.ClientArea().left && o.y == f.Top() + f.ClientArea().top;
  }));
  // The reference: the root where the window does not cover it shows the same
  // wallpaper; reading the pixmap itself tells what lies under the window.
  Pixmap wallpaper = rootpixmap(d);
  ASSERT_NE(wallpaper, 0u);
  EXPECT_EQ(pixelat(d, wallpaper, 10, 10), pixelat(d, root, 10, 10));
  Window w = Window(f.Handle());
  auto underwindow = [&](int x, int y) {
    tpoint o = clientorigin(f);
    return pixelat(d, wallpaper, o.x + x, o.y + y);
  };
  EXPECT_TRUE(until([&] { return mismatches(d, w, underwindow).empty(); })) << mismatches(d, w, underwindow);
  // The panels are drawn over it.
  EXPECT_TRUE(until([&] { return pixelat(d, w, 4 + 10, 4 + 20) != underwindow(10, 20); }));
  screenshot("seethrough-gradient");

  // A new wallpaper: the window follows without being touched.
  ASSERT_EQ(sh("hsetroot -solid '#208040' >/dev/null 2>&1"), 0);
  auto green = [](int, int) { return 0x208040ul; };
  EXPECT_TRUE(until([&] { return mismatches(d, w, green).empty(); })) << mismatches(d, w, green);
  screenshot("seethrough-newwallpaper");

  // Moved, it shows what lies beneath its new place.
  ASSERT_EQ(sh("hsetroot -add '#000000' -add '#ffffff' -gradient 90 >/dev/null 2>&1"), 0);
  f.SetBounds(420, 500, f.Width(), f.Height());
  ASSERT_TRUE(until([&] { return clientorigin(f).x == 424 && clientorigin(f).y == 504; }));
  wallpaper = rootpixmap(d);
  ASSERT_NE(wallpaper, 0u);
  EXPECT_TRUE(until([&] { return mismatches(d, w, underwindow).empty(); })) << mismatches(d, w, underwindow);
}

TEST_F(seethrough, OverADesktopWindowWithoutRootWallpaperTheWindowShowsItsPictureNotBlack) {
  deleterootpixmap(d);
  tdesktopwindow desktop;
  desktop.pump();
  tstrip f(100, 300);
  f.Show();
  ASSERT_TRUE(until([&] { return shown(f); }));
  desktop.pump(100);
  tpoint o = clientorigin(f);
  Window w = Window(f.Handle());
  ASSERT_TRUE(until([&] { return pixelat(d, w, 4 + 80, 4 + 10) == tdesktopwindow::stripe(o.x + 80); }));
  for (auto p : between)
    EXPECT_EQ(pixelat(d, w, 4 + p.x, 4 + p.y), tdesktopwindow::stripe(o.x + p.x)) << p.x << "," << p.y;
  // The snapshot the panels cut theirs from is that picture too.
  tpixelview b = f.background()->View();
  for (auto p : between) {
    const std::uint8_t* px = b.row(p.y) + p.x * 4;
    EXPECT_EQ((unsigned long)px[2] << 16 | (unsigned long)px[1] << 8 | px[0], tdesktopwindow::stripe(o.x + p.x));
  }
  screenshot("seethrough-desktopwindow");
}

TEST_F(seethrough, ASecondaryWindowShowsTheWallpaperBeneathAndFollowsAMove) {
  ASSERT_EQ(sh("hsetroot -add '#40ff00' -add '#8000ff' -gradient 120 >/dev/null 2>&1"), 0);
  XSync(d, False);
  tpane f(600, 200);
  f.Show();
  ASSERT_TRUE(until([&] { return shown(f); }));
  Window w = Window(f.Handle());
  const tpoint places[] = {{80, 10}, {150, 40}, {2, 38}};
  // What lies beneath: the wallpaper pixmap itself.
  Pixmap wallpaper = rootpixmap(d);
  ASSERT_NE(wallpaper, 0u);
  auto matches = [&] {
    tpoint o = clientorigin(f);
    for (auto p : places)
      if (pixelat(d, w, 4 + p.x, 4 + p.y) != pixelat(d, wallpaper, o.x + p.x, o.y + p.y)) return false;
    return true;
  };
  EXPECT_TRUE(until(matches));
  f.SetBounds(100, 550, f.Width(), f.Height());
  ASSERT_TRUE(until([&] { return clientorigin(f).x == 104 && clientorigin(f).y == 554; }));
  EXPECT_TRUE(until(matches));
  screenshot("seethrough-secondary");
}

TEST_F(seethrough, ASurfaceHostWindowThatDiesEndsNothing) {
  // Another client's window stands for the host, and goes away.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  Window host = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
  XSync(other, False);
  tstrip f(50, 50, true, std::int64_t(host));
  EXPECT_TRUE(f.surfacemapped);
  XDestroyWindow(other, host);
  XCloseDisplay(other);
  f.Show();
  ASSERT_TRUE(until([&] { return shown(f); }));
  for (int i = 0; i < 3; ++i) {
    f.SetBounds(60 + i, 60, 200 + i, 40);
    application()->ProcessMessages();
  }
  f.receivemessage(FM_SURFACETOGGLELABEL, 0, 0);
  EXPECT_TRUE(f.surfacemapped);
  EXPECT_EQ(f.surfacesize, surfacestride(202) * 40);
  f.copysurface();
  auto block = tsharedmemory::open("QuellixSeeThroughSurface");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->size(), std::size_t(f.surfacesize));
  EXPECT_EQ(std::memcmp(block->data(), f.surface->Bits(), block->size()), 0);
}

}  // namespace
