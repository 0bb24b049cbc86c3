#include "platform/os/process.h"

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {
std::vector<pid_t>& children() {
  static std::vector<pid_t> started;
  return started;
}
}  // namespace

int startwatchedprocess(const std::string& file, const std::vector<std::string>& args) {
  std::vector<std::string> all;
  all.push_back(file);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling and its own process group,
  // so that a terminal's Ctrl+C meant for us does not reach it.
  sigset_t none, all_signals;
  sigemptyset(&none);
  sigfillset(&all_signals);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all_signals);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the file is named, not looked up.
  int rc = posix_spawn(&pid, file.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? int(pid) : -1;
}

std::optional<int> watchedprocessended(int pid) {
  int status = 0;
  pid_t r;
  while ((r = waitpid(pid_t(pid), &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  // Collected by someone else, or no child of ours: gone without a word about how.
  if (r < 0) return -1;
  if (r == 0) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool startprocess(const std::string& file, const std::vector<std::string>& args) {
  const int pid = startwatchedprocess(file, args);
  if (pid < 0) return false;
  children().push_back(pid_t(pid));
  // A program whose loop does not run still collects the children that ended before.
  reapchildren();
  return true;
}

void reapchildren() {
  std::erase_if(children(), [](pid_t pid) {
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return r != 0;  // ended and collected, or not ours to wait for any more
  });
}

int unreapedchildren() { return int(children().size()); }

void changecurrentfolder(const std::string& folder) {
  if (folder.empty() || chdir(folder.c_str()) != 0) {
    int code = folder.empty() ? ENOENT : errno;
    throw EInOutError("I/O error " + std::to_string(code) + ": " + std::strerror(code), code);
  }
}

int currentprocessid() { return int(getpid()); }

unsigned currentuserid() { return unsigned(getuid()); }

void setenvironmentvariable(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void unsetenvironmentvariable(const std::string& name) { unsetenv(name.c_str()); }

void releasefreememory() { malloc_trim(0); }
