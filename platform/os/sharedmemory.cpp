#include "platform/os/sharedmemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// The blocks this process created, by name and descriptor, so that an exit
// that skips the destructors (the X connection lost, a fatal toolkit error)
// still takes them away.
struct tcreated {
  std::mutex lock;
  std::multimap<std::string, int> blocks;
};

tcreated& created() {
  static tcreated* c = [] {
    std::atexit(releasenamedblocks);
    return new tcreated;  // never destroyed: the exit handler may run after the static destructors
  }();
  return *c;
}

// A creator holds a shared lock on its block for as long as it lives; the
// kernel drops it with the process, however it ends. A block nobody holds is
// one left behind by a dead creator.
bool hasliveowner(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    flock(fd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

// The name still stands for the object open at fd: a holder that closed the
// last lock on it may have unlinked it, and a new object of the name may be
// another creator's.
bool namedobject(const std::string& sys, int fd) {
  int now = shm_open(sys.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
  if (now < 0) return false;
  struct stat a, b;
  bool same = fstat(now, &a) == 0 && fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  close(now);
  return same;
}

// Unlinked only when no other process holds it: the first of two holders to
// close (a second copy under another program name, say) must leave the name
// to the one that still holds the block. A refused upgrade drops our shared
// lock, which is let go of here anyway.
void unlinkifsoleholder(const std::string& sys, int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return;
  if (namedobject(sys, fd)) shm_unlink(sys.c_str());
}

bool mapwhole(int fd, std::size_t size, std::uint8_t*& data) {
  if (size == 0) {
    data = nullptr;
    return true;
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return false;
  data = static_cast<std::uint8_t*>(p);
  return true;
}

}  // namespace

std::string tsharedmemory::systemname(const std::string& name) {
  // Names are the family's plain words; anything else is escaped so that no
  // name can reach outside the shared-memory folder.
  // VANTOR_NAMESPACE sets a family apart from the user's other families (tests run side by side).
  std::string word = name;
  if (const char* ns = std::getenv("VANTOR_NAMESPACE"); ns && *ns) word = std::string(ns) + "." + name;
  std::string out = "/vantor." + std::to_string(getuid()) + ".";
  for (unsigned char c : word) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

tsharedmemory::~tsharedmemory() {
  if (data_) munmap(data_, size_);
  if (creator_ && !sysname_.empty()) {
    {
      std::lock_guard<std::mutex> g(created().lock);
      auto [from, to] = created().blocks.equal_range(sysname_);
      for (auto it = from; it != to; ++it) {
        if (it->second == fd_) {
          created().blocks.erase(it);
          break;
        }
      }
    }
    unlinkifsoleholder(sysname_, fd_);
  }
  if (fd_ >= 0) close(fd_);
}

void releasenamedblocks() {
  tcreated& c = created();
  // Called on the way out, possibly from an error handler while another
  // thread holds the lock: then the names are left rather than waiting.
  if (!c.lock.try_lock()) return;
  for (const auto& [name, fd] : c.blocks) unlinkifsoleholder(name, fd);
  c.blocks.clear();
  c.lock.unlock();
}

std::unique_ptr<tsharedmemory> tsharedmemory::create(const std::string& name, std::size_t size) {
  std::string sys = systemname(name);
  int fd = -1;
  struct stat st;
  // A holder closing at this moment may unlink the object just opened: then the name is opened again.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    fd = shm_open(sys.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    if (fstat(fd, &st) != 0 || st.st_uid != getuid()) {
      close(fd);
      return nullptr;
    }
    fchmod(fd, 0600);
    if (!hasliveowner(fd)) {
      // New, or left behind by a creator that died: its old content means nothing now.
      if (ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
      }
    }
    if (flock(fd, LOCK_SH) != 0 || fstat(fd, &st) != 0) {
      close(fd);
      return nullptr;
    }
    if (!namedobject(sys, fd)) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return nullptr;
  std::size_t real = std::size_t(st.st_size);
  if (real < size) {
    if (ftruncate(fd, off_t(size)) != 0) {
      close(fd);
      return nullptr;
    }
    real = size;
  }
  std::unique_ptr<tsharedmemory> m(new tsharedmemory);
  m->fd_ = fd;
  m->size_ = real;
  m->creator_ = true;
  m->sysname_ = sys;
  {
    std::lock_guard<std::mutex> g(created().lock);
    created().blocks.emplace(sys, fd);
  }
  if (!mapwhole(fd, real, m->data_)) return nullptr;
  return m;
}

std::unique_ptr<tsharedmemory> tsharedmemory::open(const std::string& name) {
  std::string sys = systemname(name);
  int fd = shm_open(sys.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != getuid() || st.st_size < 0 || !hasliveowner(fd)) {
    close(fd);
    return nullptr;
  }
  std::unique_ptr<tsharedmemory> m(new tsharedmemory);
  m->fd_ = fd;
  m->size_ = std::size_t(st.st_size);
  if (!mapwhole(fd, m->size_, m->data_)) return nullptr;
  return m;
}

std::unique_ptr<tsharedmemory> tsharedmemory::createanonymous(std::size_t size) {
  int fd = memfd_create("vantor-block", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, off_t(size)) != 0) {
    close(fd);
    return nullptr;
  }
  std::unique_ptr<tsharedmemory> m(new tsharedmemory);
  m->fd_ = fd;
  m->size_ = size;
  if (!mapwhole(fd, size, m->data_)) return nullptr;
  return m;
}

std::size_t tsharedmemory::currentsize() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
  return std::size_t(st.st_size) < size_ ? std::size_t(st.st_size) : size_;
}

std::size_t tsharedmemory::read(std::size_t offset, void* to, std::size_t count) const {
  std::size_t end = currentsize();
  if (offset >= end || !to) return 0;
  if (count > end - offset) count = end - offset;
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd_, static_cast<std::uint8_t*>(to) + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // cut down meanwhile
    done += std::size_t(n);
  }
  return done;
}

std::size_t tsharedmemory::write(std::size_t offset, const void* from, std::size_t count) {
  std::size_t end = currentsize();
  if (offset >= end || !from) return 0;
  if (count > end - offset) count = end - offset;
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = pwrite(fd_, static_cast<const std::uint8_t*>(from) + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  return done;
}
