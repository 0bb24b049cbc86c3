// tervohost's command line: the clients it shows, its window's place, its
// refresh interval and whether it prints the surface messages.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

// An X11 geometry "WxH{+-}X{+-}Y" as XParseGeometry reads it: a minus puts
// the window's right (bottom) edge that far from the screen's right (bottom)
// edge; an offset may carry a sign of its own ("+-10" is 10 left of the
// screen), and a sign without digits is 0.
struct tgeometry {
  int width = 0, height = 0;
  int x = 0, y = 0;
  bool fromright = false, frombottom = false;

  // The window's place on a screen of that size.
  trect place(int screenwidth, int screenheight) const;
};

// True for "[=]WxH{+-}X{+-}Y" as XParseGeometry takes it, all four parts
// given, W and H of 1 to 32767 and the offsets within 32767; g then holds it.
bool parsegeometry(const std::string& text, tgeometry& g);

struct thostoptions {
  std::map<std::uint32_t, std::string> clients;  // surfaceid -> sharedname; 0=Quellix when none is given
  bool geometry = false;                         // else the work area
  tgeometry place;
  int interval = 33;
  bool print = false;
  bool help = false;
};

// The arguments after the program's name. Empty when they are fine (o then
// holds them), else what is wrong, as one line without the program's name.
std::string parsehostoptions(const std::vector<std::string>& args, thostoptions& o);
