// Numbers of the window messages and system commands our forms exchange.
#pragma once
#include <cstdint>

constexpr unsigned WM_MOVE = 0x0003;          // lparam: client left (low 16 bits), top (high 16 bits)
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_ERASEBKGND = 0x0014;    // a repaint's first step: the form's background
constexpr unsigned WM_WININICHANGE = 0x001A;  // the desktop's settings (wallpaper, work area) changed
constexpr unsigned WM_GETMINMAXINFO = 0x0024;
constexpr unsigned WM_SYSCOMMAND = 0x0112;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_USER = 0x0400;

// System commands (wparam of WM_SYSCOMMAND; the low four bits qualify them).
constexpr unsigned SC_SIZE = 0xF000;  // + the WMSZ_* edge being dragged
constexpr unsigned SC_MOVE = 0xF010;  // + HTCAPTION (2): a drag by the caption or body
constexpr unsigned HTCAPTION = 2;
enum : unsigned { WMSZ_LEFT = 1, WMSZ_RIGHT, WMSZ_TOP, WMSZ_TOPLEFT, WMSZ_TOPRIGHT, WMSZ_BOTTOM,
                  WMSZ_BOTTOMLEFT, WMSZ_BOTTOMRIGHT };

// lparam of WM_MOVE and friends: two 16-bit halves of a signed 32-bit value.
constexpr std::int32_t makelparam(int low, int high) {
  return std::int32_t((unsigned(low) & 0xFFFFu) | ((unsigned(high) & 0xFFFFu) << 16));
}
