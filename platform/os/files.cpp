#include "platform/os/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
std::string reason(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}
}  // namespace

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
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw EFOpenError(reason("Cannot open file", path));
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    throw EFOpenError(reason("Cannot open file", path));
  }
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(fd);
      errno = e;
      throw EFOpenError(reason("Cannot read file", path));
    }
    if (n == 0) break;
    content.append(buf, std::size_t(n));
  }
  close(fd);
  return true;
}

void replacefile(const std::string& path, const std::string& content) {
  std::string tmp = path + ".XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) throw EFCreateError(reason("Cannot create file", path));
  // Keep the mode of the file being replaced; a new file gets the usual 0666 less umask.
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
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

bool forcedirectories(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (d.empty() || d == "/" || directoryexists(d)) return true;
  std::size_t sep = d.find_last_of('/');
  if (sep != std::string::npos && sep > 0 && !forcedirectories(d.substr(0, sep))) return false;
  return mkdir(d.c_str(), 0777) == 0 || (errno == EEXIST && directoryexists(d));
}

bool deletefile(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }
