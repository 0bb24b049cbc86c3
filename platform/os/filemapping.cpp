/*
 * Backs pixel memory with an in-memory file mapped between guard pages. createfilemapping reserves
 * the whole range, then lays the file over its middle; releasefilemapping works out the same range
 * from the file's size. The caller owns the descriptor and the view and gives them back together.
 */
#include "platform/os/filemapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Each view lies between two inaccessible guard pages, so that a stray access
// just before or after the pixels faults instead of touching other memory.
namespace {
std::size_t pagesize() {
  static const std::size_t p = std::size_t(sysconf(_SC_PAGESIZE));
  return p;
}
// With 4096-byte pages 5000 becomes 8192, while 4096 and 0 stay as they are.
std::size_t roundup(std::size_t n) { return (n + pagesize() - 1) / pagesize() * pagesize(); }
}  // namespace

bool createfilemapping(std::size_t size, int& handle, std::uint8_t*& view) {
  handle = -1;
  view = nullptr;
  // The bound keeps the rounding and the conversion to off_t from overflowing.
  if (size > (std::size_t(1) << 40)) return false;
  int fd = memfd_create("quellix-dib", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, off_t(size)) != 0) {
    close(fd);
    return false;
  }
  const std::size_t body = roundup(size), total = body + 2 * pagesize();
  void* base = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) {
    close(fd);
    return false;
  }
  auto* start = static_cast<std::uint8_t*>(base) + pagesize();
  // MAP_FIXED replaces whatever lies at start, so the range had to be reserved first. A zero
  // length is skipped because mmap rejects it.
  if (body > 0 && mmap(start, body, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
    munmap(base, total);
    close(fd);
    return false;
  }
  handle = fd;
  view = start;
  return true;
}

bool releasefilemapping(int handle, std::uint8_t* view) {
  bool ok = true;
  struct stat st {};
  if (fstat(handle, &st) != 0) {
    ok = false;
  } else if (view) {
    // Correct only while the file keeps its original size and view is the pointer first handed
    // out.
    const std::size_t total = roundup(std::size_t(st.st_size)) + 2 * pagesize();
    if (munmap(view - pagesize(), total) != 0) ok = false;
  }
  if (close(handle) != 0) ok = false;
  return ok;
}
