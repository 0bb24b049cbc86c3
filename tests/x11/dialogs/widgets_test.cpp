// Dialog widgets on a real X server, drawn by FLTK over the form's picture.
#include "xdialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <functional>

#include "platform/ui/form.h"
#include "platform/ui/scale.h"
#include "platform/ui/timer.h"
#include "platform/ui/widgets.h"
#include "support/x11/pixels.h"

namespace {
struct tsampleform : tform {
  explicit tsampleform(tcomponent* owner) : tform(owner) {
    setCaption("Widgets");
    setBorderStyle(bsDialog);
    setClientWidth(360);
    setClientHeight(220);
    tfont f;
    f.setName("ＭＳ Ｐゴシック");
    f.setHeight(-12);
    setFont(f);
    label = new tlabel(this);
    label->SetBounds(10, 10, 0, 0);
    label->setCaption("実行要素(&E)");
    label->setParent(this);
    edit = new tedit(this);
    edit->SetBounds(100, 8, 200, 22);
    edit->setParent(this);
    label->FocusControl = edit;
    check = new tcheckbox(this);
    check->SetBounds(10, 40, 200, 20);
    check->setCaption("CPU負荷(&I)");
    check->setParent(this);
    combo = new tcombobox(this);
    combo->SetBounds(10, 70, 150, 22);
    combo->setParent(this);
    combo->setItems({"使用しない", "使用する"});
    combo->setItemIndex(0);
    ok = new tbutton(this);
    ok->SetBounds(270, 180, 80, 24);
    ok->setCaption("閉じる(&C)");
    ok->setDefault(true);
    ok->setCancel(true);
    ok->ModalResult = mrOk;
    ok->setParent(this);
    tfont under = Font();
    under.setStyle(fsUnderline);
    next = new tbutton(this);
    next->SetBounds(180, 180, 80, 24);
    next->setCaption("次へ(&N)");
    next->setFont(under);
    next->setParent(this);
    bar = new tstatusbar(this);
    bar->setPanels({{"", 50}});
    bar->setParent(this);
    AfterConstruction();
  }
  tlabel* label;
  tedit* edit;
  tcheckbox* check;
  tcombobox* combo;
  tbutton *ok, *next;
  tstatusbar* bar;
};
}  // namespace

// Driven like a user with xdotool: typing, accelerators, the mouse, a drop-down
// list, Tab and Enter.
TEST_F(XDialogs, WidgetsTakeTheUsersKeysAndClicks) {
  tsampleform f(nullptr);
  f.SetBounds(100, 100, f.Width(), f.Height());
  int edits = 0, picks = 0, clicks = 0, oks = 0;
  f.edit->OnChange = [&](tobject*) { ++edits; };
  f.combo->OnChange = [&](tobject*) { ++picks; };
  f.check->OnClick = [&](tobject*) { ++clicks; };
  f.ok->OnClick = [&](tobject*) { ++oks; };
  f.Show();
  Window w = Window(f.Handle());
  ASSERT_TRUE(framed(w));
  std::string id = activate(w);

  // Alt+E: the label's accelerator focuses the edit; typing goes into it.
  run("xdotool key --window " + id + " alt+e");
  ASSERT_TRUE(until([&] { return f.ActiveControl() == f.edit; }));
  run("xdotool type --delay 20 beep");
  EXPECT_TRUE(until([&] { return f.edit->Text() == "beep"; })) << f.edit->Text();
  EXPECT_EQ(edits, 4);

  // Alt+I ticks the check box; a click on it unticks it.
  run("xdotool key --window " + id + " alt+i");
  EXPECT_TRUE(until([&] { return f.check->Checked(); }));
  EXPECT_EQ(f.ActiveControl(), f.check);
  run("xdotool mousemove --window " + id + " 18 50 click 1");
  EXPECT_TRUE(until([&] { return !f.check->Checked(); }));
  EXPECT_EQ(clicks, 2);

  // The drop-down list: open it with a click, pick the second item with the keys.
  // The open list runs a loop of its own, so the keys come from a helper started first.
  std::string shot = std::string(QUELLIX_BINARY_DIR) + "/screenshots/widgets-dropdown.png";
  run("sh -c '(sleep 0.5; import -window root " + shot + "; xdotool key Down Return) >/dev/null 2>&1 &'");
  run("xdotool mousemove --window " + id + " 60 81 click 1");
  EXPECT_TRUE(until([&] { return f.combo->ItemIndex() == 1; })) << f.combo->ItemIndex();
  EXPECT_EQ(picks, 1);

  // Tab moves on to the button; its focus frame shows; Enter presses it.
  f.edit->SetFocus();
  run("xdotool key --window " + id + " Tab Tab Tab");
  EXPECT_TRUE(until([&] { return f.ActiveControl() == f.ok; }));
  pump(200);
  screenshot("widgets");
  run("xdotool key --window " + id + " Return");
  EXPECT_TRUE(until([&] { return oks == 1; }));
  EXPECT_EQ(f.ModalResult(), mrOk);
}

// A long list (the refresh rates) opens on the screen and a pick far from the
// current item arrives.
TEST_F(XDialogs, ALongListOpensOnScreen) {
  tsampleform f(nullptr);
  f.SetBounds(100, 500, f.Width(), f.Height());
  std::vector<std::string> rates;
  for (int i = 1; i <= 60; ++i) rates.push_back((i < 10 ? "0" : "") + std::to_string(i) + "fps");
  f.combo->setItems(rates);
  f.combo->setItemIndex(29);
  f.Show();
  Window w = Window(f.Handle());
  ASSERT_TRUE(framed(w));
  std::string id = activate(w);
  std::string shot = std::string(QUELLIX_BINARY_DIR) + "/screenshots/widgets-longlist.png";
  run("sh -c '(sleep 0.6; import -window root " + shot + "; xdotool key Down Down Down Return) >/dev/null 2>&1 &'");
  run("xdotool mousemove --window " + id + " 60 81 click 1");
  EXPECT_TRUE(until([&] { return f.combo->ItemIndex() == 32; })) << f.combo->ItemIndex();
  EXPECT_EQ(f.combo->Text(), "33fps");
  // Open again: eight rows around the chosen one, from "29fps"; a click on the first row picks it.
  run("sh -c '(sleep 0.6; xdotool mousemove --window " + id + " 60 98 click 1) >/dev/null 2>&1 &'");
  run("xdotool mousemove --window " + id + " 60 81 click 1");
  EXPECT_TRUE(until([&] { return f.combo->ItemIndex() == 28; })) << f.combo->ItemIndex();
  // Escape closes it without a change.
  run("sh -c '(sleep 0.6; xdotool key Escape) >/dev/null 2>&1 &'");
  run("xdotool mousemove --window " + id + " 60 81 click 1");
  pump(1200);
  EXPECT_EQ(f.combo->ItemIndex(), 28);
}

// A status bar draws its sunken panel whether it has panels or none (the event wizard's).
TEST_F(XDialogs, AStatusBarDrawsItsPanelsEvenWithoutAny) {
  for (bool withpanel : {true, false}) {
    SCOPED_TRACE(withpanel);
    tsampleform f(nullptr);
    if (!withpanel) f.bar->setPanels({});
    f.SetBounds(100, 100, f.Width(), f.Height());
    f.Show();
    Window w = Window(f.Handle());
    ASSERT_TRUE(until([&] { return viewable(w); }));
    trect c = f.ClientArea(), b = f.bar->BoundsRect();
    int x = c.left + b.left, y = c.top + b.top;
    // The sunken edge differs from the panel's face, taken in the middle of the bar.
    auto edges = [&] {
      XImage* img = XGetImage(d, w, x + b.width() / 2, y + b.height() / 2, 1, 1, AllPlanes, ZPixmap);
      if (!img) return -1;
      unsigned long face = XGetPixel(img, 0, 0) & 0xFFFFFF;
      XDestroyImage(img);
      return countpixels(w, x, y, b.width(), b.height(), [&](unsigned long p) { return p != face; });
    };
    EXPECT_TRUE(until([&] { return edges() > b.width(); })) << edges();
    if (!withpanel) screenshot("widgets-emptystatusbar");
  }
}

namespace {
// FLTK's row height of a list is protected: a derived class reads it.
struct tlistrows : Fl_Browser {
  static int rowheight(Fl_Browser* b) {
    auto full = &tlistrows::full_height;
    return b->size() > 0 ? (b->*full)() / b->size() : 0;
  }
};
}  // namespace

// An open list steps to its first and last rows with Home and End, and holds whole rows only:
// scrolled to its end, its top row is not cut in half.
TEST_F(XDialogs, AnOpenListTakesHomeAndEndAndShowsWholeRows) {
  tsampleform f(nullptr);
  f.SetBounds(100, 100, f.Width(), f.Height());
  std::vector<std::string> rates;
  for (int i = 1; i <= 60; ++i) rates.push_back((i < 10 ? "0" : "") + std::to_string(i) + "fps");
  f.combo->setItems(rates);
  f.combo->DropDownCount = 12;
  f.combo->setItemIndex(29);
  int inner = -1, rowh = -1;
  ttimer look(nullptr);
  look.setInterval(20);
  look.OnTimer = [&](tobject*) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (w->override() && w->children() == 1)
        if (auto* b = dynamic_cast<Fl_Browser*>(w->child(0))) {
          inner = b->h() - Fl::box_dh(b->box());
          rowh = tlistrows::rowheight(b);
        }
  };
  f.Show();
  Window w = Window(f.Handle());
  ASSERT_TRUE(framed(w));
  std::string id = activate(w);
  std::string shot = std::string(QUELLIX_BINARY_DIR) + "/screenshots/widgets-listend.png";
  struct {
    const char* key;
    int index;
  } cases[] = {{"End", 59}, {"Home", 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.key);
    run(std::string("sh -c '(sleep 0.6; xdotool key ") + c.key + "; sleep 0.3; " +
        (c.index ? "import -window root " + shot + "; " : std::string()) + "xdotool key Return) >/dev/null 2>&1 &'");
    run("xdotool mousemove --window " + id + " 60 81 click 1");
    EXPECT_TRUE(until([&] { return f.combo->ItemIndex() == c.index; })) << f.combo->ItemIndex();
  }
  ASSERT_GT(rowh, 0);
  EXPECT_EQ(inner, 12 * rowh);
}

// On a screen of twice the dots per inch the dialog shows twice as large: its window, its
// widgets where the pointer finds them, and its picture; the form still thinks in its own pixels.
TEST_F(XDialogs, AtScaleTwoADialogIsTwiceAsLargeAndItsWidgetsAreWhereTheyShow) {
  setdisplayscale(2);
  struct tback {
    ~tback() { setdisplayscale(1); }
  } back;
  tsampleform f(nullptr);
  f.SetBounds(50, 40, f.Width(), f.Height());
  int clicks = 0, formclicks = 0;
  f.check->OnClick = [&](tobject*) { ++clicks; };
  f.OnMouseDown = [&](tobject*, tmousebutton, tshiftstate, int x, int y) {
    // A click on the bare form arrives in the form's own pixels.
    if (x >= 300 && x < 310 && y >= 100 && y < 110) ++formclicks;
  };
  f.Show();
  Window w = Window(f.Handle());
  ASSERT_TRUE(framed(w));
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  EXPECT_EQ(a.width, 2 * f.Width());
  EXPECT_EQ(a.height, 2 * f.Height());
  EXPECT_EQ(f.ClientWidth(), 360);
  std::string id = std::to_string(w);
  run("xdotool windowactivate --sync " + id + " 2>&1");
  pump(200);
  screenshot("widgets-scale2");
  // The check box at (10, 40) 200 x 20 of the form is at (20, 80) 400 x 40 on the screen.
  run("xdotool mousemove --window " + id + " 36 100 click 1");
  EXPECT_TRUE(until([&] { return f.check->Checked(); }));
  EXPECT_EQ(clicks, 1);
  run("xdotool mousemove --window " + id + " 610 210 click 1");
  EXPECT_TRUE(until([&] { return formclicks == 1; }));
  // The form's own picture is enlarged: a pixel of the form is a 2 x 2 block.
  XImage* img = XGetImage(d, w, 600, 300, 2, 2, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  unsigned long p = XGetPixel(img, 0, 0);
  EXPECT_EQ(XGetPixel(img, 1, 0), p);
  EXPECT_EQ(XGetPixel(img, 0, 1), p);
  EXPECT_EQ(XGetPixel(img, 1, 1), p);
  XDestroyImage(img);
}

namespace {
// The sample form with a sunken frame and its check box ticked, shown at a scale,
// as a picture of its client window.
struct tshownsample {
  tsampleform form{nullptr};
  tbevel* frame = new tbevel(&form);
  tpicture picture;
};

// A rectangle of the form, in the form's own pixels, on the screen at scale k.
XRectangle onscreen(tform& f, twidget* w, int k) {
  trect c = f.ClientArea(), b = w->BoundsRect();
  return {short((c.left + b.left) * k), short((c.top + b.top) * k), (unsigned short)(b.width() * k),
          (unsigned short)(b.height() * k)};
}

// Rows from the top of r, in its middle column, that are of colour c.
int rowsof(const tpicture& p, XRectangle r, unsigned long c, int from = 0) {
  int n = 0;
  while (from + n < r.height && p.at(r.x + r.width / 2, r.y + from + n) == c) ++n;
  return n;
}
}  // namespace

// The marks and frames the dialogs' widgets draw themselves are as much larger as
// the text at scale 2: check boxes and sunken frames are their pictures at scale 1
// enlarged, outlines and lines as thick as the scale, the list box's arrow twice as wide.
TEST_F(XDialogs, AtScaleTwoTheWidgetsOwnMarksAndFramesAreTwiceAsLarge) {
  struct tback {
    ~tback() { setdisplayscale(1); }
  } back;
  std::unique_ptr<tshownsample> shown[3];
  for (int s : {1, 2}) {
    setdisplayscale(s);
    auto& t = shown[s];
    t = std::make_unique<tshownsample>();
    t->frame->setShape(bsFrame);
    t->frame->SetBounds(200, 100, 60, 40);
    t->frame->setParent(&t->form);
    t->form.check->setChecked(true);
    t->form.SetBounds(50, 40, t->form.Width(), t->form.Height());
    t->form.Show();
    Window w = Window(t->form.Handle());
    ASSERT_TRUE(framed(w));
    // No focus frame on the parts looked at.
    t->form.edit->SetFocus();
    pump(300);
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    t->picture = pictureof(d, w, 0, 0, a.width, a.height);
    ASSERT_GT(t->picture.width, 0);
    if (s == 2) screenshot("widgets-marks-scale2");
    t->form.Hide();
  }
  auto box = [&](int s) {
    // FLTK's check box: as high as the caption's text (12 pixels at scale 1), 2 pixels in.
    XRectangle r = onscreen(shown[s]->form, shown[s]->form.check, s);
    const int side = 12 * s;
    return shown[s]->picture.part(r.x + 2, r.y + (r.height - side) / 2, side, side);
  };
  auto frame = [&](int s) {
    XRectangle r = onscreen(shown[s]->form, shown[s]->frame, s);
    return shown[s]->picture.part(r.x, r.y, r.width, r.height);
  };
  struct {
    const char* what;
    std::function<tpicture(int)> at;
  } pictures[] = {{"the ticked check box", box}, {"the sunken frame", frame}};
  for (const auto& c : pictures) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(enlargedfrom(c.at(2), c.at(1), 2));
  }
  auto outline = [&](int s) {
    return rowsof(shown[s]->picture, onscreen(shown[s]->form, shown[s]->form.ok, s), 0x000000);
  };
  auto inset = [&](int s) {
    // The bar's face, then its panel's sunken edge.
    XRectangle r = onscreen(shown[s]->form, shown[s]->form.bar, s);
    return rowsof(shown[s]->picture, r, shown[s]->picture.at(r.x + r.width / 2, r.y));
  };
  auto underline = [&](int s) {
    // The underlined font's line: rows with a dark run across most of the caption.
    XRectangle r = onscreen(shown[s]->form, shown[s]->form.next, s);
    const tpicture& p = shown[s]->picture;
    int rows = 0;
    for (int y = r.y + 4 * s; y < r.y + r.height - 4 * s; ++y) {
      int run = 0, longest = 0;
      for (int x = r.x + 4 * s; x < r.x + r.width - 4 * s; ++x) {
        run = p.at(x, y) == 0x000000 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
      rows += longest > r.width / 3;
    }
    return rows;
  };
  auto arrow = [&](int s) {
    // The widest dark run in the right quarter of the list box: the arrow button's lower edge.
    XRectangle r = onscreen(shown[s]->form, shown[s]->form.combo, s);
    const tpicture& p = shown[s]->picture;
    int longest = 0;
    for (int y = r.y + 2; y < r.y + r.height - 2; ++y) {
      int run = 0;
      for (int x = r.x + r.width * 3 / 4; x < r.x + r.width - 2; ++x) {
        run = p.at(x, y) == 0x000000 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    return longest;
  };
  struct {
    const char* what;
    std::function<int(int)> at;
  } sizes[] = {{"the default button's outline", outline},
               {"the status bar panel's place", inset},
               {"the underlined font's line", underline},
               {"the list box's arrow button", arrow}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.what);
    EXPECT_GT(c.at(1), 0);
    EXPECT_EQ(c.at(2), 2 * c.at(1));
  }
}

// The open list's scroll bar is twice as wide at scale 2.
TEST_F(XDialogs, AtScaleTwoAnOpenListsScrollBarIsTwiceAsWide) {
  setdisplayscale(2);
  struct tback {
    ~tback() { setdisplayscale(1); }
  } back;
  tsampleform f(nullptr);
  std::vector<std::string> rates;
  for (int i = 1; i <= 60; ++i) rates.push_back(std::to_string(i) + "fps");
  f.combo->setItems(rates);
  f.combo->setItemIndex(0);
  int bar = -1;
  ttimer look(nullptr);
  look.setInterval(20);
  look.OnTimer = [&](tobject*) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (w->override() && w->children() == 1)
        if (auto* b = dynamic_cast<Fl_Browser*>(w->child(0))) bar = b->scrollbar_size();
  };
  f.SetBounds(50, 40, f.Width(), f.Height());
  f.Show();
  Window w = Window(f.Handle());
  ASSERT_TRUE(framed(w));
  std::string id = activate(w);
  run("sh -c '(sleep 0.6; xdotool key Escape) >/dev/null 2>&1 &'");
  run("xdotool mousemove --window " + id + " 120 162 click 1");
  EXPECT_TRUE(until([&] { return bar >= 0; }));
  EXPECT_EQ(bar, 2 * Fl::scrollbar_size());
}
