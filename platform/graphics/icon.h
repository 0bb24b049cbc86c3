// A window icon: the same picture at several sizes, as straight (not
// premultiplied) 0xAARRGGBB pixels, top-down. Window managers, the tray and
// pictures in dialogs all take it in this form.
#pragma once
#include <cstdint>
#include <vector>

struct ticonimage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool empty() const { return width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height); }
  std::uint32_t pixel(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

class ticon {
 public:
  bool Empty() const { return images.empty(); }
  void Assign(const ticon& other) { images = other.images; }
  // The image of exactly that size, else the smallest larger one, else the largest.
  const ticonimage* Image(int size) const;
  friend bool operator==(const ticon& a, const ticon& b) {
    if (a.images.size() != b.images.size()) return false;
    for (std::size_t i = 0; i < a.images.size(); ++i)
      if (a.images[i].width != b.images[i].width || a.images[i].height != b.images[i].height ||
          a.images[i].pixels != b.images[i].pixels)
        return false;
    return true;
  }

  std::vector<ticonimage> images;
};
