// Popup menus on screen: FLTK's menu windows, built from the item tree each
// time the menu opens, so captions, check marks and enabling are current.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cctype>
#include <utility>
#include <vector>

#include "platform/fonts/fontengine.h"
#include "platform/ui/desktop.h"
#include "platform/ui/menu.h"
#include "platform/ui/scale.h"
#include "platform/x11/fltkfonts.h"
#include "platform/x11/fltkpictures.h"
#include "platform/x11/xdisplay.h"

namespace {

// Xft draws every glyph from one font: the menus take one with Japanese and Latin.
Fl_Font menufont() {
  static Fl_Font f = [] {
    draw::sharefontconfig();
    return fltkfamily("IPAPGothic");
  }();
  return f;
}

// FLTK 1.3 draws a menu's check boxes, the room for them and for the submenu
// arrows, and the space between rows at fixed sizes: the items' captions go
// through label types of their own that draw them at the screen's scale (at
// scale 1 just as FLTK does). They follow the underlined labels' type.
enum tmenulabel { mlplain, mlchecked, mlsubmenu };
constexpr Fl_Labeltype menulabeltype(tmenulabel kind) { return Fl_Labeltype(FL_FREE_LABELTYPE + 1 + kind); }
// FLTK's space between a menu's rows.
constexpr int menuleading = 4;

// The side of a checked item's box at scale 1 for a caption this high, as FLTK makes it.
int checkside(int height) { return height - 2 * ((height - FL_NORMAL_SIZE + 1) / 2); }

template <tmenulabel kind>
void measuremenulabel(const Fl_Label* o, int& w, int& h) {
  const int k = displayscale();
  fl_font(o->font, o->size);
  fl_measure(o->value, w, h);
  h += menuleading * (k - 1);
  if (kind == mlchecked) w += FL_NORMAL_SIZE * k;
  if (kind == mlsubmenu) w += FL_NORMAL_SIZE * (k - 1);
}

template <tmenulabel kind>
void drawmenulabel(const Fl_Label* o, int x, int y, int w, int h, Fl_Align align) {
  if (kind == mlchecked) {
    const int k = displayscale(), one = checkside((h - menuleading * (k - 1) + k / 2) / k), room = k * (one + 3);
    // FLTK's box stands one pixel left of the caption's place.
    drawenlarged(x - 1, y + (h - k * one) / 2, one, one, k, [one] { drawcheckbox(0, 0, one, true, FL_FOREGROUND_COLOR); });
    x += room;
    w -= room;
  }
  fl_font(o->font, o->size);
  fl_color(o->color);
  fl_draw(o->value, x, y, w, h, align, o->image);
}

void usemenulabels() {
  static const bool registered = [] {
    Fl::set_labeltype(menulabeltype(mlplain), drawmenulabel<mlplain>, measuremenulabel<mlplain>);
    Fl::set_labeltype(menulabeltype(mlchecked), drawmenulabel<mlchecked>, measuremenulabel<mlchecked>);
    Fl::set_labeltype(menulabeltype(mlsubmenu), drawmenulabel<mlsubmenu>, measuremenulabel<mlsubmenu>);
    return true;
  }();
  (void)registered;
}

int fltkshortcut(int s) {
  if (!s) return 0;
  int key = s & 0xFF;
  int r = std::isalpha(key) ? std::tolower(key) : key;
  if (key >= 0x70 && key <= 0x7B) r = FL_F + (key - 0x70 + 1);
  if (s & scShift) r |= FL_SHIFT;
  if (s & scCtrl) r |= FL_CTRL;
  if (s & scAlt) r |= FL_ALT;
  return r;
}

void build(std::vector<Fl_Menu_Item>& out, tmenuitem* parent) {
  std::size_t last = SIZE_MAX;
  for (int i = 0; i < parent->Count(); ++i) {
    tmenuitem* c = parent->Items(i);
    if (!c->Visible) continue;
    if (c->IsLine()) {
      if (last != SIZE_MAX) out[last].flags |= FL_MENU_DIVIDER;
      continue;
    }
    Fl_Menu_Item m{};
    m.text = c->Caption.c_str();
    m.shortcut_ = fltkshortcut(c->ShortCut);
    m.user_data_ = c;
    m.labelfont_ = menufont();
    m.labelsize_ = 12 * displayscale();
    m.labeltype_ = menulabeltype(c->Count() > 0 ? mlsubmenu : c->Checked ? mlchecked : mlplain);
    if (!c->Enabled) m.flags |= FL_MENU_INACTIVE;
    last = out.size();
    if (c->Count() > 0) {
      m.flags |= FL_SUBMENU;
      out.push_back(m);
      build(out, c);
      out.push_back(Fl_Menu_Item{});
    } else {
      out.push_back(m);
    }
  }
}

// FLTK keeps a menu inside the whole screen by its own reckoning, which can run
// a tall menu past the bottom and over the panels: every menu window shown
// (submenus included) is moved wholly into its monitor's work area.
void fitmenus(const Fl_Window* anchor) {
  std::vector<tmonitor> monitors;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (w == anchor || !w->shown() || !dynamic_cast<Fl_Menu_Window*>(w) || w->w() <= 1 || w->h() <= 1) continue;
    if (monitors.empty()) monitors = desktop().monitors();
    trect r{w->x(), w->y(), w->x() + w->w(), w->y() + w->h()};
    tmonitor m = nearestmonitor(monitors, r);
    trect fit = fitinside(r, m.workarea.empty() ? m.bounds : m.workarea);
    if (fit.left != r.left || fit.top != r.top) w->position(fit.left, fit.top);
  }
}

const Fl_Window*& openanchor() {
  static const Fl_Window* a = nullptr;
  return a;
}

// FLTK matches an access letter case-sensitively unless Alt is held; the
// captions carry capitals, so a plain letter typed into an open menu is
// taken as its capital.
int menudispatch(int event, Fl_Window* w) {
  if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::e_length == 1 && Fl::e_text)
    Fl::e_text[0] = char(std::toupper(static_cast<unsigned char>(Fl::e_text[0])));
  int handled = Fl::handle_(event, w);
  // An event may have opened a submenu.
  fitmenus(openanchor());
  return handled;
}

class tfltkmenuhost : public tmenuhost {
 public:
  tmenuitem* showmenu(tpopupmenu& menu, int x, int y) override {
    if (!xdisplay()) return nullptr;
    std::vector<Fl_Menu_Item> items;
    usemenulabels();
    build(items, menu.Items());
    if (items.empty()) return nullptr;
    items.push_back(Fl_Menu_Item{});
    // FLTK grabs the pointer for its menus through a window of its own that
    // is on screen: a one-pixel one under the menu's corner serves.
    Fl_Menu_Window anchor(x, y, 1, 1);
    anchor.border(0);
    anchor.set_override();
    anchor.end();
    anchor.show();
    anchor.wait_for_expose();
    // Keys go to the focus window, which is one of ours that FLTK does not
    // know: give the focus to the anchor while the menu is open.
    Window focus = None;
    int revert = RevertToParent;
    XGetInputFocus(fl_display, &focus, &revert);
    XSetInputFocus(fl_display, fl_xid(&anchor), RevertToParent, CurrentTime);
    // FLTK places a menu relative to the last event it saw (the
    // anchor's own, or none of ours), so make that event's window the screen.
    Fl::e_x = Fl::e_x_root = x;
    Fl::e_y = Fl::e_y_root = y;
    Fl_Event_Dispatch before = Fl::event_dispatch();
    Fl::event_dispatch(menudispatch);
    openanchor() = &anchor;
    // The first wait inside the menu's loop runs this, once its window is shown.
    auto fitfirst = [](void* a) { fitmenus(static_cast<const Fl_Window*>(a)); };
    Fl::add_timeout(0.0, fitfirst, &anchor);
    const Fl_Menu_Item* picked = items.data()->popup(x, y);
    Fl::remove_timeout(fitfirst, &anchor);
    openanchor() = nullptr;
    Fl::event_dispatch(before);
    if (focus != None && focus != PointerRoot) {
      XSetInputFocus(fl_display, focus, RevertToParent, CurrentTime);
    }
    anchor.hide();
    if (!picked || picked->submenu()) return nullptr;
    return static_cast<tmenuitem*>(picked->user_data());
  }
};

tmenuhost*& current() {
  static tmenuhost* h = nullptr;
  return h;
}

}  // namespace

tmenuhost& menuhost() {
  static tfltkmenuhost real;
  return current() ? *current() : real;
}

tmenuhost* setmenuhost(tmenuhost* host) { return std::exchange(current(), host); }
