// The tree view on screen: an Fl_Tree whose items mirror the wrapper's
// (rebuilt when their shape changes, updated in place for selection and
// expansion), pictures from the image list, F2 to ask for label editing.
#include "platform/x11/fltktreeview.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Tree.H>
#include <FL/Fl_Tree_Item.H>
#include <FL/fl_draw.H>

#include <map>
#include <string>
#include <vector>

#include "platform/ui/treeview.h"

namespace {
class ttreepeer;

class ttreewidget : public tpeered<Fl_Tree> {
 public:
  ttreewidget(twidget* w, ttreepeer* peer) : tpeered<Fl_Tree>(w), peer_(peer) {}
  int handle(int event) override;
  void draw() override;
  // FLTK dots its connecting lines one pixel at a time: at a larger scale its
  // own are drawn in the tree's colour and ours, that many times larger, go over them.
  int scale = 1;
  Fl_Color lines = FL_GRAY;

 private:
  void drawlines(Fl_Tree_Item* item, bool last);
  void dots(int x1, int y1, int x2, int y2);
  // Home, End, Left and Right as desktop trees take them; true when used.
  bool deskkeys();
  void moveto(Fl_Tree_Item* item);
  ttreepeer* peer_;
};

// The label editor: Enter ends the edit with its text, Escape or leaving it drops it.
class tlabeleditor : public Fl_Input {
 public:
  tlabeleditor(ttreepeer* peer) : Fl_Input(0, 0, 1, 1), peer_(peer) {}
  int handle(int event) override;

 private:
  ttreepeer* peer_;
};

class ttreepeer : public tfltkpeer {
 public:
  ttreepeer(twidget* w, Fl_Group* p, std::weak_ptr<tfltkhost*> h)
      : tfltkpeer(w, new ttreewidget(w, this), p, std::move(h)) {
    Fl_Tree* t = tree();
    onescale_ = {t->marginleft(), t->margintop(), t->linespacing(), t->openchild_marginbottom(),
                 t->usericonmarginleft(), t->labelmarginleft()};
    openone_ = t->openicon();
    closeone_ = t->closeicon();
    static_cast<ttreewidget*>(t)->lines = t->connectorcolor();
    tree()->showroot(0);
    tree()->selectmode(FL_TREE_SELECT_SINGLE);
    tree()->when(FL_WHEN_CHANGED);
    tree()->callback([](Fl_Widget*, void* self) { static_cast<ttreepeer*>(self)->usercallback(); }, this);
  }
  ~ttreepeer() override {
    Fl::remove_timeout(later, this);
    delete editor_;
    // The tree's scroll bars are its own children: the tree goes whole, and
    // the base class is left a plain widget to delete.
    delete fw_;
    fw_ = new Fl_Box(0, 0, 1, 1);
  }

  ttreeview* view() const { return static_cast<ttreeview*>(w_); }
  Fl_Tree* tree() const { return static_cast<Fl_Tree*>(fw_); }

  // While FLTK is inside the tree's own handling, its items must not go:
  // what the wrapper changes then is put on screen just after.
  void enter() { ++inside_; }
  void leave() {
    if (--inside_ == 0 && pending_) Fl::add_timeout(0.0, later, this);
  }

  void dblclick() { view()->userdblclick(); }

  void beginedit() {
    ttreenode* node = view()->Selected();
    auto it = items_.find(node);
    if (!node || it == items_.end() || !view()->userbeginedit(node)) return;
    if (!editor_) {
      editor_ = new tlabeleditor(this);
      editor_->box(FL_BORDER_BOX);
    }
    Fl_Tree_Item* item = it->second;
    editing_ = node;
    tree()->parent()->add(editor_);
    editor_->textfont(tree()->item_labelfont());
    editor_->textsize(tree()->item_labelsize());
    const int k = scale();
    editor_->resize(item->label_x(), item->label_y(), std::max(item->label_w() + 40 * k, 80 * k),
                    item->label_h() + 2 * k);
    editor_->value(node->Text().c_str());
    editor_->show();
    editor_->take_focus();
    editor_->position(editor_->size(), 0);
  }
  // refocus: the tree takes the focus back (not when the user moved it elsewhere).
  void endedit(bool keep, bool refocus = true) {
    if (!editing_) return;
    ttreenode* node = editing_;
    editing_ = nullptr;
    std::string text = editor_->value();
    editor_->hide();
    if (refocus) tree()->take_focus();
    if (keep) view()->userendedit(node, text);
  }

 private:
  void applytext() override {}

  void syncmore(unsigned what) override {
    if (what & (wcItems | wcFont)) shape_ = true;
    if (what & (wcItems | wcFont | wcState | wcColor)) pending_ = true;
    if (inside_) return;
    if (pending_) apply();
  }

  static void later(void* self) {
    auto* p = static_cast<ttreepeer*>(self);
    if (!p->inside_ && p->pending_) p->apply();
  }

  void apply() {
    pending_ = false;
    ttreeview* v = view();
    scaletree(scale());
    tree()->connectorwidth(std::max(8, v->Indent()) * scale_);
    tree()->color(fltkcolor(v->Color()));
    tree()->connectorcolor(scale_ > 1 ? tree()->color() : static_cast<ttreewidget*>(tree())->lines);
    if (shape_) {
      shape_ = false;
      rebuild();
    }
    pictures();
    for (auto& [node, item] : items_) {
      if (node->Expanded() && !item->is_open()) item->open();
      if (!node->Expanded() && item->is_open()) item->close();
      item->usericon(picture(node->shownimage()));
    }
    auto sel = items_.find(v->Selected());
    if (sel != items_.end()) {
      tree()->select_only(sel->second, 0);
      tree()->set_item_focus(sel->second);
    } else {
      tree()->deselect_all(nullptr, 0);
    }
    tree()->redraw();
  }

  void rebuild() {
    if (editing_) endedit(false, false);
    int top = tree()->vposition();
    const tfont& f = view()->Font();
    tree()->item_labelfont(fltkfont(f));
    tree()->item_labelsize(fontsize(f));
    tree()->item_labelfgcolor(fltkcolor(f.Color()));
    tree()->clear_children(tree()->root());
    items_.clear();
    view()->Items().forall([this](ttreenode* node) {
      Fl_Tree_Item* parent = node->Parent() ? items_[node->Parent()] : tree()->root();
      Fl_Tree_Item* item = tree()->add(parent, node->Text().c_str());
      item->user_data(node);
      item->close();
      items_[node] = item;
    });
    tree()->vposition(top);
  }

  // FLTK's tree lays itself out in fixed pixels: at the screen's scale its
  // margins, scroll bars and +/- boxes (enlarged, they are pictures) are that
  // many times larger.
  void scaletree(int k) {
    if (k == scale_) return;
    scale_ = k;
    Fl_Tree* t = tree();
    t->marginleft(onescale_.marginleft * k);
    t->margintop(onescale_.margintop * k);
    t->linespacing(onescale_.linespacing * k);
    t->openchild_marginbottom(onescale_.openchildbottom * k);
    t->usericonmarginleft(onescale_.iconleft * k);
    t->labelmarginleft(onescale_.labelleft * k);
    t->scrollbar_size(k > 1 ? Fl::scrollbar_size() * k : 0);
    open_.reset(k > 1 ? openone_->copy(openone_->w() * k, openone_->h() * k) : nullptr);
    close_.reset(k > 1 ? closeone_->copy(closeone_->w() * k, closeone_->h() * k) : nullptr);
    t->openicon(open_ ? open_.get() : openone_);
    t->closeicon(close_ ? close_.get() : closeone_);
    static_cast<ttreewidget*>(t)->scale = k;
  }

  // The image list as FLTK pictures, made again when its pictures change;
  // each pixel a scale x scale block.
  void pictures() {
    timagelist* list = view()->Images();
    if (list == list_ && picturescale_ == scale_ && (!list || list->version() == version_)) return;
    list_ = list;
    picturescale_ = scale_;
    version_ = list ? list->version() : 0;
    images_.clear();
    rgba_.clear();
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
      const ticonimage& im = *list->Image(i);
      const int k = scale_, w = im.width * k, h = im.height * k;
      std::vector<uchar> px;
      if (!im.empty()) {
        px.reserve(std::size_t(w) * std::size_t(h) * 4);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            std::uint32_t argb = im.pixels[std::size_t((y / k) * im.width + x / k)];
            px.push_back(uchar(argb >> 16));
            px.push_back(uchar(argb >> 8));
            px.push_back(uchar(argb));
            px.push_back(uchar(argb >> 24));
          }
      }
      rgba_.push_back(std::move(px));
      images_.push_back(im.empty() ? nullptr : std::make_unique<Fl_RGB_Image>(rgba_.back().data(), w, h, 4));
    }
  }
  Fl_Image* picture(int index) const {
    return index >= 0 && index < int(images_.size()) ? images_[std::size_t(index)].get() : nullptr;
  }

  ttreenode* nodeof(Fl_Tree_Item* item) const { return item ? static_cast<ttreenode*>(item->user_data()) : nullptr; }

  void usercallback() {
    Fl_Tree_Item* item = tree()->callback_item();
    ttreenode* node = nodeof(item);
    if (!node) return;
    enter();
    switch (tree()->callback_reason()) {
      case FL_TREE_REASON_SELECTED:
        view()->userselect(node);
        break;
      case FL_TREE_REASON_OPENED:
        view()->userexpand(node, true);
        break;
      case FL_TREE_REASON_CLOSED:
        view()->userexpand(node, false);
        break;
      default:
        break;
    }
    // The screen follows the wrapper (a refused change is drawn back).
    pending_ = true;
    leave();
  }

  std::map<ttreenode*, Fl_Tree_Item*> items_;
  std::vector<std::vector<uchar>> rgba_;
  std::vector<std::unique_ptr<Fl_RGB_Image>> images_;
  // The tree's own sizes at scale 1, and its +/- boxes then and enlarged.
  struct {
    int marginleft, margintop, linespacing, openchildbottom, iconleft, labelleft;
  } onescale_;
  Fl_Image *openone_, *closeone_;
  std::unique_ptr<Fl_Image> open_, close_;
  int scale_ = 1, picturescale_ = 1;
  timagelist* list_ = nullptr;
  unsigned version_ = 0;
  int inside_ = 0;
  bool pending_ = false, shape_ = true;
  tlabeleditor* editor_ = nullptr;
  ttreenode* editing_ = nullptr;
};

int ttreewidget::handle(int event) {
  if (event == FL_KEYBOARD && Fl::event_key() == FL_F + 2) {
    peer_->beginedit();
    return 1;
  }
  if (event == FL_KEYBOARD && deskkeys()) return 1;
  peer_->enter();
  Fl_Tree_Item* focusbefore = get_item_focus();
  int used = tpeered<Fl_Tree>::handle(event);
  // The arrow keys move the selection with the focus, as desktop trees do
  // (FLTK's own tree moves only the focus).
  if (event == FL_KEYBOARD && used) {
    int k = Fl::event_key();
    bool nav = k == FL_Up || k == FL_Down || k == FL_Home || k == FL_End || k == FL_Page_Up || k == FL_Page_Down;
    Fl_Tree_Item* now = get_item_focus();
    if (nav && now && now != focusbefore && !now->is_selected()) select_only(now, 1);
  }
  bool dbl = event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE && Fl::event_clicks() > 0;
  peer_->leave();
  if (dbl) peer_->dblclick();
  return used;
}

void ttreewidget::draw() {
  tpeered<Fl_Tree>::draw();
  if (scale <= 1 || !root() || connectorstyle() != FL_TREE_CONNECTOR_DOTTED) return;
  int cx = x() + Fl::box_dx(box()), cy = y() + Fl::box_dy(box());
  int cw = w() - Fl::box_dw(box()) - (_vscroll->visible() ? _vscroll->w() : 0), ch = h() - Fl::box_dh(box());
  fl_push_clip(cx, cy, cw, ch);
  fl_color(active_r() ? lines : fl_inactive(lines));
  drawlines(root(), true);
  fl_pop_clip();
}

// The lines where FLTK's tree puts them: from the middle of the +/- box's
// column across to the item and down to the next sibling, around the box.
void ttreewidget::drawlines(Fl_Tree_Item* item, bool last) {
  const bool shown = !(item->is_root() && !showroot());
  const int X = item->x(), Y = item->y(), H = item->h(), iconw = openicon()->w(), iconh = openicon()->h();
  const int startx = X + iconw / 2 - 1, endx = startx + connectorwidth(), centerx = X + iconw + (endx - X - iconw) / 2;
  const int middle = Y + H / 2;
  const bool open = item->has_children() && item->is_open();
  if (shown) {
    // The box stands over the lines.
    const bool box = item->has_children() && showcollapse();
    const int boxx = X + (iconw + connectorwidth()) / 2 - 3, boxy = middle - iconh / 2;
    auto across = [&](int x1, int x2) {
      if (box && x2 >= boxx && x1 < boxx + iconw) {
        dots(x1, middle, boxx - 1, middle);
        dots(boxx + iconw, middle, x2, middle);
      } else {
        dots(x1, middle, x2, middle);
      }
    };
    across(item->is_root() ? centerx : startx, endx);
    if (open) dots(centerx, box ? boxy + iconh : middle, centerx, Y + H);
    if (!item->is_root()) dots(startx, Y, startx, last ? middle : Y + H);
  }
  if (!open) return;
  for (int i = 0; i < item->children(); ++i) drawlines(item->child(i), i + 1 == item->children());
  if (!last && shown && item->next_sibling()) dots(startx, Y + H, startx, item->next_sibling()->y());
}

// A dotted line of scale x scale dots on every other cell of the scale's grid (each
// wholly within the line), as FLTK dots its own on every other pixel.
void ttreewidget::dots(int x1, int y1, int x2, int y2) {
  const int k = scale;
  // The first odd cell wholly after a place.
  auto first = [k](int at) { return ((at + k - 1) / k) | 1; };
  if (y1 == y2) {
    const int row = (y1 / k) | 1;
    for (int c = first(x1); c * k + k - 1 <= x2; c += 2) fl_rectf(c * k, row * k, k, k);
  } else {
    const int col = (x1 / k) | 1;
    for (int c = first(y1); c * k + k - 1 <= y2; c += 2) fl_rectf(col * k, c * k, k, k);
  }
}

void ttreewidget::moveto(Fl_Tree_Item* item) {
  if (!item) return;
  if (item == root()) item = next_visible_item(item, FL_Down);  // the root is not shown
  if (!item) return;
  set_item_focus(item);
  if (!item->is_selected()) select_only(item, 1);
}

bool ttreewidget::deskkeys() {
  Fl_Tree_Item* f = get_item_focus();
  peer_->enter();
  bool used = true;
  switch (Fl::event_key()) {
    case FL_Home: moveto(first_visible_item()); break;
    case FL_End: moveto(last_visible_item()); break;
    case FL_Left:
      if (f && f->has_children() && f->is_open())
        close(f, 1);
      else if (f && f->parent() && f->parent() != root())
        moveto(f->parent());
      break;
    case FL_Right:
      if (f && f->has_children() && f->is_close())
        open(f, 1);
      else if (f && f->has_children())
        moveto(f->child(0));
      break;
    default: used = false;
  }
  peer_->leave();
  if (used) redraw();
  return used;
}

int tlabeleditor::handle(int event) {
  if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
    peer_->endedit(true);
    return 1;
  }
  if (event == FL_KEYBOARD && Fl::event_key() == FL_Escape) {
    peer_->endedit(false);
    return 1;
  }
  if (event == FL_UNFOCUS) {
    int r = Fl_Input::handle(event);
    peer_->endedit(false, false);
    return r;
  }
  return Fl_Input::handle(event);
}
}  // namespace

std::unique_ptr<twidgetpeer> makefltktreeviewpeer(twidget* w, Fl_Group* parent, std::weak_ptr<tfltkhost*> host) {
  return std::make_unique<ttreepeer>(w, parent, std::move(host));
}
