// The wizards as a user meets them in build/quellix on a desktop with a window
// manager: the first start opens the property wizard on its first page, Ctrl+R
// opens it where it was left, unticking the CPU panel lays the strip out again
// on screen, and the event wizard's test sounds the beep. Every page is saved
// as a screenshot (build/screenshots/) for a person to look at.
#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/XKBlib.h>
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
#include <sstream>
#include <thread>

#include "support/x11/quellixdesktop.h"

namespace fs = std::filesystem;

namespace {



class wizards : public tquellixdesktop {
 protected:
  wizards() : tquellixdesktop("wizards", 5000) {}
  void start() {
    launch();
    ASSERT_TRUE(until([&] { return (main = find("^Quellix$")) != 0; }, 10000));
    pause(500);
  }
  // Our viewable window whose title matches.
  Window find(const std::string& title) { return viewablewindow("--name '" + title + "'"); }
  Window wizard() { return find("Property Wizard"); }
  void keys(Window w, const std::string& k) {
    run("xdotool windowactivate --sync " + std::to_string(w) + " >/dev/null 2>&1; xdotool key --delay 80 " + k);
    pause(300);
  }
  void screenshot(Window w, const std::string& name) {
    XSync(d, False);
    pause(200);
    std::string dir = std::string(QUELLIX_BINARY_DIR) + "/screenshots";
    tcommandresult r = run("mkdir -p '" + dir + "' && import -window " + std::to_string(w) + " '" + dir + "/" + name +
                           ".png' 2>&1");
    if (r.status != 0) ADD_FAILURE() << "screenshot " << name << ": " << r.output;
  }
  // Closes the property wizard with Escape and waits for it to be saved.
  void escape(Window w) {
    keys(w, "Escape");
    ASSERT_TRUE(until([&] { return wizard() == 0; }));
    pause(300);
  }

  // The store's file comes to hold the line: it is written as the wizard closes.
  bool saved(const std::string& store, const std::string& line) {
    return until([&] { return profile(store).find(line) != std::string::npos; });
  }

  Window main = 0;
};

TEST_F(wizards, TheFirstStartOpensThePropertyWizardOnItsFirstPage) {
  start();
  Window w = 0;
  ASSERT_TRUE(until([&] { return (w = wizard()) != 0; }, 10000)) << "no wizard at the first start";
  // Client 449 x 331 (the window manager's frame is outside it).
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, w, &a));
  EXPECT_EQ(a.width, 449);
  EXPECT_EQ(a.height, 331);
  screenshot(w, "propertywizard-firststart");
  keys(w, "ctrl+Tab ctrl+Tab");
  escape(w);
  EXPECT_TRUE(saved("propertywizardform", "lastpage,2")) << profile("propertywizardform");
  EXPECT_TRUE(saved("mainform", "firstboot,0")) << profile("mainform");
}

TEST_F(wizards, CtrlROpensThePropertyWizardWhereItWasLeftAndShowsEveryPage) {
  profile("mainform", "firstboot,0\r\n");
  profile("propertywizardform", "lastpage,0\r\n");
  start();
  EXPECT_EQ(wizard(), 0u) << "not the first start: no wizard";
  keys(main, "ctrl+r");
  Window w = 0;
  ASSERT_TRUE(until([&] { return (w = wizard()) != 0; }));
  for (int page = 0; page < 14; ++page) {
    screenshot(w, "propertywizard-page" + std::to_string(page));
    if (page < 13) keys(w, "ctrl+Tab");
  }
  keys(w, "ctrl+shift+Tab");
  escape(w);
  EXPECT_TRUE(saved("propertywizardform", "lastpage,12")) << profile("propertywizardform");
  keys(main, "ctrl+r");
  ASSERT_TRUE(until([&] { return (w = wizard()) != 0; }));
  keys(w, "ctrl+Tab");
  // Enter presses the default button, the close button, as Escape did.
  keys(w, "Return");
  ASSERT_TRUE(until([&] { return wizard() == 0; }));
  EXPECT_TRUE(saved("propertywizardform", "lastpage,13")) << profile("propertywizardform");
}

TEST_F(wizards, UntickingTheCpuPanelLaysTheStripOutAgainOnScreen) {
  profile("mainform", "firstboot,0\r\n");
  profile("propertywizardform", "lastpage,2\r\n");
  start();
  const int frame = 4;
  auto paperat = [&](int x, int y) {
    int ox = 0, oy = 0;
    Window child;
    XTranslateCoordinates(d, main, root, 0, 0, &ox, &oy, &child);
    return pixelat(d, rootpixmap(d), ox + x, oy + y);
  };
  // Five panels 69 wide from x 4, 74 apart: x 75 lies in the gap between the first two.
  auto gap = [&](int x) { return pixelat(d, main, frame + x, frame + 15) == paperat(frame + x, frame + 15); };
  ASSERT_TRUE(until([&] { return gap(75); })) << "the five-panel strip is not on screen";
  keys(main, "ctrl+r");
  Window w = 0;
  ASSERT_TRUE(until([&] { return (w = wizard()) != 0; }));
  keys(w, "alt+i");  // CPU負荷(&I)
  // Four panels share the strip: the first one now covers x 75, and a gap opens near x 97.
  EXPECT_TRUE(until([&] { return !gap(75); })) << "the strip was not laid out again";
  screenshot(root, "propertywizard-cpu-unticked");
  keys(w, "alt+i");
  EXPECT_TRUE(until([&] { return gap(75); })) << "the CPU panel did not come back in its place";
  escape(w);
  EXPECT_EQ(profile("mainform").find("firstboot,1"), std::string::npos);
}

TEST_F(wizards, TheEventWizardsTestSoundsTheBeep) {
  profile("mainform", "firstboot,0\r\nwavefileatendcpubusy,beep\r\n");
  start();
  int opcode, event, error, major = XkbMajorVersion, minor = XkbMinorVersion;
  ASSERT_TRUE(XkbQueryExtension(d, &opcode, &event, &error, &major, &minor)) << "no XKB: the bell cannot be seen";
  XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  keys(main, "ctrl+e");
  Window w = 0;
  ASSERT_TRUE(until([&] { return (w = find("Event Wizard")) != 0; }));
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, w, &a));
  EXPECT_EQ(a.width, 561);
  EXPECT_EQ(a.height, 379);
  screenshot(w, "eventwizard");
  // The event "CPU解放時", third row of the tree.
  run("xdotool mousemove --window " + std::to_string(w) + " 130 201 click 1");
  pause(400);
  screenshot(w, "eventwizard-event");
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
  }
  keys(w, "alt+t");  // テスト(&T)
  bool rang = until([&] {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == event && reinterpret_cast<XkbEvent*>(&e)->any.xkb_type == XkbBellNotify) return true;
    }
    return false;
  });
  EXPECT_TRUE(rang) << "no bell";
  keys(w, "Escape");
  EXPECT_TRUE(until([&] { return find("Event Wizard") == 0; }));
  EXPECT_TRUE(saved("eventwizardform", "lastpage,0")) << profile("eventwizardform");
}
}  // namespace
