// A top-level window. It keeps one window on screen for its whole life (hiding
// unmaps it), so the handle it publishes never goes stale, and it keeps a back
// buffer of the whole window that its controls paint into at once.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/font.h"
#include "platform/ui/control.h"
#include "platform/graphics/icon.h"
#include "platform/ui/formwindow.h"
#include "platform/graphics/pixelview.h"
#include "platform/ui/windowsystem.h"

class tcanvas;
class twidget;
class twidgethost;

enum tborderstyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum tcloseaction { caNone, caHide, caFree, caMinimize };

using tcloseevent = std::function<void(tobject* sender, tcloseaction& action)>;
using tclosequeryevent = std::function<void(tobject* sender, bool& canclose)>;
using tkeyevent = std::function<void(tobject* sender, int& key, tshiftstate shift)>;
using tmousewheelevent = std::function<void(tobject* sender, int delta, tshiftstate shift, int x, int y)>;

// Width of the sizing frame a borderless sizeable form draws itself.
constexpr int SM_CXFRAME = 4;
constexpr int SM_CYFRAME = 4;

class tform : public twincontrol, private tformwindowsink, public tmessagereceiver {
 public:
  explicit tform(tcomponent* owner);
  ~tform() override;

  // The last step of a derived constructor: ends loading (Loaded everywhere), then OnCreate.
  void AfterConstruction();
  tform* asform() override { return this; }

  const std::string& Caption() const { return caption_; }
  void setCaption(const std::string& c);
  tcolor Color() const { return color_; }
  void setColor(tcolor c);
  tborderstyle BorderStyle() const { return borderstyle_; }
  void setBorderStyle(tborderstyle s);
  // A popup has no window-manager decoration; a sizeable popup draws its own frame.
  bool Popup() const { return popup_; }
  void setPopup(bool p);
  int FrameWidth() const;
  // A form that draws its own picture for a many-dots-per-inch screen: its sizing frame is
  // this many times as wide.
  int PixelScale() const { return pixelscale_; }
  void setPixelScale(int scale);
  // How many screen pixels one of the form's pixels takes: 1 for a form that draws at the
  // screen's scale itself, the screen's scale for the others (dialogs).
  int WindowScale() const;

  int ClientWidth() const { return Width() - 2 * FrameWidth(); }
  int ClientHeight() const { return Height() - 2 * FrameWidth(); }
  void setClientWidth(int w) { setWidth(w + 2 * FrameWidth()); }
  void setClientHeight(int h) { setHeight(h + 2 * FrameWidth()); }
  // Client area inside the frame, in outer-window coordinates.
  trect ClientArea() const;

  hwnd Handle() const;
  bool Active() const { return active_; }
  void Close();
  void BringToFront();
  bool KeyPreview = false;
  void setMinSize(int w, int h);
  void setStayOnTop(bool on);
  void setShowInTaskbar(bool show);
  // Start a pointer move / edge resize of the window (from a mouse-down handler).
  void BeginMove();
  // Left and Top as the screen has them now, where a move may have gone unreported.
  void refreshplace();
  void BeginResize(int edges);

  tcanvas* Canvas() override;
  tcanvas* childcanvas() override;
  bool drawserial(std::uint64_t& serial) const override {
    serial = drawserial_;
    return true;
  }
  // The client area's pixels (32-bit BGRX, top-down).
  tpixelview ClientView();
  void ShowRect(const trect& clientrect) override;
  // Coalesced: one Repaint from the loop however many rectangles were invalidated.
  void InvalidateRect(const trect& clientrect) override;
  // Paints everything again: background, frame, OnPaint, controls; then shows it.
  void Repaint() override;

  tnotifyevent OnCreate, OnDestroy, OnShow, OnHide, OnPaint, OnResize, OnActivate, OnDeactivate;
  tclosequeryevent OnCloseQuery;
  tcloseevent OnClose;
  tkeyevent OnKeyDown, OnKeyUp;

  // Window messages sent to this form's handle (family messages, WM_*).
  std::intptr_t receivemessage(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  // Mouse and keys as the window reports them; tests feed these directly.
  void injectmouse(int kind, tmousebutton button, tshiftstate shift, int x, int y) { windowmouse(kind, button, shift, x, y); }
  void injectkey(bool down, int key, tshiftstate shift) { windowkey(down, key, shift); }
  void injectclose() { windowcloserequest(); }
  void injectrestore() { windowrestored(); }

  // Cuts the window down to the union of the rectangles (outer coordinates); empty = whole window.
  void setShape(const std::vector<trect>& rects);
  // True: hides the window as an icon in the taskbar (showing it, or the user restoring it,
  // brings it back). False: a hidden window's icon goes too.
  void setIconic(bool on);
  // Stay on top for every form of the program, those made later included.
  static void setapplicationstayontop(bool on);
  static bool applicationstayontop();
  // The form's font: what its texts are measured and drawn in unless a control says otherwise.
  tfont& Font() { return font_; }
  const tfont& Font() const { return font_; }

  // Wheel notches over the window (outer-window coordinates).
  tmousewheelevent OnMouseWheel;
  void injectwheel(int delta, tshiftstate shift, int x, int y) { windowwheel(delta, shift, x, y); }
  // Beneath every other window (a surface host's picture lies under its clients' outlines).
  void setStayBelow(bool below) { window_->setstaybelow(below); }

  // Asks for real translucency: while a compositing manager runs, the window shows what lies
  // beneath it wherever its picture is see-through (the fourth byte of a pixel: 0 opaque, 255
  // wholly see-through, the colour bytes weighed by the opacity). The switch takes a new window
  // (a new Handle); when the compositor goes, the window turns plain again.
  void setSeeThrough(bool on);
  bool SeeThrough() const { return seethrough_; }
  // True while the window carries the picture's alpha to the compositor.
  bool Translucent() const { return translucent_; }

 protected:
  // The window on screen was made anew (another visual): its handle is not the old one.
  virtual void HandleChanged(hwnd old) { (void)old; }
  // Translucent() changed; the form's picture is repainted right after.
  virtual void TranslucencyChanged() {}

 private:
  // Follows the compositor: translucent while one runs and the form asks for it.
  void followcompositor();
  bool seethrough_ = false;
  bool translucent_ = false;
  int desktopsubscription_ = 0;

 public:

 protected:
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  void Paint() override;   // fires OnPaint
  virtual void Resize();   // fires OnResize
  virtual void KeyDown(int& key, tshiftstate shift);
  virtual void KeyUp(int& key, tshiftstate shift);
  virtual bool CloseQuery();
  virtual void DoClose(tcloseaction& action);
  virtual void Activated();
  virtual void Deactivated();
  // Messages no handler took; the default answers 0.
  virtual std::intptr_t WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam);
  void BoundsChanged(const trect& old) override;
  void VisibleChanged() override;
  // Draws the self-drawn sizing frame into the back buffer.
  virtual void PaintFrame();

 private:
  void windowexposed(const trect& r) override;
  void windowconfigured(int left, int top, int width, int height) override;
  void windowmouse(int kind, tmousebutton button, tshiftstate shift, int x, int y) override;
  void windowkey(bool down, int key, tshiftstate shift) override;
  void windowcloserequest() override;
  void windowfocus(bool focused) override;
  void windowrestored() override;
  void windowwheel(int delta, tshiftstate shift, int x, int y) override;
  void resizebuffer();
  void present(const trect& outer);
  int frameedges(int x, int y) const;

  std::string caption_;
  tcolor color_ = clBtnFace;
  tborderstyle borderstyle_ = bsSizeable;
  bool popup_ = false;
  int pixelscale_ = 1;
  bool active_ = false;
  bool destroying_ = false;
  bool fromwindow_ = false;  // bounds change reported by the window, not asked for
  bool repainting_ = false;  // a full repaint presents once, at its end
  std::shared_ptr<bool> repaintpending_;
  std::unique_ptr<tformwindow> window_;
  std::vector<std::uint32_t> buffer_;
  std::uint64_t drawserial_ = 0;  // Canvas() handed out, or the buffer made anew
  int bufw_ = 0, bufh_ = 0;
  std::unique_ptr<tcanvas> canvas_;
  tcontrol* mousecapture_ = nullptr;
  tfont font_;

 public:
  // While held, nothing reaches the screen; the last release shows the whole
  // window once when anything was held back (several repaints, one picture).
  void holdpresenting();
  void releasepresenting();

 protected:
  // WM_ERASEBKGND: fills the client area with Color and answers 1. Derived
  // forms paint another background here, or none.
  virtual std::intptr_t EraseBackground();

 private:
  int presentholds_ = 0;
  bool presentheld_ = false;

 public:
  // Dialog forms: the font their widgets take (Font() above), the window icon, the modal loop, the focus.
  void setFont(const tfont& f);
  void setIcon(const ticon& icon);
  // Centres the form on the main window's monitor (the primary one without a main window).
  void CenterOnScreen();
  // Shows the form and runs the loop (timers, messages) until ModalResult is set;
  // closing the form sets mrCancel. The form is hidden when it returns.
  int ShowModal();
  bool Modal() const { return modal_; }
  int ModalResult() const { return modalresult_; }
  void setModalResult(int r) { modalresult_ = r; }
  twidget* ActiveControl() const { return activecontrol_; }
  void setActiveControl(twidget* w);
  // The focus moved on screen: remember it without moving it again.
  void noteactivecontrol(twidget* w) { switchactive(w); }
  // Where the form's widgets get their peers; nullptr draws none.
  twidgethost* widgethost();
  // A key as a dialog takes it: Tab order, Enter and Escape on the default and
  // cancel buttons, Space on the focused button, "&" accelerators. True when used.
  bool DialogKey(int key, tshiftstate shift);
  // While a modal form is open, every other form ignores the mouse and the keys.
  bool InputBlocked() const;

 private:
  bool windowhostedkey(bool down, int key, tshiftstate shift) override;
  bool windowinputblocked() override;
  int windowscale() override { return WindowScale(); }
  int modalresult_ = 0;
  bool modal_ = false;
  twidget* activecontrol_ = nullptr;
  // Moves the active control, telling the one that loses and the one that gains it.
  void switchactive(twidget* w);
};
