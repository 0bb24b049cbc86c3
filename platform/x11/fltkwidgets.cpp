// The FLTK widget behind each wrapper: combo box -> Fl_Choice, notebook ->
// Fl_Wizard with a group per page, check box, edit, label, button; status bar,
// image and bevel draw themselves in the classic look.
#include "platform/x11/fltkwidgets.h"

#include "platform/x11/fltkdropdown.h"
#include "platform/x11/fltkcustomcontrol.h"
#include "platform/x11/fltkpictures.h"
#include "platform/x11/fltktreeview.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Wizard.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

#include "platform/ui/scale.h"


namespace {

// Labels in an underlined font: FLTK's own label drawing, then a line under
// each text line, as the system draws an underlined font.
constexpr Fl_Labeltype underlinedlabel = FL_FREE_LABELTYPE;

// Lets fl_draw place the text and any image, then measures the same text and works out where
// fl_draw put it from the same alignment bits, so the rules land under the glyphs. The font must
// be set first, because fl_measure, fl_height and fl_descent all use the current one.
void drawunderlined(const Fl_Label* o, int x, int y, int w, int h, Fl_Align align) {
  fl_font(o->font, o->size);
  fl_color(o->color);
  fl_draw(o->value, x, y, w, h, align, o->image);
  // An image-only label has no text to measure or underline, and the loop below would read through
  // the null pointer.
  if (!o->value) return;
  int tw = 0, th = 0;
  fl_measure(o->value, tw, th, 0);
  int lines = 1;
  // One line more than there are newlines: "ab\ncd" gives 2.
  for (const char* p = o->value; *p; ++p) lines += *p == '\n';
  int lh = fl_height();
  // The line is as thick as the screen's scale, as the text is that much larger.
  const int thick = displayscale();
  // With neither the top nor the bottom bit set the text block is centred; the next line does the
  // same with left and right.
  int ty = y + (align & FL_ALIGN_TOP ? 0 : align & FL_ALIGN_BOTTOM ? h - th : (h - th) / 2);
  int tx = x + (align & FL_ALIGN_LEFT ? 0 : align & FL_ALIGN_RIGHT ? w - tw : (w - tw) / 2);
  for (int i = 0; i < lines; ++i) {
    // One pixel below the baseline of line i. With ty 10, a line height of 16 and a descent of 4
    // the rules start at 23 and 39.
    int base = ty + i * lh + lh - fl_descent() + 1;
    fl_rectf(tx, base, tw, thick);
  }
}

// Reports the text's size alone; the rule hangs into the descent and adds nothing to the height.
void measureunderlined(const Fl_Label* o, int& w, int& h) {
  fl_font(o->font, o->size);
  fl_measure(o->value, w, h, 0);
}

}  // namespace

void applystyle(Fl_Widget* fw, const tfont& f) {
  // The static's initialiser runs once, at the first call, so the label type is registered before
  // any widget is given it here.
  static const bool registered = [] {
    Fl::set_labeltype(underlinedlabel, drawunderlined, measureunderlined);
    return true;
  }();
  (void)registered;
  // Both cases are set, so a font that loses its underline goes back to plain drawing.
  fw->labeltype(f.Style() & fsUnderline ? underlinedlabel : FL_NORMAL_LABEL);
}

namespace {

// ---- label

class tlabelpeer : public tfltkpeer {
 public:
  // make is static because it runs before the base class is constructed: it may use only the
  // wrapper passed in, not members of the peer.
  tlabelpeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h) : tfltkpeer(w, make(w), p, std::move(h)) {}

 private:
  static Fl_Widget* make(twidget* w) {
    auto* b = new tpeered<Fl_Box>(w);
    b->labelshortcuts();
    b->box(FL_NO_BOX);
    return b;
  }
  // what is a set of wc bits naming what changed in the wrapper; anything but state or colour is
  // passed over here.
  void syncmore(unsigned what) override {
    auto* l = static_cast<tlabel*>(w_);
    if (what & (wcState | wcColor)) {
      Fl_Align a = FL_ALIGN_INSIDE | FL_ALIGN_TOP;
      // FLTK has no bit for centring across: leaving out both left and right means centred, hence
      // the 0.
      a |= l->Alignment() == taCenter ? 0 : l->Alignment() == taRightJustify ? FL_ALIGN_RIGHT : FL_ALIGN_LEFT;
      fw_->align(a);
      // Without a box nothing is filled and what lies behind shows through; the flat box fills
      // with the colour set next.
      fw_->box(l->Transparent() ? FL_NO_BOX : FL_FLAT_BOX);
      fw_->color(fltkcolor(l->Color()));
    }
  }
};

// ---- button

class tbuttonwidget : public tpeered<Fl_Button> {
 public:
  using tpeered::tpeered;
  bool isdefault = false;
  int scale = 1;
  void draw() override {
    Fl_Button::draw();
    // The default button wears a dark outline, as dialogs show it, as thick as the screen's scale.
    if (isdefault) {
      fl_color(FL_BLACK);
      // Each pass draws a one-pixel frame one pixel further in. At scale 2 an 80 x 24 button gets
      // frames of 80 x 24 and 78 x 22, so the outline grows inwards and stays within the widget.
      for (int i = 0; i < scale; ++i) fl_rect(x() + i, y() + i, w() - 2 * i, h() - 2 * i);
    }
  }
};

class tbuttonpeer : public tfltkpeer {
 public:
  tbuttonpeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h) : tfltkpeer(w, make(w), p, std::move(h)) {}

 private:
  static Fl_Widget* make(twidget* w) {
    auto* b = new tbuttonwidget(w);
    b->labelshortcuts();
    // The wrapper itself is the callback's user data, so a click goes straight to it without
    // passing through the peer.
    b->callback([](Fl_Widget*, void* o) { static_cast<tbutton*>(o)->userclick(); }, w);
    return b;
  }
  void syncmore(unsigned what) override {
    // Copied at every sync, whatever changed, because draw reads only the widget's own copy of the
    // scale.
    static_cast<tbuttonwidget*>(fw_)->scale = scale();
    if (what & wcState) static_cast<tbuttonwidget*>(fw_)->isdefault = static_cast<tbutton*>(w_)->Default();
  }
};

// ---- check box

// FLTK draws the box as large as the caption's text but its mark with strokes of
// fixed width: at the screen's scale the box of scale 1, enlarged, goes over it.
class tcheckboxwidget : public tpeered<Fl_Check_Button> {
 public:
  using tpeered::tpeered;
  int scale = 1;
  void draw() override {
    Fl_Check_Button::draw();
    if (scale <= 1) return;
    // The division rounds down, so side is a whole number of blocks: a label size of 25 at scale 2
    // gives one = 12 and side = 24.
    const int one = labelsize() / scale, side = one * scale;
    const Fl_Color mark = active_r() ? selection_color() : fl_inactive(selection_color());
    const bool checked = value() != 0;
    // The offsets match those FLTK uses for its own box (the frame, 2 pixels, centred down), so
    // the enlarged picture covers it. The lambda draws at 0, 0 in pixels of scale 1; drawenlarged
    // does the placing and enlarging.
    drawenlarged(x() + Fl::box_dx(box()) + 2, y() + (h() - side) / 2, one, one, scale,
                 [&] { drawcheckbox(0, 0, one, checked, mark); });
  }
};

class tcheckboxpeer : public tfltkpeer {
 public:
  tcheckboxpeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h) : tfltkpeer(w, make(w), p, std::move(h)) {}

 private:
  static Fl_Widget* make(twidget* w) {
    auto* b = new tcheckboxwidget(w);
    b->labelshortcuts();
    b->down_box(FL_DOWN_BOX);
    b->callback([](Fl_Widget*, void* o) { static_cast<tcheckbox*>(o)->userclick(); }, w);
    return b;
  }
  void syncmore(unsigned what) override {
    static_cast<tcheckboxwidget*>(fw_)->scale = scale();
    // Only the wrapper's state sets the mark here, so a click the wrapper does not accept is
    // undone on screen at the next state sync.
    if (what & wcState) static_cast<Fl_Check_Button*>(fw_)->value(static_cast<tcheckbox*>(w_)->Checked() ? 1 : 0);
  }
};

// ---- edit

class teditpeer : public tfltkpeer {
 public:
  teditpeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h) : tfltkpeer(w, make(w), p, std::move(h)) {}

 private:
  static Fl_Widget* make(twidget* w) {
    auto* e = new tpeered<Fl_Input>(w);
    // Makes FLTK call back at each change of the text, so the wrapper follows the typing instead
    // of learning of it when the focus leaves.
    e->when(FL_WHEN_CHANGED);
    e->callback([](Fl_Widget* fw, void* o) { static_cast<tedit*>(o)->usertext(static_cast<Fl_Input*>(fw)->value()); },
                w);
    return e;
  }
  Fl_Input* input() const { return static_cast<Fl_Input*>(fw_); }
  // Focused by the keys (Tab, an accelerator) or by code, an edit selects its whole text.
  void focus() override {
    tfltkpeer::focus();
    // The cursor goes to the end and the mark to 0, which selects everything between. The test
    // comes first because the request for focus may not have been granted.
    if (Fl::focus() == input()) input()->position(input()->size(), 0);
  }
  void applytext() override {
    // Setting the value moves the cursor, so text that already matches is left alone. Otherwise
    // text the user just typed, coming back from the wrapper, would throw the caret out of place.
    if (w_->Caption() != input()->value()) input()->value(w_->Caption().c_str());
  }
  void syncmore(unsigned what) override {
    auto* e = static_cast<tedit*>(w_);
    if (what & wcFont) {
      // An input draws its contents with its text font, size and colour, which are separate from
      // those of its label.
      input()->textfont(fltkfont(e->Font()));
      input()->textsize(fontsize(e->Font()));
      input()->textcolor(fltkcolor(e->Font().Color()));
    }
    if (what & wcState) input()->readonly(e->ReadOnly() ? 1 : 0);
    if (what & wcColor) input()->color(fltkcolor(e->Color()));
  }
};

// ---- combo box

class tcomboboxpeer : public tfltkpeer {
 public:
  tcomboboxpeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h) : tfltkpeer(w, make(w), p, std::move(h)) {}

 private:
  // The box as Fl_Choice draws it; the open list is ours, with DropDownCount rows.
  class twidget_ : public tpeered<Fl_Choice> {
   public:
    explicit twidget_(tcombobox* c) : tpeered<Fl_Choice>(c), combo_(c) {}
    // Sorts out the events that open the list: a left click, and with the focus F4, Alt+Up,
    // Alt+Down or a space without Alt. These never reach Fl_Choice, which would pop up its own
    // menu; the rest go on to it.
    int handle(int event) override {
      bool open = false;
      if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE) {
        take_focus();
        open = true;
      }
      if (event == FL_KEYBOARD && Fl::focus() == this) {
        int k = Fl::event_key();
        bool alt = Fl::event_state() & FL_ALT;
        open = k == FL_F + 4 || (alt && (k == FL_Down || k == FL_Up)) || (k == ' ' && !alt);
      }
      if (!open) return tpeered<Fl_Choice>::handle(event);
      // A disabled box still reports the event as used, but opens nothing.
      if (!active_r()) return 1;
      int i = fltkdropdown(this, combo_->Items(), combo_->ItemIndex(), combo_->DropDownCount, textfont(), textsize(),
                           scale);
      // A negative result means no choice to report. Otherwise only the wrapper is told here; the
      // text shown in the box is set by syncmore from ItemIndex.
      if (i >= 0) combo_->userselect(i);
      return 1;
    }
    // FLTK's arrow button is at most 20 pixels wide: at the screen's scale the
    // one of scale 1 goes over it, that many times larger.
    void draw() override {
      Fl_Choice::draw();
      if (scale <= 1) return;
      const int dx = Fl::box_dx(FL_DOWN_BOX), dy = Fl::box_dy(FL_DOWN_BOX), bh = h() - 2 * dy;
      // The button of the box at scale 1 (whose frame is as thick as this one's).
      const int one = std::min(h() / scale - 2 * dy, 20), bw = one * scale, bx = x() + w() - bw - dx, by = y() + dy;
      // Half the arrow's width, and also its height. At scale 2 with h 48 and dy 2, one is 20 and
      // bw 40, so arm is (16 / 3) * 2 = 10: a triangle 20 wide and 10 high. The max keeps an arrow
      // in very low boxes.
      const int arm = std::max(1, (one - 4) / 3) * scale;
      draw_box(FL_UP_BOX, bx, by, bw, bh, color());
      fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
      const int ax = bx + (bw - 2 * arm - 1) / 2, ay = by + (bh - arm - 1) / 2;
      fl_polygon(ax, ay, ax + arm, ay + arm, ax + 2 * arm, ay);
    }
    int scale = 1;

   private:
    tcombobox* combo_;
  };

  static Fl_Widget* make(twidget* w) {
    auto* c = new twidget_(static_cast<tcombobox*>(w));
    c->down_box(FL_BORDER_BOX);
    return c;
  }
  Fl_Choice* choice() const { return static_cast<Fl_Choice*>(fw_); }
  void applytext() override {}
  void syncmore(unsigned what) override {
    auto* c = static_cast<tcombobox*>(w_);
    static_cast<twidget_*>(fw_)->scale = scale();
    if (what & wcFont) {
      choice()->textfont(fltkfont(c->Font()));
      choice()->textsize(fontsize(c->Font()));
    }
    if (what & wcItems) {
      // The menu points into our copies: no "/" or "&" parsing of the texts.
      texts_ = c->Items();
      // One entry more than there are texts: the last stays zeroed, and its null text is what ends
      // an FLTK menu. An empty list is thus still a valid menu.
      items_.assign(texts_.size() + 1, Fl_Menu_Item{});
      for (std::size_t i = 0; i < texts_.size(); ++i) items_[i].text = texts_[i].c_str();
      // FLTK keeps this pointer and does not copy the array, and each entry points into a string
      // of texts_. Neither vector may change without the whole menu being set again, as this block
      // does.
      choice()->menu(items_.data());
    }
    // Runs after the menu is replaced, since the index has to be looked up in the new items; that
    // is why a change of items alone also sets the value again.
    if (what & (wcItems | wcState)) {
      int i = c->ItemIndex();
      if (i >= 0)
        choice()->value(i);
      else
        choice()->value(static_cast<const Fl_Menu_Item*>(nullptr));
    }
  }
  std::vector<std::string> texts_;
  std::vector<Fl_Menu_Item> items_;
};

// ---- notebook and pages

class tnotebookpeer : public tfltkpeer {
 public:
  tnotebookpeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h) : tfltkpeer(w, make(w), p, std::move(h)) {}
  // The group in which the pages' widgets are placed; fltkgroup hands it out.
  Fl_Group* group() override { return static_cast<Fl_Group*>(fw_); }

 private:
  static Fl_Widget* make(twidget* w) {
    auto* z = new tpeered<Fl_Wizard>(w);
    z->box(FL_NO_BOX);
    return z;
  }
  void applytext() override {}
  void syncmore(unsigned what) override {
    auto* nb = static_cast<tnotebook*>(w_);
    // Shows the current page by its widget. With no page selected, or while the page has no FLTK
    // peer yet, the wizard keeps what it shows.
    if ((what & wcState) && nb->PageIndex() >= 0)
      if (auto* p = dynamic_cast<tfltkpeer*>(nb->Page(nb->PageIndex())->peer()))
        static_cast<Fl_Wizard*>(fw_)->value(p->widget());
  }
};

// A plain group for the controls of one page. It does not show or hide itself: the notebook's
// syncmore picks it through widget().
class tpagepeer : public tfltkpeer {
 public:
  tpagepeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h) : tfltkpeer(w, make(w), p, std::move(h)) {}
  Fl_Group* group() override { return static_cast<Fl_Group*>(fw_); }

 private:
  static Fl_Widget* make(twidget* w) {
    auto* g = new tpeered<Fl_Group>(w);
    g->box(FL_NO_BOX);
    return g;
  }
  void applytext() override {}
};

// ---- status bar

class tstatusbarwidget : public tpeered<Fl_Box> {
 public:
  using tpeered::tpeered;
  // Not owned. make sets it straight after construction, and draw uses it without a test.
  tstatusbar* bar = nullptr;
  int scale = 1;
  void draw() override {
    const int k = scale;
    fl_push_clip(x(), y(), w(), h());
    fl_color(FL_BACKGROUND_COLOR);
    fl_rectf(x(), y(), w(), h());
    fl_font(labelfont(), labelsize());
    int px = x();
    const auto& panels = bar->Panels();
    // A bar without panels shows one empty panel across, as the simple one does.
    bool one = bar->SimplePanel() || panels.empty();
    // The second condition gives one pass even when there are no panels; in the single-panel cases
    // the break at the end stops after that pass.
    for (std::size_t i = 0; i < panels.size() || (one && i == 0); ++i) {
      bool last = one || i + 1 == panels.size();
      // The last panel takes all that remains, whatever its own width. In a bar 400 wide at scale
      // 1, panels of 100, 50 and 80 come out as 100, 50 and 250. panels is not indexed here when
      // it is empty, as last is then true.
      int pw = last ? x() + w() - px : panels[i].width * k;
      fl_draw_box(FL_THIN_DOWN_BOX, px, y() + 2 * k, pw - 2 * k, h() - 2 * k, FL_BACKGROUND_COLOR);
      std::string t = bar->SimplePanel() ? bar->Caption() : panels.empty() ? std::string() : panels[i].text;
      fl_color(labelcolor());
      // The final 0 turns off FLTK's symbols, so an "@" in the text is drawn as it is.
      fl_draw(t.c_str(), px + 3 * k, y() + 2 * k, pw - 8 * k, h() - 2 * k, FL_ALIGN_LEFT | FL_ALIGN_CLIP, nullptr, 0);
      px += pw;
      if (one) break;
    }
    fl_pop_clip();
  }
};

class tstatusbarpeer : public tfltkpeer {
 public:
  tstatusbarpeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h) : tfltkpeer(w, make(w), p, std::move(h)) {}

 private:
  static Fl_Widget* make(twidget* w) {
    auto* b = new tstatusbarwidget(w);
    b->bar = static_cast<tstatusbar*>(w);
    return b;
  }
  void applytext() override {}
  void syncmore(unsigned) override { static_cast<tstatusbarwidget*>(fw_)->scale = scale(); }
};

// ---- image

class timagewidget : public tpeered<Fl_Box> {
 public:
  using tpeered::tpeered;
  // Unpacks each 0xAARRGGBB pixel into the R, G, B, A bytes FLTK wants: 0x80FF0000 becomes FF 00
  // 00 80. The picture must hold width x height pixels, since the image made below reads that many
  // from the buffer.
  void setpicture(const ticonimage& p, bool center, bool stretch) {
    rgba_.clear();
    rgba_.reserve(p.pixels.size() * 4);
    for (std::uint32_t argb : p.pixels) {
      rgba_.push_back(uchar(argb >> 16));
      rgba_.push_back(uchar(argb >> 8));
      rgba_.push_back(uchar(argb));
      rgba_.push_back(uchar(argb >> 24));
    }
    image_.reset();
    scaled_.reset();
    // Fl_RGB_Image does not copy the bytes, so rgba_ must stay untouched for as long as image_ is
    // in use. A picture without size leaves image_ null, and draw then paints nothing.
    if (p.width > 0 && p.height > 0) image_ = std::make_unique<Fl_RGB_Image>(rgba_.data(), p.width, p.height, 4);
    center_ = center;
    stretch_ = stretch;
  }
  void draw() override {
    if (!image_) return;
    Fl_Image* im = image_.get();
    if (stretch_ && (w() != im->w() || h() != im->h())) {
      // The stretched copy is kept between draws and made again only when the widget's size
      // changes; setpicture drops it when the picture does.
      if (!scaled_ || scaled_->w() != w() || scaled_->h() != h()) scaled_.reset(image_->copy(w(), h()));
      im = scaled_.get();
    }
    int ix = x(), iy = y();
    if (center_) {
      // A picture 40 wide in a widget 100 wide starts 30 in. A larger one gets a negative offset
      // and shows its middle, the clip below cutting off the rest.
      ix += (w() - im->w()) / 2;
      iy += (h() - im->h()) / 2;
    }
    fl_push_clip(x(), y(), w(), h());
    im->draw(ix, iy);
    fl_pop_clip();
  }

 private:
  std::vector<uchar> rgba_;
  std::unique_ptr<Fl_RGB_Image> image_;
  std::unique_ptr<Fl_Image> scaled_;
  bool center_ = false, stretch_ = false;
};

class timagepeer : public tfltkpeer {
 public:
  timagepeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h) : tfltkpeer(w, new timagewidget(w), p, std::move(h)) {}

 private:
  void applytext() override {}
  void syncmore(unsigned what) override {
    auto* im = static_cast<timage*>(w_);
    // Converting the pixels costs a full copy, so it is done only when the picture is reported
    // changed.
    if (what & wcPicture) static_cast<timagewidget*>(fw_)->setpicture(im->Picture(), im->Center(), im->Stretch());
  }
};

// ---- bevel

class tbevelwidget : public tpeered<Fl_Box> {
 public:
  using tpeered::tpeered;
  tbevel* bevel = nullptr;
  int scale = 1;
  // The lines of the form's own pixels, each pixel a scale x scale block on the screen.
  void draw() override {
    Fl_Color shadow = fl_rgb_color(128, 128, 128), light = FL_WHITE;
    // Every shape below is written for the sunken look; swapping the two colours turns it into the
    // raised one.
    if (bevel->Style() == bsRaised) std::swap(shadow, light);
    const int k = scale;
    // The last column and row in unscaled pixels, both inclusive: a width of 200 at scale 2 gives
    // r = 99, whose block covers screen pixels 198 and 199.
    int l = 0, t = 0, r = w() / k - 1, b = h() / k - 1;
    auto line = [this, k](Fl_Color c, int x1, int y1, int x2, int y2) {
      fl_color(c);
      // Both ends are part of the line, hence the + 1: from 0 to 99 at scale 2 fills 200 screen
      // pixels.
      fl_rectf(x() + x1 * k, y() + y1 * k, (x2 - x1 + 1) * k, (y2 - y1 + 1) * k);
    };
    switch (bevel->Shape()) {
      case bsBox:
        line(shadow, l, t, r, t);
        line(shadow, l, t, l, b);
        // The light lines come last, so they own the corners they share with the dark ones.
        line(light, l, b, r, b);
        line(light, r, t, r, b);
        break;
      case bsFrame:
        // An etched frame: a dark rectangle, and a light one shifted one pixel right and down. The
        // inner light lines stop at r - 2 and b - 2 so as not to paint over the dark right and
        // bottom sides.
        line(shadow, l, t, r - 1, t);
        line(shadow, l, t, l, b - 1);
        line(shadow, l, b - 1, r - 1, b - 1);
        line(shadow, r - 1, t, r - 1, b - 1);
        line(light, l + 1, t + 1, r - 2, t + 1);
        line(light, l + 1, t + 1, l + 1, b - 2);
        line(light, l, b, r, b);
        line(light, r, t, r, b);
        break;
      case bsTopLine:
        line(shadow, l, t, r, t);
        line(light, l, t + 1, r, t + 1);
        break;
      case bsBottomLine:
        line(shadow, l, b - 1, r, b - 1);
        line(light, l, b, r, b);
        break;
      case bsLeftLine:
        line(shadow, l, t, l, b);
        line(light, l + 1, t, l + 1, b);
        break;
      case bsRightLine:
        line(shadow, r - 1, t, r - 1, b);
        line(light, r, t, r, b);
        break;
      case bsSpacer:
        break;
    }
  }
};

class tbevelpeer : public tfltkpeer {
 public:
  tbevelpeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h) : tfltkpeer(w, make(w), p, std::move(h)) {}

 private:
  static Fl_Widget* make(twidget* w) {
    auto* b = new tbevelwidget(w);
    b->bevel = static_cast<tbevel*>(w);
    return b;
  }
  void applytext() override {}
  void syncmore(unsigned) override { static_cast<tbevelwidget*>(fw_)->scale = scale(); }
};

}  // namespace

// Chooses the peer by the wrapper's kind. The casts to concrete wrapper types in the peers rest on
// this switch, so a Kind must match the wrapper's real class.
std::unique_ptr<twidgetpeer> makefltkpeer(twidget* w, Fl_Group* parent, std::weak_ptr<tfltkhost*> host) {
  // Widgets are placed by their peers only, never collected by an open group.
  Fl_Group::current(nullptr);
  switch (w->Kind()) {
    case wkLabel: return std::make_unique<tlabelpeer>(w, parent, std::move(host));
    case wkButton: return std::make_unique<tbuttonpeer>(w, parent, std::move(host));
    case wkCheckBox: return std::make_unique<tcheckboxpeer>(w, parent, std::move(host));
    case wkEdit: return std::make_unique<teditpeer>(w, parent, std::move(host));
    case wkComboBox: return std::make_unique<tcomboboxpeer>(w, parent, std::move(host));
    case wkNotebook: return std::make_unique<tnotebookpeer>(w, parent, std::move(host));
    case wkPage: return std::make_unique<tpagepeer>(w, parent, std::move(host));
    case wkStatusBar: return std::make_unique<tstatusbarpeer>(w, parent, std::move(host));
    case wkImage: return std::make_unique<timagepeer>(w, parent, std::move(host));
    case wkBevel: return std::make_unique<tbevelpeer>(w, parent, std::move(host));
    case wkTreeView: return makefltktreeviewpeer(w, parent, std::move(host));
    case wkCustom: return makefltkcustompeer(w, parent, std::move(host));
    // A kind without an FLTK peer gives null, which the caller has to expect.
    default: return nullptr;
  }
}

// A null peer, or one that is not an FLTK peer, gives null, as dynamic_cast passes null through.
Fl_Group* fltkgroup(twidgetpeer* peer) {
  auto* p = dynamic_cast<tfltkpeer*>(peer);
  return p ? p->group() : nullptr;
}
