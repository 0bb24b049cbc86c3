// The desktop around our windows: its monitors and their work areas, whether a
// window manager and a notification area (tray) run, and the changes of all
// of these while the program runs. Tests replace it.
#pragma once
#include <functional>
#include <vector>

#include "platform/types.h"

struct tmonitor {
  trect bounds;    // screen pixels
  trect workarea;  // bounds less the panels and docks the window manager reserves
  friend bool operator==(const tmonitor&, const tmonitor&) = default;
};

// What changed, as bits: one notification may carry several.
enum tdesktopchange : int {
  dcwallpaper = 1,       // the root window's wallpaper pixmap was replaced
  dcworkarea = 2,        // the reserved panel space changed
  dcmonitors = 4,        // a monitor came, went or moved
  dcwindowmanager = 8,   // a window manager started, restarted or ended
  dctray = 16,           // a notification area appeared or went away
  dccompositor = 32,     // a compositing manager started or ended
};

using tdesktoplistener = std::function<void(int changes)>;

class tdesktop {
 public:
  virtual ~tdesktop() = default;
  // Every monitor, the primary one first; the whole screen when the server knows no monitors.
  virtual std::vector<tmonitor> monitors() = 0;
  virtual bool haswindowmanager() = 0;
  virtual bool hastray() = 0;
  // A compositing manager owns the screen's _NET_WM_CM_S<n> selection: windows may carry alpha.
  virtual bool hascompositor() { return false; }
  // The listener runs on the user-interface thread after each change; the id unsubscribes.
  virtual int subscribe(tdesktoplistener listener) = 0;
  virtual void unsubscribe(int id) = 0;
};

// The desktop in use: the X server's unless a test installed another.
tdesktop& desktop();
// nullptr puts the X server's back. The caller keeps ownership; the one
// installed before (nullptr for the X server's) is returned, to be put back.
tdesktop* setdesktop(tdesktop* d);

// The monitor a rectangle overlaps most; the nearest one when it overlaps none.
tmonitor nearestmonitor(const std::vector<tmonitor>& monitors, const trect& r);
// The rectangle moved (and cut down when larger) onto the work area of the nearest monitor when
// it lies entirely outside every monitor; unchanged otherwise.
trect keeponscreen(const std::vector<tmonitor>& monitors, const trect& r);
// The rectangle moved the least distance to lie wholly inside the area, cut down where larger.
trect fitinside(const trect& r, const trect& area);
// The rectangle wholly on the monitor it overlaps most: inside the monitor's top and left edges
// and its work area's right and bottom edges, where docking puts it.
trect keepwhollyon(const std::vector<tmonitor>& monitors, const trect& r);
