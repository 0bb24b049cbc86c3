// Drives a modal dialog like a user: a shell script beside the dialog's loop
// waits for the window with the given caption, activates it and runs xdotool steps.
#pragma once
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

// Returns the script's process (wait for it with waitpid), or -1.
inline pid_t drivewindow(const std::string& title, const std::string& steps) {
  // xdotool's name patterns do not match Japanese captions: compare each window's name instead.
  std::string script = "t='" + title +
                       "'; w=; for n in $(seq 100); do for i in $(xdotool search --onlyvisible --name . 2>/dev/null); do "
                       "[ \"$(xdotool getwindowname $i)\" = \"$t\" ] && w=$i; done; [ -n \"$w\" ] && break; sleep 0.1; "
                       "done; [ -n \"$w\" ] || exit 1; xdotool windowactivate --sync $w; sleep 0.3; " + steps;
  std::vector<std::string> args = {"sh", "-c", script};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}
