/*
 * Keeps a tree of nodes in which each list of siblings owns its nodes, and reports changes to the
 * widget through itemschanged and statechanged. Calls from the program go straight to the setters;
 * the user... methods first ask the event handlers and then use the same setters. The selection is
 * a bare pointer into the tree, so it has to be cleared before the node it names is freed.
 */
#include "platform/ui/treeview.h"

#include <algorithm>

// ---- ttreenode

ttreenode::ttreenode(ttreeview* tree, ttreenode* parent, const std::string& text)
    : tree_(tree), parent_(parent), text_(text) {}

void ttreenode::setText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  tree_->itemschanged();
}

void ttreenode::setImageIndex(int i) {
  if (i == imageindex_) return;
  imageindex_ = i;
  tree_->itemschanged();
}

void ttreenode::setSelectedIndex(int i) {
  if (i == selectedindex_) return;
  selectedindex_ = i;
  tree_->itemschanged();
}

ttreenode* ttreenode::getNextSibling() const {
  // Top-level nodes have no parent, so their siblings are the tree's own top list.
  const auto& s = parent_ ? parent_->children_ : tree_->Items().top_;
  int i = Index();
  return i + 1 < int(s.size()) ? s[std::size_t(i + 1)].get() : nullptr;
}

int ttreenode::Index() const {
  const auto& s = parent_ ? parent_->children_ : tree_->Items().top_;
  // A linear search, because nodes store no position; inserting or deleting siblings therefore
  // needs no renumbering.
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return int(i);
  return -1;
}

int ttreenode::Level() const {
  int l = 0;
  for (ttreenode* p = parent_; p; p = p->parent_) ++l;
  return l;
}

void ttreenode::setExpanded(bool e) {
  if (e == expanded_) return;
  expanded_ = e;
  tree_->statechanged();
}

void ttreenode::Expand(bool recurse) {
  setExpanded(true);
  if (recurse)
    for (auto& c : children_) c->Expand(true);
}

void ttreenode::Collapse(bool recurse) {
  setExpanded(false);
  if (recurse)
    for (auto& c : children_) c->Collapse(true);
}

bool ttreenode::Selected() const { return tree_->Selected() == this; }

void ttreenode::setSelected(bool s) {
  // Deselecting a node that is not the selected one leaves the current selection alone.
  if (s)
    tree_->setSelected(this);
  else if (Selected())
    tree_->setSelected(nullptr);
}

void ttreenode::Delete() { tree_->Items().Delete(this); }

// ---- ttreenodes

ttreenode* ttreenodes::insert(ttreenode* parent, std::size_t at, const std::string& text) {
  auto& s = siblingsof(parent);
  auto* node = new ttreenode(tree_, parent, text);
  // A position past the end is held to the end. The list takes ownership, and the returned pointer
  // survives later insertions because only the owning pointers move when the vector grows.
  s.insert(s.begin() + std::ptrdiff_t(std::min(at, s.size())), std::unique_ptr<ttreenode>(node));
  tree_->itemschanged();
  return node;
}

ttreenode* ttreenodes::Add(ttreenode* sibling, const std::string& text) {
  // The sibling only tells which list to use: the new node goes to the end of that list, not next
  // to it. A null sibling means the top level.
  ttreenode* parent = sibling ? sibling->Parent() : nullptr;
  return insert(parent, siblingsof(parent).size(), text);
}

ttreenode* ttreenodes::AddChild(ttreenode* parent, const std::string& text) {
  return insert(parent, siblingsof(parent).size(), text);
}

ttreenode* ttreenodes::AddChildFirst(ttreenode* parent, const std::string& text) { return insert(parent, 0, text); }

void ttreenodes::Delete(ttreenode* node) {
  if (!node || node->tree_ != tree_) return;
  // Must come before the erase, as it climbs parent links from the selected node, which may lie
  // inside the branch about to be freed.
  tree_->nodegoing(node);
  auto& s = siblingsof(node->Parent());
  auto it = std::find_if(s.begin(), s.end(), [node](const auto& p) { return p.get() == node; });
  if (it == s.end()) return;
  s.erase(it);
  tree_->itemschanged();
}

void ttreenodes::Clear() {
  if (top_.empty()) return;
  // Cleared while the nodes still exist, so an OnChange handler runs before they are freed.
  tree_->setSelected(nullptr);
  top_.clear();
  tree_->itemschanged();
}

// Visits a node before its children and finishes its branch before the next sibling; Item counts
// in this order. The callback must not add or remove nodes, since the lists are being iterated.
void ttreenodes::forall(const std::function<void(ttreenode*)>& fn) const {
  std::function<void(const std::vector<std::unique_ptr<ttreenode>>&)> walk =
      [&](const std::vector<std::unique_ptr<ttreenode>>& s) {
        for (const auto& n : s) {
          fn(n.get());
          walk(n->children_);
        }
      };
  walk(top_);
}

int ttreenodes::Count() const {
  int n = 0;
  forall([&n](ttreenode*) { ++n; });
  return n;
}

ttreenode* ttreenodes::Item(int absoluteindex) const {
  ttreenode* found = nullptr;
  int i = 0;
  // The walk does not stop at the match, so looking up each index in turn costs quadratic time. An
  // index outside the tree leaves found null.
  forall([&](ttreenode* n) {
    if (i++ == absoluteindex) found = n;
  });
  return found;
}

// ---- ttreeview

ttreeview::ttreeview(tcomponent* owner) : twidget(owner, wkTreeView), items_(this) {}

ttreeview::~ttreeview() = default;

void ttreeview::setSelected(ttreenode* node) {
  // Selecting the same node again fires no OnChange. The new selection is already stored when the
  // handler runs.
  if (node == selected_) return;
  selected_ = node;
  statechanged();
  if (OnChange) OnChange(this, node);
}

void ttreeview::FullExpand() { items_.forall([](ttreenode* n) { n->setExpanded(true); }); }
void ttreeview::FullCollapse() { items_.forall([](ttreenode* n) { n->setExpanded(false); }); }

void ttreeview::setImages(timagelist* images) {
  images_ = images;
  itemschanged();
}

void ttreeview::setIndent(int i) {
  if (i == indent_) return;
  indent_ = i;
  changed(wcState);
}

void ttreeview::setColor(tcolor c) {
  color_ = c;
  changed(wcColor);
}

void ttreeview::nodegoing(ttreenode* node) {
  // Starting at the selection and climbing covers both cases: if C lies under B and is selected,
  // deleting B is noticed one step up.
  for (ttreenode* p = selected_; p; p = p->Parent())
    if (p == node) {
      // Deleting the selected item (or an ancestor) leaves nothing selected, as it does on screen.
      setSelected(nullptr);
      break;
    }
}

void ttreeview::userselect(ttreenode* node) {
  if (node == selected_) return;
  // Permission is the default, so a tree without an OnChanging handler accepts the selection.
  // Selecting through setSelected does not ask.
  bool allow = true;
  if (OnChanging) OnChanging(this, node, allow);
  if (!allow) {
    statechanged();  // the screen shows the old selection again
    return;
  }
  setSelected(node);
}

void ttreeview::userexpand(ttreenode* node, bool expand) {
  if (!node || node->Expanded() == expand) return;
  bool allow = true;
  if (expand && OnExpanding) OnExpanding(this, node, allow);
  if (!expand && OnCollapsing) OnCollapsing(this, node, allow);
  if (!allow) {
    // The node's state was not touched, so this notification is what lets the screen return to it
    // after a refusal.
    statechanged();
    return;
  }
  // The state changes between the two pairs of events: OnExpanding and OnCollapsing see the old
  // one, OnExpanded and OnCollapsed the new. Calling setExpanded directly fires none of the four.
  node->setExpanded(expand);
  if (expand && OnExpanded) OnExpanded(this, node);
  if (!expand && OnCollapsed) OnCollapsed(this, node);
}

bool ttreeview::userbeginedit(ttreenode* node) {
  if (!node || ReadOnly) return false;
  bool allow = true;
  if (OnEditing) OnEditing(this, node, allow);
  return allow;
}

void ttreeview::userendedit(ttreenode* node, const std::string& s) {
  if (!node) return;
  std::string text = s;
  // Runs before the text is stored, so the handler still finds the old text in the node.
  if (OnEdited) OnEdited(this, node, text);
  node->setText(text);
}
