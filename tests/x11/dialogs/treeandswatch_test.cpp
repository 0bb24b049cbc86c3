// The tree view and the colour swatches on a real form, driven with xdotool.
#include "xdialog.h"

#include <FL/Fl_Tree.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <map>

#include "dialogs/_eventwizardform.h"
#include "dialogs/colordialogex.h"
#include "dialogs/colorpalettebutton.h"
#include "driver.h"
#include "dialogs/simpletreeview.h"
#include "platform/ui/form.h"
#include "platform/ui/scale.h"
#include "platform/ui/widgets.h"
#include "support/x11/pixels.h"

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

namespace {
// A picture as it shows on a background of one colour (the event pictures are wholly
// opaque or wholly clear), each pixel a k x k block.
tpicture onbackground(const ticonimage& im, unsigned long background, int k) {
  tpicture one{im.width, im.height, {}};
  for (std::uint32_t argb : im.pixels) one.pixels.push_back(argb >> 24 ? argb & 0xFFFFFF : background);
  tpicture p{im.width * k, im.height * k, {}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(one.at(x / k, y / k));
  return p;
}

// FLTK's own picture (the tree's +/- boxes) as it shows on a background of one colour
// (once a window of the program's has opened the display).
ticonimage fltkpicture(Fl_Image* im) {
  const int w = im->w(), h = im->h();
  Fl_Offscreen o = fl_create_offscreen(w, h);
  std::vector<uchar> rgb(std::size_t(w * h * 3));
  {
    fl_begin_offscreen(o);
    fl_color(FL_WHITE);
    fl_rectf(0, 0, w, h);
    im->draw(0, 0);
    fl_read_image(rgb.data(), 0, 0, w, h);
    fl_end_offscreen();
  }
  fl_delete_offscreen(o);
  ticonimage p{w, h, {}};
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    p.pixels.push_back(rgb[i] == 255 && rgb[i + 1] == 255 && rgb[i + 2] == 255
                           ? 0u
                           : 0xFF000000u | std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  return p;
}

int placesof(const tpicture& what, const tpicture& in) {
  int n = 0;
  for (int y = 0; y + what.height <= in.height; ++y)
    for (int x = 0; x + what.width <= in.width; ++x) {
      bool same = true;
      for (int j = 0; same && j < what.height; ++j)
        for (int i = 0; same && i < what.width; ++i) same = in.at(x + i, y + j) == what.at(i, j);
      n += same;
    }
  return n;
}

unsigned long commonest(const tpicture& p) {
  std::map<unsigned long, int> counts;
  for (unsigned long c : p.pixels) ++counts[c];
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}
}  // namespace

// The event tree's pictures and +/- boxes are pictures: at scale 2 each shows with every
// pixel doubled, beside its caption drawn at twice its size.
TEST_F(TreeAndSwatch, AtScaleTwoTheTreesPicturesAndBoxesAreThoseOfScaleOneEnlarged) {
  struct tback {
    ~tback() { setdisplayscale(1); }
  } back;
  Fl_Group::current(nullptr);
  Fl_Tree probe(0, 0, 10, 10);
  struct tcase {
    const char* what;
    ticonimage picture;
  };
  std::vector<tcase> cases;
  for (int s : {1, 2}) {
    SCOPED_TRACE(s);
    setdisplayscale(s);
    teditorform f(nullptr);
    timagelist pictures(&f);
    for (teventpicture p : {eproot, epcategory, epevent}) pictures.Add(eventpicture(p));
    f.tree->setImages(&pictures);
    ttreenode* root = f.tree->RootItem();
    root->setImageIndex(0);
    root->setSelectedIndex(0);
    // One category open, one closed, each with an event.
    for (int i = 0; i < 2; ++i) {
      ttreenode* category = root->getFirstChild();
      for (int j = 0; j < i; ++j) category = category->getNextSibling();
      category->setImageIndex(1);
      category->setSelectedIndex(1);
      category->setExpanded(i == 0);
      ttreenode* event = f.tree->Items().AddChild(category, "CPU解放時");
      event->setImageIndex(2);
      event->setSelectedIndex(2);
    }
    f.tree->setSelected(nullptr);
    show(f);
    if (cases.empty())
      cases = {
          {"the root's clock", eventpicture(eproot)},
          {"a category's folder", eventpicture(epcategory)},
          {"an event's loudspeaker", eventpicture(epevent)},
          {"the box of an open item", fltkpicture(probe.closeicon())},
          {"the box of a closed item", fltkpicture(probe.openicon())},
      };
    // No focus frame over the pictures.
    f.close->SetFocus();
    pump(200);
    trect c = f.ClientArea(), b = f.tree->BoundsRect();
    tpicture tree = pictureof(d, Window(f.Handle()), (c.left + b.left) * s, (c.top + b.top) * s, b.width() * s,
                              b.height() * s);
    ASSERT_GT(tree.width, 0);
    const unsigned long background = commonest(tree);
    if (s == 2) screenshot("tree-scale2");
    for (const auto& t : cases) {
      SCOPED_TRACE(t.what);
      EXPECT_GE(placesof(onbackground(t.picture, background, s), tree), 1);
    }
  }
}

// The tree's connecting lines are dotted in dots of the scale's size: at scale 2 every dot is
// a 2 x 2 block (the items have no captions, so no other pixel shares the lines' grey).
TEST_F(TreeAndSwatch, AtScaleTwoTheTreesLinesAreDottedInTwoByTwoDots) {
  struct tback {
    ~tback() { setdisplayscale(1); }
  } back;
  int lone[3] = {}, dots[3] = {};
  for (int s : {1, 2}) {
    SCOPED_TRACE(s);
    setdisplayscale(s);
    teditorform f(nullptr);
    f.tree->Items().Clear();
    ttreenode* root = f.tree->Items().AddChild(nullptr, "");
    for (int i = 0; i < 3; ++i) f.tree->Items().AddChild(f.tree->Items().AddChild(root, ""), "");
    f.tree->FullExpand();
    show(f);
    f.close->SetFocus();
    pump(200);
    trect c = f.ClientArea(), b = f.tree->BoundsRect();
    const int in = 3 * s;
    tpicture tree = pictureof(d, Window(f.Handle()), (c.left + b.left) * s + in, (c.top + b.top) * s + in,
                              b.width() * s - 2 * in, b.height() * s - 2 * in);
    ASSERT_GT(tree.width, 0);
    if (s == 2) screenshot("tree-lines-scale2");
    auto grey = [&](int x, int y) { return tree.inside(x, y) && tree.at(x, y) == 0x808080; };
    for (int y = 0; y < tree.height; ++y)
      for (int x = 0; x < tree.width; ++x) {
        if (!grey(x, y)) continue;
        ++dots[s];
        bool inblock = false;
        for (int dy : {-1, 0})
          for (int dx : {-1, 0})
            inblock = inblock || (grey(x + dx, y + dy) && grey(x + dx + 1, y + dy) && grey(x + dx, y + dy + 1) &&
                                  grey(x + dx + 1, y + dy + 1));
        lone[s] += !inblock;
      }
  }
  EXPECT_GT(dots[1], 20);
  EXPECT_EQ(lone[1], dots[1]);
  EXPECT_GT(dots[2], 4 * 20);
  EXPECT_EQ(lone[2], 0) << dots[2];
}
