// A virtual desktop of the tests' own: an X server (Xvfb) for this test
// program, on which each test starts or ends a window manager (openbox) and a
// notification area (trayer) as it needs them. Tests skip when DISPLAY is
// unset (no X available to this run).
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

extern char** environ;

namespace desktoptest {

inline pid_t spawn(std::vector<std::string> args) {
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

inline void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = 0;
}

inline bool ended(pid_t pid) { return pid <= 0 || waitpid(pid, nullptr, WNOHANG) == pid; }

inline bool hadisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

class tdesktopserver : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!hadisplay()) return;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "could not start Xvfb";
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  void TearDown() override {
    stop(xvfb);
  }
  pid_t xvfb = 0;
};

}  // namespace desktoptest
