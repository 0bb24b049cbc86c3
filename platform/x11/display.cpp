/*
 * Reports whether a display can be opened and gives DISPLAY quoted, treating empty as unset.
 */
#include "platform/ui/display.h"

#include <cstdlib>

#include "platform/x11/xdisplay.h"

bool opendisplay() { return xdisplayopen(); }

std::string displaydescription() {
  const char* name = std::getenv("DISPLAY");
  return name && *name ? "\"" + std::string(name) + "\"" : "(DISPLAY is not set)";
}
