// What the dialog tests share: a connection of their own to look at and drive
// the windows the program makes, and a loop runner with a deadline.
#pragma once
#include <gtest/gtest.h>
// X11 after the test framework: its macros (None, Bool) would break the framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/application.h"
#include "support/run.h"
#include "support/x11/askclose.h"
#include "support/x11/loop.h"
#include "support/x11/windows.h"

// Whether the caller gave a display (server.cpp then starts one of the tests' own).
inline const bool hadisplay = std::getenv("DISPLAY") != nullptr;

class XDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hadisplay) GTEST_SKIP() << "needs DISPLAY (an X server)";
    for (int i = 0; i < 50 && !(d = XOpenDisplay(nullptr)); ++i) usleep(100000);
    ASSERT_NE(d, nullptr) << "cannot reach the X server";
  }
  void TearDown() override {
    if (d) XCloseDisplay(d);
  }
  // Runs the program's loop until pred holds or the deadline passes.
  bool until(const std::function<bool()>& pred, int ms = 3000) { return rununtil(d, pred, ms); }
  void pump(int ms) {
    until([] { return false; }, ms);
  }
  bool viewable(Window w) { return ::viewable(d, w); }
  // A key pressed and let go.
  void sendkey(Window w, KeySym ks, unsigned state = 0) {
    for (int type : {KeyPress, KeyRelease}) ::sendkey(d, w, ks, state, type);
  }
  void sendclose(Window w) { askclose(d, w); }
  // Saves the screen as a PNG for a person to look at (ImageMagick's import).
  void screenshot(const std::string& name) {
    XSync(d, False);
    std::string path = std::string(QUELLIX_BINARY_DIR) + "/screenshots/" + name + ".png";
    std::string cmd = "mkdir -p '" + std::string(QUELLIX_BINARY_DIR) + "/screenshots' && import -window root '" +
                      path + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "screenshot failed: " << path;
  }
  std::string property(Window w, const char* name) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    std::string v;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success && data)
      v.assign(reinterpret_cast<char*>(data), n * std::size_t(format == 32 ? sizeof(long) : format / 8));
    if (data) XFree(data);
    return v;
  }
  Window parentof(Window w) { return ::parentof(d, w); }
  // The window is shown and framed by the window manager.
  bool framed(Window w) {
    return until([&] { return viewable(w) && parentof(w) != DefaultRootWindow(d); });
  }
  // Gives the window the focus as a click would; its id, for xdotool.
  std::string activate(Window w) {
    std::string id = std::to_string(w);
    run("xdotool windowactivate --sync " + id + " 2>&1");
    pump(200);
    return id;
  }
  // The output of a command (for X clients such as xprop).
  // Never waits on a client for long: a stuck one fails the test instead.
  static std::string run(const std::string& cmd) { return ::run("timeout 5 " + cmd).output; }
  // Pixels of a window rectangle that pass a test of their 0xRRGGBB value.
  template <typename P>
  int countpixels(Window w, int x, int y, int width, int height, P pred) {
    XImage* img = XGetImage(d, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!img) return -1;
    int n = 0;
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i)
        if (pred(XGetPixel(img, i, j) & 0xFFFFFF)) ++n;
    XDestroyImage(img);
    return n;
  }
  Display* d = nullptr;
};
