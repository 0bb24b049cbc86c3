/*
 * Spawns helper programs with their output discarded, and ends and collects them so that no
 * zombies stay behind.
 */
#include "support/x11/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

pid_t startquiet(std::vector<std::string> args) {
  std::vector<char*> argv;
  // The pointers lead into args' own strings, so args must stay alive and unchanged until the
  // spawn returns.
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

void stopquiet(pid_t& pid) {
  if (pid <= 0) {
    pid = 0;
    return;
  }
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

// The call that reports the end also collects the process; the pid is left for the caller to
// clear.
bool hasended(pid_t pid) { return pid <= 0 || waitpid(pid, nullptr, WNOHANG) == pid; }
