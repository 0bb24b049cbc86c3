#include "platform/x11/fltkdropdown.h"

#include <FL/Fl.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace {
// The list: the row under the pointer is the selected one, as in the system's lists.
class tlist : public Fl_Hold_Browser {
 public:
  using Fl_Hold_Browser::Fl_Hold_Browser;
  int lineat(int y) {
    void* item = find_item(y);
    return item ? lineno(item) : 0;
  }
  bool onscrollbar(int x) const { return scrollbar.visible() && x >= scrollbar.x(); }
  // The height the list gives a row, which may differ from the font's line height.
  int rowheight() const {
    void* first = item_first();
    return first ? item_height(first) : 0;
  }
};

class tpopup : public Fl_Menu_Window {
 public:
  tpopup(int x, int y, int w, int h) : Fl_Menu_Window(x, y, w, h), list(0, 0, w, h) {
    end();
    set_override();
    list.box(FL_BORDER_BOX);
  }
  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        // Window-relative event coordinates (a window's x() is on the screen).
        if (Fl::event_x() < 0 || Fl::event_y() < 0 || Fl::event_x() >= w() || Fl::event_y() >= h()) {
          done = true;
          return 1;
        }
        dragging = list.onscrollbar(Fl::event_x());
        if (dragging) return Fl_Menu_Window::handle(event);
        // Rows are chosen here, so the release comes back here too.
        follow();
        return 1;
      case FL_DRAG:
      case FL_MOVE:
        if (!dragging && Fl::event_inside(&list)) follow();
        return Fl_Menu_Window::handle(event);
      case FL_RELEASE:
        if (!dragging && Fl::event_inside(&list) && list.value() > 0) pick();
        dragging = false;
        return 1;
      case FL_KEYBOARD:
        if (Fl::event_key() == FL_Escape) {
          done = true;
          return 1;
        }
        if (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) {
          if (list.value() > 0) pick();
          done = true;
          return 1;
        }
        // The first and the last row, brought into view, as the system's lists do.
        if ((Fl::event_key() == FL_Home || Fl::event_key() == FL_End) && list.size() > 0) {
          int line = Fl::event_key() == FL_Home ? 1 : list.size();
          list.value(line);
          if (line == 1)
            list.topline(1);
          else
            list.bottomline(line);
          return 1;
        }
        return list.handle(event);
      default:
        return Fl_Menu_Window::handle(event);
    }
  }
  void follow() {
    int line = list.lineat(Fl::event_y());
    if (line > 0 && line != list.value()) list.value(line);
  }
  void pick() {
    chosen = list.value() - 1;
    done = true;
  }
  tlist list;
  bool done = false, dragging = false;
  int chosen = -1;
};
}  // namespace

int fltkdropdown(Fl_Widget* box, const std::vector<std::string>& items, int current, int rows, Fl_Font font,
                 int size, int scale) {
  if (items.empty() || !box->window()) return -1;
  int x = box->window()->x_root() + box->x();
  int below = box->window()->y_root() + box->y() + box->h();
  tpopup popup(x, below, box->w(), 1);
  popup.list.textfont(font);
  popup.list.textsize(size);
  if (scale > 1) popup.list.scrollbar_size(Fl::scrollbar_size() * scale);
  // Texts as they are: no "@" formatting codes.
  popup.list.format_char(0);
  for (const auto& t : items) popup.list.add(t.c_str());
  // Whole rows only, or the top one shows half cut once the list scrolls to its end.
  fl_font(font, size);
  int rowh = std::max(1, popup.list.rowheight() > 0 ? popup.list.rowheight() : fl_height());
  int shown = std::clamp(int(items.size()), 1, std::max(1, rows));
  int h = shown * rowh + Fl::box_dh(popup.list.box());
  int y = below;
  int sx, sy, sw, sh;
  Fl::screen_work_area(sx, sy, sw, sh, x, y);
  if (y + h > sy + sh) y = box->window()->y_root() + box->y() - h;
  popup.resize(x, y, box->w(), h);
  popup.list.resize(0, 0, box->w(), h);
  if (current >= 0 && current < int(items.size())) {
    popup.list.value(current + 1);
    popup.list.topline(std::max(1, current + 1 - shown / 2));
  }
  popup.show();
  Fl::grab(&popup);
  Fl::focus(&popup.list);
  while (!popup.done && popup.shown()) Fl::wait();
  Fl::grab(nullptr);
  popup.hide();
  return popup.chosen;
}
