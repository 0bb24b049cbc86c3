/*
 * Keeps menu items in a tree of plain pointers, finds them by shortcut and runs the chosen one.
 * Opening by mouse and pressing a shortcut both fire OnPopup before an item's Click, so handlers
 * can refresh the item states first. Click itself ignores a disabled item.
 */
#include "platform/ui/menu.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/application.h"
#include "platform/ui/control.h"

tmenuitem::tmenuitem(tcomponent* owner, tmenuitem* parent, const std::string& name, const std::string& caption,
                     int shortcut)
    : tcomponent(owner), Caption(caption), ShortCut(shortcut), parent_(parent) {
  setname(name);
  if (parent_) parent_->items_.push_back(this);
}

tmenuitem::~tmenuitem() {
  // The links between items own nothing, so both directions are cut here; otherwise a child or
  // parent that outlives this item would keep a dangling pointer.
  for (auto* c : items_) c->parent_ = nullptr;
  if (parent_) {
    auto& v = parent_->items_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void tmenuitem::Click() {
  if (Enabled && OnClick) OnClick(this);
}

tmenuitem* tmenuitem::FindShortCut(int shortcut) {
  // Zero means no shortcut and is the default, so without this test the first item lacking one
  // would match.
  if (shortcut == 0) return nullptr;
  if (ShortCut == shortcut) return this;
  for (auto* c : items_)
    if (auto* found = c->FindShortCut(shortcut)) return found;
  return nullptr;
}

char tmenuitem::AccessLetter() const {
  // Stopping one short of the end keeps i + 1 valid and ignores a trailing "&". "Save && E&xit"
  // skips the pair and gives 'X'.
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    if (Caption[i + 1] == '&') {
      ++i;  // "&&" is a plain ampersand
      continue;
    }
    return char(std::toupper(static_cast<unsigned char>(Caption[i + 1])));
  }
  return 0;
}

tpopupmenu::tpopupmenu(tcomponent* owner) : tcomponent(owner), items_(new tmenuitem(this, nullptr, "", "")) {}

tpopupmenu::~tpopupmenu() = default;  // the root item is owned, and freed, as a component

void tpopupmenu::Popup(int x, int y) {
  if (OnPopup) OnPopup(this);
  tmenuitem* chosen = menuhost().showmenu(*this, x, y);
  if (chosen) guardedcall(chosen, [chosen] { chosen->Click(); });
}

int tpopupmenu::shortcutof(int key, tshiftstate shift) {
  int s = key;
  if (shift & ssShift) s |= scShift;
  if (shift & ssCtrl) s |= scCtrl;
  if (shift & ssAlt) s |= scAlt;
  return s;
}

bool tpopupmenu::IsShortCut(int key, tshiftstate shift) {
  int s = shortcutof(key, shift & (ssShift | ssCtrl | ssAlt));
  tmenuitem* item = items_->FindShortCut(s);
  if (!item || !item->Enabled) return false;
  // The check marks and enabling are those of an opening menu.
  if (OnPopup) OnPopup(this);
  // OnPopup may just have disabled the item, so it is asked again; Click would do nothing and the
  // key would still count as used.
  if (!item->Enabled) return false;
  item->Click();
  return true;
}

bool popupcontextmenu(tcontrol* control, int screenx, int screeny) {
  for (tcontrol* c = control; c; c = c->Parent()) {
    if (c->PopupMenu) {
      // Set before Popup so that an OnPopup handler can read it; it is the control asked about,
      // even when an ancestor supplies the menu.
      c->PopupMenu->PopupComponent = control;
      c->PopupMenu->Popup(screenx, screeny);
      return true;
    }
  }
  return false;
}
