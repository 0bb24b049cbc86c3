// The shared surface a surface host puts on screen for a window in Tervo
// mode: the named block "<sharedname>Surface" holding the window's picture as
// bottom-up 24-bit rows, and the messages that announce it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

class tsharedmemory;

constexpr unsigned FM_SURFACECREATED = 1704;
constexpr unsigned FM_SURFACERELEASED = 1705;
constexpr unsigned FM_SURFACEMOVED = 1706;
constexpr unsigned FM_SURFACEACTIVATE = 1708;
constexpr unsigned FM_SURFACETOGGLELABEL = 1709;
constexpr unsigned FM_SURFACESHOWLABEL = 1710;

// Bytes of one 24-bit row, padded to whole 32-bit words.
constexpr std::int32_t surfacestride(std::int32_t width) { return ((width * 24 + 31) / 32) * 4; }

// The messages' lParam: high * 65536 + low in 32-bit arithmetic without
// masking, so a negative low value borrows from the high half.
constexpr std::int32_t packsurfacepair(std::int32_t high, std::int32_t low) {
  return std::int32_t((std::uint32_t(high) << 16) + std::uint32_t(low));
}

// What a host reads back. FM_SURFACECREATED: width in the upper, height in
// the lower 16 bits, both unsigned.
tpoint unpacksurfacesize(std::intptr_t lparam);
// FM_SURFACEMOVED: the packed left and top, each within -32768..32767, whole.
tpoint unpacksurfaceplace(std::intptr_t lparam);

// The block itself. Closing it unlinks its name; a host that still maps it
// keeps its old picture.
class tsurfaceblock {
 public:
  tsurfaceblock();
  ~tsurfaceblock();
  tsurfaceblock(const tsurfaceblock&) = delete;
  tsurfaceblock& operator=(const tsurfaceblock&) = delete;

  // Creates and maps a block of at least size bytes; false when it cannot.
  // A block of that name left behind by someone else is taken over as it is,
  // possibly larger.
  bool create(const std::string& name, std::size_t size);
  void release();
  bool mapped() const { return view() != nullptr; }
  // The mapping, for looking only: writing through it faults once another
  // process has cut the block down.
  std::uint8_t* view() const;
  // What the block really holds now.
  std::size_t size() const;
  // Copies at most size() bytes of the picture, never past the block's end
  // as it is at that moment; answers the count copied.
  std::size_t copyfrom(const std::uint8_t* bits, std::size_t count);

 private:
  std::unique_ptr<tsharedmemory> block_;
};
