/*
 * Caches each atom under its name, so only the first lookup asks the X server.
 */
#include "platform/x11/xatoms.h"

#include <map>
#include <string>

#include "platform/x11/xdisplay.h"

Atom xatom(const char* name) {
  static std::map<std::string, Atom> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  Atom a = XInternAtom(xdisplay(), name, False);
  cache.emplace(name, a);
  return a;
}
