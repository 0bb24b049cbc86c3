/*
 * Holds the state of the dialog controls and mirrors it through an optional peer per widget.
 * Setters store a value and call changed(), which hands a mask of wc bits to the peer and passes
 * bounds and font changes down to child widgets; without a peer, state and events work the same.
 * setParent() detaches before the move and attaches after it, because the form and its widget host
 * are found by walking up the parents. The form alone records which control is active, so focus
 * questions go to it.
 */
#include "platform/ui/widgets.h"

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/ui/form.h"

namespace {
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
}  // namespace

std::string stripaccelerators(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // The character after a mark is copied unexamined, which keeps one of a doubled pair; a lone
    // mark at the very end stays.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// ---- twidget

twidget::twidget(tcomponent* owner, twidgetkind kind) : twincontrol(owner), kind_(kind) {}

// The form must let go of this widget while the parent chain still leads to it.
twidget::~twidget() {
  if (tform* f = Form())
    if (f->ActiveControl() == this) f->setActiveControl(nullptr);
  detach();
}

void twidget::setParent(twincontrol* parent) {
  if (parent == Parent()) return;
  detach();
  // Counted before joining, so the widget goes last in tab order: with two widgets already there
  // it gets 2. Controls that are not widgets do not count.
  int siblings = 0;
  if (parent)
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (dynamic_cast<twidget*>(parent->Controls(i))) ++siblings;
  twincontrol::setParent(parent);
  taborder_ = siblings;
  attach();
}

tform* twidget::Form() const {
  for (twincontrol* p = Parent(); p; p = p->Parent())
    if (auto* f = dynamic_cast<tform*>(p)) return f;
  return nullptr;
}

trect twidget::FormRect() const {
  trect r = BoundsRect();
  // The walk stops below the form, whose own position is not added: a child at (5, 5) in a panel
  // at (10, 20) gives (15, 25).
  for (twincontrol* p = Parent(); p && !dynamic_cast<tform*>(p); p = p->Parent()) {
    r.left += p->Left();
    r.right += p->Left();
    r.top += p->Top();
    r.bottom += p->Top();
  }
  return r;
}

bool twidget::Showing() const {
  if (!Visible()) return false;
  for (twincontrol* p = Parent(); p; p = p->Parent()) {
    if (dynamic_cast<tform*>(p)) return true;
    if (!p->Visible()) return false;
  }
  // A widget with no form above it never counts as showing, so it cannot take focus either.
  return false;
}

bool twidget::EnabledAll() const {
  if (!Enabled()) return false;
  for (twincontrol* p = Parent(); p && !dynamic_cast<tform*>(p); p = p->Parent())
    if (!p->Enabled()) return false;
  return true;
}

void twidget::setCaption(const std::string& c) {
  if (c == caption_) return;
  caption_ = c;
  // Runs before the peer hears of the text, so a label has its new size and an edit has fired
  // OnChange by then.
  CaptionChanged();
  changed(wcText);
}

const tfont& twidget::Font() const {
  if (parentfont_) {
    for (twincontrol* p = Parent(); p; p = p->Parent()) {
      // The nearest parent widget resolves its own inheritance in turn; with no widget or form
      // above, the widget's own font serves.
      if (auto* w = dynamic_cast<twidget*>(p)) return w->Font();
      if (auto* f = dynamic_cast<tform*>(p)) return f->Font();
    }
  }
  return font_;
}

void twidget::setFont(const tfont& f) {
  font_.Assign(f);
  parentfont_ = false;
  changed(wcFont);
}

void twidget::setParentFont(bool p) {
  if (p == parentfont_) return;
  // Copies the inherited font while parentfont_ is still true, so switching inheritance off leaves
  // the look unchanged.
  if (!p) font_.Assign(Font());
  parentfont_ = p;
  changed(wcFont);
}

bool twidget::Focused() const {
  tform* f = Form();
  return f && f->ActiveControl() == this;
}

void twidget::SetFocus() {
  if (!CanFocus()) return;
  if (tform* f = Form()) f->setActiveControl(this);
}

void twidget::userfocused() {
  if (tform* f = Form())
    if (f->ActiveControl() != this) f->noteactivecontrol(this);
}

int twidget::Accelerator() const {
  for (std::size_t i = 0; i + 1 < caption_.size(); ++i) {
    if (caption_[i] != '&') continue;
    if (caption_[i + 1] == '&') {
      ++i;
      continue;
    }
    // The cast keeps bytes above 127 from turning negative. "A&&B&c" skips the doubled pair and
    // gives 'C'.
    return upper(static_cast<unsigned char>(caption_[i + 1]));
  }
  return 0;
}

void twidget::Accelerate() { SetFocus(); }

void twidget::forchildren(const std::function<void(twidget*)>& fn) {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* w = dynamic_cast<twidget*>(Controls(i))) fn(w);
}

void twidget::changed(unsigned what) {
  if (peer_) peer_->sync(what);
  // Children are placed in form coordinates and may take their parent's font.
  unsigned down = what & (wcBounds | wcFont);
  if (down) forchildren([down](twidget* w) { w->changed(down); });
}

// The parent's peer is made before the children's because theirs are created inside it. Children
// drop any peer they hold first, and the recursion rebuilds the whole subtree.
void twidget::attach() {
  tform* f = Form();
  twidgethost* host = f ? f->widgethost() : nullptr;
  if (!host) return;
  peer_ = host->createpeer(this);
  if (peer_) peer_->sync(wcAll);
  forchildren([](twidget* w) {
    w->detach();
    w->attach();
  });
}

// Children go first, so no child peer outlives the peer it sits in.
void twidget::detach() {
  forchildren([](twidget* w) { w->detach(); });
  peer_.reset();
}

void twidget::BoundsChanged(const trect&) { changed(wcBounds); }

// Hiding a parent can also hide the active control somewhere below it, so the form's active
// control is tested as well as this widget.
void twidget::VisibleChanged() {
  changed(wcVisible);
  if (!Showing())
    if (tform* f = Form())
      if (auto* a = f->ActiveControl(); a && (a == this || !a->Showing())) f->setActiveControl(nullptr);
}

void twidget::EnabledChanged() { changed(wcEnabled); }

// ---- tlabel

tlabel::tlabel(tcomponent* owner) : twidget(owner, wkLabel) { setTabStop(false); }

void tlabel::setAutoSize(bool a) {
  autosize_ = a;
  adjustsize();
}
void tlabel::setAlignment(talignment a) {
  alignment_ = a;
  changed(wcState);
}
void tlabel::setTransparent(bool t) {
  transparent_ = t;
  changed(wcColor);
}
void tlabel::setColor(tcolor c) {
  color_ = c;
  changed(wcColor);
}

// Measures without accelerator marks and keeps the top-left corner. With autosize off the last
// size stays.
void tlabel::adjustsize() {
  if (!autosize_) return;
  tcanvas measure;
  measure.Font().Assign(Font());
  tsize s = measure.TextExtent(stripaccelerators(Caption()));
  SetBounds(Left(), Top(), s.cx, s.cy);
}

void tlabel::Accelerate() {
  if (FocusControl) FocusControl->SetFocus();
}

// ---- tbutton

tbutton::tbutton(tcomponent* owner) : twidget(owner, wkButton) {}

void tbutton::setDefault(bool d) {
  default_ = d;
  changed(wcState);
}

void tbutton::Click() {
  // mrNone leaves the form's result as it is; any other value is set before OnClick, so a handler
  // already finds it there.
  if (ModalResult != mrNone)
    if (tform* f = Form()) f->setModalResult(ModalResult);
  twidget::Click();
}

// ---- tcheckbox

tcheckbox::tcheckbox(tcomponent* owner) : twidget(owner, wkCheckBox) {}

void tcheckbox::setChecked(bool c) {
  // Also ends the recursion when an OnClick handler sets the same value again.
  if (c == checked_) return;
  checked_ = c;
  changed(wcState);
  Click();
}

void tcheckbox::Accelerate() {
  // Without this test a disabled or hidden box would still toggle on its accelerator.
  if (!CanFocus()) return;
  SetFocus();
  userclick();
}

// ---- tedit

tedit::tedit(tcomponent* owner) : twidget(owner, wkEdit) {}

void tedit::setReadOnly(bool r) {
  readonly_ = r;
  changed(wcState);
}
void tedit::setColor(tcolor c) {
  color_ = c;
  changed(wcColor);
}
void tedit::CaptionChanged() {
  if (OnChange) OnChange(this);
}

// ---- tcombobox

tcombobox::tcombobox(tcomponent* owner) : twidget(owner, wkComboBox) {}

void tcombobox::setItems(const std::vector<std::string>& items) {
  items_ = items;
  // The index is kept by position, not by text: index 2 survives a new list of three items but
  // becomes -1 with two.
  if (itemindex_ >= int(items_.size())) itemindex_ = -1;
  changed(wcItems | wcState);
}

void tcombobox::addItem(const std::string& item) {
  items_.push_back(item);
  changed(wcItems | wcState);
}

void tcombobox::setItemIndex(int i) {
  if (i < 0 || i >= int(items_.size())) i = -1;
  if (i == itemindex_) return;
  itemindex_ = i;
  changed(wcState);
}

std::string tcombobox::Text() const { return itemindex_ >= 0 ? items_[std::size_t(itemindex_)] : std::string(); }

void tcombobox::userselect(int i) {
  // Checked here because setItemIndex() would turn a bad index into -1 and clear the choice.
  if (i < 0 || i >= int(items_.size()) || i == itemindex_) return;
  setItemIndex(i);
  if (OnChange) OnChange(this);
}

// ---- tpage, tnotebook

tpage::tpage(tcomponent* owner) : twidget(owner, wkPage) { setTabStop(false); }

tnotebook::tnotebook(tcomponent* owner) : twidget(owner, wkNotebook) { setTabStop(false); }

tpage* tnotebook::addPage(const std::string& caption) {
  auto* p = new tpage(owner() ? owner() : this);
  p->setCaption(caption);
  p->SetBounds(0, 0, Width(), Height());
  // pages_ does not hold the new page yet, so just the first page starts visible. Everything is
  // set before setParent(), so a new peer's first sync finds it complete.
  p->setVisible(pages_.empty());
  p->setParent(this);
  pages_.push_back(p);
  if (pageindex_ < 0) pageindex_ = 0;
  changed(wcState);
  return p;
}

void tnotebook::setPageIndex(int i) {
  if (i < 0 || i >= PageCount() || i == pageindex_) return;
  // Stored before any page is hidden or shown, so code reached from those calls reads the new
  // index.
  pageindex_ = i;
  // The page that goes first, so the focus never lies on a hidden page.
  for (int k = 0; k < PageCount(); ++k)
    if (k != i) pages_[std::size_t(k)]->setVisible(false);
  pages_[std::size_t(i)]->setVisible(true);
  changed(wcState);
  if (OnPageChanged) OnPageChanged(this);
}

std::vector<std::string> tnotebook::Pages() const {
  std::vector<std::string> v;
  for (auto* p : pages_) v.push_back(p->Caption());
  return v;
}

void tnotebook::BoundsChanged(const trect& old) {
  // Page bounds are relative to the notebook, hence the fixed zero origin.
  for (auto* p : pages_) p->SetBounds(0, 0, Width(), Height());
  twidget::BoundsChanged(old);
}

// ---- tstatusbar

tstatusbar::tstatusbar(tcomponent* owner) : twidget(owner, wkStatusBar) { setTabStop(false); }

void tstatusbar::setParent(twincontrol* parent) {
  twidget::setParent(parent);
  if (!parent) return;
  int w = parent->Width(), h = parent->Height();
  if (auto* f = dynamic_cast<tform*>(parent)) {
    w = f->ClientWidth();
    h = f->ClientHeight();
  }
  // The bar's bottom edge meets the parent's: a client height of 300 puts its top at 281.
  SetBounds(0, h - defaultheight, w, defaultheight);
}

void tstatusbar::setPanels(const std::vector<tstatuspanel>& p) {
  panels_ = p;
  // Panels and the simple flag are both reported as text changes.
  changed(wcText);
}

void tstatusbar::setSimplePanel(bool s) {
  simple_ = s;
  changed(wcText);
}

// ---- timage, tbevel

timage::timage(tcomponent* owner) : twidget(owner, wkImage) { setTabStop(false); }

void timage::setPicture(const ticonimage& p) {
  picture_ = p;
  changed(wcPicture);
}
void timage::setCenter(bool c) {
  center_ = c;
  // Centring and stretching alter how the picture is drawn, so they share its change bit.
  changed(wcPicture);
}
void timage::setStretch(bool s) {
  stretch_ = s;
  changed(wcPicture);
}

tbevel::tbevel(tcomponent* owner) : twidget(owner, wkBevel) { setTabStop(false); }

void tbevel::setShape(tbevelshape s) {
  shape_ = s;
  changed(wcState);
}
void tbevel::setStyle(tbevelstyle s) {
  style_ = s;
  changed(wcState);
}
