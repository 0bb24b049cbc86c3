// The blocks a family program publishes about itself: its window handle, or a
// list of handles, as text ended by NUL in a 256-byte block. The block lives
// as long as the returned object. And the shapes of the surface block and of
// the surface messages' lParam.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/sharedmemory.h"
#include "platform/types.h"
#include "platform/ui/windowsystem.h"

// nullptr when the block cannot be made. Text past 255 bytes is cut, so a
// reader always finds the NUL within the block.
std::unique_ptr<tsharedmemory> publishblock(const std::string& name, const std::string& text);
std::unique_ptr<tsharedmemory> publishhandle(const std::string& name, hwnd handle);
// Handles in decimal, separated by ",".
std::string handlelist(const std::vector<hwnd>& handles);

// Bytes from one row of a 24-bit surface picture to the next: rows are padded to 32 bits.
constexpr std::size_t surfacestride(int width) { return ((std::size_t(width) * 24 + 31) / 32) * 4; }

// Two numbers in one lParam as first x 65536 + second, in 32-bit arithmetic
// without masking: a negative second number borrows from the first (10, -5
// packs as 0x0009FFFB).
std::int32_t packsurfacepair(int first, int second);
// FM_SURFACECREATED's lParam: width in the upper, height in the lower 16 bits, both unsigned.
tpoint unpacksurfacesize(std::intptr_t lparam);
// FM_SURFACEMOVED's lParam: the packed left and top, each within -32768..32767.
tpoint unpacksurfaceplace(std::intptr_t lparam);
