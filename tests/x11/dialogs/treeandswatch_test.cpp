// The tree view and the colour swatches on a real form, driven with xdotool.
#include "xdialog.h"

#include "dialogs/colordialogex.h"
#include "dialogs/colorpalettebutton.h"
#include "driver.h"
#include "dialogs/simpletreeview.h"
#include "platform/ui/form.h"
#include "platform/ui/widgets.h"

namespace {
struct teditorform : tform {
  explicit teditorform(tcomponent* owner) : tform(owner) {
    setCaption("ゲージエディタ");
    setBorderStyle(bsDialog);
    setClientWidth(330);
    setClientHeight(200);
    tfont f;
    f.setName("ＭＳ Ｐゴシック");
    f.setHeight(-12);
    setFont(f);
    tree = new tsimpletreeview(this);
    tree->SetBounds(8, 8, 193, 177);
    tree->setParent(this);
    ttreenode* root = tree->Items().AddChild(nullptr, "表示要素");
    for (const char* t : {"FPS", "経過時間", "バッテリー", "CPU負荷", "ページフォルト", "スレッド数"})
      tree->Items().AddChild(root, t);
    tree->FullExpand();
    tree->OnEditing = [this](tobject*, ttreenode*, bool& allow) {
      ++editrequests;
      allow = false;
    };
    for (int i = 0; i < 2; ++i) {
      swatch[i] = new tcolorpalettebutton(this);
      swatch[i]->SetBounds(220 + 30 * i, 20, 20, 20);
      swatch[i]->setTabStop(true);
      swatch[i]->setParent(this);
      swatch[i]->OnDblClick = [this, i](tobject*) { ++dblclicks[i]; };
      swatch[i]->OnClick = [this, i](tobject*) { ++clicks[i]; };
    }
    swatch[0]->setColor(clRed);
    swatch[1]->setColor(clBlue);
    close = new tbutton(this);
    close->SetBounds(240, 168, 80, 24);
    close->setCaption("閉じる(&C)");
    close->setDefault(true);
    close->setCancel(true);
    close->setParent(this);
    AfterConstruction();
    tree->setSelected(root->getFirstChild());
  }
  tsimpletreeview* tree;
  tcolorpalettebutton* swatch[2];
  tbutton* close;
  int dblclicks[2] = {0, 0}, clicks[2] = {0, 0}, editrequests = 0;
};

class TreeAndSwatch : public XDialogs {
 protected:
  // Runs xdotool against the form's window; positions are in the form's client area.
  void xdo(const std::string& args) {
    std::string cmd = "xdotool " + args + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  void clickat(tform& f, int x, int y, int times = 1) {
    trect c = f.ClientArea();
    xdo("mousemove --window " + std::to_string(f.Handle()) + " " + std::to_string(c.left + x) + " " +
        std::to_string(c.top + y) + " click --repeat " + std::to_string(times) + " --delay 80 1");
  }
  void show(teditorform& f) {
    f.CenterOnScreen();
    f.Show();
    ASSERT_TRUE(until([&] { return viewable(Window(f.Handle())); }));
    xdo("windowactivate --sync " + std::to_string(f.Handle()));
    pump(300);
  }
};
}  // namespace

TEST_F(TreeAndSwatch, KeysAndClicksOnTheTreeReachItsEvents) {
  teditorform f(nullptr);
  std::vector<std::string> changes;
  f.tree->OnChange = [&](tobject*, ttreenode* n) { changes.push_back(n ? n->Text() : "none"); };
  int dbl = 0;
  f.tree->OnDblClick = [&](tobject*) { ++dbl; };
  // Pictures as the event tree has them: one per item, another while selected.
  timagelist pictures(&f);
  for (std::uint32_t c : {0xFF008000u, 0xFF000080u, 0xFFC00000u}) {
    ticonimage im{16, 16, std::vector<std::uint32_t>(256, c)};
    for (int i = 0; i < 16; ++i) im.pixels[std::size_t(i * 16 + i)] = 0xFFFFFFFFu;
    pictures.Add(im);
  }
  f.tree->setImages(&pictures);
  f.tree->Items().forall([](ttreenode* n) {
    n->setImageIndex(n->Level() == 0 ? 0 : 1);
    n->setSelectedIndex(n->Level() == 0 ? 0 : 2);
  });
  show(f);
  screenshot("treeandswatch");
  // A click in the tree takes the focus; Down moves the selection one item on.
  clickat(f, 100, 170);
  ASSERT_TRUE(until([&] { return f.ActiveControl() == f.tree; }));
  f.tree->setSelected(f.tree->RootItem()->getFirstChild());
  changes.clear();
  xdo("key Down");
  ASSERT_TRUE(until([&] { return !changes.empty(); }));
  EXPECT_EQ(changes.back(), "経過時間");
  EXPECT_EQ(f.tree->Selected()->Text(), "経過時間");
  // Collapsing the root by key reaches the items.
  xdo("key Home");
  pump(100);
  EXPECT_EQ(f.tree->Selected(), f.tree->RootItem());
  xdo("key Left");
  ASSERT_TRUE(until([&] { return !f.tree->RootItem()->Expanded(); }));
  xdo("key Right");
  ASSERT_TRUE(until([&] { return f.tree->RootItem()->Expanded(); }));
  // F2 asks to edit the label; the form refuses.
  xdo("key F2");
  ASSERT_TRUE(until([&] { return f.editrequests == 1; }));
  // A double-click on an item.
  clickat(f, 40, 30, 2);
  ASSERT_TRUE(until([&] { return dbl >= 1; }));
}

TEST_F(TreeAndSwatch, SwatchTakesTheFocusOnClickAndSpaceActsAsADoubleClick) {
  teditorform f(nullptr);
  show(f);
  clickat(f, 230, 30);
  ASSERT_TRUE(until([&] { return f.ActiveControl() == f.swatch[0]; }));
  EXPECT_EQ(f.clicks[0], 1);
  pump(200);
  screenshot("swatchfocused");
  xdo("key space");
  ASSERT_TRUE(until([&] { return f.dblclicks[0] == 1; }));
  // Tab moves to the other swatch, which repaints with the focus frame.
  int paints = f.swatch[1]->paintcount();
  xdo("key Tab");
  ASSERT_TRUE(until([&] { return f.ActiveControl() == f.swatch[1]; }));
  EXPECT_GT(f.swatch[1]->paintcount(), paints);
  clickat(f, 260, 30, 2);
  ASSERT_TRUE(until([&] { return f.dblclicks[1] == 1; }));
  EXPECT_EQ(f.dblclicks[0], 1);
}

TEST_F(TreeAndSwatch, SpaceOnAFocusedSwatchOpensTheColourDialog) {
  teditorform f(nullptr);
  tcolordialog dialog(&f);
  // As the gauge editor does: a swatch's double-click runs the dialog and takes its colour.
  f.swatch[0]->OnDblClick = [&](tobject*) {
    if (dialog.Execute()) f.swatch[0]->setColor(dialog.Color);
  };
  show(f);
  clickat(f, 230, 30);
  ASSERT_TRUE(until([&] { return f.ActiveControl() == f.swatch[0]; }));
  // The yellow basic colour (second row, second cell), then OK.
  pid_t script = drivewindow("色の設定", "xdotool mousemove --window $w 46 60 click 1; sleep 0.2; xdotool key Return");
  ASSERT_GT(script, 0);
  xdo("key space");
  ASSERT_TRUE(until([&] { return f.swatch[0]->Color() == clYellow; }, 8000));
  waitpid(script, nullptr, 0);
}
