// One client of the surface host: a family window that draws itself into the
// block <sharedname>Surface (a bottom-up 24-bit picture, stride x height
// bytes, no header) and says where its window lies on the screen.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/pixelview.h"
#include "platform/os/sharedmemory.h"
#include "platform/types.h"
#include "platform/ui/windowsystem.h"

class tcanvas;

class tsurfaceclient {
 public:
  explicit tsurfaceclient(std::string sharedname) : sharedname_(std::move(sharedname)) {}

  const std::string& sharedname() const { return sharedname_; }
  // The client's window, from its handle block; 0 when there is none.
  hwnd window() const;

  // FM_SURFACECREATED: opens the block for a picture of that size; the place
  // is the window's until the first FM_SURFACEMOVED.
  void created(int width, int height);
  // FM_SURFACERELEASED: lets go of the block, because the client re-creates it at once.
  void released();
  void moved(tpoint topleft) { place_ = topleft; }

  bool shown() const { return block_ != nullptr && width_ > 0 && height_ > 0; }
  // Where the picture lies on the screen.
  trect bounds() const { return {place_.x, place_.y, place_.x + width_, place_.y + height_}; }
  // Draws the picture as last read, with its top-left corner at (x, y) of the
  // canvas: rows a cut-down block lacked stay as they were.
  void draw(tcanvas& canvas, int x, int y) const;
  // Reads the block again, at most the announced stride x height bytes and
  // never past its end at that moment; true when it holds another picture
  // than at the last reading, which then needs putting on screen.
  bool pictureschanged();
  // The bytes of the last reading.
  const std::vector<std::uint8_t>& picture() const { return last_; }

 private:
  std::string sharedname_;
  std::unique_ptr<tsharedmemory> block_;
  int width_ = 0, height_ = 0;
  tpoint place_;
  bool placed_ = false;
  std::vector<std::uint8_t> last_, next_;
};
