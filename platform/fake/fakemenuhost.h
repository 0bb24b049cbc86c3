// Menus without a screen: every opening is recorded with the state of its
// items at that moment, and the test says which item the user takes.
#pragma once
#include <string>
#include <vector>

#include "platform/fake/installed.h"
#include "platform/ui/menu.h"

class tfakemenuhost : public tmenuhost {
 public:
  struct tpopup {
    tpopupmenu* menu;
    int x, y;
  };
  // Installs itself for its lifetime.
  tfakemenuhost() = default;
  tfakemenuhost(const tfakemenuhost&) = delete;
  tfakemenuhost& operator=(const tfakemenuhost&) = delete;

  tmenuitem* showmenu(tpopupmenu& menu, int screenx, int screeny) override;

  std::vector<tpopup> popups;
  // The next opening takes the item of this name ...
  std::string choosename;
  // ... or the one these access letters reach, one letter per menu level
  // ("DB": the submenu of "&D", then its "&B"), as typed while it is open.
  std::string chooseletters;
  // Cleared after each opening: the user chooses once.
  tmenuitem* chosen = nullptr;

 private:
  tinstalled<tmenuhost, setmenuhost> installed_{this};
};
