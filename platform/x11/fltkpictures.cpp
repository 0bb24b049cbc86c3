/*
 * Enlarges a small FLTK drawing by repeating its pixels, and draws a check box that can serve as
 * such a drawing.
 */
#include "platform/x11/fltkpictures.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstddef>
#include <vector>

// The callback draws at the origin of a w by h offscreen and must cover all of it, since a new
// pixmap's contents are undefined.
void drawenlarged(int x, int y, int w, int h, int k, const std::function<void()>& draw) {
  Fl_Offscreen picture = fl_create_offscreen(w, h);
  std::vector<uchar> one(std::size_t(w) * std::size_t(h) * 3);
  {
    fl_begin_offscreen(picture);
    draw();
    // Reads the current drawing target, so it must come before the offscreen ends.
    fl_read_image(one.data(), 0, 0, w, h);
    fl_end_offscreen();
  }
  fl_delete_offscreen(picture);
  const std::size_t bigw = std::size_t(w * k);
  std::vector<uchar> big(one.size() * std::size_t(k * k));
  // Integer division repeats pixels: with k = 2, target rows 0 and 1 both copy source row 0.
  for (int j = 0; j < h * k; ++j)
    for (int i = 0; i < w * k; ++i)
      for (std::size_t c = 0; c < 3; ++c)
        big[(std::size_t(j) * bigw + std::size_t(i)) * 3 + c] =
            one[(std::size_t(j / k) * std::size_t(w) + std::size_t(i / k)) * 3 + c];
  fl_draw_image(big.data(), x, y, w * k, h * k, 3);
}

void drawcheckbox(int x, int y, int side, bool checked, Fl_Color mark) {
  fl_draw_box(FL_DOWN_BOX, x, y, side, side, FL_BACKGROUND2_COLOR);
  if (!checked) return;
  fl_color(mark);
  // For side 14: tw 8, d1 2, d2 6, so the tick runs from (3,6) down to (5,8) and up to (10,3);
  // three passes thicken it downwards.
  int tx = x + 3, tw = side - 6, d1 = tw / 3, d2 = tw - d1, ty = y + (side + d2) / 2 - d1 - 2;
  for (int n = 0; n < 3; n++, ty++) {
    fl_line(tx, ty, tx + d1, ty + d1);
    fl_line(tx + d1, ty + d1, tx + tw - 1, ty + d1 - d2 + 1);
  }
}
