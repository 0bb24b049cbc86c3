// Dialog widgets are drawn by a widget toolkit over the form's back buffer.
// A wrapper keeps its own state; its peer (one per wrapper, made by the
// form's widget host) mirrors that state on screen and reports the user's
// actions back through the wrapper's user* calls.
#pragma once
#include <memory>

class twidget;

// What changed in a wrapper; the peer reads the new state from the wrapper.
enum twidgetchange : unsigned {
  wcBounds = 1,
  wcVisible = 2,
  wcEnabled = 4,
  wcText = 8,
  wcFont = 16,
  wcState = 32,  // checked, item index, page, read-only, default button
  wcItems = 64,
  wcColor = 128,
  wcPicture = 256,
  wcAll = 0xFFFF
};

class twidgetpeer {
 public:
  virtual ~twidgetpeer() = default;
  virtual void sync(unsigned changes) = 0;
  // Gives the keyboard focus to the widget on screen.
  virtual void focus() = 0;
};

class twidgethost {
 public:
  virtual ~twidgethost() = default;
  // A peer for the wrapper, inside its parent wrapper's peer when that has one.
  virtual std::unique_ptr<twidgetpeer> createpeer(twidget* widget) = 0;
};
