/*
 * Checks when a see-through window photographs the desktop behind it and what it shows between its
 * panels. The snapshot is taken by the first paint after showing, renewed by moves, resizes and
 * settings messages while shown, and left alone while hidden. Expected colours come from the fake
 * wallpaper at screen coordinates: the window's corner, plus its four-pixel frame, plus the client
 * position. Under a compositor the gaps are cut out of the window's shape instead.
 */
#include "surface/transparentform.h"

#include "platform/ui/messages.h"
#include "transparentfixture.h"

namespace {

class tpane : public ttransparentform {
 public:
  tpane() : ttransparentform(nullptr) {
    setname("pane");
    SetBounds(300, 200, 100, 40);
  }
  // C++ does not call this hook by itself, so it is run here, while the tpane part still exists;
  // make() does the same for AfterConstruction.
  ~tpane() override { BeforeDestruction(); }
};

class TransparentForm : public transparentfixture {
 protected:
  std::unique_ptr<tpane> make() {
    auto f = std::make_unique<tpane>();
    addpanels(*f);
    f->AfterConstruction();
    return f;
  }
  tcolor snapshotat(tpane& f, int x, int y) { return pixelof(f.background()->View(), x, y); }
};

TEST_F(TransparentForm, IsABorderlessSizeableWindowWhoseFirstPaintOnScreenTakesTheSnapshot) {
  auto f = make();
  EXPECT_TRUE(f->Popup());
  EXPECT_EQ(f->FrameWidth(), SM_CXFRAME);
  EXPECT_FALSE(theadlesswindow::of(f->Handle())->decorated);
  EXPECT_TRUE(f->backgrounddirty);
  EXPECT_TRUE(f->background()->GetEmpty());
  EXPECT_EQ(f->panelbackground(), f->background());
  EXPECT_EQ(f->panelsurface(), nullptr);
  f->Show();
  EXPECT_FALSE(f->backgrounddirty);
  EXPECT_EQ(f->background()->GetWidth(), f->ClientWidth());
  EXPECT_EQ(f->background()->GetHeight(), f->ClientHeight());
  // Client 10, 10 of a window at 300, 200 with a four-pixel frame is 314, 214 on the screen.
  EXPECT_EQ(snapshotat(*f, 10, 10), wallpaperdouble.colourat(314, 214));
}

TEST_F(TransparentForm, AHiddenWindowTakesNoSnapshotOnMoveOrResizeButTheFirstPaintAfterShowingDoes) {
  auto f = make();
  f->SetBounds(20, 30, 120, 50);
  f->setWidth(130);
  EXPECT_TRUE(f->background()->GetEmpty());
  f->Show();
  // The width of 130 less four pixels of frame on either side.
  EXPECT_EQ(f->background()->GetWidth(), 122);
  EXPECT_EQ(snapshotat(*f, 3, 3), wallpaperdouble.colourat(27, 37));
}

// Whatever changed while it was hidden, a window shown again takes a new snapshot:
// a move, or a new wallpaper nobody announced.
TEST_F(TransparentForm, ShownASecondTimeItTakesANewSnapshot) {
  // The first case moves the hidden window from 300 to 40; the second changes only the wallpaper
  // and sends no notice, so that showing is the only cause for a new snapshot.
  struct {
    int dx, generation;
  } cases[] = {{-260, 0}, {0, 6}};
  auto f = make();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generation);
    wallpaperdouble.generation = 0;
    f->Show();
    // Gives each round a known, current snapshot, whatever the round before left behind.
    f->recapturebackground();
    ASSERT_EQ(snapshotat(*f, 3, 3), wallpaperdouble.colourat(f->Left() + 7, f->Top() + 7));
    f->Hide();
    f->SetBounds(f->Left() + c.dx, f->Top(), f->Width(), f->Height());
    wallpaperdouble.generation = c.generation;
    f->Show();
    EXPECT_EQ(snapshotat(*f, 3, 3), wallpaperdouble.colourat(f->Left() + 7, f->Top() + 7));
  }
}

TEST_F(TransparentForm, MoveResizeAndSettingsChangeRenewTheSnapshotWhileShown) {
  auto f = make();
  f->Show();
  f->SetBounds(500, 100, f->Width(), f->Height());
  EXPECT_EQ(snapshotat(*f, 3, 3), wallpaperdouble.colourat(507, 107));
  f->setWidth(150);
  EXPECT_EQ(f->background()->GetWidth(), 142);
  EXPECT_EQ(snapshotat(*f, 140, 3), wallpaperdouble.colourat(644, 107));
  // The wallpaper changes before the message, so a snapshot that was not renewed would still hold
  // the old colours.
  wallpaperdouble.generation = 2;
  f->receivemessage(WM_WININICHANGE, 0, 0);
  EXPECT_EQ(snapshotat(*f, 3, 3), wallpaperdouble.colourat(507, 107));
}

TEST_F(TransparentForm, CaptureGivesEveryControlItsOwnVisibilityBack) {
  auto f = make();
  f->Show();
  // Both panels are set against their state from the fixture, so a capture that showed all of
  // them, or went back to the first state, would fail.
  panels[2]->setVisible(false);
  panels[1]->setVisible(true);
  f->capturebackground();
  EXPECT_TRUE(panels[0]->Visible());
  EXPECT_TRUE(panels[1]->Visible());
  EXPECT_FALSE(panels[2]->Visible());
  // This point lies inside the second panel, visible by now: finding wallpaper there proves that
  // panels stay out of the snapshot.
  EXPECT_EQ(snapshotat(*f, 33, 3), wallpaperdouble.colourat(337, 207));
}

TEST_F(TransparentForm, TheEraseStepAlwaysPaintsTheDesktopEvenBesideAHarluneSurface) {
  auto f = make();
  f->Show();
  ws.createwindow("Harlune Surface");
  tpixelview v = f->ClientView();
  // The loud fill exposes a pixel that the erase step leaves out. The point read below, 85, 30,
  // lies under the panels, which end at y 20.
  fillpixels(v, {0, 0, v.width, v.height}, clFuchsia);
  EXPECT_EQ(f->receivemessage(WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(pixelof(v, 85, 30), wallpaperdouble.colourat(389, 234));
}

TEST_F(TransparentForm, UnderACompositorOnlyTheFrameAndTheShownPanelsAreInTheWindowsShape) {
  auto f = make();
  f->Show();
  desk.compositor = true;
  desk.notify(dccompositor);
  ASSERT_TRUE(f->Translucent());
  const std::vector<trect>& shape = theadlesswindow::of(f->Handle())->shape;
  const trect c = f->ClientArea();
  auto within = [&](int x, int y) {
    for (const trect& r : shape)
      if (r.contains(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(within(0, 0));                                                   // the sizing frame
  EXPECT_TRUE(within(c.left + panels[0]->Left(), c.top + panels[0]->Top()));  // a shown panel
  EXPECT_FALSE(within(c.left + panels[1]->Left(), c.top + panels[1]->Top()));  // a hidden one
  // The client corner is a gap because the first panel starts two pixels further in.
  EXPECT_FALSE(within(c.left, c.top));                                          // the gaps
  desk.compositor = false;
  desk.notify(dccompositor);
  // The window is looked up again because its handle may have changed with the compositor, which
  // would leave the reference above pointing at the old one.
  EXPECT_TRUE(theadlesswindow::of(f->Handle())->shape.empty());
}

}  // namespace
