// A desktop whose picture is a pattern of the screen position, so a test can
// tell which part of the screen a window painted; installed while it lives.
#pragma once
#include "platform/fake/installed.h"
#include "platform/ui/wallpaper.h"

class tfakewallpaper : public twallpaper {
 public:
  tfakewallpaper() = default;
  tfakewallpaper(const tfakewallpaper&) = delete;
  tfakewallpaper& operator=(const tfakewallpaper&) = delete;

  void paint(int left, int top, const tpixelview& out) override;

  // The pattern's colour at a screen point; `generation` changes it, as a new
  // wallpaper would.
  tcolor colourat(int x, int y) const;

  int generation = 0;
  bool none = false;  // no picture: the desktop colour
  int paints = 0;
  trect lastrect;

 private:
  tinstalled<twallpaper, setwallpaper> installed_{this};
};
