// Popup menus: a tree of items with "&" access letters, shortcuts, check
// marks, enabling and separators ("-"), shown at a screen point. The menu
// updates its items in OnPopup just before it opens; the chosen item's
// OnClick runs after it has closed.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/component.h"
#include "platform/types.h"

class tcontrol;

// Shortcut values: the key code with these flags added.
constexpr int scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

class tmenuitem : public tcomponent {
 public:
  // Owned by owner (a form or a menu); placed under parent (or nowhere yet).
  tmenuitem(tcomponent* owner, tmenuitem* parent, const std::string& name, const std::string& caption,
            int shortcut = 0);
  ~tmenuitem() override;

  std::string Caption;
  int ShortCut = 0;
  bool Checked = false;
  bool Enabled = true;
  bool Visible = true;
  tnotifyevent OnClick;

  bool IsLine() const { return Caption == "-"; }
  int Count() const { return int(items_.size()); }
  tmenuitem* Items(int i) const { return items_[std::size_t(i)]; }
  tmenuitem* Parent() const { return parent_; }
  // Runs OnClick of an enabled item.
  void Click();
  // The first item at or below this one whose shortcut is key + shift, or nullptr.
  tmenuitem* FindShortCut(int shortcut);
  // The letter after the single "&" (upper case), or 0.
  char AccessLetter() const;

 private:
  tmenuitem* parent_ = nullptr;
  std::vector<tmenuitem*> items_;
};

class tpopupmenu : public tcomponent {
 public:
  explicit tpopupmenu(tcomponent* owner);
  ~tpopupmenu() override;

  // The invisible root; the menu's items are its children.
  tmenuitem* Items() const { return items_; }
  tnotifyevent OnPopup;
  // The control the menu was last opened for.
  tcomponent* PopupComponent = nullptr;

  // OnPopup, then the menu at the screen point until the user chooses or
  // leaves; the chosen item's Click runs before this returns.
  void Popup(int x, int y);
  // A key with its modifiers as a shortcut value.
  static int shortcutof(int key, tshiftstate shift);
  // Runs the item whose shortcut this is; false when there is none.
  bool IsShortCut(int key, tshiftstate shift);

 private:
  tmenuitem* items_;
};

// Opens the menu of the control (or the nearest parent that has one) at a
// screen point; false when none of them has a menu.
bool popupcontextmenu(tcontrol* control, int screenx, int screeny);

// What shows a menu on screen and tells which item was chosen (nullptr:
// none). The real one is FLTK's; tests install a recording one.
class tmenuhost {
 public:
  virtual ~tmenuhost() = default;
  virtual tmenuitem* showmenu(tpopupmenu& menu, int screenx, int screeny) = 0;
};
tmenuhost& menuhost();
// nullptr puts the real one back. The caller keeps ownership; the one
// installed before (nullptr for the real one) is returned, to be put back.
tmenuhost* setmenuhost(tmenuhost* host);
