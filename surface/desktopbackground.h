// What both see-through windows share: the erase step that paints the desktop
// picture lying beneath the client area, and the snapshot `background` of the
// window with its controls hidden, from which the gauge panels cut their own.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.h"

class tbitmap;
class tform;

class tdesktopbackground {
 public:
  explicit tdesktopbackground(tform& form);
  ~tdesktopbackground();
  tdesktopbackground(const tdesktopbackground&) = delete;
  tdesktopbackground& operator=(const tdesktopbackground&) = delete;

  // The snapshot, client-area sized once taken; never null.
  tbitmap* background() const { return background_.get(); }

  // Paints the desktop picture under the client area into the form's canvas.
  // The picture is read once per place and kept until forget(). A translucent
  // form is made wholly see-through instead: the compositor shows what lies
  // beneath, live.
  void erase();
  // The desktop changed (moved, new wallpaper): the next erase reads it anew.
  void forget();
  // Copies what the client area shows now into the snapshot, when the form is
  // visible.
  void snapshot();
  // Every control of the form hidden, the form painted, the snapshot taken,
  // each control given back its own visibility; on screen only the result.
  void capture();
  // The first paint after showing: the snapshot, then every gauge panel
  // rebuilt from it. False while the form is hidden (nothing done).
  bool firstsnapshot();
  // A translucent form's window leaves out of its shape the parts of the
  // client area that no shown control covers (they are wholly see-through);
  // a plain one has no shape. Asks for a new shape only when it changes.
  void shape();

 private:
  tform& form_;
  bool capturing_ = false;
  std::vector<trect> shape_;  // the shape asked for last; none while empty
  std::unique_ptr<tbitmap> background_;
  std::vector<std::uint32_t> picture_;  // 32-bit rows of the desktop under picturerect_
  trect picturerect_;
};
