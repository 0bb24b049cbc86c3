// What a gauge panel needs of the window that owns it when that window is a
// transparent one: the picture of what lies behind it, and in Tervo mode the
// shared surface it draws into. The transparent windows implement it.
#pragma once

class tbitmap;
class tbitmapex;

class tpanelhost {
 public:
  virtual ~tpanelhost() = default;
  // Snapshot of what the window shows with its controls hidden, in window
  // client coordinates; nullptr when none was taken.
  virtual tbitmap* panelbackground() = 0;
  // The 24-bit window image the panels paint into in Tervo mode; nullptr
  // when the window has none.
  virtual tbitmapex* panelsurface() = 0;
  // The background is see-through (a compositor shows what lies beneath the
  // window): the fill's mask then keeps the see-through byte outside the fill.
  virtual bool panelseethrough() { return false; }
};
