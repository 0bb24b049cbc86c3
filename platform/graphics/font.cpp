#include "platform/graphics/font.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/fonts/fontengine.h"

namespace {
// MulDiv: a * b / c rounded half away from zero, so that a stored height
// and its point size convert into each other without drifting.
int muldiv(int a, int b, int c) {
  const long long n = (long long)a * b;
  const long long q = (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c);
  return int((n < 0) != (c < 0) ? -q : q);
}
}  // namespace

tfont::tfont() : name_("ＭＳ Ｐゴシック"), height_(-muldiv(9, pixelsperinch, 72)) {}

void tfont::setName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  strike_ = nullptr;
}

void tfont::setHeight(int height) {
  if (height == height_) return;
  height_ = height;
  strike_ = nullptr;
}

int tfont::Size() const { return -muldiv(height_, 72, pixelsperinch); }

void tfont::setSize(int points) { setHeight(-muldiv(points, pixelsperinch, 72)); }

void tfont::setScale(int scale) {
  scale = std::clamp(scale, 1, 16);
  if (scale == scale_) return;
  scale_ = scale;
  strike_ = nullptr;
}

void tfont::setStyle(tfontstyles style) {
  if (style == style_) return;
  if ((style ^ style_) & (fsBold | fsItalic)) strike_ = nullptr;
  style_ = style;
}

void tfont::Assign(const tfont& other) {
  const bool samestrike =
      name_ == other.name_ && height_ == other.height_ && scale_ == other.scale_ &&
      ((style_ ^ other.style_) & (fsBold | fsItalic)) == 0;
  // A font drawn with every frame keeps its own strike rather than looking it up again or
  // taking the other's (a shared strike counted up and down: two atomic steps per text drawn).
  if (samestrike && strike_) {
    style_ = other.style_;
    color_ = other.color_;
    return;
  }
  *this = other;
}

int tfont::DescentOverhang() const {
  const tfontstrike& s = strike();
  if (s.descentoverhang < 0) {
    int below = s.descent;
    if (s.primary)
      for (char32_t c = 0x21; c < 0x7F; ++c) {
        const draw::tglyph& g = s.glyph(c);
        if (g.height > 0) below = std::max(below, g.height - g.top);
      }
    s.descentoverhang = below - s.descent;
  }
  return s.descentoverhang;
}

std::string tfont::FaceFamily() const { return strike().family; }

std::string tfont::FaceFile() const { return strike().file; }

const tfontstrike& tfont::strike() const {
  // In 64 bits: a profile's height times the scale may pass int; the engine caps it anyway.
  if (!strike_)
    strike_ = draw::findstrike(name_, int(std::clamp<long long>((long long)height_ * scale_, INT_MIN, INT_MAX)), style_);
  return *strike_;
}
