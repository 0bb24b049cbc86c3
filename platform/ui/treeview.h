// The tree view control: items with text, picture indexes and children;
// one selected item; expanding and collapsing; the label-editing request.
// The items live here; the peer on screen (an FLTK tree) mirrors them and
// reports the user's clicks, keys and edits through the user* calls.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/imagelist.h"
#include "platform/ui/widgets.h"

class ttreeview;

class ttreenode {
 public:
  ttreenode(const ttreenode&) = delete;
  ttreenode& operator=(const ttreenode&) = delete;

  const std::string& Text() const { return text_; }
  void setText(const std::string& t);
  int ImageIndex() const { return imageindex_; }
  void setImageIndex(int i);
  int SelectedIndex() const { return selectedindex_; }
  void setSelectedIndex(int i);
  int StateIndex() const { return stateindex_; }
  void setStateIndex(int i) { stateindex_ = i; }
  int OverlayIndex() const { return overlayindex_; }
  void setOverlayIndex(int i) { overlayindex_ = i; }
  void* Data = nullptr;

  ttreeview* TreeView() const { return tree_; }
  ttreenode* Parent() const { return parent_; }
  int Count() const { return int(children_.size()); }
  ttreenode* Item(int i) const { return children_[std::size_t(i)].get(); }
  bool HasChildren() const { return !children_.empty(); }
  ttreenode* getFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  ttreenode* getNextSibling() const;
  // Place among its siblings, and depth (top-level items are level 0).
  int Index() const;
  int Level() const;

  bool Expanded() const { return expanded_; }
  // By code: no expanding events.
  void setExpanded(bool e);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void setSelected(bool s);
  // The picture index the item shows now: SelectedIndex while selected.
  int shownimage() const { return Selected() ? selectedindex_ : imageindex_; }
  // Removes the item and its children from the tree.
  void Delete();

 private:
  friend class ttreenodes;
  ttreenode(ttreeview* tree, ttreenode* parent, const std::string& text);
  ttreeview* tree_;
  ttreenode* parent_;
  std::string text_;
  int imageindex_ = 0, selectedindex_ = 0, stateindex_ = -1, overlayindex_ = -1;
  bool expanded_ = false;
  std::vector<std::unique_ptr<ttreenode>> children_;
};

// All items of a tree; "absolute" order is depth first, parents before children.
class ttreenodes {
 public:
  explicit ttreenodes(ttreeview* tree) : tree_(tree) {}
  // Adds after the last sibling of sibling (at the top level when sibling is nullptr).
  ttreenode* Add(ttreenode* sibling, const std::string& text);
  ttreenode* AddChild(ttreenode* parent, const std::string& text);
  ttreenode* AddChildFirst(ttreenode* parent, const std::string& text);
  void Delete(ttreenode* node);
  void Clear();
  // Every item, at any depth.
  int Count() const;
  ttreenode* Item(int absoluteindex) const;
  ttreenode* GetFirstNode() const { return top_.empty() ? nullptr : top_.front().get(); }
  int TopCount() const { return int(top_.size()); }
  ttreenode* Top(int i) const { return top_[std::size_t(i)].get(); }
  // Calls fn for every item, depth first.
  void forall(const std::function<void(ttreenode*)>& fn) const;

 private:
  friend class ttreenode;
  ttreenode* insert(ttreenode* parent, std::size_t at, const std::string& text);
  std::vector<std::unique_ptr<ttreenode>>& siblingsof(ttreenode* parent) { return parent ? parent->children_ : top_; }
  ttreeview* tree_;
  std::vector<std::unique_ptr<ttreenode>> top_;
};

using ttvchangedevent = std::function<void(tobject* sender, ttreenode* node)>;
using ttvchangingevent = std::function<void(tobject* sender, ttreenode* node, bool& allowchange)>;
using ttvexpandingevent = std::function<void(tobject* sender, ttreenode* node, bool& allowexpansion)>;
using ttveditingevent = std::function<void(tobject* sender, ttreenode* node, bool& allowedit)>;
using ttveditedevent = std::function<void(tobject* sender, ttreenode* node, std::string& s)>;

class ttreeview : public twidget {
 public:
  explicit ttreeview(tcomponent* owner);
  ~ttreeview() override;
  bool TakesFocus() const override { return true; }

  ttreenodes& Items() { return items_; }
  const ttreenodes& Items() const { return items_; }
  ttreenode* Selected() const { return selected_; }
  // By code: fires OnChange when the selection changes (not OnChanging).
  void setSelected(ttreenode* node);
  void FullExpand();
  void FullCollapse();

  timagelist* Images() const { return images_; }
  void setImages(timagelist* images);
  int Indent() const { return indent_; }
  void setIndent(int i);
  // The selection stays drawn while the tree has no focus when false.
  bool HideSelection = true;
  // No label editing at all (no request either).
  bool ReadOnly = false;
  tcolor Color() const { return color_; }
  void setColor(tcolor c);

  ttvchangingevent OnChanging;
  ttvchangedevent OnChange;
  ttvexpandingevent OnExpanding;
  ttvchangedevent OnExpanded;
  ttvexpandingevent OnCollapsing;
  ttvchangedevent OnCollapsed;
  ttveditingevent OnEditing;
  ttveditedevent OnEdited;
  // OnClick, OnDblClick: the control's.

  // What the user did on screen (the peer calls these; tests too).
  // Clicking an item: OnChanging may refuse, then the selection moves and OnChange fires.
  void userselect(ttreenode* node);
  // Opening or closing an item: OnExpanding/OnCollapsing may refuse.
  void userexpand(ttreenode* node, bool expand);
  void userdblclick() { DblClick(); }
  // Asks to edit node's label: false when ReadOnly or OnEditing refuses.
  bool userbeginedit(ttreenode* node);
  // The edit ended with text s: OnEdited may change it; then the label is set.
  void userendedit(ttreenode* node, const std::string& s);

  // The items changed shape (added, removed, renamed) or state (selection, expansion).
  void itemschanged() { changed(wcItems); }
  void statechanged() { changed(wcState); }
  // Called by ttreenode before an item goes, so that the selection does not dangle.
  void nodegoing(ttreenode* node);

 private:
  ttreenodes items_;
  ttreenode* selected_ = nullptr;
  timagelist* images_ = nullptr;
  int indent_ = 19;
  tcolor color_ = clWindow;
};
