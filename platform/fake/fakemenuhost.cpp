/*
 * Records each opening, then picks the item the test asked for: by name through the whole tree, or
 * by letters level by level. The name wins when both are set, and both are cleared afterwards.
 */
#include "platform/fake/fakemenuhost.h"

#include <cctype>

namespace {
tmenuitem* findbyname(tmenuitem* parent, const std::string& name) {
  for (int i = 0; i < parent->Count(); ++i) {
    tmenuitem* c = parent->Items(i);
    if (c->name() == name) return c;
    if (auto* f = findbyname(c, name)) return f;
  }
  return nullptr;
}

// A letter takes the first visible, enabled item that has it, as the real menu does.
tmenuitem* byletter(tmenuitem* parent, char letter) {
  for (int i = 0; i < parent->Count(); ++i) {
    tmenuitem* c = parent->Items(i);
    if (c->Visible && c->Enabled && !c->IsLine() && c->AccessLetter() == letter) return c;
  }
  return nullptr;
}
}  // namespace


tmenuitem* tfakemenuhost::showmenu(tpopupmenu& menu, int x, int y) {
  popups.push_back({&menu, x, y});
  chosen = nullptr;
  if (!choosename.empty()) {
    chosen = findbyname(menu.Items(), choosename);
    // A disabled item or one with a submenu cannot be taken, so naming it chooses nothing.
    if (chosen && (!chosen->Enabled || chosen->Count() > 0)) chosen = nullptr;
  } else if (!chooseletters.empty()) {
    tmenuitem* level = menu.Items();
    for (char ch : chooseletters) {
      // A letter without a match makes level null, and it stays null for the remaining letters.
      level = level ? byletter(level, char(std::toupper(static_cast<unsigned char>(ch)))) : nullptr;
    }
    chosen = level && level->Count() == 0 ? level : nullptr;
  }
  choosename.clear();
  chooseletters.clear();
  return chosen;
}
