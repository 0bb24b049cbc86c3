// The tree view without a screen: items, the selection and its events,
// expanding, the label-editing request, and what reaches the peer.
#include "platform/ui/treeview.h"

#include <gtest/gtest.h>

#include "platform/fake/headlesswidgets.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/ui/form.h"

namespace {
// Each test starts with a four-item tree and a log in which handlers write their events in order,
// so one string comparison checks both which events fired and their sequence.
class TreeView : public ::testing::Test {
 protected:
  void SetUp() override {
    useheadlessforms();
    form = new tform(nullptr);
    form->AfterConstruction();
    tree = new ttreeview(form);
    tree->setParent(form);
    tree->SetBounds(0, 0, 200, 150);
    // The event tree's shape: root, two categories, one event.
    root = tree->Items().AddChild(nullptr, "イベント");
    sound = tree->Items().AddChild(root, "サウンド");
    program = tree->Items().AddChild(root, "外部プログラム実行");
    event = tree->Items().AddChild(sound, "CPU解放時");
    // Attached after the items are built, so the log holds just what the test itself causes. A
    // null node means that the selection was cleared.
    tree->OnChange = [this](tobject*, ttreenode* n) { log += "change(" + (n ? n->Text() : "none") + ") "; };
  }
  // The form owns the tree, so this frees both while the loop still exists.
  void TearDown() override { delete form; }
  tmanualloop loop;
  tform* form = nullptr;
  ttreeview* tree;
  // The nodes belong to the tree; once an item is deleted, its pointer and those of its children
  // must not be used.
  ttreenode *root, *sound, *program, *event;
  std::string log;
};
}  // namespace

// Item counts through the whole tree depth first, while Index counts among siblings and Level from
// 0 at the root. An index past the end gives null.
TEST_F(TreeView, ItemsKnowTheirPlaceDepthAndAbsoluteOrder) {
  EXPECT_EQ(tree->Items().Count(), 4);
  EXPECT_EQ(tree->Items().Item(0), root);
  EXPECT_EQ(tree->Items().Item(1), sound);
  EXPECT_EQ(tree->Items().Item(2), event);  // depth first
  EXPECT_EQ(tree->Items().Item(3), program);
  EXPECT_EQ(tree->Items().Item(4), nullptr);
  EXPECT_EQ(event->Level(), 2);
  EXPECT_EQ(program->Index(), 1);
  EXPECT_EQ(sound->getNextSibling(), program);
  EXPECT_EQ(program->getNextSibling(), nullptr);
  EXPECT_EQ(root->getFirstChild(), sound);
  EXPECT_TRUE(sound->HasChildren());
  EXPECT_FALSE(program->HasChildren());
  // Inserting in front shifts the siblings, so sound moves from index 0 to 1.
  ttreenode* first = tree->Items().AddChildFirst(root, "first");
  EXPECT_EQ(first->Index(), 0);
  EXPECT_EQ(sound->Index(), 1);
}

// Selecting the same item again is silent. Deselecting the selected item clears the selection and
// reports a change with no node.
TEST_F(TreeView, SelectionByCodeFiresOnChangeOnlyWhenItMoves) {
  tree->setSelected(event);
  tree->setSelected(event);
  sound->setSelected(true);
  sound->setSelected(false);
  EXPECT_EQ(log, "change(CPU解放時) change(サウンド) change(none) ");
  EXPECT_FALSE(event->Selected());
}

// The user's path asks OnChanging before anything moves. Refusing root leaves event selected and
// fires no OnChange, so the log ends with the question.
TEST_F(TreeView, UserSelectionCanBeRefusedByOnChanging) {
  tree->OnChanging = [this](tobject*, ttreenode* n, bool& allow) {
    log += "changing(" + n->Text() + ") ";
    allow = n != root;
  };
  tree->userselect(event);
  tree->userselect(root);
  EXPECT_EQ(tree->Selected(), event);
  EXPECT_EQ(log, "changing(CPU解放時) change(CPU解放時) changing(イベント) ");
}

TEST_F(TreeView, DeletingTheSelectedItemOrItsParentLeavesNoSelection) {
  tree->setSelected(event);
  log.clear();
  // Event goes together with its parent, which leaves two of the four items. The selection sat on
  // the child, yet it must be cleared, with one change reported.
  sound->Delete();
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(log, "change(none) ");
  EXPECT_EQ(tree->Items().Count(), 2);
  tree->setSelected(program);
  root->Delete();
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(tree->Items().Count(), 0);
}

TEST_F(TreeView, ExpandingByCodeAndByTheUser) {
  tree->FullExpand();
  // Event has no children and is still marked as expanded.
  EXPECT_TRUE(root->Expanded() && sound->Expanded() && event->Expanded());
  tree->FullCollapse();
  EXPECT_FALSE(root->Expanded() || sound->Expanded());
  // With false, only this item opens and its children keep their state.
  root->Expand(false);
  EXPECT_TRUE(root->Expanded());
  EXPECT_FALSE(sound->Expanded());

  // Program is refused, so it logs the question without a matching expanded entry.
  tree->OnExpanding = [this](tobject*, ttreenode* n, bool& allow) {
    log += "expanding(" + n->Text() + ") ";
    allow = n != program;
  };
  tree->OnExpanded = [this](tobject*, ttreenode* n) { log += "expanded(" + n->Text() + ") "; };
  // The allow flag is left as it comes in, and the collapse goes ahead.
  tree->OnCollapsing = [this](tobject*, ttreenode* n, bool&) { log += "collapsing(" + n->Text() + ") "; };
  tree->userexpand(sound, true);
  tree->userexpand(program, true);
  tree->userexpand(sound, true);  // already open: nothing
  tree->userexpand(sound, false);
  EXPECT_EQ(log, "expanding(サウンド) expanded(サウンド) expanding(外部プログラム実行) collapsing(サウンド) ");
  EXPECT_FALSE(program->Expanded());
  EXPECT_FALSE(sound->Expanded());
}

TEST_F(TreeView, LabelEditingIsAskedForAndCanBeRefused) {
  tree->OnEditing = [this](tobject*, ttreenode* n, bool& allow) {
    log += "editing(" + n->Text() + ") ";
    allow = n == event;
  };
  // The new text comes by reference, and what the handler leaves in it is what gets stored: the
  // exclamation mark ends up in the item.
  tree->OnEdited = [](tobject*, ttreenode*, std::string& s) { s += "!"; };
  EXPECT_FALSE(tree->userbeginedit(root));
  EXPECT_TRUE(tree->userbeginedit(event));
  tree->userendedit(event, "新しい名前");
  EXPECT_EQ(event->Text(), "新しい名前!");
  EXPECT_EQ(log, "editing(イベント) editing(CPU解放時) ");
  // A read-only tree does not even ask.
  tree->ReadOnly = true;
  log.clear();
  EXPECT_FALSE(tree->userbeginedit(event));
  EXPECT_EQ(log, "");
  EXPECT_FALSE(tree->userbeginedit(nullptr));
}

TEST_F(TreeView, SelectedItemsShowTheirSelectedPicture) {
  event->setImageIndex(3);
  event->setSelectedIndex(3);
  sound->setImageIndex(1);
  sound->setSelectedIndex(2);
  // Sound has different pictures for the two states, so selecting it switches 1 to 2; event has 3
  // for both.
  EXPECT_EQ(sound->shownimage(), 1);
  tree->setSelected(sound);
  EXPECT_EQ(sound->shownimage(), 2);
  EXPECT_EQ(event->shownimage(), 3);
}

// Each real change must sync the peer exactly once, and setting the same text again not at all.
TEST_F(TreeView, EveryChangeReachesThePeer) {
  theadlesspeer* peer = theadlesspeer::of(tree);
  ASSERT_NE(peer, nullptr);
  int syncs = peer->syncs;
  event->setText("renamed");
  EXPECT_EQ(peer->syncs, syncs + 1);
  tree->setSelected(root);
  EXPECT_EQ(peer->syncs, syncs + 2);
  root->setExpanded(true);
  EXPECT_EQ(peer->syncs, syncs + 3);
  event->setText("renamed");  // unchanged
  EXPECT_EQ(peer->syncs, syncs + 3);
  EXPECT_TRUE(tree->TakesFocus());
}

TEST_F(TreeView, DoubleClickFiresOnDblClick) {
  tree->OnDblClick = [this](tobject*) { log += "dbl "; };
  tree->userdblclick();
  EXPECT_EQ(log, "dbl ");
}

// The same picture added twice gets two indexes, since duplicates are not merged. Only a
// difference in version is checked, not by how much it grew, and an index outside the list gives
// null.
TEST(ImageList, IndexesNameThePicturesAndChangesAreCounted) {
  timagelist list(nullptr);
  ticonimage p{2, 1, {0xFFFF0000u, 0xFF00FF00u}};
  unsigned v = list.version();
  EXPECT_EQ(list.Add(p), 0);
  EXPECT_EQ(list.Add(p), 1);
  EXPECT_NE(list.version(), v);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Image(1)->pixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(list.Image(-1), nullptr);
  EXPECT_EQ(list.Image(2), nullptr);
}
