// A copy of build/quellix on the test's desktop (window manager and gradient
// wallpaper already there): its own name and profile folder, started and
// looked at through xdotool, asked to end when the test does.
#pragma once
#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "support/fixturetree.h"
#include "support/run.h"
#include "support/x11/pixels.h"
#include "support/x11/windows.h"

class tquellixdesktop : public ::testing::Test {
 protected:
  // name: the fixture tree's and the copy's name (one copy runs per executable name).
  tquellixdesktop(std::string name, int untilms) : name_(std::move(name)), untilms_(untilms) {}

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs DISPLAY (an X server)";
    for (int i = 0; i < 50 && !(d = XOpenDisplay(nullptr)); ++i) usleep(100000);
    ASSERT_NE(d, nullptr);
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    root = DefaultRootWindow(d);
    tree = std::make_unique<tfixturetree>(name_);
    exe = tree->path("quellix" + name_ + std::to_string(getpid()));
    std::filesystem::copy_file(std::filesystem::path(QUELLIX_BINARY_DIR) / "quellix", exe);
    std::filesystem::create_directories(tree->path("profile"));
    ASSERT_EQ(run("hsetroot -add '#ff4000' -add '#2040ff' -gradient 30 >/dev/null 2>&1").status, 0);
  }
  void TearDown() override {
    if (pid > 0 && alive()) {
      kill(pid, SIGTERM);
      until([&] { return !alive(); }, 5000);
    }
    tree.reset();
    if (d) XCloseDisplay(d);
  }

  // Starts the copy in the background (args: more of its command line), its
  // standard error kept for errors().
  void launch(const std::string& args = "") {
    tcommandresult r = run("'" + exe + "' " + args + " >/dev/null 2>'" + tree->path("err") + "' & echo $!");
    pid = std::atoi(r.output.c_str());
    ASSERT_GT(pid, 0);
  }
  bool alive() const { return pid > 0 && kill(pid, 0) == 0; }
  std::string errors() const { return readfile(tree->path("err")); }
  void profile(const std::string& owner, const std::string& text) {
    std::ofstream(tree->path("profile/profile_" + owner), std::ios::binary) << text;
  }
  std::string profile(const std::string& owner) const { return readfile(tree->path("profile/profile_" + owner)); }
  // Polls (in sync with the server) until done holds or ms (the fixture's default: -1) have passed.
  bool until(const std::function<bool()>& done, int ms = -1) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? untilms_ : ms);
    while (std::chrono::steady_clock::now() < end) {
      XSync(d, False);
      if (done()) return true;
      pause(20);
    }
    return done();
  }
  bool viewable(Window win) { return ::viewable(d, win); }
  // The copy's first window that xdotool finds with filter ("--class Quellix") and take accepts.
  Window searchwindow(const std::string& filter, const std::function<bool(Window)>& take) {
    tcommandresult r = run("xdotool search --all --pid " + std::to_string(pid) + " " + filter + " 2>/dev/null");
    std::istringstream in(r.output);
    unsigned long id = 0;
    while (in >> id)
      if (take(Window(id))) return Window(id);
    return 0;
  }
  Window viewablewindow(const std::string& filter) {
    return searchwindow(filter, [&](Window w) { return viewable(w); });
  }

  Display* d = nullptr;
  Window root = 0;
  std::unique_ptr<tfixturetree> tree;
  std::string exe;
  int pid = 0;

 private:
  static std::string readfile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string name_;
  int untilms_;
};
