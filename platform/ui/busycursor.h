// The hourglass over the program's windows while a slow change runs: held by
// a tbusycursor for its lifetime (nested holders keep it until the last goes).
#pragma once

class tcursorservice {
 public:
  virtual ~tcursorservice() = default;
  // busy: the hourglass; otherwise each window's own cursor again.
  virtual void setbusy(bool busy) = 0;
};

tcursorservice& cursorservice();
// Installs a service (not owned); nullptr goes back to the real one.
void setcursorservice(tcursorservice* service);

class tbusycursor {
 public:
  tbusycursor();
  ~tbusycursor();
  tbusycursor(const tbusycursor&) = delete;
  tbusycursor& operator=(const tbusycursor&) = delete;
};
