// The dialogs' tree: a tree view that answers which item is the root (both
// dialogs keep one item above all others) and keeps four picture indexes.
#pragma once
#include <cstdint>

#include "platform/ui/treeview.h"

class tsimpletreeview : public ttreeview {
 public:
  explicit tsimpletreeview(tcomponent* owner);

  // The first top-level item, or nullptr for an empty tree.
  ttreenode* RootItem() const { return Items().GetFirstNode(); }

  std::int32_t ParentImageIndex = 0;
  std::int32_t ParentSelectedIndex = 0;
  std::int32_t ChildImageIndex = 0;
  std::int32_t ChildSelectedIndex = 0;
};
