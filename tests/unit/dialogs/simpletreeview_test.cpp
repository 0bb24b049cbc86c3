/*
 * Each test gets a fresh headless form with one tree on it, fills the tree through its item list
 * and reads back what the tree reports. The root has to follow the order of the top-level items
 * and not the selection. The four picture indexes are plain stored numbers with no effect on new
 * items.
 */
#include "dialogs/simpletreeview.h"

#include <gtest/gtest.h>

#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/ui/form.h"

namespace {
class SimpleTreeView : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before the form is constructed, so that the form gets a headless window.
    useheadlessforms();
    form = new tform(nullptr);
    form->AfterConstruction();
    tree = new tsimpletreeview(form);
    tree->setParent(form);
    tree->SetBounds(8, 8, 193, 177);
  }
  // Deleting the form is enough: the tree was created with it as owner.
  void TearDown() override { delete form; }
  tmanualloop loop;
  tform* form = nullptr;
  tsimpletreeview* tree;
};
}  // namespace

TEST_F(SimpleTreeView, EmptyTreeHasNoRoot) {
  EXPECT_EQ(tree->RootItem(), nullptr);
  EXPECT_EQ(tree->Selected(), nullptr);
  // Emptied again after use: none again.
  tree->Items().AddChild(nullptr, "表示要素");
  tree->Items().Clear();
  EXPECT_EQ(tree->RootItem(), nullptr);
}

TEST_F(SimpleTreeView, RootIsTheFirstTopLevelItemWhateverIsSelected) {
  ttreenode* root = tree->Items().AddChild(nullptr, "表示要素");
  ttreenode* fps = tree->Items().AddChild(root, "FPS");
  ttreenode* cpu = tree->Items().AddChild(root, "CPU");
  ttreenode* deep = tree->Items().AddChild(cpu, "detail");
  // The cast gives the braced list one element type; a bare nullptr beside the node pointers would
  // not compile.
  for (ttreenode* sel : {static_cast<ttreenode*>(nullptr), root, fps, cpu, deep}) {
    tree->setSelected(sel);
    EXPECT_EQ(tree->RootItem(), root);
  }
  // The dialogs tell the root from the others by comparing with it.
  tree->setSelected(fps);
  EXPECT_NE(tree->Selected(), tree->RootItem());
  EXPECT_EQ(tree->Selected()->Parent(), tree->RootItem());
  // A second top-level item does not change the answer.
  tree->Items().Add(root, "second");
  EXPECT_EQ(tree->RootItem(), root);
}

TEST_F(SimpleTreeView, FourStoredIndexesStartAtZeroAndKeepTheirValues) {
  EXPECT_EQ(tree->ParentImageIndex, 0);
  EXPECT_EQ(tree->ParentSelectedIndex, 0);
  EXPECT_EQ(tree->ChildImageIndex, 0);
  EXPECT_EQ(tree->ChildSelectedIndex, 0);
  tree->ParentImageIndex = 1;
  tree->ParentSelectedIndex = -2;
  tree->ChildImageIndex = 3;
  // A negative value and the largest 32-bit int show that nothing is clamped.
  tree->ChildSelectedIndex = 2147483647;
  EXPECT_EQ(tree->ParentImageIndex, 1);
  EXPECT_EQ(tree->ParentSelectedIndex, -2);
  EXPECT_EQ(tree->ChildImageIndex, 3);
  EXPECT_EQ(tree->ChildSelectedIndex, 2147483647);
  // They do not pick the items' pictures: each item keeps its own.
  ttreenode* n = tree->Items().AddChild(nullptr, "x");
  // Still 0 although ParentImageIndex is now 1.
  EXPECT_EQ(n->ImageIndex(), 0);
  EXPECT_EQ(n->StateIndex(), -1);
  EXPECT_EQ(n->OverlayIndex(), -1);
}
