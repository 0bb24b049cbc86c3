#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {
std::string reason(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}

// The file a path leads to: a symlink (or a chain of them) is followed to the
// file it names, which need not exist yet. ELOOP in errno when the chain
// does not end.
bool resolvelinks(const std::string& path, std::string& target) {
  target = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string link(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return false;
    link.resize(std::size_t(n));
    if (!link.empty() && link[0] == '/') {
      target = link;
    } else {
      const std::size_t slash = target.find_last_of('/');
      target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
    }
  }
  errno = ELOOP;
  return false;
}
}  // namespace

EFileUnreadable::EFileUnreadable(const std::string& path, const std::string& reason)
    : EFOpenError("Cannot open file \"" + path + "\": " + reason), path(path), reason(reason) {}

bool fileexists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directoryexists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool readwholefile(const std::string& path, std::string& content) {
  content.clear();
  // O_NONBLOCK: opening a FIFO put in the file's place must not wait for a
  // writer; whatever is not a regular file is refused before any read.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw EFileUnreadable(path, std::strerror(errno));
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int e = errno;
    close(fd);
    throw EFileUnreadable(path, std::strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    if (S_ISDIR(st.st_mode)) throw EFileUnreadable(path, std::strerror(EISDIR));
    throw EFileUnreadable(path, S_ISFIFO(st.st_mode) ? "Not a regular file (a FIFO)" : "Not a regular file");
  }
  // Back to blocking reads: a regular file never waits, and O_NONBLOCK on one
  // is only a promise not to.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(fd);
      throw EFileUnreadable(path, std::strerror(e));
    }
    if (n == 0) break;
    content.append(buf, std::size_t(n));
  }
  close(fd);
  return true;
}

void replacefile(const std::string& linkpath, const std::string& content) {
  // A symlinked file is replaced where it lies, and the link stays.
  std::string path;
  if (!resolvelinks(linkpath, path)) throw EFCreateError(reason("Cannot create file", linkpath));
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  // A file the user made read-only is not replaced behind their back (root
  // may write anything, so the mode bits decide, not access() alone).
  if (exists && S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0)) {
    errno = EACCES;
    throw EFCreateError(reason("Cannot create file", linkpath));
  }
  std::string tmp;
  int fd = -1;
  // The lock marks the temporary file as being written until it is renamed or its writer dies;
  // one that a start's clean-up took away before the lock is made anew.
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    tmp = path + ".XXXXXX";
    fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) throw EFCreateError(reason("Cannot create file", path));
    struct stat made;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (fstat(fd, &made) != 0 || made.st_nlink == 0) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    errno = EAGAIN;
    throw EFCreateError(reason("Cannot create file", path));
  }
  // Keep the mode of the file being replaced; a new file gets the usual 0666 less umask.
  if (exists) {
    fchmod(fd, st.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  auto fail = [&](const char* what) {
    int e = errno;
    close(fd);
    unlink(tmp.c_str());
    errno = e;
    throw EWriteError(reason(what, path));
  };
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Cannot write file");
    }
    p += n;
    left -= std::size_t(n);
  }
  if (fsync(fd) != 0) fail("Cannot write file");
  if (close(fd) != 0) {
    int e = errno;
    unlink(tmp.c_str());
    errno = e;
    throw EWriteError(reason("Cannot write file", path));
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    unlink(tmp.c_str());
    errno = e;
    throw EWriteError(reason("Cannot replace file", path));
  }
}

namespace {
bool istemporaryname(const std::string& name, const std::vector<std::string>& prefixes) {
  // mkostemp's six characters after the settings file's own name.
  if (name.size() < 7 || name[name.size() - 7] != '.') return false;
  for (std::size_t i = name.size() - 6; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  for (const auto& prefix : prefixes)
    if (name.size() > prefix.size() + 7 && name.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}
}  // namespace

int removeabandonedtemporaries(const std::string& folder, const std::vector<std::string>& prefixes) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!istemporaryname(name, prefixes)) continue;
    const std::string path = base + name;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat held, there;
    // Its writer holds the lock until the rename, and the kernel lets go of it when the writer dies.
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(path.c_str(), &there) == 0 && there.st_ino == held.st_ino && there.st_dev == held.st_dev &&
        unlink(path.c_str()) == 0)
      ++removed;
    close(fd);
  }
  closedir(dir);
  return removed;
}

bool forcedirectories(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (d.empty() || d == "/" || directoryexists(d)) return true;
  std::size_t sep = d.find_last_of('/');
  if (sep != std::string::npos && sep > 0 && !forcedirectories(d.substr(0, sep))) return false;
  return mkdir(d.c_str(), 0777) == 0 || (errno == EEXIST && directoryexists(d));
}

bool deletefile(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }
