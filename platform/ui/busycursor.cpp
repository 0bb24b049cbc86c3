/*
 * Counts the live holders in a plain int, so the service in use hears only the first one arrive
 * and the last one leave.
 */
#include "platform/ui/busycursor.h"

namespace {
tcursorservice* installed = nullptr;
int holders = 0;
}  // namespace

tcursorservice& realcursorservice();

tcursorservice& cursorservice() { return installed ? *installed : realcursorservice(); }
void setcursorservice(tcursorservice* service) { installed = service; }

tbusycursor::tbusycursor() {
  if (holders++ == 0) cursorservice().setbusy(true);
}

tbusycursor::~tbusycursor() {
  if (--holders == 0) cursorservice().setbusy(false);
}
