// The strip as a user meets it: build/quellix on a desktop with a window
// manager and a gradient wallpaper. Its five panels show with the wallpaper
// between and around them; a right click opens the menu, whose access letters
// choose a command; a drag moves the window; Ctrl+arrows nudge it; the quit
// command ends it with its settings saved.
#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "support/x11/quellixdesktop.h"

namespace fs = std::filesystem;

namespace {



class strip : public tquellixdesktop {
 protected:
  strip() : tquellixdesktop("strip", 3000) {}
  void SetUp() override {
    tquellixdesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Not the first start, which would open the property wizard over the strip.
    profile("mainform", "firstboot,0\r\n");
  }

  void start() {
    launch();
    ASSERT_TRUE(until([&] { return (w = findwindow()) != 0 && viewable(w); }, 10000)) << errors();
    started = true;
    // Painted: the fps panel's frame is drawn once the first paint is through.
    pause(500);
  }
  std::string profile() const { return tquellixdesktop::profile("mainform"); }
  using tquellixdesktop::profile;
  // Quellix's client window (framed by the window manager): the one with our _NET_WM_PID.
  Window findwindow() { return viewablewindow("--class Quellix"); }
  // The copy's client window whether or not it shows.
  Window hiddenwindow() {
    return searchwindow("--class Quellix", [&](Window w) { return windowclass(d, w).klass == "Quellix"; });
  }
  // Outer geometry on the screen.
  XRectangle geometry() {
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
    return {short(x), short(y), (unsigned short)a.width, (unsigned short)a.height};
  }
  // Mapped override-redirect windows: where menus live.
  std::set<Window> overrides() {
    std::vector<Window> found = ::overrides(d, 50);
    return {found.begin(), found.end()};
  }
  void xdotool(const std::string& args) { run("xdotool " + args + " >/dev/null 2>&1"); }
  void screenshot(const std::string& name) {
    if (const char* folder = std::getenv("QUELLIX_SCREENSHOTS"))
      run("import -window root '" + std::string(folder) + "/" + name + ".png' >/dev/null 2>&1");
  }

  Window w = 0;
  bool started = false;
};

TEST_F(strip, FivePanelsOnTheWallpaper) {
  start();
  ASSERT_TRUE(started);
  XRectangle g = geometry();
  EXPECT_EQ(g.x, 40);
  EXPECT_EQ(g.y, 76);
  EXPECT_EQ(g.width, 374 + 8);
  EXPECT_EQ(g.height, 32 + 8);
  Pixmap paper = rootpixmap(d);
  ASSERT_NE(paper, 0u);
  const int frame = 4;
  // Client points between and around the panels (at 4, 78, 152, 226, 300; 69 x 30 from y 1).
  const XPoint between[] = {{0, 0}, {2, 15}, {74, 10}, {76, 20}, {150, 5}, {300, 0}, {373, 31}, {100, 31}, {371, 12}};
  ASSERT_TRUE(until([&] {
    return pixelat(d, w, frame + 75, frame + 15) == pixelat(d, paper, g.x + frame + 75, g.y + frame + 15);
  })) << "the picture between the panels is not the wallpaper";
  for (auto p : between) {
    EXPECT_EQ(pixelat(d, w, frame + p.x, frame + p.y), pixelat(d, paper, g.x + frame + p.x, g.y + frame + p.y))
        << p.x << "," << p.y;
  }
  // Each of the five panels is drawn over it: its frame differs from the wallpaper.
  for (int left : {4, 78, 152, 226, 300}) {
    EXPECT_NE(pixelat(d, w, frame + left, frame + 15), pixelat(d, paper, g.x + frame + left, g.y + frame + 15))
        << left;
  }
  screenshot("strip-default");
}

TEST_F(strip, OnA192DpiScreenTheStripIsTwiceAsLargeUnlessTheSettingOrTheEnvironmentSaysOtherwise) {
  // The screen's resource database as xrdb leaves it; taken away again at the end.
  ASSERT_EQ(run("echo 'Xft.dpi: 192' | xrdb -merge").status, 0);
  struct tresourcesgo {
    ~tresourcesgo() { run("xrdb -remove >/dev/null 2>&1"); }
  } cleanup;
  struct {
    const char* environment;  // QUELLIX_SCALE, or nullptr for none
    const char* setting;      // the main window's "scale" line, or nullptr
    int width, height;
  } cases[] = {
      {nullptr, nullptr, 764, 80},  // Xft.dpi alone: twice
      {"1", nullptr, 382, 40},      // the environment before Xft.dpi
      {"3", "1", 382, 40},          // the setting before both
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment ? c.environment : "-");
    if (c.environment)
      setenv("QUELLIX_SCALE", c.environment, 1);
    else
      unsetenv("QUELLIX_SCALE");
    profile("mainform", std::string("firstboot,0\r\n") + (c.setting ? std::string("scale,") + c.setting + "\r\n" : ""));
    start();
    ASSERT_TRUE(started);
    XRectangle g = geometry();
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    if (c.width == 764) screenshot("strip-192dpi");
    kill(pid, SIGTERM);
    // It saves its settings first: a loaded machine can take seconds over that.
    ASSERT_TRUE(until([&] { return !alive(); }, 20000));
    pid = 0;
    unsetenv("QUELLIX_SCALE");
  }
}

TEST_F(strip, StartingItAgainWhileItHidesShowsTheRunningStripAndEndsTheSecondCopy) {
  profile("mainform", "firstboot,0\r\nvisible,0\r\n");
  launch();
  // Hidden (no notification area here: iconified, or withdrawn), the window exists.
  ASSERT_TRUE(until([&] { return (w = findwindow()) != 0 || hiddenwindow() != 0; }, 10000)) << errors();
  Window hidden = hiddenwindow();
  ASSERT_NE(hidden, 0u);
  ASSERT_FALSE(viewable(hidden));
  pause(500);
  // The same program started again: it ends at once, with exit code 0, and the first one shows.
  tcommandresult again = run("'" + exe + "' >/dev/null 2>&1; echo $?");
  EXPECT_EQ(again.output, "0\n");
  EXPECT_TRUE(until([&] { return viewable(hidden); }, 5000)) << "the running copy did not show its strip";
  EXPECT_TRUE(alive());
}

TEST_F(strip, RightClickOpensTheMenuAndItsLettersChooseACommand) {
  start();
  ASSERT_TRUE(started);
  XRectangle g = geometry();
  std::set<Window> before = overrides();
  // On the CPU panel, the second one.
  xdotool("mousemove " + std::to_string(g.x + 4 + 78 + 20) + " " + std::to_string(g.y + 4 + 15) + " click 3");
  ASSERT_TRUE(until([&] { return overrides().size() > before.size(); })) << "no menu opened";
  pause(300);
  screenshot("strip-menu");
  // 位置合わせ(&D), then 画面下端(&B): the window goes down onto the bottom of the work area.
  xdotool("key d");
  pause(300);
  screenshot("strip-menu-docking");
  xdotool("key b");
  EXPECT_TRUE(until([&] { return overrides().size() == before.size(); })) << "the menu stayed open";
  EXPECT_TRUE(until([&] { return geometry().y == 768 - 40; })) << geometry().y;
  EXPECT_EQ(geometry().x, 40);
}

namespace {
// The wells (white insides) of a menu's check boxes, top to bottom, found near its left edge:
// the top-left corner of each white run.
std::vector<XRectangle> checkwells(const tpicture& menu, int nearleft) {
  std::vector<XRectangle> wells;
  auto white = [&](int x, int y) { return menu.inside(x, y) && menu.at(x, y) == 0xFFFFFF; };
  for (int y = 0; y < menu.height; ++y) {
    if (!wells.empty() && y < wells.back().y + wells.back().height) continue;
    for (int x = 0; x < nearleft; ++x) {
      if (!white(x, y) || white(x - 1, y) || white(x, y - 1)) continue;
      int w = 0, h = 0;
      while (white(x + w, y)) ++w;
      while (white(x, y + h)) ++h;
      wells.push_back({short(x), short(y), (unsigned short)w, (unsigned short)h});
      break;
    }
  }
  return wells;
}
}  // namespace

// The checked items' boxes and marks are pictures: at scale 2 each is its picture at scale 1
// with every pixel doubled, and the rows stand twice as far apart.
TEST_F(strip, AtScaleTwoTheMenusCheckBoxesAreThoseOfScaleOneEnlargedAndItsRowsTwiceAsFarApart) {
  tpicture box[3];
  int rows[3] = {};
  for (int s : {1, 2}) {
    SCOPED_TRACE(s);
    setenv("QUELLIX_SCALE", std::to_string(s).c_str(), 1);
    start();
    unsetenv("QUELLIX_SCALE");
    ASSERT_TRUE(started);
    XRectangle g = geometry();
    std::set<Window> before = overrides();
    xdotool("mousemove " + std::to_string(g.x + g.width / 4) + " " + std::to_string(g.y + g.height / 2) + " click 3");
    // The default strip's three see-through items are checked; the menu is looked at once they show.
    tpicture menu;
    std::vector<XRectangle> wells;
    EXPECT_TRUE(until([&] {
      for (Window m : overrides()) {
        if (before.count(m)) continue;
        XWindowAttributes a{};
        XGetWindowAttributes(d, m, &a);
        menu = pictureof(d, m, 0, 0, a.width, a.height);
        wells = checkwells(menu, 20 * s);
        if (wells.size() == 3) return true;
      }
      return false;
    })) << wells.size();
    if (s == 2) screenshot("strip-menu-scale2");
    xdotool("key Escape");
    kill(pid, SIGTERM);
    ASSERT_TRUE(until([&] { return !alive(); }, 5000));
    pid = 0;
    ASSERT_EQ(wells.size(), 3u);
    // The box is its well in FLTK's sunken frame, two pixels wide at scale 1.
    const XRectangle& w = wells[0];
    const int frame = 2 * s;
    box[s] = menu.part(w.x - frame, w.y - frame, w.width + 2 * frame, w.height + 2 * frame);
    rows[s] = wells[1].y - wells[0].y;
  }
  EXPECT_GE(box[1].width, 12);
  EXPECT_TRUE(enlargedfrom(box[2], box[1], 2)) << box[2].width << " x " << box[2].height << " from " << box[1].width
                                               << " x " << box[1].height;
  // Captions are measured at their own size, so a row may come out a pixel short of twice.
  EXPECT_NEAR(rows[2], 2 * rows[1], 1);
}

TEST_F(strip, AMenuOpenedNearTheBottomLiesWhollyOnTheScreen) {
  const int height = DisplayHeight(d, DefaultScreen(d)), width = DisplayWidth(d, DefaultScreen(d));
  profile("mainform", "firstboot,0\r\nleft," + std::to_string(width - 400) + "\r\ntop," + std::to_string(height - 44) +
                          "\r\n");
  start();
  ASSERT_TRUE(started);
  XRectangle g = geometry();
  std::set<Window> before = overrides();
  xdotool("mousemove " + std::to_string(g.x + g.width - 10) + " " + std::to_string(g.y + g.height - 6) + " click 3");
  ASSERT_TRUE(until([&] { return overrides().size() > before.size(); })) << "no menu opened";
  // Every item, the last (終了) included, is on the screen: the menu is moved up, not cut.
  auto inside = [&] {
    for (Window m : overrides()) {
      if (before.count(m)) continue;
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, m, &a) || a.y < 0 || a.y + a.height > height || a.x + a.width > width) return false;
    }
    return true;
  };
  EXPECT_TRUE(until(inside));
  screenshot("strip-menu-bottom");
  xdotool("key Escape");
  EXPECT_TRUE(until([&] { return overrides().size() == before.size(); }));
}

TEST_F(strip, EscAndShiftF10OpenTheMenuAtTheWindowsCorner) {
  start();
  ASSERT_TRUE(started);
  XRectangle g = geometry();
  std::set<Window> before = overrides();
  // A click gives the strip the focus.
  xdotool("mousemove " + std::to_string(g.x + 76) + " " + std::to_string(g.y + 20) + " click 1");
  pause(300);
  for (const char* key : {"Escape", "shift+F10"}) {
    xdotool(std::string("key ") + key);
    ASSERT_TRUE(until([&] { return overrides().size() > before.size(); })) << key << ": no menu opened";
    std::set<Window> now = overrides();
    for (Window m : now) {
      if (before.count(m)) continue;
      XWindowAttributes a;
      XGetWindowAttributes(d, m, &a);
      EXPECT_NEAR(a.x, g.x, 2) << key;
      EXPECT_NEAR(a.y, g.y, 2) << key;
    }
    xdotool("key Escape");
    EXPECT_TRUE(until([&] { return overrides().size() == before.size(); })) << key;
    pause(200);
  }
}

TEST_F(strip, DraggingAPanelMovesTheWindowAndCtrlArrowsNudgeIt) {
  start();
  ASSERT_TRUE(started);
  XRectangle g = geometry();
  int x = g.x + 4 + 152 + 30, y = g.y + 4 + 15;
  xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
  pause(200);
  // The first motion with the button down hands the drag to the window manager, from where the pointer is.
  xdotool("mousemove " + std::to_string(x + 2) + " " + std::to_string(y + 1));
  pause(200);
  xdotool("mousemove " + std::to_string(x + 62) + " " + std::to_string(y + 41));
  pause(200);
  xdotool("mousemove " + std::to_string(x + 122) + " " + std::to_string(y + 91));
  pause(200);
  xdotool("mouseup 1");
  ASSERT_TRUE(until([&] { return geometry().x == g.x + 120 && geometry().y == g.y + 90; }))
      << geometry().x << "," << geometry().y;
  // The drag's click gave it the focus: the keys reach it.
  XRectangle moved = geometry();
  xdotool("key ctrl+Right");
  EXPECT_TRUE(until([&] { return geometry().x == moved.x + 1; })) << geometry().x;
  xdotool("key shift+ctrl+Up");
  EXPECT_TRUE(until([&] { return geometry().y == moved.y - 4; })) << geometry().y;
  xdotool("key alt+Right");
  EXPECT_TRUE(until([&] { return geometry().width == moved.width + 1; })) << geometry().width;
}

TEST_F(strip, TheQuitCommandEndsItWithItsSettingsSaved) {
  start();
  ASSERT_TRUE(started);
  XRectangle g = geometry();
  xdotool("mousemove " + std::to_string(g.x + 2) + " " + std::to_string(g.y + 20) + " click 3");
  pause(400);
  xdotool("key q");  // 終了(&Q)
  EXPECT_TRUE(until([&] { return !alive(); }, 5000)) << "still running";
  std::string p = profile();
  EXPECT_EQ(p.rfind("panelcontroltimer_interval,33\r\n", 0), 0u) << p;
  EXPECT_NE(p.find("\r\nleft,40\r\n"), std::string::npos) << p;
  EXPECT_EQ(errors(), "");
}

}  // namespace
