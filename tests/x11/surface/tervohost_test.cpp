// Tervo mode against the family's real surface host in a process of its own:
// the host finds the window's block through the surface messages and shows
// its picture at the window's place, also after a resize re-creates the block.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "desktop.h"
#include "gauge/gaugepanel.h"
#include "platform/ui/application.h"
#include "support/fixturetree.h"
#include "surface/bitmapex.h"
#include "surface/transparentprimaryform.h"
#include "util/systemhelpers.h"
#include "util/texthelpers.h"
#include "x11/family/toolprocess.h"

namespace {

class ttervostrip : public ttransparentprimaryform {
 public:
  ttervostrip() : ttransparentprimaryform(nullptr) {
    setname("tervostrip");
    sharedname = "Quellix";
    framelabel = "QL Frame";
    SetBounds(100, 80, 300, 60);
    for (int i = 0; i < 2; ++i) {
      auto* p = new tgaugepanel(this);
      p->setname("tervopanel" + std::to_string(i));
      p->setParent(this);
      p->SetBounds(4 + i * 150, 4, 70, 30);
      p->setTitle(i ? "Free" : "CPU");
      p->setValue(i ? "1,234KB" : "50%");
      p->setMax(100);
      p->setPosition(30 + 40 * i);
    }
    OnCreate = [this](tobject*) {
      tervomode = true;
      SetTervoSurfaceWnd(readtervosurfacehandle());
      for (int i = 0; i < componentcount(); ++i)
        if (auto* p = dynamic_cast<tgaugepanel*>(component(i))) p->SurfaceMode = true;
    };
    AfterConstruction();
  }
  ~ttervostrip() override { BeforeDestruction(); }
};

class tervohost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(QUELLIX_BINARY_DIR) + "/tools/tervohost"))
      GTEST_SKIP() << "build/tools/tervohost is not built";
    d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    tree = std::make_unique<tfixturetree>("tervohost");
    setprogrampath((tree->dir() / "quellix").string());
  }
  void TearDown() override {
    setprogrampath("");
    tree.reset();
    if (d) XCloseDisplay(d);
  }
  // Runs our loop, with the main window's refresh copying the surface.
  bool until(ttervostrip& f, const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
      application()->ProcessMessages();
      f.copysurface();
      XSync(d, False);
      if (done()) return true;
      pause(10);
    }
    return false;
  }
  unsigned long surfacepixel(ttervostrip& f, int x, int y) {
    tcolor c = f.surface->GetPixel(x, y);
    return (unsigned long)getrvalue(c) << 16 | (unsigned long)getgvalue(c) << 8 | getbvalue(c);
  }

  Display* d = nullptr;
  std::unique_ptr<tfixturetree> tree;
};

TEST_F(tervohost, TheHostShowsTheWindowsPictureAtItsPlaceAndFollowsAResize) {
  ttoolprocess host("tervohost", {"--geometry", "600x300+0+0", "--interval", "20"});
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(eventually([] { return readtervosurfacehandle() > 0; }, 10));
  Window hostwindow = Window(readtervosurfacehandle());
  ttervostrip f;
  ASSERT_EQ(f.tervosurfacewnd, std::int64_t(hostwindow));
  EXPECT_FALSE(f.labeltabvisible);
  f.Show();
  int hx = 0, hy = 0;
  Window child;
  // Points inside the panels and on the white between them, in surface coordinates.
  const tpoint points[] = {{10, 10}, {60, 25}, {120, 20}, {160, 12}, {200, 30}, {250, 50}};
  auto hostshows = [&] {
    XTranslateCoordinates(d, hostwindow, DefaultRootWindow(d), 0, 0, &hx, &hy, &child);
    for (auto p : points)
      if (pixelat(d, hostwindow, f.Left() + p.x - hx, f.Top() + p.y - hy) != surfacepixel(f, p.x, p.y)) return false;
    return true;
  };
  ASSERT_TRUE(until(f, hostshows)) << "the host never showed the picture";
  EXPECT_NE(surfacepixel(f, 10, 10), 0xFFFFFFul) << "a panel should be painted there";
  EXPECT_EQ(surfacepixel(f, 120, 20), 0xFFFFFFul);
  if (const char* folder = std::getenv("QUELLIX_SCREENSHOTS"))
    sh("import -window root '" + std::string(folder) + "/tervo-host.png' >/dev/null 2>&1");

  // A new size: the block is made again and the host reads the new one.
  f.SetBounds(120, 100, 330, 70);
  EXPECT_TRUE(until(f, [&] {
    return hostshows() && pixelat(d, hostwindow, f.Left() + 320 - hx, f.Top() + 60 - hy) == surfacepixel(f, 320, 60);
  }));
}

}  // namespace
