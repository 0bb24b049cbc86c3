// Small display and font helpers shared by the gauge panel, the window
// framework and the main window.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

class tfont;

// Colour depth of the screen; more than 8 is deep colour. Asked anew each time.
int getscreenbitsperpixel();

// Extent of a text in a font's name and size (style is not taken into
// account, so a bold font measures as regular); 0 for an empty text.
int gettextwidth(const std::string& text, const tfont& font);
int gettextheight(const std::string& text, const tfont& font);

// Font styles as stored in profiles: one hexadecimal digit per flag.
constexpr std::int32_t stylebitbold = 0x1;
constexpr std::int32_t stylebititalic = 0x10;
constexpr std::int32_t stylebitunderline = 0x100;
constexpr std::int32_t stylebitstrikeout = 0x1000;
std::int32_t styletointeger(tfontstyles style);
// Tests the four bits exactly and ignores every other bit.
tfontstyles integertostyle(std::int32_t value);

// Right and bottom edge of the desktop work area.
int getworkarearight();
int getworkareabottom();

// Runs everything that waits in the message loop, then returns.
void processmessages();
