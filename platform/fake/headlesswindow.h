// Forms without a screen: the window only keeps what it was told, so tests can
// read back bounds, visibility, caption and every rectangle put on screen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/formwindow.h"
#include "platform/ui/widgethost.h"

class theadlesswindow : public tformwindow {
 public:
  theadlesswindow(tformwindowsink* sink, int width, int height);
  ~theadlesswindow() override;

  std::uint64_t handle() const override { return handle_; }
  void setbounds(int left, int top, int width, int height) override { bounds = {left, top, left + width, top + height}; }
  void setvisible(bool v) override;
  void setcaption(const std::string& c) override;
  void setdecorated(bool d) override { decorated = d; }
  void setminsize(int w, int h) override { minsize = {w, h}; }
  void setstayontop(bool on) override {
    stayontop = on;
    ++stayontopcalls;
  }
  void setskiptaskbar(bool skip) override { skiptaskbar = skip; }
  void present(const tpixelview& picture, const trect& r) override;
  void beginmove() override { ++moves; }
  void beginresize(int edges) override { resizes.push_back(edges); }
  void setshape(const std::vector<trect>& rects) override {
    shape = rects;
    ++shapecalls;
    presentsatshape = presented.size();
  }
  void iconify() override { iconic = true; }
  twidgethost* widgethost() override;
  void seticon(const ticon& i) override { icon = i; }
  // A new window id each switch, as on X; refused while alphavisual is false.
  bool setalpha(bool on) override;

  trect bounds;
  bool visible = false, decorated = true, stayontop = false, skiptaskbar = false;
  std::string caption;
  tpoint minsize;
  std::vector<trect> presented;
  int moves = 0;
  std::vector<int> resizes;
  int stayontopcalls = 0;
  std::vector<trect> shape;
  int shapecalls = 0;
  std::size_t presentsatshape = 0;  // rectangles put when the shape was set last
  bool iconic = false;
  ticon icon;
  bool alpha = false;
  // Whether the screen offers a 32-bit visual; every headless window shares it.
  static inline bool alphavisual = true;

  // The last window made for a form (tests reach it through the form's handle).
  static theadlesswindow* of(std::uint64_t handle);

 private:
  std::uint64_t handle_;
  std::unique_ptr<twidgethost> widgets_;
};

// Makes new forms headless (and registers them with an installed fake window system).
void useheadlessforms();
