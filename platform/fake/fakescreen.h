// A screen whose depth and work area a test sets; installed while it lives.
#pragma once
#include "platform/fake/installed.h"
#include "platform/ui/screen.h"

class tfakescreen : public tscreeninfo {
 public:
  tfakescreen() = default;
  tfakescreen(const tfakescreen&) = delete;
  tfakescreen& operator=(const tfakescreen&) = delete;

  int bitsperpixel() override { return depth; }
  trect workarea() override { return area; }
  double resourcedpi() override { return dpi; }

  int depth = 32;
  trect area{0, 0, 1280, 770};
  double dpi = 0;

 private:
  tinstalled<tscreeninfo, setscreeninfo> installed_{this};
};
