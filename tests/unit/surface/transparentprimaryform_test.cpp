#include "surface/transparentprimaryform.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/messages.h"
#include "surface/bitmapex.h"
#include "util/systemhelpers.h"
#include "transparentfixture.h"

namespace {

// The main window's base as the main window uses it: its mode is chosen in
// OnCreate, after loading.
class tstrip : public ttransparentprimaryform {
 public:
  tstrip(bool tervo, std::int64_t host) : ttransparentprimaryform(nullptr) {
    setname("mainform");
    sharedname = "Quellix";
    surfaceid = 0;
    framelabel = "QL Frame";
    SetBounds(40, 76, 100, 30);
    OnCreate = [this, tervo](tobject*) {
      tervomode = tervo;
      for (int i = 0; i < componentcount(); ++i)
        if (auto* p = dynamic_cast<tgaugepanel*>(component(i))) p->SurfaceMode = tervo;
    };
    SetTervoSurfaceWnd(host);
  }
  ~tstrip() override { BeforeDestruction(); }
  using ttransparentprimaryform::EraseBackground;
};

class TransparentPrimaryForm : public transparentfixture {
 protected:
  std::unique_ptr<tstrip> make(bool tervo, bool withpanels = false, std::int64_t to = -2) {
    auto f = std::make_unique<tstrip>(tervo, to == -2 ? std::int64_t(host) : to);
    if (withpanels) addpanels(*f);
    f->AfterConstruction();
    return f;
  }
};

TEST_F(TransparentPrimaryForm, TervoStartCreatesTheBlockAndTellsTheHostSizeAndPlace) {
  auto f = make(true);
  ASSERT_EQ(f->Width(), 100);
  ASSERT_EQ(f->Height(), 30);
  EXPECT_EQ(f->surfacesize, 9000);
  EXPECT_EQ(f->surface->ImageSize(), 9000);
  EXPECT_EQ(f->surface->BitCount(), 24);
  EXPECT_TRUE(f->surfacemapped);
  ASSERT_EQ(hostside.messages(), (std::vector<unsigned>{FM_SURFACERELEASED, FM_SURFACECREATED, FM_SURFACEMOVED}));
  EXPECT_EQ(hostside.seen[1].lparam, 6553630);
  EXPECT_EQ(hostside.seen[1].blocksize, 9000u);
  EXPECT_EQ(hostside.seen[2].lparam, 40 * 65536 + 76);
  // wparam is the surface id, lparam 0 on release.
  auto log = ws.messagesto(host);
  ASSERT_EQ(log.size(), 3u);
  for (auto& e : log) EXPECT_EQ(e.wparam, 0u);
  EXPECT_EQ(log[0].lparam, 0);
}

TEST_F(TransparentPrimaryForm, EveryResizeReleasesThenCreatesOnceWithTheBlockClosedBetween) {
  auto f = make(true);
  hostside.seen.clear();
  f->setWidth(101);
  ASSERT_EQ(hostside.messages(), (std::vector<unsigned>{FM_SURFACERELEASED, FM_SURFACECREATED}));
  // The old block still exists while the host lets go of it; the new one has the new size.
  EXPECT_EQ(hostside.seen[0].blocksize, 9000u);
  EXPECT_EQ(hostside.seen[1].blocksize, std::size_t(304 * 30));
  EXPECT_EQ(hostside.seen[1].lparam, 101 * 65536 + 30);
  EXPECT_EQ(f->surfacesize, 304 * 30);
  hostside.seen.clear();
  f->SetBounds(f->Left(), f->Top(), 50, 20);
  EXPECT_EQ(hostside.messages(), (std::vector<unsigned>{FM_SURFACERELEASED, FM_SURFACECREATED}));
  EXPECT_EQ(hostside.seen[1].lparam, 50 * 65536 + 20);
}

TEST_F(TransparentPrimaryForm, AMoveTellsTheHostTheOuterCornerWithTheBorrowOfANegativeTop) {
  auto f = make(true);
  hostside.seen.clear();
  f->SetBounds(10, -5, f->Width(), f->Height());
  ASSERT_EQ(hostside.messages(), (std::vector<unsigned>{FM_SURFACEMOVED}));
  EXPECT_EQ(hostside.seen[0].lparam, 655355);
}

TEST_F(TransparentPrimaryForm, DestructionReleasesOnceAndCreatesNothing) {
  auto f = make(true);
  hostside.seen.clear();
  f.reset();
  ASSERT_EQ(hostside.messages(), (std::vector<unsigned>{FM_SURFACERELEASED}));
  EXPECT_EQ(hostside.seen[0].blocksize, 9000u);
  EXPECT_EQ(tsharedmemory::open("QuellixSurface"), nullptr);
}

TEST_F(TransparentPrimaryForm, ToggleLabelTwiceLeavesTheTabAsItWasWithTwoRecreations) {
  auto f = make(true);
  bool before = f->labeltabvisible;
  hostside.seen.clear();
  ws.clearlog();
  f->receivemessage(FM_SURFACETOGGLELABEL, 0, 0);
  EXPECT_EQ(f->labeltabvisible, !before);
  loop.advance(ttransparentprimaryform::recapturedelayms);
  f->receivemessage(FM_SURFACETOGGLELABEL, 0, 0);
  EXPECT_EQ(f->labeltabvisible, before);
  loop.advance(ttransparentprimaryform::recapturedelayms);
  EXPECT_EQ(hostside.messages(), (std::vector<unsigned>{FM_SURFACERELEASED, FM_SURFACECREATED, FM_SURFACERELEASED,
                                                         FM_SURFACECREATED}));
  int foregrounds = 0;
  for (auto& e : ws.log()) foregrounds += e.call == tfakewindowsystem::foreground && e.window == f->Handle();
  EXPECT_EQ(foregrounds, 2);
  EXPECT_EQ(ws.getforegroundwindow(), f->Handle());
}

TEST_F(TransparentPrimaryForm, ShowLabelSetsTheTabAndActivateOnlyBringsToFront) {
  auto f = make(true);
  // A host is known, so the tab starts hidden.
  EXPECT_FALSE(f->labeltabvisible);
  hostside.seen.clear();
  f->receivemessage(FM_SURFACEACTIVATE, 0, 0);
  EXPECT_TRUE(hostside.seen.empty());
  EXPECT_EQ(ws.getforegroundwindow(), f->Handle());
  f->receivemessage(FM_SURFACESHOWLABEL, 0, 0);
  EXPECT_TRUE(f->labeltabvisible);
  loop.advance(ttransparentprimaryform::recapturedelayms);
  EXPECT_EQ(hostside.messages(), (std::vector<unsigned>{FM_SURFACERELEASED, FM_SURFACECREATED}));
  // The outline now has the tab as its first rectangle.
  EXPECT_EQ(f->OutlineRects().size(), 5u);
}

// A burst of label messages makes the surface once, a moment later; the tab
// follows every message at once.
TEST_F(TransparentPrimaryForm, ABurstOfLabelMessagesMakesTheSurfaceOnce) {
  auto f = make(true);
  hostside.seen.clear();
  for (int i = 0; i < 1000; ++i) f->receivemessage(i % 2 ? FM_SURFACESHOWLABEL : FM_SURFACETOGGLELABEL, 0, 0);
  EXPECT_TRUE(f->labeltabvisible);
  EXPECT_TRUE(hostside.seen.empty()) << "made at once, not from the loop";
  loop.advance(ttransparentprimaryform::recapturedelayms - 1);
  EXPECT_TRUE(hostside.seen.empty());
  loop.advance(1);
  EXPECT_EQ(hostside.messages(), (std::vector<unsigned>{FM_SURFACERELEASED, FM_SURFACECREATED}));
  loop.advance(10 * ttransparentprimaryform::recapturedelayms);
  EXPECT_EQ(hostside.seen.size(), 2u);
}

// Outside Tervo mode there is no host to show a tab for: the messages change
// nothing and cost nothing.
TEST_F(TransparentPrimaryForm, OutsideTervoModeTheLabelMessagesDoNothing) {
  auto f = make(false, true);
  f->Show();
  loop.advance(1000);
  const bool before = f->labeltabvisible;
  const int paints = wallpaperdouble.paints;
  ws.setforegroundwindow(host);
  for (unsigned msg : {FM_SURFACETOGGLELABEL, FM_SURFACESHOWLABEL}) f->receivemessage(msg, 0, 0);
  loop.advance(1000);
  EXPECT_EQ(f->labeltabvisible, before);
  EXPECT_EQ(wallpaperdouble.paints, paints) << "the desktop was read again";
  EXPECT_EQ(ws.getforegroundwindow(), host);
}

// Whatever asks for a recapture, the desktop is read once, a moment later, and
// the snapshot then shows the desktop as it is.
TEST_F(TransparentPrimaryForm, RequestedRecapturesJoinIntoOneFromTheLoop) {
  auto f = make(false, true);
  f->Show();
  loop.advance(1000);
  wallpaperdouble.generation = 7;
  const int paints = wallpaperdouble.paints;
  for (int i = 0; i < 1000; ++i) f->requestrecapture();
  EXPECT_EQ(wallpaperdouble.paints, paints);
  EXPECT_NE(pixelof(f->background()->View(), 3, 4), wallpaperdouble.colourat(47, 84));
  loop.advance(ttransparentprimaryform::recapturedelayms);
  EXPECT_EQ(pixelof(f->background()->View(), 3, 4), wallpaperdouble.colourat(47, 84));
  EXPECT_EQ(wallpaperdouble.paints, paints + 1);
  loop.advance(10 * ttransparentprimaryform::recapturedelayms);
  EXPECT_EQ(wallpaperdouble.paints, paints + 1);
  // A recapture that runs meanwhile for another reason takes the request with it.
  f->requestrecapture();
  f->recapturebackground();
  loop.advance(10 * ttransparentprimaryform::recapturedelayms);
  EXPECT_EQ(wallpaperdouble.paints, paints + 2);
}

// A new size while shown is a new piece of desktop: the snapshot is taken again.
TEST_F(TransparentPrimaryForm, AResizeWhileShownRecaptures) {
  auto f = make(false, true);
  f->Show();
  loop.advance(1000);
  wallpaperdouble.generation = 4;
  f->SetBounds(f->Left(), f->Top(), f->Width() + 20, f->Height() + 6);
  EXPECT_EQ(f->background()->GetWidth(), f->ClientWidth());
  EXPECT_EQ(pixelof(f->background()->View(), 3, 4), wallpaperdouble.colourat(47, 84));
  EXPECT_EQ(pixelof(f->background()->View(), f->ClientWidth() - 1, f->ClientHeight() - 1),
            wallpaperdouble.colourat(44 + f->ClientWidth() - 1, 80 + f->ClientHeight() - 1));
}

TEST_F(TransparentPrimaryForm, TheRefreshCopiesThePictureAndNeverMoreThanTheBlockHolds) {
  auto f = make(true);
  auto block = tsharedmemory::open("QuellixSurface");
  ASSERT_NE(block, nullptr);
  f->copysurface();
  EXPECT_EQ(std::memcmp(block->data(), f->surface->Bits(), 9000), 0);
  // The rows are bottom-up: the block starts with the bottom row, left black;
  // the row above it is white but for its last pixel.
  EXPECT_EQ(block->data()[0], 0x00);
  EXPECT_EQ(block->data()[300], 0xFF);
  EXPECT_EQ(block->data()[300 + 3 * 99], 0x00);
  // A size that claims more than the picture or the block: only what they hold is copied.
  f->surfacesize = 1 << 24;
  f->copysurface();
  f->surfacemapping.release();
  f->surfacemapped = true;
  f->copysurface();
}

TEST_F(TransparentPrimaryForm, ALargerBlockAnotherHolderKeepsGetsThePictureAndNothingMore) {
  // Another holder keeps a larger block under the name: the form shares it at its real size.
  auto left = tsharedmemory::create("QuellixSurface", 20000);
  ASSERT_NE(left, nullptr);
  std::vector<std::uint8_t> marks(20000, 0xEE);
  ASSERT_EQ(left->write(0, marks.data(), marks.size()), marks.size());
  auto f = make(true);
  ASSERT_EQ(f->surfacesize, 9000);
  ASSERT_EQ(f->surfacemapping.size(), 20000u);
  f->copysurface();
  std::vector<std::uint8_t> now(20000);
  ASSERT_EQ(left->read(0, now.data(), now.size()), now.size());
  EXPECT_EQ(std::memcmp(now.data(), f->surface->Bits(), 9000), 0);
  EXPECT_EQ(std::count(now.begin() + 9000, now.end(), 0xEE), 11000) << "bytes past the picture were written";
}

TEST_F(TransparentPrimaryForm, WithoutAHostTheMessagesGoNowhereAndTheBlockIsKept) {
  auto f = make(true, false, -1);
  EXPECT_TRUE(f->labeltabvisible);
  EXPECT_TRUE(ws.messagesto(host).empty());
  EXPECT_TRUE(f->surfacemapped);
  ASSERT_NE(tsharedmemory::open("QuellixSurface"), nullptr);
}

TEST_F(TransparentPrimaryForm, AHostThatDiedIsNoFault) {
  auto f = make(true);
  ws.unregisterreceiver(host);
  ws.destroywindow(host);
  f->setWidth(120);
  f->SetBounds(5, 6, 120, 30);
  EXPECT_TRUE(f->surfacemapped);
  EXPECT_EQ(f->surfacesize, surfacestride(120) * 30);
  f.reset();
}

TEST_F(TransparentPrimaryForm, TheSurfaceIsWhiteButItsLastColumnAndRowAndPanelsPaintIntoIt) {
  auto f = make(true, true);
  tbitmapex& s = *f->surface;
  EXPECT_EQ(s.GetPixel(60, 25), clWhite);
  EXPECT_EQ(s.GetPixel(99, 10), clBlack);
  EXPECT_EQ(s.GetPixel(10, 29), clBlack);
  // The first panel painted itself at its own place: its frame is not white.
  EXPECT_NE(s.GetPixel(2, 2), clWhite);
  // The hidden one did not.
  EXPECT_EQ(s.GetPixel(45, 10), clWhite);
  // Tervo mode takes no snapshot.
  f->capturebackground();
  EXPECT_TRUE(f->background()->GetEmpty());
}

TEST_F(TransparentPrimaryForm, DesktopModeShowsTheDesktopAndTheFirstPaintTakesTheSnapshot) {
  auto f = make(false, true);
  EXPECT_TRUE(f->backgrounddirty);
  EXPECT_TRUE(f->background()->GetEmpty());
  EXPECT_TRUE(ws.messagesto(host).empty());
  EXPECT_FALSE(f->surfacemapped);
  f->Show();
  EXPECT_FALSE(f->backgrounddirty);
  tbitmap* b = f->background();
  ASSERT_EQ(b->GetWidth(), f->ClientWidth());
  // The client area begins inside the four-pixel frame.
  EXPECT_EQ(pixelof(b->View(), 0, 0), wallpaperdouble.colourat(44, 80));
  EXPECT_EQ(pixelof(b->View(), 5, 5), wallpaperdouble.colourat(49, 85));
  // Between panels the window shows the desktop.
  EXPECT_EQ(pixelof(f->ClientView(), 1, 10), wallpaperdouble.colourat(45, 90));
}

TEST_F(TransparentPrimaryForm, CaptureGivesEveryControlItsOwnVisibilityBack) {
  auto f = make(false, true);
  f->Show();
  f->capturebackground();
  EXPECT_TRUE(panels[0]->Visible());
  EXPECT_FALSE(panels[1]->Visible());
  EXPECT_TRUE(panels[2]->Visible());
  // The snapshot has no panel in it.
  EXPECT_EQ(pixelof(f->background()->View(), 2, 2), wallpaperdouble.colourat(46, 82));
}

TEST_F(TransparentPrimaryForm, AMoveWhileShownAndANewWallpaperRecapture) {
  auto f = make(false, true);
  f->Show();
  f->SetBounds(200, 300, f->Width(), f->Height());
  EXPECT_EQ(pixelof(f->background()->View(), 3, 4), wallpaperdouble.colourat(207, 308));
  wallpaperdouble.generation = 3;
  desk.notify(dcwallpaper);
  EXPECT_EQ(pixelof(f->background()->View(), 3, 4), wallpaperdouble.colourat(207, 308));
  // Hidden, a move takes no snapshot; showing the window again takes one.
  f->Hide();
  f->SetBounds(10, 10, f->Width(), f->Height());
  EXPECT_EQ(pixelof(f->background()->View(), 3, 4), wallpaperdouble.colourat(207, 308));
  f->Show();
  EXPECT_EQ(pixelof(f->background()->View(), 3, 4), wallpaperdouble.colourat(17, 18));
}

TEST_F(TransparentPrimaryForm, WhileAHarluneSurfaceExistsTheEraseStepPaintsNothing) {
  auto f = make(false);
  f->Show();
  hwnd harlune = ws.createwindow("Harlune Surface - desktop");
  tpixelview v = f->ClientView();
  fillpixels(v, {0, 0, v.width, v.height}, clFuchsia);
  EXPECT_EQ(f->receivemessage(WM_ERASEBKGND, 0, 0), 0);
  EXPECT_EQ(pixelof(v, 10, 10), clFuchsia);
  ws.destroywindow(harlune);
  EXPECT_EQ(f->receivemessage(WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(pixelof(v, 10, 10), wallpaperdouble.colourat(54, 90));
}

TEST_F(TransparentPrimaryForm, TervoModeErasesWithTheFormsColour) {
  auto f = make(true);
  f->setColor(clLime);
  EXPECT_EQ(f->receivemessage(WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(pixelof(f->ClientView(), 10, 10), clLime);
}

// Under a compositing manager the strip's see-through parts carry their
// transparency instead of a snapshot of the wallpaper.
class UnderACompositor : public TransparentPrimaryForm {
 protected:
  void compositor(bool on) {
    desk.compositor = on;
    desk.notify(dccompositor);
  }
  struct tpixel {
    std::uint8_t b, g, r, seethrough;
  };
  static tpixel at(const tpixelview& v, int x, int y) {
    const std::uint8_t* p = v.row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

TEST_F(UnderACompositor, TheStripTakesATranslucentWindowAndNamesItInItsHandleBlock) {
  auto f = make(false, true);
  f->Show();
  const hwnd plain = f->Handle();
  EXPECT_FALSE(f->Translucent());
  compositor(true);
  ASSERT_TRUE(f->Translucent());
  EXPECT_NE(f->Handle(), plain);
  EXPECT_TRUE(theadlesswindow::of(f->Handle())->alpha);
  EXPECT_TRUE(theadlesswindow::of(f->Handle())->visible);
  EXPECT_FALSE(ws.iswindow(plain));
  EXPECT_EQ(readhandleblock("QuellixHWnd"), std::int64_t(f->Handle()));
  // Family messages reach the new window.
  ws.setforegroundwindow(host);
  ws.sendmessage(f->Handle(), FM_SURFACEACTIVATE, 0, 0);
  EXPECT_EQ(ws.getforegroundwindow(), f->Handle());
  // Place and look are the same windows apart.
  EXPECT_EQ(f->Left(), 40);
  EXPECT_EQ(f->Top(), 76);
  compositor(false);
  EXPECT_FALSE(f->Translucent());
  EXPECT_FALSE(theadlesswindow::of(f->Handle())->alpha);
  EXPECT_EQ(readhandleblock("QuellixHWnd"), std::int64_t(f->Handle()));
}

TEST_F(UnderACompositor, NoWallpaperIsReadWhileTranslucentNotEvenOnAMoveAndTheSnapshotComesBackAfter) {
  auto f = make(false, true);
  f->Show();
  compositor(true);
  const int paints = wallpaperdouble.paints;
  f->SetBounds(300, 200, f->Width(), f->Height());
  f->Repaint();
  EXPECT_EQ(wallpaperdouble.paints, paints);
  // The gaps are wholly see-through.
  tpixel gap = at(f->ClientView(), 1, 1);
  EXPECT_EQ(gap.seethrough, 255);
  EXPECT_EQ(gap.r + gap.g + gap.b, 0);
  // The compositor goes: the desktop beneath the window's place of now.
  compositor(false);
  EXPECT_GT(wallpaperdouble.paints, paints);
  EXPECT_EQ(at(f->ClientView(), 1, 1).seethrough, 0);
  EXPECT_EQ(pixelof(f->ClientView(), 1, 1), wallpaperdouble.colourat(305, 205));
  EXPECT_EQ(pixelof(f->background()->View(), 1, 1), wallpaperdouble.colourat(305, 205));
}

TEST_F(UnderACompositor, WithoutA32BitVisualOrInTervoModeTheWindowStaysPlain) {
  {
    theadlesswindow::alphavisual = false;
    auto f = make(false, true);
    f->Show();
    const hwnd plain = f->Handle();
    compositor(true);
    theadlesswindow::alphavisual = true;
    EXPECT_FALSE(f->Translucent());
    EXPECT_EQ(f->Handle(), plain);
    EXPECT_EQ(pixelof(f->ClientView(), 1, 1), wallpaperdouble.colourat(45, 81));
  }
  compositor(false);
  auto f = make(true);
  f->Show();
  const hwnd plain = f->Handle();
  compositor(true);
  EXPECT_FALSE(f->Translucent());
  EXPECT_EQ(f->Handle(), plain);
}

// The gaps show what lies beneath as holes in the window: the server shows them so in the
// moment between the compositor's end and the plain picture, when it shows the window's own
// pixels, which are black where see-through.
TEST_F(UnderACompositor, TheGapsAreLeftOutOfTheTranslucentWindowsShapeUntilThePlainPictureIsShown) {
  auto f = make(false, true);
  f->Show();
  EXPECT_EQ(theadlesswindow::of(f->Handle())->shapecalls, 0);
  compositor(true);
  theadlesswindow* w = theadlesswindow::of(f->Handle());
  const trect c = f->ClientArea();
  const int width = f->Width(), height = f->Height();
  ASSERT_GT(c.left, 0);
  std::vector<trect> frame{{0, 0, width, c.top},
                           {0, c.bottom, width, height},
                           {0, c.top, c.left, c.bottom},
                           {c.right, c.top, width, c.bottom}};
  auto panel = [&](int i) {
    return trect{c.left + panels[i]->Left(), c.top + panels[i]->Top(), c.left + panels[i]->Left() + panels[i]->Width(),
                 c.top + panels[i]->Top() + panels[i]->Height()};
  };
  std::vector<trect> shape = frame;
  shape.push_back(panel(0));
  shape.push_back(panel(2));
  EXPECT_EQ(w->shape, shape);
  // A panel shown joins it, one that moves takes its place along.
  panels[1]->setVisible(true);
  panels[2]->SetBounds(panels[2]->Left() + 1, panels[2]->Top(), panels[2]->Width(), panels[2]->Height());
  loop.processmessages();
  f->Repaint();
  shape = frame;
  for (int i : {0, 1, 2}) shape.push_back(panel(i));
  EXPECT_EQ(w->shape, shape);
  const int calls = w->shapecalls;
  f->Repaint();
  EXPECT_EQ(w->shapecalls, calls);
  // The compositor goes: the holes stay until the plain picture is on screen.
  const std::size_t before = w->presented.size();
  compositor(false);
  w = theadlesswindow::of(f->Handle());
  EXPECT_TRUE(w->shape.empty());
  EXPECT_GT(w->presentsatshape, before);
  EXPECT_EQ(w->shapecalls, calls + 1);
}

// Every look of the panels means over whatever lies beneath what it means over the
// wallpaper: the translucent picture laid over the wallpaper is the snapshot picture.
TEST_F(UnderACompositor, EveryLookComposedOverTheDesktopIsTheSnapshotLook) {
  struct tlook {
    const char* name;
    bool background, halftone, interlace, foreground;
  };
  const tlook looks[] = {
      {"see-through", true, false, false, false}, {"half-tone", true, true, false, false},
      {"interlace", true, false, true, false},    {"half-tone fill", true, true, false, true},
      {"opaque", false, false, false, false},     {"opaque, see-through fill", false, false, false, true},
  };
  for (const tlook& look : looks) {
    SCOPED_TRACE(look.name);
    panels.clear();  // the last look's panels went with its window
    auto f = make(false, true);
    for (tgaugepanel* p : panels) {
      p->setTransparentBackground(look.background);
      p->setTransparentBackgroundHalftone(look.halftone);
      p->setInterlace(look.interlace);
      p->setTransparentForeground(look.foreground);
      p->setMax(100);
      p->setPosition(45);
      p->setTitle("CPU");
      p->setValue("42%");
    }
    f->Show();
    f->Repaint();
    const tpixelview view = f->ClientView();
    std::vector<tcolor> snapshot;
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) snapshot.push_back(pixelof(view, x, y));
    compositor(true);
    ASSERT_TRUE(f->Translucent());
    f->Repaint();
    const tpixelview now = f->ClientView();
    int seethrough = 0;
    for (int y = 0; y < now.height; ++y)
      for (int x = 0; x < now.width; ++x) {
        const tpixel p = at(now, x, y);
        const tcolor d = wallpaperdouble.colourat(f->Left() + 4 + x, f->Top() + 4 + y);
        const tcolor want = snapshot[std::size_t(y) * std::size_t(now.width) + std::size_t(x)];
        // Premultiplied: the colour never exceeds the opacity.
        ASSERT_LE(std::max({p.r, p.g, p.b}), 255 - p.seethrough) << x << "," << y;
        auto over = [&](int c, int under) { return c + under * p.seethrough / 255; };
        ASSERT_NEAR(over(p.r, getrvalue(d)), getrvalue(want), 3) << x << "," << y;
        ASSERT_NEAR(over(p.g, getgvalue(d)), getgvalue(want), 3) << x << "," << y;
        ASSERT_NEAR(over(p.b, getbvalue(d)), getbvalue(want), 3) << x << "," << y;
        seethrough += p.seethrough > 0;
      }
    // The gaps at least, and with a see-through background the panels' too.
    EXPECT_GT(seethrough, look.background ? now.width * now.height / 2 : 0);
    compositor(false);
  }
}

}  // namespace
