/*
 * Creates an anonymous memory file with a shared, writable view of it, and releases the two
 * together. A failed creation leaves nothing open and hands back -1 and null.
 */
#include "platform/filemapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// mmap refuses zero-length views; an empty store still gets one page.
std::size_t viewlength(std::size_t size) { return size == 0 ? 1 : size; }
}  // namespace

bool createfilemapping(std::size_t size, int& handle, std::uint8_t*& view) {
  handle = -1;
  view = nullptr;
  int fd = memfd_create("quellix-dib", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, off_t(size)) != 0) {
    close(fd);
    return false;
  }
  void* p = mmap(nullptr, viewlength(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    close(fd);
    return false;
  }
  handle = fd;
  view = static_cast<std::uint8_t*>(p);
  return true;
}

bool releasefilemapping(int handle, std::uint8_t* view) {
  bool ok = true;
  struct stat st {};
  if (fstat(handle, &st) != 0) ok = false;
  // munmap needs the length that was mapped, so it is worked out again from the file's size: 0
  // gives 1, as at creation. A failure here does not keep the descriptor from being closed.
  if (view && munmap(view, viewlength(ok ? std::size_t(st.st_size) : 1)) != 0) ok = false;
  if (close(handle) != 0) ok = false;
  return ok;
}
