#include "platform/os/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
int openlock(const std::string& name) {
  return open(namedlockpath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
}

// Whether fd is a regular file of ours: a lock file swapped for a FIFO or
// device by someone else must not be trusted (or read).
bool ourfile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}
}  // namespace

bool privatefolder(const std::string& path) {
  if (path.empty()) return false;
  mkdir(path.c_str(), 0700);
  struct stat st;
  // lstat: a symlink planted here by someone else is refused, not followed.
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

std::string lockfolder() {
  // Not $XDG_RUNTIME_DIR: a copy started without it (from a cron job, a
  // service, su) must meet the locks of one started with it.
  const std::string dir = "/tmp/quellix-" + std::to_string(getuid());
  return privatefolder(dir) ? dir : std::string();
}

std::string namedlockpath(const std::string& name) {
  // A name is a file's base name; anything that could leave the folder is replaced.
  std::string safe = name;
  for (char& c : safe)
    if (c == '/' || c == '\0') c = '_';
  if (safe.empty() || safe == "." || safe == "..") safe = "_" + safe;
  return lockfolder() + "/" + safe + ".lock";
}

bool namedlockheld(const std::string& name) {
  if (lockfolder().empty()) return false;
  int fd = openlock(name);
  if (fd < 0) return false;
  bool held = ourfile(fd) && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // closing drops our own test lock, if we got it
  return held;
}

tlockhandle createnamedlock(const std::string& name) {
  if (lockfolder().empty()) return nolock;
  int fd = openlock(name);
  if (fd < 0) return nolock;
  if (!ourfile(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return nolock;
  }
  // File descriptor 0 is never ours here (it is standard input), so 0 can mean none.
  if (fd == 0) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    close(fd);
    if (moved < 0) return nolock;
    fd = moved;
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) {
    ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;  // the lock holds without the note
  }
  return fd;
}

void releasenamedlock(tlockhandle h) {
  if (h > 0) close(h);
}

long namedlockholder(const std::string& name) {
  if (!namedlockheld(name)) return 0;
  int fd = openlock(name);
  if (fd < 0) return 0;
  char buf[32] = {};
  ssize_t n = ourfile(fd) ? pread(fd, buf, sizeof buf - 1, 0) : -1;
  close(fd);
  if (n <= 0) return 0;
  char* end = nullptr;
  long pid = std::strtol(buf, &end, 10);
  return pid > 0 && (*end == '\n' || *end == '\0') ? pid : 0;
}

namespace {
// Whether the process catches the signal: its SigCgt mask in /proc.
bool catches(long pid, int sig) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return false;
  char line[256];
  bool caught = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "SigCgt:", 7) != 0) continue;
    const unsigned long long mask = std::strtoull(line + 7, nullptr, 16);
    caught = (mask >> (sig - 1)) & 1;
    break;
  }
  std::fclose(f);
  return caught;
}
}  // namespace

bool asklockholdertoshow(const std::string& name) {
  const long pid = namedlockholder(name);
  if (pid <= 0 || pid == long(getpid()) || !catches(pid, SIGUSR1)) return false;
  return kill(pid_t(pid), SIGUSR1) == 0;
}
