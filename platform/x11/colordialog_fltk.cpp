// The colour dialog: 48 basic colours, 16 custom colours, and a picker
// (hue/saturation field, luminance bar, HSL and RGB entry) that defines custom colours.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/hsl.h"
#include "platform/ui/scale.h"
#include "platform/x11/commondialogs_fltk.h"
#include "platform/x11/dialogkit.h"

namespace {
// The basic colours, row by row, as 0xRRGGBB.
constexpr unsigned basiccolors[48] = {
    0xFF8080, 0xFFFF80, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0, 0xFF80FF,
    0xFF0000, 0xFFFF00, 0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0, 0x8080C0, 0xFF00FF,
    0x804040, 0xFF8040, 0x00FF00, 0x008080, 0x004080, 0x8080FF, 0x800040, 0xFF0080,
    0x800000, 0xFF8000, 0x008000, 0x008040, 0x0000FF, 0x0000A0, 0x800080, 0x8000FF,
    0x400000, 0x804000, 0x004000, 0x004040, 0x000080, 0x000040, 0x400040, 0x400080,
    0x000000, 0x808000, 0x808040, 0x808080, 0x408080, 0xC0C0C0, 0x400040, 0xFFFFFF,
};

Fl_Color flcolor(tcolor c) { return fl_rgb_color(uchar(getrvalue(c)), uchar(getgvalue(c)), uchar(getbvalue(c))); }

// A grid of colour cells; a cell without a colour (-1) is drawn empty. Arrow keys move, Space picks.
class tswatchgrid : public Fl_Widget, public tscaledwidget {
 public:
  // Cell size at scale 1. draw() and handle() multiply it by scale(), and scaledialog() enlarges
  // the widget by the same factor, so at scale 2 eight columns take 8 * 52 = 416 pixels, twice the
  // 208 set by the constructor.
  static constexpr int cellw = 26, cellh = 22;
  tswatchgrid(int x, int y, int cols, int rows, std::vector<std::int32_t> cells)
      : Fl_Widget(x, y, cols * cellw, rows * cellh), cells(std::move(cells)), cols_(cols), rows_(rows) {}

  // Row by row, a tcolor value or -1 for an empty slot. draw() reads cols * rows entries, so the
  // vector must be at least that long.
  std::vector<std::int32_t> cells;
  int selected = -1;
  char accel = 0;  // Alt + this letter moves the focus here (the caption's "&" letter)
  std::function<void(int)> onpick;

  // Mouse and keys both end here. onpick runs for an empty cell as well, after selected is set, so
  // an empty slot can be chosen even though it has no colour to take.
  void pick(int i) {
    selected = i;
    redraw();
    if (onpick) onpick(i);
  }

  void draw() override {
    const int k = scale(), cw = cellw * k, ch = cellh * k;
    fl_push_clip(x(), y(), w(), h());
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    for (int i = 0; i < cols_ * rows_; ++i) {
      int cx = x() + (i % cols_) * cw, cy = y() + (i / cols_) * ch;
      if (i == selected) {
        fl_color(FL_BLACK);
        for (int j = 0; j < k; ++j) fl_rect(cx + k + j, cy + k + j, cw - 2 * (k + j), ch - 2 * (k + j));
        if (Fl::focus() == this) {
          // Dots as long as the frame is thick, along the cell's edge.
          fl_line_style(FL_DOT, k > 1 ? k : 0);
          fl_rect(cx + k / 2, cy + k / 2, cw - k + 1, ch - k + 1);
          // The line style outlasts this call, so it is set back before the frames that follow are
          // drawn.
          fl_line_style(0);
        }
      }
      // The colour fills the well inside the sunken frame, whose lines keep their width.
      const int well = 3 * k, ink = well + Fl::box_dx(FL_DOWN_BOX);
      fl_draw_box(FL_DOWN_BOX, cx + well, cy + well, cw - 2 * well, ch - 2 * well, color());
      std::int32_t c = cells[std::size_t(i)];
      if (c != -1) {
        fl_color(flcolor(tcolor(c)));
        fl_rectf(cx + ink, cy + ink, cw - 2 * ink, ch - 2 * ink);
      }
    }
    fl_pop_clip();
  }

  int handle(int e) override {
    switch (e) {
      case FL_PUSH: {
        int col = (Fl::event_x() - x()) / (cellw * scale()), row = (Fl::event_y() - y()) / (cellh * scale());
        if (col >= 0 && col < cols_ && row >= 0 && row < rows_) pick(row * cols_ + col);
        if (Fl::visible_focus()) take_focus();
        return 1;
      }
      case FL_FOCUS:
      case FL_UNFOCUS:
        redraw();
        return 1;
      case FL_SHORTCUT:
        if (accel && Fl::event_state(FL_ALT) && Fl::event_key() == accel) {
          take_focus();
          return 1;
        }
        return 0;
      case FL_KEYBOARD: {
        // With nothing selected the keys start from cell 0. Adding n before the modulo keeps the
        // index from going negative: Up from cell 3 in the basic grid gives (3 + 48 - 8) % 48 =
        // 43, the same column in the bottom row.
        int s = selected < 0 ? 0 : selected, n = cols_ * rows_;
        switch (Fl::event_key()) {
          case FL_Left: s = (s + n - 1) % n; break;
          case FL_Right: s = (s + 1) % n; break;
          case FL_Up: s = (s + n - cols_) % n; break;
          case FL_Down: s = (s + cols_) % n; break;
          case ' ': break;
          default: return 0;
        }
        pick(s);
        return 1;
      }
      default:
        return Fl_Widget::handle(e);
    }
  }

 private:
  int cols_, rows_;
};

// Hue across, saturation up, at middle luminance; a cross marks the current colour.
class tspectrum : public Fl_Widget, public tscaledwidget {
 public:
  tspectrum(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  thsl* value = nullptr;
  std::function<void()> onchange;

  void draw() override {
    draw_box(FL_DOWN_BOX, FL_BACKGROUND_COLOR);
    int iw = w() - 2, ih = h() - 2;
    // The field depends on its size alone, so the image is computed again only after a resize;
    // moving the cross just redraws the stored pixels.
    if (imagew_ != iw || imageh_ != ih) paint(iw, ih);
    fl_draw_image(image_.data(), x() + 1, y() + 1, iw, ih, 3);
    int cx = x() + 1 + value->h * iw / hslmax, cy = y() + 1 + (hslmax - value->s) * (ih - 1) / hslmax;
    const int k = scale();
    // The clip cuts the cross off at the field's border. At scale 1 its arms cover offsets 4 to 8
    // from the point, which leaves the chosen colour visible in the gap.
    fl_push_clip(x() + 1, y() + 1, iw, ih);
    fl_color(FL_BLACK);
    fl_rectf(cx - 8 * k, cy - k, 5 * k, 3 * k);
    fl_rectf(cx + 4 * k, cy - k, 5 * k, 3 * k);
    fl_rectf(cx - k, cy - 8 * k, 3 * k, 5 * k);
    fl_rectf(cx - k, cy + 4 * k, 3 * k, 5 * k);
    fl_pop_clip();
  }
  int handle(int e) override {
    if (e == FL_PUSH || e == FL_DRAG) {
      int iw = w() - 2, ih = h() - 2;
      // Clamping lets a drag that leaves the field follow along its edge. The bottom row gives
      // saturation 0 and the top row hslmax, while px stays below iw and so the hue below hslmax.
      int px = std::clamp(Fl::event_x() - x() - 1, 0, iw - 1), py = std::clamp(Fl::event_y() - y() - 1, 0, ih - 1);
      value->h = std::min(px * hslmax / iw, hslmax - 1);
      value->s = hslmax - py * hslmax / (ih - 1);
      if (onchange) onchange();
      return 1;
    }
    return e == FL_RELEASE ? 1 : Fl_Widget::handle(e);
  }

 private:
  // One colour per pixel of the field at the size it shows.
  void paint(int iw, int ih) {
    // RGB rows without padding: in a field 210 wide, pixel (2, 1) starts at byte (210 + 2) * 3 =
    // 636. The height must be at least 2, since the saturation is divided by ih - 1.
    image_.resize(std::size_t(iw * ih * 3));
    for (int j = 0; j < ih; ++j)
      for (int i = 0; i < iw; ++i) {
        tcolor c = hsltorgb({i * hslmax / iw, hslmax - j * hslmax / (ih - 1), hslmax / 2});
        uchar* p = &image_[std::size_t((j * iw + i) * 3)];
        p[0] = uchar(getrvalue(c));
        p[1] = uchar(getgvalue(c));
        p[2] = uchar(getbvalue(c));
      }
    imagew_ = iw;
    imageh_ = ih;
  }
  std::vector<uchar> image_;
  int imagew_ = 0, imageh_ = 0;
};

// Luminance from white (top) to black (bottom) at the current hue and saturation; a marker on the right.
class tluminancebar : public Fl_Widget, public tscaledwidget {
 public:
  static constexpr int barw = 14;
  tluminancebar(int x, int y, int h) : Fl_Widget(x, y, barw + 12, h) {}
  thsl* value = nullptr;
  std::function<void()> onchange;

  void draw() override {
    const int k = scale(), bw = barw * k;
    fl_color(parent()->color());
    fl_rectf(x(), y(), w(), h());
    fl_draw_box(FL_DOWN_BOX, x(), y(), bw, h(), FL_BACKGROUND_COLOR);
    int ih = h() - 2;
    for (int j = 0; j < ih; ++j) {
      fl_color(flcolor(hsltorgb({value->h, value->s, hslmax - j * hslmax / (ih - 1)})));
      fl_xyline(x() + 1, y() + 1 + j, x() + bw - 2);
    }
    int my = y() + 1 + (hslmax - value->l) * (ih - 1) / hslmax;
    fl_color(FL_BLACK);
    fl_polygon(x() + bw + k, my, x() + bw + 8 * k, my - 5 * k, x() + bw + 8 * k, my + 5 * k);
  }
  int handle(int e) override {
    if (e == FL_PUSH || e == FL_DRAG) {
      int ih = h() - 2;
      int py = std::clamp(Fl::event_y() - y() - 1, 0, ih - 1);
      // Only the luminance changes; hue and saturation stay in the shared thsl, so pulling the bar
      // to black and back returns to the same tint.
      value->l = hslmax - py * hslmax / (ih - 1);
      if (onchange) onchange();
      return 1;
    }
    return e == FL_RELEASE ? 1 : Fl_Widget::handle(e);
  }
};

class tcolorbox : public Fl_Box {
 public:
  tcolorbox(int x, int y, int w, int h) : Fl_Box(FL_DOWN_BOX, x, y, w, h, nullptr) {}
  tcolor value = clBlack;
  void draw() override {
    draw_box(FL_DOWN_BOX, FL_BACKGROUND_COLOR);
    fl_color(flcolor(value));
    fl_rectf(x() + 2, y() + 2, w() - 4, h() - 4);
  }
};

// color_ is what the caller gets and hsl_ the same choice in the picker's terms; an edit changes
// one, derives the other and ends in showvalues(). The window owns the child widgets. The picker
// widgets hold the address of hsl_ and the callbacks hold this, so the object must stay where it
// was built.
class tcolordialogwindow {
 public:
  // Widgets created before win_.end() become children of win_. They are placed at scale 1, and the
  // font and scaling passes walk the finished tree, so a widget added after those would keep its
  // small size and default font.
  tcolordialogwindow(tcolor color, const tcustomcolors& custom)
      : win_(490, 300, "色の設定"), color_(color), hsl_(rgbtohsl(color)) {
    std::vector<std::int32_t> basic;
    for (unsigned c : basiccolors) basic.push_back(std::int32_t(rgb(int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF))));
    new tcaption(8, 6, 208, 18, "基本色(&B):");
    basic_ = new tswatchgrid(8, 26, 8, 6, basic);
    new tcaption(8, 162, 208, 18, "作成した色(&C):");
    custom_ = new tswatchgrid(8, 182, 8, 2, std::vector<std::int32_t>(custom.begin(), custom.end()));
    basic_->accel = 'b';
    custom_->accel = 'c';

    spectrum_ = new tspectrum(236, 8, 212, 152);
    spectrum_->value = &hsl_;
    lum_ = new tluminancebar(454, 8, 152);
    lum_->value = &hsl_;
    preview_ = new tcolorbox(236, 168, 60, 66);
    new tcaption(236, 234, 60, 18, "色|純色");

    const char* left[3] = {"色合い(&E):", "鮮やかさ(&S):", "明るさ(&L):"};
    const char* right[3] = {"赤(&R):", "緑(&G):", "青(&U):"};
    for (int i = 0; i < 3; ++i) {
      hslin_[i] = new Fl_Int_Input(370, 168 + 24 * i, 34, 20, left[i]);
      rgbin_[i] = new Fl_Int_Input(448, 168 + 24 * i, 34, 20, right[i]);
    }
    add_ = new Fl_Button(236, 256, 246, 24, "色の追加(&A)");
    ok_ = new Fl_Return_Button(8, 268, 100, 24, "OK");
    cancel_ = new Fl_Button(116, 268, 100, 24, "キャンセル");
    win_.end();
    usedialogfont(&win_);
    scaledialog(&win_, displayscale());

    // A pick in one grid clears the selection of the other. With no custom slot selected, the next
    // addcustom() takes a slot in turn instead of overwriting the one last touched.
    basic_->onpick = [this](int i) { choose(tcolor(basic_->cells[std::size_t(i)]), true); custom_->selected = -1; custom_->redraw(); };
    custom_->onpick = [this](int i) {
      // An empty slot can be selected as the target for addcustom() without changing the current
      // colour.
      if (custom_->cells[std::size_t(i)] != -1) choose(tcolor(custom_->cells[std::size_t(i)]), true);
      basic_->selected = -1;
      basic_->redraw();
    };
    spectrum_->onchange = [this] { fromhsl(); };
    lum_->onchange = [this] { fromhsl(); };
    for (int i = 0; i < 3; ++i) {
      hslin_[i]->when(FL_WHEN_CHANGED);
      rgbin_[i]->when(FL_WHEN_CHANGED);
      hslin_[i]->maximum_size(3);
      rgbin_[i]->maximum_size(3);
      hslin_[i]->callback([](Fl_Widget*, void* d) { static_cast<tcolordialogwindow*>(d)->typedhsl(); }, this);
      rgbin_[i]->callback([](Fl_Widget*, void* d) { static_cast<tcolordialogwindow*>(d)->typedrgb(); }, this);
    }
    add_->callback([](Fl_Widget*, void* d) { static_cast<tcolordialogwindow*>(d)->addcustom(); }, this);
    ok_->callback([](Fl_Widget*, void* d) { static_cast<tcolordialogwindow*>(d)->end(true); }, this);
    cancel_->callback([](Fl_Widget*, void* d) { static_cast<tcolordialogwindow*>(d)->end(false); }, this);
    // Escape and the window manager's close cancel.
    win_.callback([](Fl_Widget*, void* d) { static_cast<tcolordialogwindow*>(d)->end(false); }, this);

    // The colour the dialog opens with is selected where it stands among the basic colours.
    for (int i = 0; i < 48; ++i)
      if (tcolor(basic[std::size_t(i)]) == color) basic_->selected = i;
    // Fills the number fields, empty until now. The loop above runs to its end, so of equal basic
    // colours the last is selected: 0x400040 stands at 38 and 46, and 46 wins.
    showvalues(true, true);
  }

  bool run(tcolor& color, tcustomcolors& custom) {
    // Returns once the window is hidden. confirmed_ starts false and only end(true) sets it, so a
    // window hidden because the program is terminating counts as cancelled, and color and custom
    // stay as the caller passed them.
    runmodal(&win_);
    if (!confirmed_) return false;
    color = color_;
    for (int i = 0; i < customcolorcount; ++i) custom[std::size_t(i)] = custom_->cells[std::size_t(i)];
    return true;
  }

 private:
  void choose(tcolor c, bool updatehsl) {
    color_ = c;
    if (updatehsl) hsl_ = rgbtohsl(c);
    showvalues(true, true);
  }
  // hsl_ is not derived back from the RGB colour: at black or white its hue and saturation could
  // not be recovered, and the cross would jump during a drag.
  void fromhsl() {
    color_ = hsltorgb(hsl_);
    showvalues(true, true);
  }
  void typedhsl() {
    int v[3];
    // atoi() turns an empty field into 0, and values above hslmax are cut down. The hue stops one
    // lower, at hslmax - 1, as in the spectrum.
    for (int i = 0; i < 3; ++i) v[i] = std::clamp(std::atoi(hslin_[i]->value()), 0, hslmax);
    hsl_ = {std::min(v[0], hslmax - 1), v[1], v[2]};
    color_ = hsltorgb(hsl_);
    showvalues(false, true);
  }
  void typedrgb() {
    int v[3];
    for (int i = 0; i < 3; ++i) v[i] = std::clamp(std::atoi(rgbin_[i]->value()), 0, 255);
    color_ = rgb(v[0], v[1], v[2]);
    hsl_ = rgbtohsl(color_);
    showvalues(true, false);
  }
  // Shows the current colour everywhere; the field being typed in keeps its text.
  void showvalues(bool hslfields, bool rgbfields) {
    int hv[3] = {hsl_.h, hsl_.s, hsl_.l};
    int rv[3] = {getrvalue(color_), getgvalue(color_), getbvalue(color_)};
    for (int i = 0; i < 3; ++i) {
      // Setting a value from code does not run the input's callback, so this does not lead back
      // into typedhsl() or typedrgb().
      if (hslfields) hslin_[i]->value(std::to_string(hv[i]).c_str());
      if (rgbfields) rgbin_[i]->value(std::to_string(rv[i]).c_str());
    }
    preview_->value = color_;
    preview_->redraw();
    spectrum_->redraw();
    lum_->redraw();
  }
  // Into the selected custom slot, else the next one in turn.
  void addcustom() {
    // The filled slot stays selected, so pressing again replaces its colour; after a pick among
    // the basic colours the next press moves on. Adding that way fills slots 0, 1, 2 and so on,
    // and after 15 comes 0 again.
    int slot = custom_->selected >= 0 ? custom_->selected : nextcustom_;
    custom_->cells[std::size_t(slot)] = std::int32_t(color_);
    custom_->selected = slot;
    nextcustom_ = (slot + 1) % customcolorcount;
    custom_->redraw();
  }
  void end(bool confirmed) {
    confirmed_ = confirmed;
    win_.hide();
  }

  Fl_Double_Window win_;
  tcolor color_;
  thsl hsl_;
  tswatchgrid* basic_;
  tswatchgrid* custom_;
  tspectrum* spectrum_;
  tluminancebar* lum_;
  tcolorbox* preview_;
  Fl_Int_Input* hslin_[3];
  Fl_Int_Input* rgbin_[3];
  Fl_Button* add_;
  Fl_Return_Button* ok_;
  Fl_Button* cancel_;
  int nextcustom_ = 0;
  bool confirmed_ = false;
};
}  // namespace

// The dialog lives for this one call. The constructor only reads both arguments, and run() writes
// them after OK.
bool runcolordialog(tcolor& color, tcustomcolors& custom) {
  tcolordialogwindow dialog(color, custom);
  return dialog.run(color, custom);
}
