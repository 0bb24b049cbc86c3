// A view of pixel rows owned elsewhere (a form's back buffer, a bitmap's store,
// a device-independent bitmap's pixels): what a canvas draws into.
#pragma once
#include <cstddef>
#include <cstdint>

struct tpixelview {
  std::uint8_t* bits = nullptr;  // first byte of the buffer as it lies in memory
  int width = 0;
  int height = 0;    // always positive; bottomup tells the row order
  int bitcount = 32; // 24 (BGR) or 32 (BGRX; X is the see-through byte below)
  int stride = 0;    // bytes from one stored row to the next
  bool bottomup = false;

  bool valid() const { return bits && width > 0 && height > 0 && (bitcount == 24 || bitcount == 32); }
  // Row y counted from the top of the picture.
  std::uint8_t* row(int y) const {
    return bits + std::ptrdiff_t(bottomup ? height - 1 - y : y) * stride;
  }
};

// A top-down view of 32-bit pixels that lie row after row without padding.
inline tpixelview pixelview(std::uint32_t* pixels, int width, int height) {
  tpixelview v;
  v.bits = reinterpret_cast<std::uint8_t*>(pixels);
  v.width = width;
  v.height = height;
  v.stride = width * 4;
  return v;
}

// The fourth byte of a 32-bit pixel tells how much of what lies beneath shows through: 0 (what
// every drawing writes) is opaque, 255 wholly see-through, the colour bytes already weighed by
// the opacity. Only a translucent window under a compositor shows it; mixing, text and masks keep
// it right, so a picture composed over this pixel is the same picture over anything beneath.
constexpr std::uint32_t seethroughpixel = 0xFF000000u;
