// Pixel buffers for canvas tests: 24 or 32-bit rows, either row order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"

struct tsurface {
  std::vector<std::uint8_t> bytes;
  // view.bits points into bytes, so bytes must keep its size, and the surface must outlive
  // whatever draws through view.
  tpixelview view;

  tsurface(int w, int h, int bitcount = 32, bool bottomup = false, std::uint8_t fill = 0) {
    view.width = w;
    view.height = h;
    view.bitcount = bitcount;
    // Rows are padded to whole 4-byte words: 5 pixels of 24 bits are 120 bits, which round up to
    // 16 bytes, not 15.
    view.stride = ((w * bitcount + 31) / 32) * 4;
    view.bottomup = bottomup;
    bytes.assign(std::size_t(view.stride) * std::size_t(h), fill);
    view.bits = bytes.data();
  }
  tcolor at(int x, int y) const {
    // Bytes lie blue, green, red; a fourth is ignored, so 24 and 32-bit surfaces compare alike.
    const std::uint8_t* p = view.row(y) + x * (view.bitcount / 8);
    return rgb(p[2], p[1], p[0]);
  }
  // One character per pixel: '#' where the pixel is c, '.' elsewhere.
  std::string picture(tcolor c) const {
    std::string s;
    for (int y = 0; y < view.height; ++y) {
      for (int x = 0; x < view.width; ++x) s += at(x, y) == c ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  int count(tcolor c) const {
    int n = 0;
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) n += at(x, y) == c;
    return n;
  }
};
