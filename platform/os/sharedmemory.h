// Named shared-memory blocks, the family's way of publishing window handles
// and surfaces: one object per name and per user, readable and writable by
// that user only. A block lives as long as its creator: closed, it is unlinked;
// a creator that died without closing leaves a name that opens as no block.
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

  // Creates the block (or shares the one a live creator holds, or takes over
  // one left behind by a dead one), at least size bytes, zero-filled unless
  // shared; nullptr on failure.
  static std::unique_ptr<tsharedmemory> create(const std::string& name, std::size_t size);
  // Opens an existing block of this user, mapping its whole real size;
  // nullptr when there is none, its creator is dead, or it belongs to someone else.
  static std::unique_ptr<tsharedmemory> open(const std::string& name);
  // An unnamed block, shared only by handing its descriptor on.
  static std::unique_ptr<tsharedmemory> createanonymous(std::size_t size);

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  int handle() const { return fd_; }
  bool creator() const { return creator_; }
  // The object's name in the system, e.g. "/vantor.1000.MurrelHWnd".
  static std::string systemname(const std::string& name);
  // The object's size now: another process can have cut it down since it was
  // mapped, and bytes past the object's end must not be touched.
  std::size_t currentsize() const;

 private:
  tsharedmemory() = default;
  int fd_ = -1;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool creator_ = false;
  std::string sysname_;
};

// Unlinks every block this process created and has not closed; for exits that
// skip destructors. Runs at exit by itself.
void releasenamedblocks();
