/*
 * Keeps a top-level window and a 32-bit back buffer of the same size in step, and turns what the
 * window reports into control calls and form events. Bounds pass through BoundsChanged, which
 * moves the window, remakes the buffer and repaints. InvalidateRect posts a Repaint, Repaint fills
 * the buffer, and present hands it to the window unless the form is hidden or presenting is held.
 * A derived constructor must end with AfterConstruction, because loading() holds back repaints and
 * events until then. Once destroying_ is set, painting and canvas requests return at once.
 */
#include "platform/ui/form.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/scale.h"
#include "platform/ui/widgets.h"

namespace {
// How many forms hold the focus now. Only windowfocus changes it, once per real change of a form's
// active_.
int activeforms = 0;
bool allontop = false;
// A static inside a function is built at its first use, so the list exists whenever the first form
// registers itself.
std::vector<tform*>& allforms() {
  static std::vector<tform*> forms;
  return forms;
}
}  // namespace

// Until the factory has run, window_ is null, and the change handlers below leave the window
// alone. The factory is given the size instead.
tform::tform(tcomponent* owner) : twincontrol(owner) {
  tcontrol::setVisible(false);
  SetBounds(0, 0, 320, 240);
  window_ = formwindowfactory()(this, Width(), Height());
  // Does nothing if the buffer already has this size.
  resizebuffer();
  if (Handle()) windowsystem().registerreceiver(Handle(), this);
  allforms().push_back(this);
  if (allontop) window_->setstayontop(true);
  if (!application()->Icon().Empty()) window_->seticon(application()->Icon());
}

// The order matters: OnDestroy still finds a window and a handle, and both go last. Virtual calls
// made here reach tform's own versions, not a derived form's overrides, though the OnDestroy and
// OnDeactivate handlers still run.
tform::~tform() {
  destroying_ = true;
  if (desktopsubscription_) desktop().unsubscribe(desktopsubscription_);
  std::erase(allforms(), this);
  DoDestroy();
  // A form that dies with the focus must give back its place in activeforms, or the count would
  // never reach 0 again.
  if (active_) windowfocus(false);
  if (Handle()) windowsystem().unregisterreceiver(Handle());
  application()->formdestroyed(this);
  // Children paint on our canvas: none may paint from here on.
  canvas_.reset();
  window_.reset();
}

void tform::AfterConstruction() {
  // Loading ends before OnCreate runs, so what the handler changes is repainted and reported as
  // usual.
  endloading();
  DoCreate();
}

hwnd tform::Handle() const { return window_ ? window_->handle() : 0; }

void tform::setCaption(const std::string& c) {
  if (c == caption_) return;
  caption_ = c;
  window_->setcaption(c);
}

void tform::setColor(tcolor c) {
  if (c == color_) return;
  color_ = c;
  if (!loading()) Repaint();
}

// Nonzero only for a sizeable popup: at a pixel scale of 2 it is 4 * 2 = 8. Other forms draw no
// frame of their own.
int tform::FrameWidth() const { return popup_ && borderstyle_ == bsSizeable ? SM_CXFRAME * pixelscale_ : 0; }

int tform::WindowScale() const { return pixelscale_ > 1 ? 1 : displayscale(); }

void tform::setPixelScale(int scale) {
  scale = std::max(1, scale);
  if (scale == pixelscale_) return;
  // The client area keeps its size; the frame around it grows.
  const int cw = ClientWidth(), ch = ClientHeight();
  pixelscale_ = scale;
  // The setter adds the new frame width to the client size read before the change. A sizeable
  // popup 320 wide has a client width of 312 at scale 1, and at scale 2 becomes 312 + 16 = 328
  // wide.
  setClientWidth(cw);
  setClientHeight(ch);
}

trect tform::ClientArea() const {
  int f = FrameWidth();
  // A 320 by 240 form with a frame of 4 gives {4, 4, 316, 236}. The max keeps right and bottom
  // from falling below left and top when the form is smaller than its frame.
  return {f, f, std::max(f, Width() - f), std::max(f, Height() - f)};
}

void tform::setBorderStyle(tborderstyle s) {
  if (s == borderstyle_) return;
  borderstyle_ = s;
  window_->setdialogframe(borderstyle_ == bsDialog);
  window_->setdecorated(!popup_ && borderstyle_ != bsNone);
  if (!loading()) Repaint();
}

void tform::setPopup(bool p) {
  if (p == popup_) return;
  popup_ = p;
  window_->setdecorated(!popup_ && borderstyle_ != bsNone);
  if (!loading()) Repaint();
}

void tform::setSeeThrough(bool on) {
  if (on == seethrough_) return;
  seethrough_ = on;
  // Subscribed at most once and kept until the destructor, even when see-through is turned off
  // again; followcompositor then finds nothing to change.
  if (on && !desktopsubscription_)
    desktopsubscription_ = desktop().subscribe([this](int changes) {
      if (changes & dccompositor) followcompositor();
    });
  followcompositor();
}

void tform::followcompositor() {
  if (destroying_ || !window_) return;
  const bool want = seethrough_ && desktop().hascompositor();
  if (want == translucent_) return;
  // setalpha may replace the window, so the old handle is kept to move the message registration
  // from it to the new one.
  const hwnd old = Handle();
  auto rehandle = [this, old] {
    if (Handle() == old) return;
    if (old) windowsystem().unregisterreceiver(old);
    if (Handle()) windowsystem().registerreceiver(Handle(), this);
    guardedcall(this, [this, old] { HandleChanged(old); });
  };
  if (!want) {
    // The compositor is gone and the server shows the translucent window as it is, its
    // see-through parts black: the plain picture goes into it at once, before the window
    // manager has taken the plain window that replaces it.
    translucent_ = false;
    // The derived form hears of the change before Repaint, so the picture painted next already
    // suits the new state.
    guardedcall(this, [this] { TranslucencyChanged(); });
    Repaint();
    window_->setalpha(false);
    rehandle();
    return;
  }
  // The new window's first picture is the one painted for it below, not the old one.
  holdpresenting();
  // On failure translucent_ stays false, so the next compositor change tries again. The release
  // shows whatever was held back meanwhile.
  if (!window_->setalpha(true)) {
    releasepresenting();
    return;
  }
  translucent_ = true;
  // The new handle is registered before TranslucencyChanged and the painting, so messages to it
  // already arrive here.
  rehandle();
  guardedcall(this, [this] { TranslucencyChanged(); });
  Repaint();
  releasepresenting();
}

void tform::setMinSize(int w, int h) { window_->setminsize(w, h); }
void tform::setStayOnTop(bool on) { window_->setstayontop(on); }
void tform::setShowInTaskbar(bool show) { window_->setskiptaskbar(!show); }
// Both go through the system-command message, so a form can refuse them.
void tform::refreshplace() {
  if (window_) window_->refreshplace();
}

// HTCAPTION lies in the low four bits, which WndProc masks off before it compares the command.
void tform::BeginMove() { receivemessage(WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0); }
void tform::BeginResize(int edges) {
  // Indexed by the edge flags added together, so it relies on left, right, top and bottom being 1,
  // 2, 4 and 8. Top and left give 5, WMSZ_TOPLEFT. Impossible pairs such as left with right give
  // 0, and no resize starts.
  static const unsigned wmsz[16] = {0, WMSZ_LEFT, WMSZ_RIGHT, 0, WMSZ_TOP, WMSZ_TOPLEFT, WMSZ_TOPRIGHT, 0,
                                    WMSZ_BOTTOM, WMSZ_BOTTOMLEFT, WMSZ_BOTTOMRIGHT, 0, 0, 0, 0, 0};
  if (unsigned side = wmsz[edges & 15]) receivemessage(WM_SYSCOMMAND, SC_SIZE | side, 0);
}
void tform::setShape(const std::vector<trect>& rects) { window_->setshape(rects); }
// Hide comes first so that the form counts as hidden and OnHide runs; only then does the window
// become an icon or vanish.
void tform::setIconic(bool on) {
  if (Visible()) Hide();
  if (on)
    window_->iconify();
  else
    window_->setvisible(false);
}
void tform::setapplicationstayontop(bool on) {
  allontop = on;
  // Overwrites what setStayOnTop gave each form, when turned off as well.
  for (tform* f : allforms()) f->window_->setstayontop(on);
}
bool tform::applicationstayontop() { return allontop; }
void tform::windowrestored() {
  guardedcall(this, [this] { Show(); });
}
void tform::BringToFront() {
  if (Visible()) windowsystem().setforegroundwindow(Handle());
}

void tform::Close() {
  // A modal form closes from its loop, which asks CloseQuery and OnClose.
  if (modal_) {
    modalresult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  tcloseaction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the program whatever the action, unless it is caNone.
  if (application()->MainForm() == this) {
    application()->Terminate();
  } else if (action == caFree) {
    Hide();
    // Close often runs from one of the form's own handlers. Deleting from the loop lets those
    // calls return before the object goes.
    eventloop().post([this] { delete this; });
  } else {
    Hide();
  }
}

bool tform::CloseQuery() {
  bool canclose = true;
  if (OnCloseQuery) OnCloseQuery(this, canclose);
  return canclose;
}

void tform::DoClose(tcloseaction& action) {
  if (OnClose) OnClose(this, action);
}

void tform::DoCreate() {
  if (OnCreate) guardedcall(this, [this] { OnCreate(this); });
}
void tform::DoDestroy() {
  if (OnDestroy) guardedcall(this, [this] { OnDestroy(this); });
}
void tform::DoShow() {
  if (OnShow) OnShow(this);
}
void tform::DoHide() {
  if (OnHide) OnHide(this);
}
void tform::Paint() {
  if (OnPaint) OnPaint(this);
}
void tform::Resize() {
  if (OnResize) OnResize(this);
}
void tform::KeyDown(int& key, tshiftstate shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void tform::KeyUp(int& key, tshiftstate shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}
void tform::Activated() {
  if (OnActivate) OnActivate(this);
}
void tform::Deactivated() {
  if (OnDeactivate) OnDeactivate(this);
}

std::intptr_t tform::receivemessage(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  std::intptr_t result = 0;
  guardedcall(this, [&] { result = WndProc(msg, wparam, lparam); });
  return result;
}

std::intptr_t tform::WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t) {
  if (msg == WM_CLOSE) Close();
  if (msg == WM_SYSCOMMAND && window_) {
    // The low four bits carry the side, the rest the command. SC_SIZE with WMSZ_TOPLEFT gives side
    // 4, and edges[4] turns it back into edgetop and edgeleft.
    unsigned command = unsigned(wparam) & 0xFFF0, side = unsigned(wparam) & 0xF;
    static const int edges[9] = {0, edgeleft, edgeright, edgetop, edgetop | edgeleft, edgetop | edgeright,
                                 edgebottom, edgebottom | edgeleft, edgebottom | edgeright};
    if (command == SC_MOVE) window_->beginmove();
    if (command == SC_SIZE && side >= 1 && side <= 8) window_->beginresize(edges[side]);
  }
  if (msg == WM_ERASEBKGND) return EraseBackground();
  return 0;
}

void tform::BoundsChanged(const trect& old) {
  // A change the window itself reported is not sent back to it.
  if (!fromwindow_ && window_) window_->setbounds(Left(), Top(), Width(), Height());
  if ((old.left != Left() || old.top != Top()) && !loading() && !destroying_) {
    trect c = ClientArea();
    // The message carries the client area's corner, not the window's: a form at 100, 50 with a
    // frame of 4 sends 104, 54.
    receivemessage(WM_MOVE, 0, makelparam(Left() + c.left, Top() + c.top));
  }
  if (old.width() == Width() && old.height() == Height()) return;
  // The buffer is remade before Resize, so a handler that draws gets a canvas of the new size.
  resizebuffer();
  if (loading() || destroying_) return;
  guardedcall(this, [this] { Resize(); });
  Repaint();
}

void tform::VisibleChanged() {
  if (!window_ || destroying_) return;
  if (Visible()) {
    // Painted before the window is shown, so that it does not come up with an old picture.
    Repaint();
    window_->setvisible(true);
    if (!loading()) guardedcall(this, [this] { DoShow(); });
  } else {
    window_->setvisible(false);
    if (!loading()) guardedcall(this, [this] { DoHide(); });
  }
}

void tform::resizebuffer() {
  // At least one pixel each way, so the buffer is never empty.
  int w = std::max(1, Width()), h = std::max(1, Height());
  if (w == bufw_ && h == bufh_) return;
  bufw_ = w;
  bufh_ = h;
  // A new vector, not assign: a window that shrinks gives its old pixels back.
  buffer_ = std::vector<std::uint32_t>(std::size_t(w) * std::size_t(h), 0);
  ++drawserial_;
  // The canvas draws through a view into the buffer just replaced, so it must be pointed at the
  // new pixels.
  if (canvas_) canvas_->setView(ClientView());
}

// The view points into buffer_ and is good only until resizebuffer replaces it. For a 320 by 240
// form with a frame of 4, the stride is 1280, the first pixel lies at byte 4 * 1280 + 16 = 5136,
// and the size is 312 by 232.
tpixelview tform::ClientView() {
  trect c = ClientArea();
  tpixelview v;
  v.width = std::min(c.width(), bufw_ - c.left);
  v.height = std::min(c.height(), bufh_ - c.top);
  v.bitcount = 32;
  v.stride = bufw_ * 4;
  v.bits = reinterpret_cast<std::uint8_t*>(buffer_.data()) + std::size_t(c.top) * std::size_t(v.stride) +
           std::size_t(c.left) * 4;
  if (v.width <= 0 || v.height <= 0) v = tpixelview{};
  return v;
}

tcanvas* tform::Canvas() {
  // Counted on every request, since the caller may draw; childcanvas gives the same canvas without
  // counting.
  ++drawserial_;
  return childcanvas();
}

tcanvas* tform::childcanvas() {
  if (destroying_) return nullptr;
  if (!canvas_) canvas_ = std::make_unique<tcanvas>(ClientView());
  return canvas_.get();
}

void tform::InvalidateRect(const trect&) {
  if (destroying_ || repaintpending_) return;
  // The flag is shared with the posted work, so a form that is gone by then is not touched.
  repaintpending_ = std::make_shared<bool>(true);
  std::weak_ptr<bool> alive = repaintpending_;
  eventloop().post([this, alive] {
    if (alive.expired()) return;
    // Cleared before painting, so an invalidation made while painting queues another repaint.
    repaintpending_.reset();
    Repaint();
  });
}

void tform::Repaint() {
  if (destroying_ || repainting_) return;
  // Stops a nested Repaint, and makes present ignore the partial pictures that controls show while
  // painting. It must be false again before the final present.
  repainting_ = true;
  guardedcall(this, [this] { EraseBackground(); });
  PaintFrame();
  guardedcall(this, [this] { Paint(); });
  guardedcall(this, [this] { PaintControls(trect{0, 0, ClientWidth(), ClientHeight()}); });
  repainting_ = false;
  present({0, 0, bufw_, bufh_});
}

std::intptr_t tform::EraseBackground() {
  if (!Canvas() || !ClientView().valid()) return 0;
  tcanvas* c = Canvas();
  // The brush is put back afterwards, so filling the background does not change what later drawing
  // uses.
  tbrush keep = c->Brush();
  c->Brush().setColor(color_);
  c->Brush().setStyle(bsSolid);
  c->FillRect(trect{0, 0, ClientWidth(), ClientHeight()});
  c->Brush() = keep;
  return 1;
}

void tform::holdpresenting() { ++presentholds_; }

void tform::releasepresenting() {
  // Holds nest: after two holds the first release only counts down, and the second shows the
  // window. A release without a hold is ignored.
  if (presentholds_ == 0 || --presentholds_ > 0) return;
  if (presentheld_) {
    presentheld_ = false;
    present({0, 0, bufw_, bufh_});
  }
}

void tform::PaintFrame() {
  int f = FrameWidth();
  if (f == 0) return;
  // A raised sizing frame: light outer edge, then a lit inner edge, then face.
  auto px = [this](int x, int y, tcolor c) {
    // Blue goes in the lowest byte, then green, then red. The fourth byte stays 0, which is
    // opaque, so the frame is solid in a translucent window too.
    buffer_[std::size_t(y) * std::size_t(bufw_) + std::size_t(x)] =
        std::uint32_t(getbvalue(c)) | std::uint32_t(getgvalue(c)) << 8 | std::uint32_t(getrvalue(c)) << 16;
  };
  const tcolor lit[4] = {clBtnFace, clBtnHighlight, clBtnFace, clBtnFace};
  const tcolor dark[4] = {clBlack, clBtnShadow, clBtnFace, clBtnFace};
  // Rings run from the outside in. At a pixel scale of 2 there are 8: rings 0 and 1 take colour 0,
  // rings 2 and 3 colour 1. Drawing stops once opposite sides cross in a tiny window.
  for (int ring = 0; ring < f; ++ring) {
    int l = ring, t = ring, r = bufw_ - 1 - ring, b = bufh_ - 1 - ring;
    if (r < l || b < t) break;
    // At a larger scale each of the four rings is that many pixels wide.
    const int k = std::min(3, ring / pixelscale_);
    for (int x = l; x <= r; ++x) {
      px(x, t, lit[k]);
      px(x, b, dark[k]);
    }
    for (int y = t; y <= b; ++y) {
      px(l, y, lit[k]);
      px(r, y, dark[k]);
    }
  }
}

void tform::ShowRect(const trect& clientrect) {
  trect c = ClientArea();
  trect r{clientrect.left + c.left, clientrect.top + c.top, clientrect.right + c.left, clientrect.bottom + c.top};
  // Clipped to the client area, so a rectangle that is too large does not reach the frame.
  present(intersectrect(r, c));
}

void tform::present(const trect& outer) {
  if (repainting_) return;
  trect r = intersectrect(outer, {0, 0, bufw_, bufh_});
  if (r.empty() || !window_ || !Visible()) return;
  if (presentholds_ > 0) {
    // Only the fact is remembered, not the rectangle, as the last release shows the whole window.
    presentheld_ = true;
    return;
  }
  window_->present(pixelview(buffer_.data(), bufw_, bufh_), r);
}

// Shown again from the buffer, without painting anything anew.
void tform::windowexposed(const trect& r) { present(r); }

void tform::windowconfigured(int left, int top, int width, int height) {
  fromwindow_ = true;
  SetBounds(left, top, width, height);
  fromwindow_ = false;
}

// With a frame of 4, the point 2, 10 is on the left edge, and since 10 is below 16 it also counts
// as top, giving the top left corner. Points inside the frame give 0, however near a corner.
int tform::frameedges(int x, int y) const {
  int f = FrameWidth();
  if (f == 0) return 0;
  // The corners take a longer stretch of the frame: a 4-pixel corner is hard to hit.
  const int corner = 16;
  int e = 0;
  if (x < f) e |= edgeleft;
  if (x >= Width() - f) e |= edgeright;
  if (y < f) e |= edgetop;
  if (y >= Height() - f) e |= edgebottom;
  if (e == 0) return 0;
  if (e & (edgeleft | edgeright)) {
    if (y < corner) e |= edgetop;
    if (y >= Height() - corner) e |= edgebottom;
  }
  if (e & (edgetop | edgebottom)) {
    if (x < corner) e |= edgeleft;
    if (x >= Width() - corner) e |= edgeright;
  }
  return e;
}

// x and y count from the window's outer corner. The control that took the press gets the moves and
// the release too, wherever the pointer goes.
void tform::windowmouse(int kind, tmousebutton button, tshiftstate shift, int x, int y) {
  if (kind == mousedown && windowinputblocked()) return;
  if (InputBlocked()) return;
  guardedcall(this, [&] {
    if (kind == mousedown && button == mbLeft && !mousecapture_) {
      if (int edges = frameedges(x, y)) {
        BeginResize(edges);
        return;
      }
    }
    trect c = ClientArea();
    int cx = x - c.left, cy = y - c.top;
    tcontrol* target = mousecapture_;
    if (!target) {
      target = ControlAtPos(cx, cy);
      // A disabled control takes no mouse input; the form gets it instead.
      if (target && !target->Enabled()) target = nullptr;
      if (!target) target = this;
    }
    // A client point 50, 30 over a control at 40, 20 becomes 10, 10.
    int tx = target == this ? cx : cx - target->Left();
    int ty = target == this ? cy : cy - target->Top();
    switch (kind) {
      case mousedown:
        mousecapture_ = target;
        target->MouseDown(button, shift, tx, ty);
        break;
      case mousedblclick:
        target->DblClick();
        target->MouseDown(button, shift, tx, ty);
        break;
      case mousemove:
        target->MouseMove(shift, tx, ty);
        break;
      case mouseup: {
        // Released before the handlers run, so a handler that runs a loop of its own does not find
        // the mouse still captured.
        mousecapture_ = nullptr;
        target->MouseUp(button, shift, tx, ty);
        bool inside = tx >= 0 && ty >= 0 && tx < target->Width() && ty < target->Height();
        // Letting go outside the control gives no Click.
        if (button == mbLeft && inside) target->Click();
        // The context menu of the control, or of the nearest parent that has one.
        if (button == mbRight) popupcontextmenu(target, Left() + x, Top() + y);
        break;
      }
    }
  });
}

void tform::windowkey(bool down, int key, tshiftstate shift) { windowhostedkey(down, key, shift); }

void tform::windowcloserequest() {
  guardedcall(this, [this] { Close(); });
}

void tform::windowfocus(bool focused) {
  if (focused == active_) return;
  active_ = focused;
  // When the focus moves between two forms, the count goes 1, 0, 1 before the posted check reads
  // it. That check does not use the form, so it may run after the form is gone.
  activeforms += focused ? 1 : -1;
  guardedcall(this, [this] { active_ ? Activated() : Deactivated(); });
  if (focused) {
    application()->setactive(true);
  } else {
    // Focus moving between two of our windows leaves the application active.
    eventloop().post([] {
      if (activeforms == 0) application()->setactive(false);
    });
  }
}

void tform::windowwheel(int delta, tshiftstate shift, int x, int y) {
  // Unlike windowmouse, this passes outer-window coordinates on unchanged.
  if (OnMouseWheel) guardedcall(this, [&] { OnMouseWheel(this, delta, shift, x, y); });
}
