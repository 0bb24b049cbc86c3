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
#include <string>
#include <thread>

#include "platform/ui/application.h"

class XDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs DISPLAY (an X server)";
    for (int i = 0; i < 50 && !(d = XOpenDisplay(nullptr)); ++i) usleep(100000);
    ASSERT_NE(d, nullptr) << "cannot reach the X server";
  }
  void TearDown() override {
    if (d) XCloseDisplay(d);
  }
  // Runs the program's loop until pred holds or the deadline passes.
  template <typename P>
  bool until(P pred, int ms = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      application()->ProcessMessages();
      XSync(d, False);
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void pump(int ms) {
    until([] { return false; }, ms);
  }
  bool viewable(Window w) {
    XWindowAttributes wa;
    return XGetWindowAttributes(d, w, &wa) && wa.map_state == IsViewable;
  }
  // A key as the server would deliver it to the focused window.
  void sendkey(Window w, KeySym ks, unsigned state = 0) {
    for (int type : {KeyPress, KeyRelease}) {
      XEvent e{};
      e.xkey.type = type;
      e.xkey.display = d;
      e.xkey.window = w;
      e.xkey.root = DefaultRootWindow(d);
      e.xkey.state = state;
      e.xkey.keycode = XKeysymToKeycode(d, ks);
      e.xkey.same_screen = True;
      XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(d);
  }
  void sendclose(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
  }
  // Saves the screen as a PNG for a person to look at (ImageMagick's import).
  void screenshot(const std::string& name) {
    XSync(d, False);
    std::string path = std::string(QUELLIX_BINARY_DIR) + "/screenshots/" + name + ".png";
    std::string cmd = "mkdir -p '" + std::string(QUELLIX_BINARY_DIR) + "/screenshots' && import -window root '" +
                      path + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "screenshot failed: " << path;
  }
  Display* d = nullptr;
};
