// Forms on a real X server: the back buffer reaches the window, input arrives
// as virtual keys and client-area mouse positions, and hiding keeps the window.
#include <gtest/gtest.h>
// X11 after the test framework: its macros (None, Bool) would break the framework's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/ui/application.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/form.h"
#include "support/x11/askclose.h"
#include "support/x11/loop.h"
#include "support/x11/pixels.h"
#include "support/x11/windows.h"

namespace {
class XForms : public ::testing::Test {
 protected:
  void SetUp() override {
    // A busy server can turn a connection away for a moment.
    for (int i = 0; i < 50 && !(d = XOpenDisplay(nullptr)); ++i) usleep(100000);
    ASSERT_NE(d, nullptr) << "these tests need DISPLAY";
  }
  void TearDown() override {
    if (d) XCloseDisplay(d);
  }
  bool until(const std::function<bool()>& pred) { return rununtil(d, pred, 2000); }
  bool viewable(Window w) { return ::viewable(d, w); }
  void sendkey(Window w, KeySym ks, unsigned state) { ::sendkey(d, w, ks, state); }
  void sendbutton(Window w, int type, int x, int y) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = d;
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    XFlush(d);
  }
  Display* d = nullptr;
};
}  // namespace

TEST_F(XForms, BackBufferReachesTheWindowAndHidingKeepsItsHandle) {
  tform f(nullptr);
  f.setPopup(true);
  // A place no other test window covers: XGetImage reads only what is visible.
  f.SetBounds(400, 500, 60, 30);
  f.setColor(0x336699);  // 0x00BBGGRR
  f.OnPaint = [&](tobject*) {
    f.Canvas()->Brush().setColor(clRed);
    f.Canvas()->FillRect({10, 5, 20, 15});
  };
  f.AfterConstruction();
  Window w = Window(f.Handle());
  ASSERT_NE(w, 0u);
  EXPECT_FALSE(viewable(w));
  f.Show();
  ASSERT_TRUE(until([&] { return viewable(w); }));
  ASSERT_TRUE(until([&] { return pixelat(d, w, 4 + 1, 4 + 1) == 0x996633ul; }));  // screen pixels are 0xRRGGBB
  EXPECT_EQ(pixelat(d, w, 4 + 12, 4 + 7), 0xFF0000ul);
  EXPECT_EQ(pixelat(d, w, 0, 0), 0xC0C0C0ul);  // the sizing frame's outer edge
  f.Hide();
  ASSERT_TRUE(until([&] { return !viewable(w); }));
  f.Show();
  ASSERT_TRUE(until([&] { return viewable(w); }));
  EXPECT_EQ(Window(f.Handle()), w);
}

// The picture is put with the window's mapping, before the program's loop runs
// again (at start-up the rest of the start would come first).
TEST_F(XForms, AShownWindowHasItsPictureBeforeTheLoopRuns) {
  tform f(nullptr);
  f.setPopup(true);
  f.SetBounds(480, 500, 60, 30);
  f.setColor(0x336699);
  f.AfterConstruction();
  Window w = Window(f.Handle());
  f.Show();
  // Only this connection is served from here on: the program's loop does not run.
  bool painted = false;
  for (int i = 0; i < 200 && !painted; ++i) {
    XSync(d, False);
    painted = viewable(w) && pixelat(d, w, 10, 10) == 0x996633ul;
    if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(painted);
}

TEST_F(XForms, KeysAndMouseArriveInTheFormsTerms) {
  tform f(nullptr);
  f.setPopup(true);
  f.SetBounds(10, 600, 80, 40);
  int key = 0;
  tshiftstate shift = 0;
  f.OnKeyDown = [&](tobject*, int& k, tshiftstate s) {
    key = k;
    shift = s;
  };
  tpoint down{-1, -1};
  int clicks = 0;
  f.OnMouseDown = [&](tobject*, tmousebutton, tshiftstate, int x, int y) { down = {x, y}; };
  f.OnClick = [&](tobject*) { ++clicks; };
  f.AfterConstruction();
  f.Show();
  Window w = Window(f.Handle());
  ASSERT_TRUE(until([&] { return viewable(w); }));
  sendkey(w, XK_Left, ControlMask | ShiftMask);
  ASSERT_TRUE(until([&] { return key != 0; }));
  EXPECT_EQ(key, vk::Left);
  EXPECT_EQ(shift, unsigned(ssCtrl | ssShift));
  sendkey(w, XK_q, Mod1Mask);
  ASSERT_TRUE(until([&] { return key == 'Q'; }));
  EXPECT_EQ(shift, unsigned(ssAlt));
  sendbutton(w, ButtonPress, 20, 14);
  sendbutton(w, ButtonRelease, 20, 14);
  ASSERT_TRUE(until([&] { return clicks == 1; }));
  EXPECT_EQ(down, (tpoint{16, 10}));  // client coordinates, inside the 4-pixel frame
}

TEST_F(XForms, TheWindowManagersCloseGoesThroughCloseQuery) {
  tform f(nullptr);
  f.SetBounds(0, 0, 50, 20);
  int asked = 0;
  f.OnCloseQuery = [&](tobject*, bool& can) {
    ++asked;
    can = false;
  };
  f.AfterConstruction();
  f.Show();
  Window w = Window(f.Handle());
  ASSERT_TRUE(until([&] { return viewable(w); }));
  askclose(d, w);
  ASSERT_TRUE(until([&] { return asked == 1; }));
  EXPECT_TRUE(f.Visible());
  EXPECT_TRUE(viewable(w));
}
