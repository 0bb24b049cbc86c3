// Basic value types shared by the platform layer and everything above it.
#pragma once
#include <cstdint>
#include <functional>

class tobject;

// 0x00BBGGRR: red in the low byte, as the profile files store colours.
using tcolor = std::uint32_t;

constexpr tcolor rgb(int r, int g, int b) {
  return tcolor(r & 0xFF) | (tcolor(g & 0xFF) << 8) | (tcolor(b & 0xFF) << 16);
}
constexpr int getrvalue(tcolor c) { return int(c & 0xFF); }
constexpr int getgvalue(tcolor c) { return int((c >> 8) & 0xFF); }
constexpr int getbvalue(tcolor c) { return int((c >> 16) & 0xFF); }

constexpr tcolor clBlack = 0x000000;
constexpr tcolor clMaroon = 0x000080;
constexpr tcolor clGreen = 0x008000;
constexpr tcolor clOlive = 0x008080;
constexpr tcolor clNavy = 0x800000;
constexpr tcolor clPurple = 0x800080;
constexpr tcolor clTeal = 0x808000;
constexpr tcolor clGray = 0x808080;
constexpr tcolor clSilver = 0xC0C0C0;
constexpr tcolor clRed = 0x0000FF;
constexpr tcolor clLime = 0x00FF00;
constexpr tcolor clYellow = 0x00FFFF;
constexpr tcolor clBlue = 0xFF0000;
constexpr tcolor clFuchsia = 0xFF00FF;
constexpr tcolor clAqua = 0xFFFF00;
constexpr tcolor clWhite = 0xFFFFFF;
// System colours of the classic scheme this platform presents.
constexpr tcolor clWindowText = clBlack;
constexpr tcolor clBtnFace = clSilver;
constexpr tcolor clBtnShadow = clGray;
constexpr tcolor clBtnHighlight = clWhite;
constexpr tcolor clWindow = clWhite;

struct tpoint {
  int x = 0, y = 0;
  friend bool operator==(const tpoint&, const tpoint&) = default;
};

// Right and bottom are exclusive: rectangles side by side share no pixel.
struct trect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const trect&, const trect&) = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
inline trect unionrect(const trect& a, const trect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
          a.bottom > b.bottom ? a.bottom : b.bottom};
}

inline trect intersectrect(const trect& a, const trect& b) {
  trect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
          a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (r.empty()) return {};
  return r;
}

// Font style set: bold, italic, underline, strike-out.
enum tfontstyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using tfontstyles = unsigned;

// Modifier and button state of a key or mouse event.
enum tshiftflag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using tshiftstate = unsigned;

enum tmousebutton { mbLeft, mbRight, mbMiddle };

// Virtual-key codes the forms handle.
namespace vk {
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
              Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
              Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
              F1 = 0x70;
}  // namespace vk

using tnotifyevent = std::function<void(tobject* sender)>;
