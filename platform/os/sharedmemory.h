// Named shared-memory blocks, the family's way of publishing window handles
// and surfaces: one object per name and per user, readable and writable by
// that user only. A block lives as long as its holders: closed by the last
// one, it is unlinked; holders that died without closing leave a name that
// opens as no block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class tsharedmemory {
 public:
  ~tsharedmemory();
  tsharedmemory(const tsharedmemory&) = delete;
  tsharedmemory& operator=(const tsharedmemory&) = delete;

  // Creates the block (or shares the one a live holder has, or takes over
  // one left behind by a dead one), at least size bytes, zero-filled unless
  // shared; nullptr on failure.
  static std::unique_ptr<tsharedmemory> create(const std::string& name, std::size_t size);
  // Opens an existing block of this user, mapping its whole real size;
  // nullptr when there is none, its holders are dead, or it belongs to someone else.
  static std::unique_ptr<tsharedmemory> open(const std::string& name);
  // An unnamed block, shared only by handing its descriptor on.
  static std::unique_ptr<tsharedmemory> createanonymous(std::size_t size);

  // The mapping of size() bytes. Any process of the user can cut the object
  // down, and touching a mapped byte past its new end kills with SIGBUS: code
  // that shares a named block with other processes uses read and write.
  std::uint8_t* data() const { return data_; }
  // The size when created or opened.
  std::size_t size() const { return size_; }
  int handle() const { return fd_; }
  bool creator() const { return creator_; }
  // The object's name in the system, e.g. "/vantor.1000.MurrelHWnd".
  static std::string systemname(const std::string& name);
  // The object's size now, at most size().
  std::size_t currentsize() const;
  // Through the descriptor, within currentsize(): never a fault, whatever
  // another process did to the object; answer the bytes moved.
  std::size_t read(std::size_t offset, void* to, std::size_t count) const;
  std::size_t write(std::size_t offset, const void* from, std::size_t count);

 private:
  tsharedmemory() = default;
  int fd_ = -1;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool creator_ = false;
  std::string sysname_;
};

// Unlinks every block this process created, has not closed and no other
// process holds; for exits that skip destructors. Runs at exit by itself.
void releasenamedblocks();
