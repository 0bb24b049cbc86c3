// An X server of the tests' own (Xvfb) with a reparenting window manager
// (openbox) on it, started before the first test and ended after the last,
// so that no other test's display is touched.
#pragma once
#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/x11/display.h"

extern char** environ;

class tx11server : public ::testing::Environment {
 public:
  tx11server() { ownserverstarts(); }
  void SetUp() override {
    // Xvfb picks a free display itself and tells its number: no race with
    // other test programs starting servers at the same moment.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (xvfb_ > 0 && !number.empty()) {
      setenv("DISPLAY", (":" + number).c_str(), 1);
    } else {
      stop(xvfb_);
      xvfb_ = 0;
    }
    ASSERT_NE(xvfb_, 0) << "could not start Xvfb";
    openbox_ = spawn({"openbox", "--sm-disable"});
    ASSERT_GT(openbox_, 0) << "could not start openbox";
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i) {
      up = haswm(d);
      if (!up) sleep(0.05);
    }
    // The check window comes early in openbox's start: wait until it frames a window.
    Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(d, probe);
    XSync(d, False);
    bool managing = false;
    for (int i = 0; i < 200 && up && !managing; ++i) {
      Window root = 0, parent = 0, *kids = nullptr;
      unsigned n = 0;
      XWindowAttributes a;
      if (XQueryTree(d, probe, &root, &parent, &kids, &n) && XGetWindowAttributes(d, probe, &a))
        managing = parent != root && a.map_state == IsViewable;
      if (kids) XFree(kids);
      if (!managing) sleep(0.05);
      // Mapped before openbox took over the root: map it again to be asked about.
      if (!managing && i % 10 == 9) {
        XUnmapWindow(d, probe);
        XMapWindow(d, probe);
        XSync(d, False);
      }
    }
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
    ASSERT_TRUE(up && managing) << "openbox did not come up";
  }

  void TearDown() override {
    stop(openbox_);
    stop(xvfb_);
  }

  static void sleep(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

 private:
  static pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
  }
  static void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      sleep(0.02);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  static bool haswm(Display* d) {
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    bool ok = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                                 &after, &data) == Success &&
              data && n == 1;
    if (data) XFree(data);
    return ok;
  }

  pid_t xvfb_ = 0, openbox_ = 0;
};
