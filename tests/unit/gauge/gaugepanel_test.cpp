// The gauge panel's model: defaults, setters, the Max rules, loading and the
// profile.
#include <functional>

#include "gauge/displayhelpers.h"
#include "gaugefixture.h"
#include "platform/graphics/font.h"
#include "util/profiler.h"

namespace {

using gaugepanel = gaugefixture;

// The panel gets a null parent and endloading is never called, so these are the constructor's own
// values, with nothing from a form or a profile mixed in.
TEST_F(gaugepanel, ConstructionValues) {
  tgaugepanel p(nullptr);
  EXPECT_EQ(p.Width(), 73);
  EXPECT_EQ(p.Height(), 30);
  EXPECT_TRUE(p.Visible());
  EXPECT_FALSE(p.BlinkSignal());
  EXPECT_EQ(p.Beveling(), bldouble);
  EXPECT_EQ(p.Title(), "");
  EXPECT_EQ(p.TitleColor(), 0u);
  EXPECT_TRUE(p.TitleVisible());
  EXPECT_EQ(p.TitleFont().Name(), "Arial");
  EXPECT_EQ(p.TitleFont().Size(), 8);
  EXPECT_EQ(p.CenterFont().Name(), "ＭＳ Ｐゴシック");
  EXPECT_EQ(p.CenterFont().Size(), 9);
  EXPECT_EQ(p.ValueFont().Name(), "Arial");
  EXPECT_EQ(p.ValueFont().Size(), 8);
  EXPECT_TRUE(p.CenterVisible());
  EXPECT_TRUE(p.ValueVisible());
  EXPECT_EQ(p.GradatingBlightness(), 12);
  EXPECT_TRUE(p.Gradating());
  EXPECT_FALSE(p.Hibernation);
  EXPECT_TRUE(p.TransparentBackground());
  EXPECT_TRUE(p.TransparentBackgroundHalftone());
  EXPECT_FALSE(p.Interlace());
  EXPECT_TRUE(p.TransparentForeground());
  EXPECT_EQ(p.Position(), 0);
  EXPECT_EQ(p.Max(), 0);
  // Later tests rely on this starting colour: 0xFFCCAA is 16764074 in decimal, the text the
  // profile test expects to find saved.
  EXPECT_EQ(p.GaugeColor(), 0xFFCCAAu);
  EXPECT_EQ(p.GaugeLeftColor(), 0u);
  EXPECT_EQ(p.GaugeRightColor(), 0u);
  EXPECT_TRUE(p.GaugeVisible());
  EXPECT_FALSE(p.MaxAutoFix);
  EXPECT_FALSE(p.MaxAutoAdjust);
  EXPECT_FALSE(p.SurfaceMode);
  EXPECT_FALSE(p.LoadCompleted());
  // The chosen colour starts out equal to the shown one, so it is meaningful before a setter has
  // run.
  EXPECT_EQ(p.ChosenGaugeColor(), 0xFFCCAAu);
  // Nothing is built before loading ends.
  EXPECT_TRUE(p.BackgroundImage().Empty());
  EXPECT_TRUE(p.CompositionImage().Empty());
}

// One setter call with a value that differs from the one a new panel holds; rebuilds tells whether
// that change must also renew the cached images.
struct tsettercase {
  const char* name;
  std::function<void(tgaugepanel&)> set;
  bool rebuilds;
};

// A value equal to the panel's starting one would count as no change and paint nothing, so a new
// entry needs a differing one: 40 against 12 for GradatingBlightness, 7 against 0 for Position.
// Visible is left out, which lets the hidden-panel test run the whole table without showing the
// panel.
std::vector<tsettercase> settercases() {
  return {
      {"BlinkSignal", [](tgaugepanel& p) { p.setBlinkSignal(true); }, false},
      {"Beveling", [](tgaugepanel& p) { p.setBeveling(blsingle); }, false},
      {"Title", [](tgaugepanel& p) { p.setTitle("CPU"); }, false},
      {"TitleColor", [](tgaugepanel& p) { p.setTitleColor(0x800000); }, false},
      {"TitleVisible", [](tgaugepanel& p) { p.setTitleVisible(false); }, false},
      {"Center", [](tgaugepanel& p) { p.setCenter("mid"); }, false},
      {"CenterColor", [](tgaugepanel& p) { p.setCenterColor(0x123456); }, false},
      {"CenterVisible", [](tgaugepanel& p) { p.setCenterVisible(false); }, false},
      {"Value", [](tgaugepanel& p) { p.setValue("12%"); }, false},
      {"ValueColor", [](tgaugepanel& p) { p.setValueColor(0x00FF00); }, false},
      {"ValueVisible", [](tgaugepanel& p) { p.setValueVisible(false); }, false},
      {"GradatingBlightness", [](tgaugepanel& p) { p.setGradatingBlightness(40); }, true},
      {"Gradating", [](tgaugepanel& p) { p.setGradating(false); }, false},
      {"TransparentBackground", [](tgaugepanel& p) { p.setTransparentBackground(false); }, true},
      {"TransparentBackgroundHalftone",
       [](tgaugepanel& p) { p.setTransparentBackgroundHalftone(false); }, true},
      {"Interlace", [](tgaugepanel& p) { p.setInterlace(true); }, true},
      {"TransparentForeground", [](tgaugepanel& p) { p.setTransparentForeground(false); }, true},
      {"Position", [](tgaugepanel& p) { p.setPosition(7); }, false},
      {"Max", [](tgaugepanel& p) { p.setMax(70); }, false},
      {"GaugeColor", [](tgaugepanel& p) { p.setGaugeColor(0x00FFFF); }, true},
      {"GaugeLeftColor", [](tgaugepanel& p) { p.setGaugeLeftColor(0x00FFFF); }, true},
      {"GaugeRightColor", [](tgaugepanel& p) { p.setGaugeRightColor(0x00FFFF); }, true},
      {"GaugeVisible", [](tgaugepanel& p) { p.setGaugeVisible(false); }, false},
  };
}

// Each setter is called twice with the same value. The first call must paint once, and rebuild
// once if the table says so; the second must leave both counters where they were.
TEST_F(gaugepanel, SettersPaintAtOnceOnlyWhenTheValueChanges) {
  for (const auto& c : settercases()) {
    // A fresh panel per case keeps one setter's change from affecting the next. Hibernation is
    // off, so deleting the panel stores no settings that its successor of the same name could pick
    // up.
    auto* p = loadedpanel("p");
    // Loading has already rebuilt the images, so the counters are cleared to measure the setter
    // alone.
    p->paints = p->rebuilds = 0;
    c.set(*p);
    EXPECT_EQ(p->paints, 1) << c.name;
    EXPECT_EQ(p->rebuilds, c.rebuilds ? 1 : 0) << c.name;
    c.set(*p);
    EXPECT_EQ(p->paints, 1) << c.name << " again";
    EXPECT_EQ(p->rebuilds, c.rebuilds ? 1 : 0) << c.name << " again";
    delete p;
  }
}

// Composing and presenting are counted apart: paints goes up whenever a frame is composed, while
// the headless window's presented list holds the rectangles that really reached the window.
TEST_F(gaugepanel, AFrameThatLooksLikeTheOneOnScreenIsNotPutAgain) {
  auto* p = loadedpanel("p");
  form->Show();
  auto* w = theadlesswindow::of(form->Handle());
  p->setValue("10");
  // Cleared after setValue, whose own output would otherwise hide whether the repeated frame was
  // put.
  w->presented.clear();
  int before = p->paints;
  p->UpdateReading();  // composes the same picture again
  EXPECT_EQ(p->paints, before + 1);
  EXPECT_TRUE(w->presented.empty());
  // A new value: only the rectangle around the pixels that changed is put.
  std::vector<tcolor> before10;
  // Pixels are stored row by row, so pixel (x, y) is found again at index y * Width + x.
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) before10.push_back(onform(*p, x, y));
  p->setValue("60");
  // Starts inside out, at {73, 30, 0, 0}, so that the first differing pixel sets all four edges
  // through min and max. Right and bottom are exclusive: a single difference at (5, 7) gives {5,
  // 7, 6, 8}.
  trect differs{p->Width(), p->Height(), 0, 0};
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x)
      if (onform(*p, x, y) != before10[std::size_t(y * p->Width() + x)])
        differs = {std::min(differs.left, x), std::min(differs.top, y), std::max(differs.right, x + 1),
                   std::max(differs.bottom, y + 1)};
  // Without a visible change the rectangle would still be inside out and the comparisons below
  // would mean nothing, so the test stops here.
  ASSERT_FALSE(differs.empty());
  // The whole panel is 73 * 30 = 2190 pixels; staying under half of that shows the update was not
  // simply a full one.
  EXPECT_LT(differs.width() * differs.height(), p->Width() * p->Height() / 2);
  ASSERT_EQ(w->presented.size(), 1u);
  // The differences were gathered in panel coordinates, while presented is in form coordinates,
  // hence the shift by Left and Top.
  EXPECT_EQ(w->presented[0], (trect{p->Left() + differs.left, p->Top() + differs.top, p->Left() + differs.right,
                                    p->Top() + differs.bottom}));
  // Something else drew over the panel's place: that part of the same frame is put again.
  tcanvas* fc = form->Canvas();
  // Painting straight onto the form's canvas goes round the panel, so only a comparison with the
  // form's actual pixels can notice it; comparing with the last composed frame would find nothing
  // to do.
  fc->Brush().setColor(clFuchsia);
  fc->FillRect({p->Left(), p->Top(), p->Left() + 4, p->Top() + 4});
  ASSERT_EQ(onform(*p, 1, 1), clFuchsia);
  // Emptied after the fill, so that what is counted next comes from UpdateReading alone.
  w->presented.clear();
  p->UpdateReading();
  ASSERT_EQ(w->presented.size(), 1u);
  EXPECT_EQ(w->presented[0], (trect{p->Left(), p->Top(), p->Left() + 4, p->Top() + 4}));
  EXPECT_NE(onform(*p, 1, 1), clFuchsia);
}

// The two changes differ only in letter case and in a trailing space. Each must count as a new
// value, giving two paints.
TEST_F(gaugepanel, StringsCompareExactly) {
  auto* p = loadedpanel("p");
  p->setTitle("cpu");
  p->paints = 0;
  p->setTitle("CPU");
  p->setTitle("CPU ");
  EXPECT_EQ(p->paints, 2);
}

// A panel that is not visible may still have Paint called; the paints counter leaves such calls
// out. The two values read back show that the setters stored their arguments all the same.
TEST_F(gaugepanel, HiddenOrLockedPanelsStoreWithoutPainting) {
  auto* p = loadedpanel("p");
  p->setVisible(false);
  p->paints = 0;
  for (const auto& c : settercases()) c.set(*p);
  EXPECT_EQ(p->paints, 0);
  EXPECT_EQ(p->Title(), "CPU");
  EXPECT_EQ(p->GaugeColor(), 0x00FFFFu);
}

// The table and the two extra setters make well over twenty changes, including some that need new
// images, and together they may cost one composing paint, made by EndUpdate.
TEST_F(gaugepanel, AnUpdateBracketPaintsOnceAtItsEnd) {
  auto* p = loadedpanel("p");
  p->paints = 0;
  p->BeginUpdate();
  EXPECT_TRUE(p->UpdateLock());
  for (const auto& c : settercases()) c.set(*p);
  p->setPosition(50);
  p->setValue("50");
  EXPECT_EQ(p->paints, 0);
  p->EndUpdate();
  EXPECT_FALSE(p->UpdateLock());
  EXPECT_EQ(p->paints, 1);
}

// Each of these colours has a shown value and a separately remembered chosen one. A setter has to
// record the choice before or apart from its test for an unchanged value.
TEST_F(gaugepanel, ColourSettersRememberTheChoiceEvenWhenEqual) {
  auto* p = loadedpanel("p");
  struct {
    std::function<void(tgaugepanel&, tcolor)> set;
    std::function<tcolor(const tgaugepanel&)> chosen;
  } cases[] = {
      {&tgaugepanel::setTitleColor, &tgaugepanel::ChosenTitleColor},
      {&tgaugepanel::setValueColor, &tgaugepanel::ChosenValueColor},
      {&tgaugepanel::setGaugeColor, &tgaugepanel::ChosenGaugeColor},
      {&tgaugepanel::setGaugeLeftColor, &tgaugepanel::ChosenGaugeLeftColor},
      {&tgaugepanel::setGaugeRightColor, &tgaugepanel::ChosenGaugeRightColor},
  };
  // The table holds member function pointers in std::function, which takes the panel as the first
  // argument of the call.
  for (auto& c : cases) {
    c.set(*p, 0x102030);
    EXPECT_EQ(c.chosen(*p), 0x102030u);
  }
  // A monitor panel's alarm writes the field directly; setting the colour it
  // already shows must still record the choice.
  struct talarmpanel : tcountingpanel {
    using tcountingpanel::tcountingpanel;
    // Writing the field skips the setter, so the shown title colour becomes red while the chosen
    // one stays 0x800000.
    void alarm() { FTitleColor = clRed; }
  };
  auto* a = loadedpanel<talarmpanel>("a");
  a->setTitleColor(0x800000);
  a->alarm();
  a->paints = 0;
  // Red is already showing, so nothing needs painting, yet the choice must move from 0x800000 to
  // red.
  a->setTitleColor(clRed);
  EXPECT_EQ(a->ChosenTitleColor(), clRed);
  EXPECT_EQ(a->paints, 0);
}

// The setters copy the contents into the panel's own font object, so the caller keeps its font and
// may change or destroy it afterwards.
TEST_F(gaugepanel, FontSettersCopyAnotherFontButIgnoreTheirOwn) {
  auto* p = loadedpanel("p");
  tfont f;
  f.setName("DejaVu Sans");
  f.setSize(11);
  f.setStyle(fsBold);
  p->paints = 0;
  p->setTitleFont(f);
  p->setValueFont(f);
  p->setCenterFont(f);
  EXPECT_EQ(p->paints, 3);
  for (tfont* own : {&p->TitleFont(), &p->ValueFont(), &p->CenterFont()}) {
    // A different address proves that the panel did not take over the caller's object.
    EXPECT_NE(own, &f);
    EXPECT_EQ(own->Name(), "DejaVu Sans");
    EXPECT_EQ(own->Size(), 11);
    EXPECT_EQ(own->Style(), tfontstyles(fsBold));
  }
  // Handing the panel its own font is no change, so the count stays at the three paints made
  // above.
  p->setTitleFont(p->TitleFont());
  EXPECT_EQ(p->paints, 3);
}

// Positions fed through Paint with the given rules; the Max after each.
std::vector<int> maxafter(gaugefixture& fx, bool adjust, bool fix, int startmax,
                          const std::vector<int>& positions, tgaugepanel& p) {
  (void)fx;
  // Both rules are off while the starting Max is set; otherwise the paint caused by setMax could
  // adjust it against the Position left by an earlier run.
  p.MaxAutoAdjust = p.MaxAutoFix = false;
  p.setMax(startmax);
  p.MaxAutoAdjust = adjust;
  p.MaxAutoFix = fix;
  std::vector<int> out;
  for (int pos : positions) {
    p.setPosition(pos);
    // setPosition does not paint when the value is unchanged, so Paint is called directly to make
    // sure the rules are applied for each entry.
    p.Paint();
    out.push_back(p.Max());
  }
  return out;
}

// With both rules on and Max starting at 1: 5 and 40 each raise it, 33 lies between 4 and 40 and
// leaves it, and 3 is below 4, so Max drops to 3.
TEST_F(gaugepanel, MaxFollowsThePeakAndDropsBelowATenth) {
  auto* p = loadedpanel("p");
  EXPECT_EQ(maxafter(*this, true, true, 1, {5, 40, 33, 3}, *p), (std::vector<int>{5, 40, 40, 3}));
  // A tenth of 40 is 4, and 5 is not below it, so Max stays.
  EXPECT_EQ(maxafter(*this, true, true, 40, {5}, *p), (std::vector<int>{40}));
  // Adjusting without fixing only raises: the final 3 would be low enough for a drop, but Max
  // keeps its peak of 40.
  EXPECT_EQ(maxafter(*this, true, false, 1, {5, 40, 3}, *p), (std::vector<int>{5, 40, 40}));
  // Fix alone with Position 0: Max falls to 0 and stays there.
  EXPECT_EQ(maxafter(*this, false, true, 100, {0, 50, 80}, *p), (std::vector<int>{0, 0, 0}));
  // With both rules off, Max is left alone even when Position exceeds it.
  EXPECT_EQ(maxafter(*this, false, false, 100, {150, 0}, *p), (std::vector<int>{100, 100}));
}

// A position of exactly a tenth of Max is not below a tenth: Max stays.
TEST_F(gaugepanel, MaxStaysAtExactlyATenth) {
  // The last three cases lie just below a tenth: 2 under 3, 99 under 100, and 0 under 0.9. The
  // last also guards the arithmetic: 9 / 10 in integers is 0, and 0 < 0 would leave Max at 9.
  auto* p = loadedpanel("p");
  struct tcase {
    int max, position, after;
  } cases[] = {{100, 10, 100}, {30, 3, 30}, {70, 7, 70}, {30, 2, 2}, {1000, 99, 99}, {9, 0, 0}};
  for (const tcase& c : cases)
    EXPECT_EQ(maxafter(*this, false, true, c.max, {c.position}, *p), (std::vector<int>{c.after})) << c.max << " " << c.position;
}

// Raising Max from within Paint must not go through a path that paints again. One setPosition(500)
// therefore gives one paint, with Max already at 500.
TEST_F(gaugepanel, MaxRulesChangeTheFieldWithoutAnExtraPaint) {
  auto* p = loadedpanel("p");
  p->MaxAutoAdjust = true;
  p->paints = 0;
  p->setPosition(500);
  EXPECT_EQ(p->paints, 1);
  EXPECT_EQ(p->Max(), 500);
}

// The placed Max of 100 is replaced by 1 when loading ends with MaxAutoAdjust on, so the peak is
// found from real positions. Panel q, without the flag, keeps its 100.
TEST_F(gaugepanel, AutoAdjustingPanelsStartFromOne) {
  auto* p = newpanel("p");
  // Has to be set before endloading, which is where the starting Max is decided.
  p->MaxAutoAdjust = true;
  p->setMax(100);
  p->endloading();
  EXPECT_EQ(p->Max(), 1);
  auto* q = newpanel("q");
  q->setMax(100);
  q->endloading();
  EXPECT_EQ(q->Max(), 100);
}

// Values set between newpanel and endloading stand for those placed at design time; endloading
// then records them as the defaults that RestoreDefaultColors returns to.
TEST_F(gaugepanel, LoadingBuildsTheImagesOnceAndRecordsThePlacedColours) {
  auto* p = newpanel("p");
  p->setTitleColor(0x800000);
  p->setGaugeLeftColor(0xFFCCAA);
  p->setGaugeRightColor(0x0000FF);
  p->setPosition(30);
  // A monitor panel reads its source in Paint: nothing may call it yet.
  EXPECT_EQ(p->calls, 0);
  EXPECT_EQ(p->rebuilds, 0);
  p->endloading();
  EXPECT_TRUE(p->LoadCompleted());
  EXPECT_EQ(p->rebuilds, 1);
  EXPECT_EQ(p->DefaultTitleColor(), 0x800000u);
  EXPECT_EQ(p->DefaultGaugeLeftColor(), 0xFFCCAAu);
  EXPECT_EQ(p->DefaultGaugeRightColor(), 0x0000FFu);
  // Gauge and value colour were not set here, so their recorded defaults are the constructor's
  // values.
  EXPECT_EQ(p->DefaultGaugeColor(), 0xFFCCAAu);
  EXPECT_EQ(p->DefaultValueColor(), 0u);
  for (tbitmap* b : {&p->BackgroundImage(), &p->CompositionImage(), &p->GaugeColorImage(),
                     &p->GaugeWorkImage(), &p->GaugeMaskImage()}) {
    EXPECT_EQ(b->Width(), 73);
    EXPECT_EQ(b->Height(), 30);
  }
  // Screen position: form at (100, 50), no frame, panel at (10, 20).
  EXPECT_EQ(p->CachedOrigin, (tpoint{110, 70}));
  // The profile file is named after the panel, which is why tests that reuse a name share a file.
  ASSERT_NE(p->Profile(), nullptr);
  EXPECT_EQ(p->Profile()->filename(), profilefile("p"));
}

// Hiding frees the pixel storage of all five images, not just their contents; showing the panel
// has to build them again before it can paint.
TEST_F(gaugepanel, HiddenPanelsHoldNoImageMemory) {
  auto* p = loadedpanel("p");
  p->setVisible(false);
  for (tbitmap* b : {&p->BackgroundImage(), &p->CompositionImage(), &p->GaugeColorImage(),
                     &p->GaugeWorkImage(), &p->GaugeMaskImage()}) {
    EXPECT_TRUE(b->Empty());
    EXPECT_EQ(b->View().bits, nullptr);
  }
  p->paints = 0;
  p->setVisible(true);
  EXPECT_EQ(p->CompositionImage().Width(), 73);
  EXPECT_EQ(p->GaugeMaskImage().Height(), 30);
  // Shown again, it paints at once from the rebuilt images.
  EXPECT_EQ(p->paints, 1);
  // The form must show what the composition image holds, so a pixel is compared on both sides.
  EXPECT_EQ(onform(*p, 40, 15), pixelat(p->CompositionImage().View(), 40, 15));
}

// The images depend on the panel's size and screen position, so Paint compares both with what it
// last built for and rebuilds only on a difference.
TEST_F(gaugepanel, PaintRebuildsAfterAMoveOrResize) {
  auto* p = loadedpanel("p");
  p->rebuilds = 0;
  p->Paint();
  EXPECT_EQ(p->rebuilds, 0);
  // The panel's own Left and Top do not change here. Only the screen origin does, from 100 + 10 to
  // 140 + 10, so watching the panel's bounds alone would miss it.
  form->SetBounds(140, 50, 300, 80);  // the whole window moved
  p->Paint();
  EXPECT_EQ(p->rebuilds, 1);
  EXPECT_EQ(p->CachedOrigin, (tpoint{150, 70}));
  p->SetBounds(10, 20, 60, 30);
  p->Paint();
  EXPECT_EQ(p->rebuilds, 2);
  EXPECT_EQ(p->CompositionImage().Width(), 60);
  // The rebuild has taken note of the new size, so a further paint finds nothing to renew.
  p->Paint();
  EXPECT_EQ(p->rebuilds, 2);
}

// Three sets of colours are in play: the placed ones, recorded as defaults; the profile's, which
// replace them on loading; and the restored ones, which must be the placed ones again.
TEST_F(gaugepanel, RestoreDefaultColorsBringsBackThePlacedColours) {
  writeprofilelines("p", {"titlecolor,255", "valuecolor,65280", "gaugecolor,16711680",
                     "gaugeleftcolor,1", "gaugerightcolor,2"});
  auto* p = newpanel("p");
  // Hibernation lets endloading read the profile and the destructor write it, so it must be on
  // before loading ends.
  p->Hibernation = true;
  p->setTitleColor(0x800000);
  p->setCenterColor(0x123456);
  p->endloading();
  EXPECT_EQ(p->TitleColor(), 255u);
  EXPECT_EQ(p->GaugeRightColor(), 2u);
  p->setCenterColor(0x654321);
  p->paints = 0;
  p->RestoreDefaultColors();
  // Five colours change, but they are restored as one step with a single paint.
  EXPECT_EQ(p->paints, 1);
  EXPECT_EQ(p->TitleColor(), 0x800000u);
  EXPECT_EQ(p->ValueColor(), 0u);
  EXPECT_EQ(p->GaugeColor(), 0xFFCCAAu);
  EXPECT_EQ(p->GaugeLeftColor(), 0u);
  EXPECT_EQ(p->GaugeRightColor(), 0u);
  // The centre colour is not among the restored ones and keeps its latest value.
  EXPECT_EQ(p->CenterColor(), 0x654321u);
  EXPECT_EQ(p->ChosenTitleColor(), 0x800000u);
  // Deleting the panel writes the profile, so the file can be checked only after this.
  delete p;
  tprofiler saved("profile_p");
  EXPECT_EQ(saved.readinteger("titlecolor", -1), 0x800000);
  EXPECT_EQ(saved.readinteger("gaugecolor", -1), 0xFFCCAA);
  EXPECT_EQ(saved.readinteger("gaugerightcolor", -1), 0);
}

// The file is still written back when the panel goes, with its lines unchanged, including a key
// the panel does not know. For q, which had no file, an empty one appears.
TEST_F(gaugepanel, WithoutHibernationNothingIsReadOrWrittenButTheFileIsSaved) {
  writeprofilelines("p", {"interlace,1", "titlecolor,255", "mine,kept"});
  auto* p = newpanel("p");
  p->setTitleColor(0x800000);
  p->endloading();
  EXPECT_FALSE(p->Interlace());
  EXPECT_EQ(p->TitleColor(), 0x800000u);
  delete p;
  EXPECT_EQ(profilelines("p"), (std::vector<std::string>{"interlace,1", "titlecolor,255", "mine,kept"}));

  auto* q = loadedpanel("q");
  delete q;
  EXPECT_TRUE(std::filesystem::exists(profilefile("q")));
  EXPECT_TRUE(profilelines("q").empty());
}

// The order is part of the file's format here: interlace is written first and ends up last. Code
// that adds a key must expect it ahead of those written earlier.
TEST_F(gaugepanel, TheProfileListsTheKeysInReverseWriteOrder) {
  auto* p = loadedpanel("p");
  // Switched on after loading, so nothing was read, but the settings are still saved on deletion.
  p->Hibernation = true;
  p->setTitleColor(0x800000);
  p->TitleFont().setStyle(fsBold | fsUnderline);
  delete p;
  std::vector<std::string> keys;
  for (const auto& l : profilelines("p")) keys.push_back(l.substr(0, l.find(',')));
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "gaugerightcolor", "gaugeleftcolor", "gaugecolor", "transparentforeground",
                      "gaugevisible", "valuefontstyle", "valuefontsize", "valuefontname",
                      "valuecolor", "titlefontstyle", "titlefontsize", "titlefontname",
                      "titlecolor", "visible", "titlevisible", "gradating", "gradatingblightness",
                      "transparentbackground", "transparentbackgroundhalftone", "interlace"}));
  tprofiler saved("profile_p");
  // Colours are stored as decimal numbers: 0x800000 is 8388608.
  EXPECT_EQ(saved.readstring("titlecolor", ""), "8388608");
  // Styles are stored as the sum of their flags; bold and underline together give 256 + 1.
  EXPECT_EQ(saved.readstring("titlefontstyle", ""), "257");
  EXPECT_EQ(saved.readstring("titlefontname", ""), "Arial");
  EXPECT_EQ(saved.readstring("titlefontsize", ""), "8");
  EXPECT_EQ(saved.readstring("gaugecolor", ""), "16764074");
  EXPECT_EQ(saved.readstring("interlace", ""), "0");
  EXPECT_EQ(saved.readstring("visible", ""), "1");
}

// Every setting a profile carries, changed from the defaults.
void changeall(tgaugepanel& p) {
  // Every value here differs from the constructor's. A setting that failed to be saved or read
  // would come back as its default and show up in expectsame.
  p.setInterlace(true);
  p.setTransparentBackgroundHalftone(false);
  p.setTransparentBackground(false);
  p.setGradating(false);
  p.setGradatingBlightness(30);
  p.setTitleVisible(false);
  p.setTitleColor(0x008000);
  tfont t;
  t.setName("DejaVu Sans");
  t.setSize(10);
  t.setStyle(fsItalic);
  p.setTitleFont(t);
  p.setValueColor(0x0000FF);
  tfont v;
  v.setName("Liberation Serif");
  v.setSize(12);
  v.setStyle(fsBold | fsStrikeOut);
  p.setValueFont(v);
  p.setGaugeVisible(false);
  p.setGaugeColor(0x00FFFF);
  p.setGaugeLeftColor(0x0000FF);
  p.setGaugeRightColor(0xFF0000);
  p.setTransparentForeground(false);
}

// Title, value text, Position and Max are left out because the profile does not carry them; the
// reference panel never receives them either.
void expectsame(const tgaugepanel& a, const tgaugepanel& b) {
  EXPECT_EQ(a.Interlace(), b.Interlace());
  EXPECT_EQ(a.TransparentBackgroundHalftone(), b.TransparentBackgroundHalftone());
  EXPECT_EQ(a.TransparentBackground(), b.TransparentBackground());
  EXPECT_EQ(a.Gradating(), b.Gradating());
  EXPECT_EQ(a.GradatingBlightness(), b.GradatingBlightness());
  EXPECT_EQ(a.TitleVisible(), b.TitleVisible());
  EXPECT_EQ(a.Visible(), b.Visible());
  EXPECT_EQ(a.TitleColor(), b.TitleColor());
  EXPECT_EQ(a.TitleFont().Name(), b.TitleFont().Name());
  EXPECT_EQ(a.TitleFont().Size(), b.TitleFont().Size());
  EXPECT_EQ(a.TitleFont().Style(), b.TitleFont().Style());
  EXPECT_EQ(a.ValueColor(), b.ValueColor());
  EXPECT_EQ(a.ValueFont().Name(), b.ValueFont().Name());
  EXPECT_EQ(a.ValueFont().Size(), b.ValueFont().Size());
  EXPECT_EQ(a.ValueFont().Style(), b.ValueFont().Style());
  EXPECT_EQ(a.GaugeVisible(), b.GaugeVisible());
  EXPECT_EQ(a.GaugeColor(), b.GaugeColor());
  EXPECT_EQ(a.GaugeLeftColor(), b.GaugeLeftColor());
  EXPECT_EQ(a.GaugeRightColor(), b.GaugeRightColor());
  EXPECT_EQ(a.TransparentForeground(), b.TransparentForeground());
}

bool samepicture(const tbitmap& a, const tbitmap& b) {
  // Sizes are compared first, so that the loops never read outside the second image.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (pixelat(a.View(), x, y) != pixelat(b.View(), x, y)) return false;
  return true;
}

TEST_F(gaugepanel, AProfileRoundTripsToTheSameLook) {
  // Never loaded and without a form, this panel just holds the expected settings after p is gone.
  tgaugepanel reference(nullptr);
  auto* p = loadedpanel("p");
  p->Hibernation = true;
  changeall(*p);
  changeall(reference);
  p->setTitle("Free");
  p->setValue("1,234 KB");
  p->setPosition(40);
  p->setMax(100);
  p->Paint();
  tbitmap before;
  // The composition image belongs to p, so a copy is taken before p is deleted.
  before.Assign(&p->CompositionImage());
  delete p;

  // Using the same name makes this panel read the file that the first one wrote.
  auto* q = newpanel("p");
  q->Hibernation = true;
  // Texts, Position and Max affect the picture but are not in the profile, so they are set again
  // by hand.
  q->setTitle("Free");
  q->setValue("1,234 KB");
  q->setPosition(40);
  q->setMax(100);
  q->endloading();
  expectsame(*q, reference);
  q->Paint();
  EXPECT_TRUE(samepicture(before, q->CompositionImage()));
}

TEST_F(gaugepanel, MissingKeysGiveTheDocumentedDefaults) {
  // The profile exists but has none of the panel's keys, so each read falls back to its default.
  writeprofilelines("p", {"unrelated,1"});
  auto* p = newpanel("p");
  p->Hibernation = true;
  // The placed values are the opposite of the fixed defaults, which makes it visible which of the
  // two wins.
  p->setInterlace(true);
  p->setGradating(false);
  p->setGaugeVisible(false);
  p->setTransparentBackground(false);
  p->setTitleColor(0x800000);
  p->setGradatingBlightness(20);
  p->TitleFont().setSize(11);
  p->ValueFont().setStyle(fsItalic);
  p->endloading();
  // These three read fixed defaults ...
  EXPECT_FALSE(p->Interlace());
  EXPECT_TRUE(p->Gradating());
  EXPECT_TRUE(p->GaugeVisible());
  // ... the others keep what was placed.
  EXPECT_FALSE(p->TransparentBackground());
  EXPECT_EQ(p->TitleColor(), 0x800000u);
  EXPECT_EQ(p->GradatingBlightness(), 20);
  EXPECT_EQ(p->TitleFont().Size(), 11);
  EXPECT_EQ(p->ValueFont().Style(), tfontstyles(fsItalic));
  EXPECT_TRUE(p->Visible());
}

// An unreadable value is treated like a missing key: gaugevisible falls back to its fixed true
// although false was placed, and titlecolor keeps the placed 0x800000. The number 99999999999 does
// not fit in 32 bits and counts as unreadable too, while 4096 is a valid style and is applied.
TEST_F(gaugepanel, UnparsableValuesGiveTheDefaults) {
  writeprofilelines("p", {"interlace,yes", "gradating,", "gaugevisible,x1", "titlecolor,red",
                     "titlefontsize,8pt", "titlefontstyle,bold", "visible,maybe",
                     "gradatingblightness,99999999999", "valuefontstyle,4096"});
  auto* p = newpanel("p");
  p->Hibernation = true;
  p->setTitleColor(0x800000);
  p->setGaugeVisible(false);
  p->TitleFont().setStyle(fsBold);
  p->endloading();
  EXPECT_FALSE(p->Interlace());
  EXPECT_TRUE(p->Gradating());
  EXPECT_TRUE(p->GaugeVisible());
  EXPECT_EQ(p->TitleColor(), 0x800000u);
  EXPECT_EQ(p->TitleFont().Size(), 8);
  EXPECT_EQ(p->TitleFont().Style(), tfontstyles(fsBold));
  EXPECT_TRUE(p->Visible());
  EXPECT_EQ(p->GradatingBlightness(), 12);
  EXPECT_EQ(p->ValueFont().Style(), tfontstyles(fsStrikeOut));
}

// The visible key is applied while loading, so the images are never left allocated for a panel
// that starts hidden.
TEST_F(gaugepanel, AProfileCanHideAPanelWhichThenHoldsNoImages) {
  writeprofilelines("p", {"visible,0"});
  auto* p = newpanel("p");
  p->Hibernation = true;
  p->endloading();
  EXPECT_FALSE(p->Visible());
  EXPECT_TRUE(p->CompositionImage().Empty());
  EXPECT_TRUE(p->BackgroundImage().Empty());
  delete p;
  tprofiler saved("profile_p");
  // The fallback is true, so false can only come from a stored value.
  EXPECT_FALSE(saved.readbool("visible", true));
}

TEST_F(gaugepanel, LongFontNamesAreCutAtACharacterBoundary) {
  std::string name;
  while (name.size() < 300) name += "ゴ";  // three bytes each
  writeprofilelines("p", {"titlefontname," + name});
  auto* p = newpanel("p");
  p->Hibernation = true;
  p->endloading();
  // The limit is 255 bytes, which is 85 whole characters of three bytes each.
  EXPECT_EQ(p->TitleFont().Name().size(), 255u);
  EXPECT_EQ(p->TitleFont().Name(), name.substr(0, 255));
}

// Sizes beyond what the font dialog offers are held at its ends; at 2^31 the conversion to
// pixels would wrap and a huge font come back as a negative one.
TEST_F(gaugepanel, FontSizesAreHeldToTheFontDialogsRange) {
  struct {
    const char* stored;
    int size;
  } cases[] = {{"2147483647", 999}, {"-2147483648", -999}, {"1000", 999}, {"999", 999}, {"-12", -12}, {"12", 12}};
  for (const auto& c : cases) {
    // One stored number feeds both fonts, so title and value sizes are checked against the same
    // limits.
    writeprofilelines("p", {std::string("titlefontsize,") + c.stored, std::string("valuefontsize,") + c.stored});
    auto* p = newpanel("p");
    p->Hibernation = true;
    p->endloading();
    EXPECT_EQ(p->TitleFont().Size(), c.size) << c.stored;
    EXPECT_EQ(p->ValueFont().Size(), c.size) << c.stored;
    delete p;
    tprofiler saved("profile_p");
    // What gets saved is the held size, not the number read: a stored 1000 is replaced by 999.
    EXPECT_EQ(saved.readinteger("titlefontsize", 0), c.size) << c.stored;
  }
}

}  // namespace
