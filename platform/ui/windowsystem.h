// Top-level windows of every client on the display, and the family's window
// messages. A handle is the X window id of a client window (the one a window
// manager frames, or our own top-level window); window ids are reused, so a
// handle can come to name a new window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

using hwnd = std::uint64_t;
constexpr hwnd nowindow = 0;

// The family's message numbers: the only ones a window of another process may
// send ours. The rest (closing, system commands) are the program's own.
constexpr unsigned firstfamilymessage = 1691, lastfamilymessage = 1710;
constexpr bool isfamilymessage(unsigned msg) { return msg >= firstfamilymessage && msg <= lastfamilymessage; }

// Something of this process that answers messages sent to one of its windows.
struct tmessagereceiver {
  virtual ~tmessagereceiver() = default;
  virtual std::intptr_t receivemessage(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;
};

class twindowsystem {
 public:
  virtual ~twindowsystem() = default;

  // Top-level client windows in stacking order, topmost first; ours included.
  virtual std::vector<hwnd> enumwindows() = 0;
  // False for 0 and for a window that no longer exists; never an error.
  virtual bool iswindow(hwnd w) = 0;
  // Mapped (shown), as far as the window's own state goes.
  virtual bool isvisible(hwnd w) = 0;
  // The window this one is transient for; 0 when none.
  virtual hwnd getowner(hwnd w) = 0;
  // The caption as UTF-8, cut to at most maxbytes bytes on a character
  // boundary; empty for a window without one or that does not exist.
  virtual std::string getwindowtext(hwnd w, std::size_t maxbytes = 255) = 0;
  // False when the window does not exist.
  virtual bool setwindowtext(hwnd w, const std::string& text) = 0;

  // To a window of this process the receiver runs at once and its result is
  // returned; to another process the message is delivered in order but later,
  // and the result is 0. Messages carry 32-bit wparam and lparam across
  // processes.
  virtual std::intptr_t sendmessage(hwnd w, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;
  // Queued for every receiver, ours included; false when it cannot be sent.
  virtual bool postmessage(hwnd w, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;

  // Map (true) or unmap (false); false when the window does not exist.
  virtual bool showwindow(hwnd w, bool show) = 0;
  virtual hwnd getforegroundwindow() = 0;
  virtual bool setforegroundwindow(hwnd w) = 0;
  // The process that says it owns the window; 0 when unknown.
  virtual int getwindowprocessid(hwnd w) = 0;
  // Both windows were made by one client of the display (their ids share
  // that client's resource-id base) and neither is a root window. Says
  // nothing about whether they still exist.
  virtual bool sameclient(hwnd a, hwnd b) = 0;
  // The pointer's position on the screen.
  virtual tpoint getcursorpos() = 0;

  // Our own windows: messages to w go to r until unregistered. The receiver
  // must outlive its registration.
  virtual void registerreceiver(hwnd w, tmessagereceiver* r) = 0;
  virtual void unregisterreceiver(hwnd w) = 0;

  // The window's place on the screen (its own area, without a window
  // manager's frame); false when it does not exist or cannot tell.
  virtual bool getwindowrect(hwnd /*w*/, trect& /*r*/) { return false; }

  // Every window on the screen draws itself again, without any window being
  // hidden, moved or restacked (their desktops, stacking and iconic states stay).
  virtual void redrawscreen() {}
};

// The window system in use: the X server's unless a test installed another.
twindowsystem& windowsystem();
// nullptr puts the X server's back. The caller keeps ownership; the one
// installed before (nullptr for the X server's) is returned, to be put back.
twindowsystem* setwindowsystem(twindowsystem* ws);
