// Screen depth and work area read from a real X server.
#include <gtest/gtest.h>
// X11 after the test framework: its macros would break the framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "platform/ui/screen.h"

namespace {

class platformscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    root = DefaultRootWindow(display);
    workarea = XInternAtom(display, "_NET_WORKAREA", False);
    desktop = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
  }
  void TearDown() override { XCloseDisplay(display); }
  void setcardinals(Atom property, std::vector<long> values) {
    XChangeProperty(display, root, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values.data()), int(values.size()));
    XSync(display, False);
  }

  Display* display = nullptr;
  Window root = 0;
  Atom workarea = 0, desktop = 0;
};

TEST_F(platformscreen, DepthIsThePixelSizeOfTheDefaultVisual) {
  int depth = DefaultDepth(display, DefaultScreen(display));
  int bpp = screeninfo().bitsperpixel();
  // A 24-bit-deep screen keeps its pixels in 32 bits.
  if (depth == 24) {
    EXPECT_EQ(bpp, 32);
  } else if (depth == 8) {
    EXPECT_EQ(bpp, 8);
  }
  EXPECT_GE(bpp, depth);
}

TEST_F(platformscreen, WorkAreaOfTheCurrentDesktopOrTheWholeScreen) {
  int screen = DefaultScreen(display);
  trect whole{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
  XDeleteProperty(display, root, workarea);
  XSync(display, False);
  EXPECT_EQ(screeninfo().workarea(), whole);

  setcardinals(workarea, {0, 0, 1000, 700, 10, 20, 900, 600});
  EXPECT_EQ(screeninfo().workarea(), (trect{0, 0, 1000, 700}));
  setcardinals(desktop, {1});
  EXPECT_EQ(screeninfo().workarea(), (trect{10, 20, 910, 620}));
  // A desktop number without an area of its own falls back to the first.
  setcardinals(desktop, {5});
  EXPECT_EQ(screeninfo().workarea(), (trect{0, 0, 1000, 700}));
  // Nonsense is no work area.
  setcardinals(desktop, {0});
  setcardinals(workarea, {0, 0, 0, 0});
  EXPECT_EQ(screeninfo().workarea(), whole);

  // Another client's property of another type, format or length is none either. (One test for
  // both: tests running beside each other share the root window.)
  std::vector<long> area{10, 20, 900, 600};
  std::vector<short> shorts(area.begin(), area.end());
  std::vector<char> bytes(area.begin(), area.end());
  struct tcase {
    const char* what;
    Atom type;
    int format;
    unsigned char* data;
    int items;
  } cases[] = {{"format 16", XA_CARDINAL, 16, reinterpret_cast<unsigned char*>(shorts.data()), 4},
               {"format 8", XA_CARDINAL, 8, reinterpret_cast<unsigned char*>(bytes.data()), 4},
               {"an ATOM", XA_ATOM, 32, reinterpret_cast<unsigned char*>(area.data()), 4},
               {"three items", XA_CARDINAL, 32, reinterpret_cast<unsigned char*>(area.data()), 3}};
  for (const tcase& c : cases) {
    XChangeProperty(display, root, workarea, c.type, c.format, PropModeReplace, c.data, c.items);
    XSync(display, False);
    EXPECT_EQ(screeninfo().workarea(), whole) << c.what;
  }
  // A desktop number in bytes is no desktop number: the first desktop's area.
  setcardinals(workarea, {0, 0, 1000, 700, 10, 20, 900, 600});
  char one = 1;
  XChangeProperty(display, root, desktop, XA_CARDINAL, 8, PropModeReplace, reinterpret_cast<unsigned char*>(&one), 1);
  XSync(display, False);
  EXPECT_EQ(screeninfo().workarea(), (trect{0, 0, 1000, 700}));
  XDeleteProperty(display, root, workarea);
  XDeleteProperty(display, root, desktop);
  XSync(display, False);
}

}  // namespace
