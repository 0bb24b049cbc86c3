#include "platform/os/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {
std::string lockpath(const std::string& name) {
  // A name is a file's base name; anything that could leave the folder is replaced.
  std::string safe = name;
  for (char& c : safe)
    if (c == '/' || c == '\0') c = '_';
  if (safe.empty() || safe == "." || safe == "..") safe = "_" + safe;
  return lockfolder() + "/" + safe + ".lock";
}

int openlock(const std::string& name) {
  return open(lockpath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}
}  // namespace

std::string lockfolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) return xdg;
  std::string dir = "/tmp/quellix-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  // Only a folder of our own, closed to others, may hold our locks.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  if ((st.st_mode & 077) != 0) chmod(dir.c_str(), 0700);
  return dir;
}

bool namedlockheld(const std::string& name) {
  if (lockfolder().empty()) return false;
  int fd = openlock(name);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // closing drops our own test lock, if we got it
  return held;
}

tlockhandle createnamedlock(const std::string& name) {
  if (lockfolder().empty()) return nolock;
  int fd = openlock(name);
  if (fd < 0) return nolock;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
  return fd;
}

void releasenamedlock(tlockhandle h) {
  if (h > 0) close(h);
}
