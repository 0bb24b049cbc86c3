// The gauge panel's pictures, pixel by pixel where the drawing rules fix them.
#include <cstdlib>
#include <functional>

#include "gauge/displayhelpers.h"
#include "gauge/halftone.h"
#include "gauge/panelhost.h"
#include "gaugefixture.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "surface/bitmapex.h"

namespace {

constexpr tcolor grey = 0x808080, light = 0xEFEFEF;

// A transparent window as the panels see it: a background snapshot and a
// shared surface.
class thostform : public tform, public tpanelhost {
 public:
  explicit thostform(tcomponent* owner) : tform(owner) {}
  tbitmap* panelbackground() override { return hasbackground ? &background : nullptr; }
  tbitmapex* panelsurface() override { return surface.get(); }
  tbitmap background;
  bool hasbackground = true;
  std::unique_ptr<tbitmapex> surface;
};

class gaugedrawing : public gaugefixture {
 protected:
  void SetUp() override {
    gaugefixture::SetUp();
    host = std::make_unique<thostform>(nullptr);
    host->SetBounds(200, 100, 300, 80);
    host->AfterConstruction();
    // A desktop of vertical colour bands behind the window.
    host->background.setSize(300, 80);
    tcanvas& c = host->background.Canvas();
    c.Pen().setStyle(psClear);
    for (int x = 0; x < 300; x += 10) {
      c.Brush().setColor(rgb(x * 255 / 300, 100, 255 - x * 255 / 300));
      c.FillRect({x, 0, x + 10, 80});
    }
  }
  void TearDown() override {
    host.reset();
    gaugefixture::TearDown();
  }

  // An opaque panel without texts or frame: background and fill only.
  tcountingpanel* plainpanel() {
    auto* p = newpanel("plain");
    p->setTransparentBackground(false);
    p->setTransparentForeground(false);
    p->setBeveling(blnone);
    p->endloading();
    return p;
  }
  // An opaque "Free" panel at 40 of 100 with the given frame, held in an update: a value
  // test sets its value font and value, then ends the update.
  tcountingpanel* valuepanel(const char* name, int top, tbevelingtype bevel) {
    auto* p = newpanel(name, 10, top);
    p->setTransparentBackground(false);
    p->setTransparentForeground(false);
    p->setBeveling(bevel);
    p->endloading();
    p->BeginUpdate();
    p->setMax(100);
    p->setPosition(40);
    p->setTitle("Free");
    return p;
  }
  // Pixels of the panel on the form that differ from a picture of it.
  int onformdiffers(const tgaugepanel& p, const tbitmap& picture) {
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 73; ++x) n += onform(p, x, y) != pixelat(picture.View(), x, y);
    return n;
  }
  tcountingpanel* hostedpanel(const std::string& name) {
    auto* p = new tcountingpanel(host.get());
    p->setname(name);
    p->setParent(host.get());
    p->SetBounds(40, 20, 73, 30);
    return p;
  }

  std::unique_ptr<thostform> host;
};

tcolor px(const tbitmap& b, int x, int y) { return pixelat(b.View(), x, y); }

// The background with a text written on it as the panel is told to write it.
std::unique_ptr<tbitmap> withtext(const tbitmap& background, const tfont& font, tcolor color, int x,
                                  int y, const std::string& text) {
  auto b = std::make_unique<tbitmap>();
  b->Assign(const_cast<tbitmap*>(&background));
  b->Canvas().Font().Assign(font);
  b->Canvas().Font().setColor(color);
  b->Canvas().Brush().setStyle(bsClear);
  b->Canvas().TextOut(x, y, text);
  return b;
}

bool sameregion(const tbitmap& a, const tbitmap& b, const trect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (px(a, x, y) != px(b, x, y)) return false;
  return true;
}

int differing(const tbitmap& a, const tbitmap& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += px(a, x, y) != px(b, x, y);
  return n;
}

TEST_F(gaugedrawing, FrameLinesOfEachStyle) {
  auto* p = plainpanel();
  const int w = 73, h = 30;
  const tbitmap& bg = p->BackgroundImage();
  const tbitmap& comp = p->CompositionImage();

  p->setBeveling(blsingle);
  for (int x = 0; x < w - 1; ++x) EXPECT_EQ(px(comp, x, 0), grey) << x;
  for (int y = 0; y < h; ++y) EXPECT_EQ(px(comp, 0, y), grey) << y;
  for (int y = 0; y < h; ++y) EXPECT_EQ(px(comp, w - 1, y), light) << y;
  for (int x = 1; x < w - 1; ++x) EXPECT_EQ(px(comp, x, h - 1), light) << x;
  EXPECT_EQ(px(comp, 1, 1), px(bg, 1, 1));
  EXPECT_EQ(px(comp, w - 2, h - 2), px(bg, w - 2, h - 2));

  p->setBeveling(bldouble);
  for (int x = 0; x < w; ++x) EXPECT_EQ(px(comp, x, 0), grey) << x;
  for (int x = 0; x < w - 1; ++x) EXPECT_EQ(px(comp, x, 1), grey) << x;
  for (int y = 1; y < h; ++y) EXPECT_EQ(px(comp, 0, y), grey) << y;
  for (int y = 1; y < h; ++y) EXPECT_EQ(px(comp, w - 1, y), light) << y;
  for (int x = 1; x < w - 1; ++x) EXPECT_EQ(px(comp, x, h - 1), light) << x;
  EXPECT_EQ(px(comp, 1, 2), px(bg, 1, 2));

  p->setBeveling(blnone);
  EXPECT_EQ(differing(comp, bg), 0);
}

TEST_F(gaugedrawing, AtScaleTwoTheFrameLinesAndTheTitlesPlaceAreTwiceAsWide) {
  auto* p = newpanel("scaled");
  p->setTransparentBackground(false);
  p->setTransparentForeground(false);
  p->setPixelScale(2);
  p->SetBounds(0, 0, 146, 60);
  p->setBeveling(blnone);
  p->endloading();
  p->setBeveling(bldouble);
  const int w = 146, h = 60;
  const tbitmap& comp = p->CompositionImage();
  const tbitmap& bg = p->BackgroundImage();
  for (int y : {0, 1, 2, 3})
    for (int x = 0; x < w - 2; ++x) ASSERT_EQ(px(comp, x, y), grey) << x << "," << y;
  for (int y = 4; y < h - 2; ++y) {
    EXPECT_EQ(px(comp, 0, y), grey) << y;
    EXPECT_EQ(px(comp, 1, y), grey) << y;
    EXPECT_EQ(px(comp, w - 1, y), light) << y;
    EXPECT_EQ(px(comp, w - 2, y), light) << y;
  }
  for (int x = 2; x < w - 2; ++x) {
    EXPECT_EQ(px(comp, x, h - 1), light) << x;
    EXPECT_EQ(px(comp, x, h - 2), light) << x;
  }
  EXPECT_EQ(px(comp, 2, 4), px(bg, 2, 4));
  // The title at (6, 2), drawn at twice its size.
  p->setTitle("CPU");
  p->setTitleColor(0x800000);
  tfont twice = p->TitleFont();
  ASSERT_EQ(twice.Scale(), 2);
  auto expected = withtext(bg, twice, 0x800000, 6, 2, "CPU");
  EXPECT_TRUE(sameregion(comp, *expected, {2, 4, w - 2, h - 2}));
}

TEST_F(gaugedrawing, TitleSitsOneRowLowerOnADoubleFrame) {
  auto* p = plainpanel();
  p->setTitle("CPU Load");
  p->setTitleColor(0x800000);
  const tbitmap& bg = p->BackgroundImage();
  auto at30 = withtext(bg, p->TitleFont(), 0x800000, 3, 0, "CPU Load");
  auto at31 = withtext(bg, p->TitleFont(), 0x800000, 3, 1, "CPU Load");
  ASSERT_GT(differing(*at30, bg), 20);
  EXPECT_EQ(differing(p->CompositionImage(), *at30), 0);

  p->setBeveling(blsingle);
  EXPECT_TRUE(sameregion(p->CompositionImage(), *at30, {1, 1, 72, 29}));
  p->setBeveling(bldouble);
  EXPECT_TRUE(sameregion(p->CompositionImage(), *at31, {1, 2, 72, 29}));
  EXPECT_FALSE(sameregion(p->CompositionImage(), *at30, {1, 2, 72, 29}));
}

TEST_F(gaugedrawing, ValueSitsAtTheBottomRightAndCentreInTheMiddle) {
  auto* p = plainpanel();
  const tbitmap& bg = p->BackgroundImage();
  p->setValue("1,234 KB");
  p->setValueColor(0x008000);
  int vw = gettextwidth("1,234 KB", p->ValueFont()), vh = gettextheight("1,234 KB", p->ValueFont());
  ASSERT_GT(vw, 10);
  ASSERT_GT(vh, 5);
  // Without a frame the cell ends at the bottom edge.
  auto value = withtext(bg, p->ValueFont(), 0x008000, 73 - vw - 3, 30 - vh, "1,234 KB");
  ASSERT_GT(differing(*value, bg), 20);
  EXPECT_EQ(differing(p->CompositionImage(), *value), 0);

  p->setValue("");
  p->setCenter("中央");
  p->setCenterColor(0x0000FF);
  int cw = gettextwidth("中央", p->CenterFont()), ch = gettextheight("中央", p->CenterFont());
  auto centre = withtext(bg, p->CenterFont(), 0x0000FF, (73 - cw) / 2, (30 - ch) / 2, "中央");
  ASSERT_GT(differing(*centre, bg), 10);
  EXPECT_EQ(differing(p->CompositionImage(), *centre), 0);

  p->setCenterVisible(false);
  EXPECT_EQ(differing(p->CompositionImage(), bg), 0);
}

TEST_F(gaugedrawing, HiddenOrEmptyTextsAreNotDrawnAndBlinkingIsRed) {
  auto* p = plainpanel();
  const tbitmap& bg = p->BackgroundImage();
  p->setTitle("Free");
  p->setTitleVisible(false);
  p->setValue("12 KB");
  p->setValueVisible(false);
  EXPECT_EQ(differing(p->CompositionImage(), bg), 0);

  p->setTitleVisible(true);
  p->setTitleColor(0x800000);
  p->setBlinkSignal(true);
  auto red = withtext(bg, p->TitleFont(), clRed, 3, 0, "Free");
  EXPECT_EQ(differing(p->CompositionImage(), *red), 0);

  p->setValueVisible(true);
  p->setValueColor(0x008000);
  int vw = gettextwidth("12 KB", p->ValueFont()), vh = gettextheight("12 KB", p->ValueFont());
  auto both = withtext(*red, p->ValueFont(), clRed, 73 - vw - 3, 30 - vh, "12 KB");
  EXPECT_EQ(differing(p->CompositionImage(), *both), 0);
  p->setBlinkSignal(false);
  EXPECT_NE(differing(p->CompositionImage(), *both), 0);
}

namespace {
// The rows and columns where two pictures differ: the ink of what one has more.
trect inkbetween(const tbitmap& a, const tbitmap& b) {
  trect r{a.Width(), a.Height(), -1, -1};
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (px(a, x, y) != px(b, x, y)) r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                                            std::max(r.bottom, y + 1)};
  return r;
}

// A panel whose figure has shorter forms, as a memory panel's kilobytes have.
class tunitpanel : public tcountingpanel {
 public:
  using tcountingpanel::tcountingpanel;
  std::vector<std::string> shorter;
  std::string ShorterValue(int step) const override {
    return step >= 1 && step <= int(shorter.size()) ? shorter[std::size_t(step - 1)] : std::string();
  }
};
}  // namespace

// Descenders ("1fps", "Busy") stay whole inside every frame, in the real fonts at every size:
// the text's ink in the panel is all of the text's ink, and none of it lies on the frame.
TEST_F(gaugedrawing, DescendersOfTheValueStayInsideTheFrame) {
  const std::string text = "1fps Busy,gjq";
  struct tfontcase {
    const char* name;
    int height;
  } fonts[] = {{"Arial", -9}, {"Arial", -11}, {"Arial", -13}, {"Arial", -16}, {"Arial", 14},
               {"ＭＳ Ｐゴシック", -12}, {"Courier New", -11}};
  int n = 0;
  for (tbevelingtype bevel : {blnone, blsingle, bldouble})
    for (const auto& f : fonts) {
      auto* p = newpanel("descent" + std::to_string(n++), 10, 20);
      p->setTransparentBackground(false);
      p->setTransparentForeground(false);
      p->setBeveling(bevel);
      p->setGaugeVisible(false);
      p->endloading();
      tfont font = p->ValueFont();
      font.setName(f.name);
      font.setHeight(f.height);
      p->setValueFont(font);
      p->setValueColor(clBlack);
      p->setValue("");
      tbitmap bare;
      bare.Assign(const_cast<tbitmap*>(&p->CompositionImage()));
      p->setValue(text);
      const trect inpanel = inkbetween(p->CompositionImage(), bare);
      // The same text alone on a canvas with room all round.
      tbitmap blank, alone;
      blank.setSize(200, 60);
      blank.Canvas().Brush().setColor(clWhite);
      blank.Canvas().FillRect({0, 0, 200, 60});
      alone.Assign(&blank);
      alone.Canvas().Font().Assign(font);
      alone.Canvas().Brush().setStyle(bsClear);
      alone.Canvas().TextOut(10, 10, text);
      const trect whole = inkbetween(alone, blank);
      const std::string what = std::string(f.name) + " " + std::to_string(f.height) + " bevel " + std::to_string(bevel);
      ASSERT_GT(whole.height(), 4) << what;
      const int framebottom = bevel == blnone ? 30 : 29;  // the frame's bottom row is 29
      EXPECT_LE(inpanel.bottom, framebottom) << what;
      EXPECT_EQ(inpanel.height(), whole.height())
          << what << ": rows of the text lost; in the panel " << inpanel.top << ".." << inpanel.bottom << ", alone "
          << whole.top - 10 << ".." << whole.bottom - 10 << " of a cell of " << gettextheight(text, font);
      delete p;
    }
}

// A value too wide for its panel is drawn as the same figure in a bigger unit, never cut at the
// left, where it would read as a smaller figure; one that fits is drawn as it is.
TEST_F(gaugedrawing, AValueTooWideIsDrawnInABiggerUnitInsteadOfCut) {
  auto* p = newpanel<tunitpanel>("units", 10, 20);
  p->setTransparentBackground(false);
  p->setTransparentForeground(false);
  p->setBeveling(blnone);
  p->setGaugeVisible(false);
  p->endloading();
  const tbitmap& bg = p->BackgroundImage();
  const tfont& font = p->ValueFont();
  auto drawn = [&](const std::string& text) {
    return withtext(bg, font, p->ValueColor(), 73 - gettextwidth(text, font) - 3,
                    30 - gettextheight(text, font), text);
  };
  struct tcase {
    std::string value;
    std::vector<std::string> shorter;
    std::string shown;
  } cases[] = {
      {"1,234KB", {"1MB", "0.0GB"}, "1,234KB"},
      {"15,608,314KB", {"15,242MB", "14.9GB"}, "15,242MB"},
      {"2,147,483,647KB", {"2,097,152MB", "2,048.0GB"}, "2,097,152MB"},
      {"15,608,314KB", {"15,242,15,242,15,242MB", "14.9GB"}, "14.9GB"},
      {"888,888,888,888,888KB", {}, "888,888,888,888,888KB"},  // no shorter form: as it is
      {"1,234KB", {"1MB", "0.0GB"}, "1,234KB"},             // and back when it fits again
  };
  ASSERT_GT(gettextwidth("15,608,314KB", font), 73 - 6) << "the case needs a figure wider than the panel";
  ASSERT_LE(gettextwidth("15,242MB", font), 73 - 6);
  ASSERT_LE(gettextwidth("2,097,152MB", font), 73 - 6);
  for (const auto& c : cases) {
    p->shorter = c.shorter;
    p->setValue(c.value);
    EXPECT_EQ(p->Value(), c.value) << "the value itself stays";
    EXPECT_EQ(differing(p->CompositionImage(), *drawn(c.shown)), 0)
        << c.value << " shown as " << c.shown << " (" << gettextwidth(c.shown, font) << " pixels wide)";
  }
  // Figures of one length change by their digits alone, and stay in the unit that fits.
  p->shorter = {"15,243MB", "14.9GB"};
  p->setValue("15,608,999KB");
  EXPECT_EQ(differing(p->CompositionImage(), *drawn("15,243MB")), 0);
  EXPECT_EQ(differing(p->CompositionImage(), *drawn("15,243MB")), 0);
}

// Whether each pixel of the composition shows the gauge colouring (true) or
// the background (false); fails when a pixel shows neither.
std::vector<std::vector<bool>> fillmap(const tgaugepanel& p) {
  const tbitmap &comp = p.CompositionImage(), &bg = p.BackgroundImage(), &gc = p.GaugeColorImage();
  std::vector<std::vector<bool>> map(std::size_t(comp.Height()), std::vector<bool>(std::size_t(comp.Width())));
  for (int y = 0; y < comp.Height(); ++y)
    for (int x = 0; x < comp.Width(); ++x) {
      tcolor c = px(comp, x, y);
      bool ingauge = c == px(gc, x, y), inbg = c == px(bg, x, y);
      EXPECT_TRUE(ingauge || inbg) << x << "," << y;
      map[std::size_t(y)][std::size_t(x)] = ingauge && !inbg;
    }
  return map;
}

int filledcount(const std::vector<std::vector<bool>>& map) {
  int n = 0;
  for (const auto& row : map)
    for (bool b : row) n += b;
  return n;
}

TEST_F(gaugedrawing, TheFillEndsAtASlantedBorder) {
  auto* p = plainpanel();
  p->setMax(100);
  p->setPosition(30);  // e = trunc(0.3 x 93) = 27
  auto map = fillmap(*p);
  const int e = 27;
  EXPECT_TRUE(map[0][e - 20]);
  EXPECT_FALSE(map[0][e - 19]);
  EXPECT_TRUE(map[29][e - 1]);
  EXPECT_FALSE(map[29][e + 1]);
  // Every row is filled from the left edge, and the border leans right going down.
  int last = 0;
  for (int y = 0; y < 30; ++y) {
    int n = 0;
    while (n < 73 && map[std::size_t(y)][std::size_t(n)]) ++n;
    for (int x = n; x < 73; ++x) EXPECT_FALSE(map[std::size_t(y)][std::size_t(x)]) << x << "," << y;
    EXPECT_GE(n, last);
    last = n;
  }
}

TEST_F(gaugedrawing, FillCoverageAtTheEnds) {
  auto* p = plainpanel();
  struct {
    int position, max, filled;  // filled: -1 all, 0 none
  } cases[] = {{100, 100, -1}, {250, 100, -1}, {2147483647, 1, -1}, {0, 100, 0},
               {-5, 100, 0},   {50, 0, 0},     {5, -100, 0}};
  for (const auto& c : cases) {
    p->setMax(c.max);
    p->setPosition(c.position);
    p->Paint();
    int n = filledcount(fillmap(*p));
    EXPECT_EQ(n, c.filled == -1 ? 73 * 30 : 0) << c.position << "/" << c.max;
  }
  p->setGaugeVisible(false);
  p->setPosition(100);
  p->setMax(100);
  EXPECT_EQ(filledcount(fillmap(*p)), 0);
}

TEST_F(gaugedrawing, ASmallRatioFillsOnlyTheBottomLeftCorner) {
  auto* p = plainpanel();
  p->setMax(100);
  p->setPosition(3);  // e = 2
  auto map = fillmap(*p);
  EXPECT_TRUE(map[29][0]);
  EXPECT_TRUE(map[29][1]);
  EXPECT_FALSE(map[29][3]);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 73; ++x) EXPECT_FALSE(map[std::size_t(y)][std::size_t(x)]) << x << "," << y;
}

TEST_F(gaugedrawing, MasksCombineByAndThenOr) {
  auto* p = plainpanel();
  p->setMax(100);
  p->setPosition(50);
  const tbitmap &mask = p->GaugeMaskImage(), &work = p->GaugeWorkImage();
  auto map = fillmap(*p);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 73; ++x) {
      bool filled = map[std::size_t(y)][std::size_t(x)];
      EXPECT_EQ(px(mask, x, y), filled ? clBlack : clWhite) << x << "," << y;
      EXPECT_EQ(px(work, x, y), filled ? px(p->GaugeColorImage(), x, y) : clBlack) << x << "," << y;
    }
}

TEST_F(gaugedrawing, AGaugeMovedBackAndForthOrRecolouredLooksLikeOneDrawnAfresh) {
  auto* p = plainpanel();
  p->setMax(100);
  auto* fresh = newpanel("fresh", 10, 40);
  fresh->setTransparentBackground(false);
  fresh->setTransparentForeground(false);
  fresh->setBeveling(blnone);
  fresh->setMax(100);
  fresh->endloading();
  auto same = [&](const char* when) {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 73; ++x) {
        ASSERT_EQ(px(p->CompositionImage(), x, y), px(fresh->CompositionImage(), x, y)) << when << " " << x << "," << y;
        ASSERT_EQ(px(p->GaugeMaskImage(), x, y), px(fresh->GaugeMaskImage(), x, y)) << when << " " << x << "," << y;
      }
  };
  // Back and forth, and by a single pixel of the edge.
  for (int pos : {50, 20, 51, 50}) {
    p->setPosition(pos);
    fresh->setPosition(pos);
    same("position");
  }
  p->setValue("same edge, new text");
  fresh->setValue("same edge, new text");
  same("text");
  p->setGaugeColor(0x2040F0);
  fresh->setGaugeColor(0x2040F0);
  same("colour");
}

// Most frames change the value text alone and are written over the kept rest
// of the panel: that must give the very pixels of a panel composed whole,
// also where the text meets the frame.
TEST_F(gaugedrawing, AValueWrittenOverTheKeptRestLooksLikeAPanelComposedWhole) {
  for (tbevelingtype bevel : {blnone, blsingle, bldouble})
    for (bool blink : {false, true})
      for (int height : {-11, -40}) {
        SCOPED_TRACE(std::to_string(int(bevel)) + (blink ? " blinking" : "") + " height " + std::to_string(height));
        auto make = [&](const char* name, int top) {
          auto* p = valuepanel(name, top, bevel);
          p->setCenter("中");
          p->ValueFont().setHeight(height);
          p->setBlinkSignal(blink);
          return p;
        };
        auto* kept = make("kept", 20);
        kept->setValue("1,234KB");
        kept->EndUpdate();
        kept->setValue("98,765,432gjpqy");
        auto* whole = make("whole", 60);
        whole->setValue("98,765,432gjpqy");
        whole->EndUpdate();
        EXPECT_EQ(differing(kept->CompositionImage(), whole->CompositionImage()), 0);
        // Only the rows of the value text were compared and copied: the form shows it all the same.
        EXPECT_EQ(onformdiffers(*kept, kept->CompositionImage()), 0);
        // A large text reaches the frame, which stays over it.
        if (bevel != blnone)
          for (int x = 1; x < 72; ++x) {
            ASSERT_EQ(px(kept->CompositionImage(), x, 0), grey) << x;
            ASSERT_EQ(px(kept->CompositionImage(), x, 29), light) << x;
          }
        // And back to no value at all: the kept rest alone.
        kept->setValueVisible(false);
        whole->setValue("");
        EXPECT_EQ(differing(kept->CompositionImage(), whole->CompositionImage()), 0);
        EXPECT_EQ(onformdiffers(*kept, kept->CompositionImage()), 0);
        // A short text after a tall one: the rows only the tall one touched are given back.
        kept->setValueVisible(true);
        kept->setValue("1");
        whole->setValue("1");
        EXPECT_EQ(differing(kept->CompositionImage(), whole->CompositionImage()), 0);
        EXPECT_EQ(onformdiffers(*kept, kept->CompositionImage()), 0);
        delete kept;
        delete whole;
      }
}

// An easing figure changes a digit or two a frame: only their cells are redrawn, and the
// panel must still look as one composed whole, with slanted glyphs that overhang the digits
// beside them and a figure that grows a digit (then everything from the value's top is redrawn).
TEST_F(gaugedrawing, AFigureWhoseLastDigitsMoveLooksLikeAPanelComposedWhole) {
  const char* figures[] = {"1,234,567KB", "1,234,568KB", "1,234,578KB", "1,234,978KB", "1,299,999KB",
                           "1,300,000KB", "10,300,000KB", "9,999,999KB", "9,999,999KB", "Unknown"};
  for (tfontstyles style : {tfontstyles(0), tfontstyles(fsItalic | fsBold)})
    for (tbevelingtype bevel : {blsingle, bldouble}) {
      SCOPED_TRACE("style " + std::to_string(int(style)) + " bevel " + std::to_string(int(bevel)));
      auto make = [&](const char* name, int top) {
        auto* p = valuepanel(name, top, bevel);
        p->ValueFont().setStyle(style);
        p->ValueFont().setHeight(-13);
        return p;
      };
      auto* kept = make("kept", 20);
      kept->setValue(figures[0]);
      kept->EndUpdate();
      for (const char* figure : figures) {
        SCOPED_TRACE(figure);
        kept->setValue(figure);
        auto* whole = make("whole", 60);
        whole->setValue(figure);
        whole->EndUpdate();
        EXPECT_EQ(differing(kept->CompositionImage(), whole->CompositionImage()), 0);
        EXPECT_EQ(onformdiffers(*kept, whole->CompositionImage()), 0);
        delete whole;
      }
      delete kept;
    }
}

// Writes the fields as the monitor panels do, without a setter's paint.
struct tfieldpanel : tcountingpanel {
  using tcountingpanel::tcountingpanel;
  using tgaugepanel::FBlinkSignal;
  using tgaugepanel::FPosition;
  using tgaugepanel::FTitle;
  using tgaugepanel::FTitleColor;
  using tgaugepanel::FValue;
  using tgaugepanel::FValueColor;
};

TEST_F(gaugedrawing, EveryChangeOfLookIsComposedEvenWithoutASetter) {
  struct {
    const char* name;
    std::function<void(tfieldpanel&)> change;
  } cases[] = {
      {"position", [](tfieldpanel& p) { p.FPosition = 80; }},
      {"title", [](tfieldpanel& p) { p.FTitle = "Busy"; }},
      {"value", [](tfieldpanel& p) { p.FValue = "99%"; }},
      {"title colour", [](tfieldpanel& p) { p.FTitleColor = clRed; }},
      {"value colour", [](tfieldpanel& p) { p.FValueColor = clRed; }},
      {"blink", [](tfieldpanel& p) { p.FBlinkSignal = true; }},
      {"font", [](tfieldpanel& p) { p.ValueFont().setHeight(-14); }},
      {"font style", [](tfieldpanel& p) { p.TitleFont().setStyle(fsBold); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* p = newpanel<tfieldpanel>(c.name);
    p->setTransparentBackground(false);
    p->endloading();
    p->setMax(100);
    p->setPosition(30);
    p->setTitle("CPU");
    p->setValue("30%");
    std::vector<tcolor> before;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 73; ++x) before.push_back(px(p->CompositionImage(), x, y));
    p->Paint();  // the same look again
    c.change(*p);
    p->Paint();
    int changed = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 73; ++x) changed += px(p->CompositionImage(), x, y) != before[std::size_t(y * 73 + x)];
    EXPECT_GT(changed, 0);
    EXPECT_EQ(onform(*p, 5, 5), px(p->CompositionImage(), 5, 5));
    delete p;
  }
}

TEST_F(gaugedrawing, ShadingRunsFromDarkLeftToBrightRight) {
  auto* p = plainpanel();
  // f = (x + 20) / 93 x 0.6 + 0.7: 0.829 at column 0, 1.294 at column 72.
  EXPECT_EQ(px(p->BackgroundImage(), 0, 0), rgb(159, 159, 159));
  EXPECT_EQ(px(p->BackgroundImage(), 72, 0), rgb(248, 248, 248));
  // Gauge 0xFFCCAA: red 170, green 204, blue 255, capped at 255.
  EXPECT_EQ(px(p->GaugeColorImage(), 0, 0), rgb(140, 169, 211));
  EXPECT_EQ(px(p->GaugeColorImage(), 72, 0), rgb(219, 255, 255));
  // The stripes lean right: a pixel at the bottom has the colour of the top pixel 19 or 20 to its left.
  tcolor bottom = px(p->BackgroundImage(), 40, 29);
  EXPECT_TRUE(bottom == px(p->BackgroundImage(), 21, 0) || bottom == px(p->BackgroundImage(), 20, 0));
}

TEST_F(gaugedrawing, TwoColourGaugesBlendFromLeftToRight) {
  auto* p = plainpanel();
  p->setGaugeRightColor(0x0000FF);
  // t = (x + 20) / 93; a left colour of 0 blends from black.
  EXPECT_EQ(px(p->GaugeColorImage(), 0, 0), rgb(54, 0, 0));
  EXPECT_EQ(px(p->GaugeColorImage(), 72, 0), rgb(252, 0, 0));
  p->setGaugeLeftColor(0x00FF00);
  EXPECT_EQ(px(p->GaugeColorImage(), 0, 0), rgb(54, 200, 0));
  EXPECT_EQ(px(p->GaugeColorImage(), 72, 0), rgb(252, 2, 0));
}

TEST_F(gaugedrawing, HalftoneMixesTwoPicturesHalfAndHalf) {
  tbitmap a, b;
  a.setSize(5, 4);
  b.setSize(5, 4);
  a.Canvas().Brush().setColor(clWhite);
  a.Canvas().FillRect({0, 0, 5, 4});
  b.Canvas().Brush().setColor(0xCCCCCC);
  b.Canvas().FillRect({0, 0, 5, 4});
  b.Canvas().setPixels(2, 1, rgb(1, 100, 51));
  ASSERT_TRUE(mixhalftone(a, b, 0.5));
  EXPECT_EQ(px(a, 0, 0), 0xE5E5E5u);
  EXPECT_EQ(px(a, 4, 3), 0xE5E5E5u);
  EXPECT_EQ(px(a, 2, 1), rgb(128, 177, 153));
  EXPECT_EQ(px(b, 0, 0), 0xCCCCCCu);

  tbitmap c;
  c.setSize(5, 3);
  EXPECT_FALSE(mixhalftone(a, c, 0.5));
  EXPECT_EQ(px(a, 0, 0), 0xE5E5E5u);
  EXPECT_EQ(a.Height(), 4);
}

// Full-colour pictures of any declared format mix every channel by the same
// rule, a x (1 - r) + b x r cut to a whole number, the fourth byte (how
// see-through a pixel is) too; b is left as it was.
TEST_F(gaugedrawing, HalftoneOfFullColourPicturesFollowsTheRuleInEveryChannel) {
  for (tpixelformat format : {tpixelformat::pfDevice, tpixelformat::pf24bit, tpixelformat::pf32bit})
    for (double r : {0.5, 0.3, 0.0, 1.0}) {
      SCOPED_TRACE(std::to_string(int(format)) + " r=" + std::to_string(r));
      tbitmap a, b;
      a.setSize(7, 5);
      b.setSize(7, 5);
      a.setPixelFormat(format);
      b.setPixelFormat(format);
      std::uint32_t seed = 12345;
      auto next = [&seed] { return std::uint8_t((seed = seed * 1103515245u + 12345u) >> 16); };
      for (tbitmap* m : {&a, &b})
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < 28; ++x) m->View().row(y)[x] = next();
      std::vector<std::uint8_t> before(a.View().row(0), a.View().row(0) + 7 * 5 * 4),
          other(b.View().row(0), b.View().row(0) + 7 * 5 * 4);
      ASSERT_TRUE(mixhalftone(a, b, r));
      EXPECT_EQ(a.PixelFormat(), format);
      for (std::size_t i = 0; i < before.size(); ++i) {
        const std::uint8_t want = std::uint8_t(int(before[i] * (1.0 - r) + other[i] * r));
        ASSERT_EQ(a.View().row(0)[i], want) << "byte " << i;
        ASSERT_EQ(b.View().row(0)[i], other[i]) << "byte " << i;
      }
    }
}

TEST_F(gaugedrawing, HalftoneOfPalettePicturesGivesEightBitPictures) {
  for (tpixelformat format : {tpixelformat::pf8bit, tpixelformat::pf4bit}) {
    tbitmap a, b;
    a.setSize(4, 4);
    b.setSize(4, 4);
    a.setPixelFormat(format);
    b.setPixelFormat(format);
    a.Canvas().Brush().setColor(clWhite);
    a.Canvas().FillRect({0, 0, 4, 4});
    b.Canvas().Brush().setColor(clBlack);
    b.Canvas().FillRect({0, 0, 4, 4});
    ASSERT_TRUE(mixhalftone(a, b, 0.5));
    EXPECT_EQ(a.PixelFormat(), tpixelformat::pf8bit);
    EXPECT_EQ(a.GetObject().bmBitsPixel, 8);
    EXPECT_EQ(px(a, 1, 1), 0x7F7F7Fu);
  }
}

TEST_F(gaugedrawing, TransparentBackgroundIsTheDesktopLightenedTowardWhite) {
  auto* p = hostedpanel("t");
  p->endloading();
  const tbitmap& bg = p->BackgroundImage();
  for (auto [x, y] : {std::pair{0, 0}, {10, 5}, {72, 29}}) {
    tcolor d = px(host->background, 40 + x, 20 + y);
    EXPECT_EQ(px(bg, x, y), rgb((getrvalue(d) + 255) / 2, (getgvalue(d) + 255) / 2,
                                (getbvalue(d) + 255) / 2));
  }
  p->setInterlace(true);
  for (int y : {0, 1, 2, 29}) {
    tcolor d = px(host->background, 50, 20 + y);
    int base = y % 2 ? 0xCC : 0xFF;
    EXPECT_EQ(px(bg, 10, y), rgb((getrvalue(d) + base) / 2, (getgvalue(d) + base) / 2,
                                 (getbvalue(d) + base) / 2)) << y;
  }
  // Without halftone and interlace: the plain desktop piece.
  p->setInterlace(false);
  p->setTransparentBackgroundHalftone(false);
  EXPECT_EQ(px(bg, 10, 5), px(host->background, 50, 25));
  // The foreground lets half of that background through.
  tcolor g = px(p->GaugeColorImage(), 10, 5);
  p->setTransparentForeground(false);
  tcolor solid = px(p->GaugeColorImage(), 10, 5);
  tcolor d = px(bg, 10, 5);
  EXPECT_EQ(g, rgb((getrvalue(solid) + getrvalue(d)) / 2, (getgvalue(solid) + getgvalue(d)) / 2,
                   (getbvalue(solid) + getbvalue(d)) / 2));
}

TEST_F(gaugedrawing, WithoutASnapshotTheTransparentBackgroundIsWhiteLightened) {
  host->hasbackground = false;
  auto* p = hostedpanel("t");
  p->setTransparentBackgroundHalftone(false);
  p->endloading();
  EXPECT_EQ(px(p->BackgroundImage(), 5, 5), clWhite);
}

TEST_F(gaugedrawing, NonDeepColourUsesFlatColoursAndPlainCopies) {
  screen.depth = 8;
  auto* p = plainpanel();
  for (int y = 0; y < 30; y += 7)
    for (int x = 0; x < 73; x += 9) {
      EXPECT_EQ(px(p->BackgroundImage(), x, y), clSilver);
      EXPECT_EQ(px(p->GaugeColorImage(), x, y), 0xF0CAA6u);
    }
  struct {
    tcolor gauge, shown;
  } cases[] = {{0xF0CAA6, 0xF0CAA6}, {0x0000FF, 0x0000FF}, {0x00FF00, 0xF0CAA6}, {0x0000FE, 0xF0CAA6}};
  for (auto c : cases) {
    p->setGaugeColor(c.gauge);
    EXPECT_EQ(px(p->GaugeColorImage(), 30, 15), c.shown) << std::hex << c.gauge;
  }
  // Two colours blend only on deep colour.
  p->setGaugeRightColor(0x0000FF);
  EXPECT_EQ(px(p->GaugeColorImage(), 0, 0), 0xF0CAA6u);

  auto* t = hostedpanel("t");
  t->setInterlace(true);
  t->endloading();
  EXPECT_EQ(px(t->BackgroundImage(), 10, 1), px(host->background, 50, 21));
  EXPECT_EQ(px(t->GaugeColorImage(), 10, 1), 0xF0CAA6u);

  // The depth is asked again at every rebuild.
  screen.depth = 32;
  t->RebuildImages();
  EXPECT_NE(px(t->BackgroundImage(), 10, 1), px(host->background, 50, 21));
}

TEST_F(gaugedrawing, PanelsPaintOntoTheFormAtOnceAndShowTheirRectangle) {
  form->Show();
  auto* w = theadlesswindow::of(form->Handle());
  ASSERT_NE(w, nullptr);
  auto* p = plainpanel();
  w->presented.clear();
  p->setMax(10);
  p->setPosition(10);
  for (auto [x, y] : {std::pair{0, 0}, {36, 15}, {72, 29}})
    EXPECT_EQ(onform(*p, x, y), px(p->CompositionImage(), x, y));
  ASSERT_FALSE(w->presented.empty());
  EXPECT_EQ(w->presented.back(), (trect{10, 20, 83, 50}));
  // Only the panel's rectangle is drawn on.
  EXPECT_EQ(pixelat(form->ClientView(), 9, 20), clBtnFace);
  EXPECT_EQ(pixelat(form->ClientView(), 83, 49), clBtnFace);
}

TEST_F(gaugedrawing, PanelsOfTwoPixelsOrLessDrawNothing) {
  form->Repaint();
  for (auto [w, h] : {std::pair{2, 30}, {73, 2}, {1, 1}}) {
    auto* p = newpanel("tiny");
    p->setTransparentBackground(false);
    p->SetBounds(10, 20, w, h);
    p->endloading();
    p->setTitle("x");
    p->setPosition(5);
    p->setMax(5);
    p->Paint();
    for (int y = 20; y < 20 + h; ++y)
      for (int x = 10; x < 10 + w; ++x) EXPECT_EQ(pixelat(form->ClientView(), x, y), clBtnFace);
    EXPECT_TRUE(p->CompositionImage().Empty());
    delete p;
  }
}

TEST_F(gaugedrawing, TervoModeDrawsIntoTheSurfaceOnAWhiteBackground) {
  host->surface = std::make_unique<tbitmapex>();
  host->surface->SetBitCount(24);
  host->surface->SetWidth(300);
  host->surface->SetHeight(80);
  host->Repaint();
  auto* p = hostedpanel("t");
  p->SurfaceMode = true;
  p->endloading();
  p->setTitle("CPU");
  p->setMax(100);
  p->setPosition(40);
  EXPECT_EQ(px(p->BackgroundImage(), 40, 10), clWhite);
  for (auto [x, y] : {std::pair{0, 0}, {5, 5}, {60, 20}, {72, 29}})
    EXPECT_EQ(host->surface->Pixels(40 + x, 20 + y), px(p->CompositionImage(), x, y)) << x << "," << y;
  // The form's own canvas is left alone.
  EXPECT_EQ(pixelat(host->ClientView(), 45, 25), clBtnFace);
  // No halftone with the shared surface: the fill is the plain shading.
  EXPECT_EQ(px(p->GaugeColorImage(), 0, 0), rgb(140, 169, 211));
}

// Pictures for a human to look at: set QUELLIX_PICTURES to a folder.
TEST_F(gaugedrawing, WritesPictures) {
  const char* folder = std::getenv("QUELLIX_PICTURES");
  if (!folder) GTEST_SKIP() << "QUELLIX_PICTURES not set";
  auto save = [&](tgaugepanel& p, const std::string& name) {
    tbitmapex dib;
    dib.Assign(&p.CompositionImage());
    dib.SaveToFile(std::string(folder) + "/" + name + ".dib");
  };
  auto setup = [](tgaugepanel& p) {
    p.setTitle("CPU Load");
    p.setTitleColor(0x800000);
    p.setValue("63%");
    p.setGaugeLeftColor(0xFFCCAA);
    p.setGaugeRightColor(0x0000FF);
    p.setMax(100);
    p.setPosition(63);
  };
  auto* t = hostedpanel("halftone");
  t->endloading();
  setup(*t);
  save(*t, "transparent-halftone");
  t->setInterlace(true);
  save(*t, "interlaced");
  t->setBlinkSignal(true);
  save(*t, "blinking");
  auto* o = plainpanel();
  o->setBeveling(bldouble);
  setup(*o);
  o->setGaugeLeftColor(0);
  o->setGaugeRightColor(0);
  o->setValue("1,234 KB");
  o->setTitle("Free");
  save(*o, "opaque");
  screen.depth = 8;
  o->RebuildAndPaint();
  save(*o, "opaque-nondeep");
  screen.depth = 32;

  // A strip of panels on the transparent window, as the user sees it.
  const char* titles[] = {"CPU", "Free", "Swapped", "Threads"};
  const char* values[] = {"Busy", "86,236KB", "1,024KB", "312"};
  for (int i = 0; i < 4; ++i) {
    auto* q = hostedpanel(std::string("strip") + char('a' + i));
    q->SetBounds(4 + i * 73, 40, 73, 30);
    q->setInterlace(i == 3);
    q->endloading();
    setup(*q);
    q->setTitle(titles[i]);
    q->setValue(values[i]);
    q->setPosition(100 - i * 30);
  }
  t->Hide();
  host->OnPaint = [this](tobject*) {
    host->Canvas()->BitBlt(0, 0, 300, 80, host->background.Canvas(), 0, 0, SRCCOPY);
  };
  host->Repaint();
  tbitmapex strip;
  tbitmap shot;
  shot.setSize(300, 80);
  shot.Canvas().BitBlt(0, 0, 300, 80, *host->Canvas(), 0, 0, SRCCOPY);
  strip.Assign(&shot);
  strip.SaveToFile(std::string(folder) + "/strip.dib");
}

}  // namespace

namespace {

// A frame that cannot be drawn (here: images too large to allocate) is
// skipped; the program goes on and the next frame tries again.
TEST_F(gaugedrawing, AFrameThatCannotBeDrawnIsSkipped) {
  auto* p = plainpanel();
  p->SetBounds(10, 20, 200000, 200000);
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(p->Paint());
  EXPECT_NO_THROW(p->Paint());
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not be drawn"), std::string::npos);
  p->SetBounds(10, 20, 73, 30);
  p->setPosition(1);
  p->setMax(1);
  EXPECT_EQ(onform(*p, 36, 15), px(p->GaugeColorImage(), 36, 15));
}

}  // namespace
