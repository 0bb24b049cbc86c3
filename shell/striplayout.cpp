/*
 * Pure arithmetic on rectangles, with integer division that leaves spare pixels at the far end.
 */
#include "shell/striplayout.h"

std::vector<trect> layoutstrip(int n, int clientwidth, int clientheight, bool vertical, int x, int y, int s) {
  std::vector<trect> r;
  if (n <= 0) return r;
  if (!vertical) {
    // Three panels in 226 at scale 1: (226 - 4 - 15) / 3 = 69 wide, at x, x + 74 and x + 148.
    int w = (clientwidth - 4 * s - 5 * s * n) / n;
    for (int i = 0; i < n; ++i, x += w + 5 * s) r.push_back({x, y, x + w, y + clientheight - 2 * s});
  } else {
    int h = (clientheight - 2 * s * n) / n;
    for (int i = 0; i < n; ++i, y += h + 2 * s) r.push_back({x, y, x + clientwidth - 8 * s, y + h});
  }
  return r;
}

tpoint defaultstripsize(int n, bool vertical, int s) {
  return vertical ? tpoint{78 * s, 32 * s * n} : tpoint{(74 * n + 4) * s, 32 * s};
}

// Changes one coordinate and keeps the other, so docking top and then left reaches the corner.
tpoint dockedposition(tdockedge edge, const trect& window, const trect& monitor, const trect& workarea) {
  tpoint p{window.left, window.top};
  switch (edge) {
    case docktop: p.y = monitor.top; break;
    case dockbottom: p.y = workarea.bottom - window.height(); break;
    case dockleft: p.x = monitor.left; break;
    case dockright: p.x = workarea.right - window.width(); break;
  }
  return p;
}
