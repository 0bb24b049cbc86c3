/*
 * Drives two colour swatches on a form that has no real window and checks what they paint and
 * which events they fire. The fixture builds the form and both swatches again for each test.
 * Handlers on the first swatch append words to a shared log, so a single string shows which events
 * came and in what order. Pictures are checked by turning pixels into letters along a row or a
 * column, or by comparing paint counts. The second swatch is mainly there to take the focus away.
 */
#include "dialogs/colorpalettebutton.h"

#include <gtest/gtest.h>

#include "platform/fake/headlesswidgets.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/ui/form.h"

namespace {
class ColorPaletteButton : public ::testing::Test {
 protected:
  // The switch to headless forms comes before the form is created. Both swatches get the form as
  // their owner as well as their parent, and TearDown deletes the form alone.
  void SetUp() override {
    useheadlessforms();
    form = new tform(nullptr);
    form->setClientWidth(200);
    form->setClientHeight(100);
    form->AfterConstruction();
    swatch = new tcolorpalettebutton(form);
    swatch->setParent(form);
    swatch->SetBounds(10, 10, 20, 20);
    // A swatch is no tab stop when constructed, so the Tab test needs this on both.
    swatch->setTabStop(true);
    other = new tcolorpalettebutton(form);
    other->setParent(form);
    other->SetBounds(40, 10, 20, 20);
    other->setTabStop(true);
    // Records the focus at the moment of the click, which lets a test tell whether the focus moved
    // before or after OnClick.
    swatch->OnClick = [this](tobject*) { log += "click(" + std::string(swatch->Focused() ? "focused" : "unfocused") + ") "; };
    swatch->OnDblClick = [this](tobject*) { log += "dblclick "; };
    swatch->OnEnter = [this](tobject*) { log += "enter "; };
    swatch->OnExit = [this](tobject*) { log += "exit "; };
    swatch->OnKeyDown = [this](tobject*, int& key, tshiftstate) { log += "key" + std::to_string(key) + " "; };
  }
  void TearDown() override { delete form; }
  // A pixel takes four bytes, blue first, so red is p[2] and the order is turned round for rgb().
  tcolor at(int x, int y) const {
    tpixelview v = swatch->picture();
    if (!v.valid()) return 0x123456;  // nothing painted yet: matches no legend colour
    const std::uint8_t* p = v.row(y) + x * 4;
    return rgb(p[2], p[1], p[0]);
  }
  // Each pixel of the picture as a letter: the colour it is, by a legend.
  std::string rowtext(int y) const {
    std::string s;
    for (int x = 0; x < swatch->Width(); ++x) {
      tcolor c = at(x, y);
      // A colour outside the legend gives '?', so an unexpected pixel shows up at its place in the
      // failed comparison.
      s += c == clGray ? 'g' : c == clWhite ? 'w' : c == clBlack ? 'k' : c == clSilver ? 's' : c == clRed ? 'r' : '?';
    }
    return s;
  }
  std::string column(int x) const {
    std::string s;
    for (int y = 0; y < swatch->Height(); ++y) {
      tcolor c = at(x, y);
      s += c == clGray ? 'g' : c == clWhite ? 'w' : c == clBlack ? 'k' : c == clSilver ? 's' : c == clRed ? 'r' : '?';
    }
    return s;
  }
  tmanualloop loop;
  tform* form = nullptr;
  tcolorpalettebutton* swatch;
  tcolorpalettebutton* other;
  std::string log;
};
}  // namespace

TEST_F(ColorPaletteButton, TwentyByTwentyBlackAndNoTabStopAtConstruction) {
  // Lives on the stack although the form owns it, so it is destroyed at the end of the test body,
  // before TearDown deletes the form.
  tcolorpalettebutton fresh(form);
  EXPECT_EQ(fresh.Width(), 20);
  EXPECT_EQ(fresh.Height(), 20);
  EXPECT_EQ(fresh.Color(), clBlack);
  EXPECT_FALSE(fresh.TabStop());
  EXPECT_TRUE(fresh.Enabled());
}

TEST_F(ColorPaletteButton, NormalSwatchIsTheColourInASunkenEdge) {
  swatch->setColor(clRed);
  // Grey along the top and left, white along the bottom and right (from x = 1), colour inside.
  EXPECT_EQ(rowtext(0), "ggggggggggggggggggg" "w");
  EXPECT_EQ(rowtext(10), "grrrrrrrrrrrrrrrrrrw");
  // The left column stays grey down to the last row: one grey pixel, then 19 white ones.
  EXPECT_EQ(rowtext(19), "gwwwwwwwwwwwwwwwwwww");
  EXPECT_EQ(column(0), "gggggggggggggggggggg");
  EXPECT_EQ(column(19), std::string(20, 'w'));  // the white edge is drawn last
}

TEST_F(ColorPaletteButton, FocusedSwatchHasABlackFrameAndNoEdge) {
  swatch->setColor(clRed);
  swatch->SetFocus();
  ASSERT_TRUE(swatch->Focused());
  // The frame is one pixel wide on each side, so 20 pixels leave 18 for the colour in the rows
  // between.
  EXPECT_EQ(rowtext(0), std::string(20, 'k'));
  EXPECT_EQ(rowtext(10), "k" + std::string(18, 'r') + "k");
  EXPECT_EQ(rowtext(19), std::string(20, 'k'));
  other->SetFocus();
  EXPECT_EQ(rowtext(10), "grrrrrrrrrrrrrrrrrrw");
}

TEST_F(ColorPaletteButton, DisabledSwatchIsSilverWhateverItsColour) {
  swatch->setColor(clRed);
  swatch->setEnabled(false);
  EXPECT_EQ(rowtext(10), "g" + std::string(18, 's') + "w");
  swatch->setColor(clBlack);
  EXPECT_EQ(rowtext(10), "g" + std::string(18, 's') + "w");
  swatch->setEnabled(true);
  // Black was set while the swatch was disabled. It was stored then and shows once the swatch is
  // enabled.
  EXPECT_EQ(at(10, 10), clBlack);
}

TEST_F(ColorPaletteButton, AColourSetWhileHiddenShowsWhenTheSwatchDoes) {
  swatch->setColor(clRed);
  swatch->setVisible(false);
  swatch->setColor(clWhite);
  swatch->setVisible(true);
  EXPECT_EQ(at(10, 10), clWhite);
}

TEST_F(ColorPaletteButton, TheSameColourAgainPaintsNothing) {
  swatch->setColor(clRed);
  // The count is taken after the first setColor, so only the repeated colour can raise it.
  int before = swatch->paintcount();
  swatch->setColor(clRed);
  EXPECT_EQ(swatch->paintcount(), before);
  swatch->setColor(clWhite);
  EXPECT_EQ(swatch->paintcount(), before + 1);
  EXPECT_EQ(at(10, 10), clWhite);
}

TEST_F(ColorPaletteButton, GainingAndLosingTheFocusFiresThenRepaints) {
  int before = swatch->paintcount();
  swatch->SetFocus();
  EXPECT_EQ(log, "enter ");
  EXPECT_EQ(swatch->paintcount(), before + 1);
  other->SetFocus();
  EXPECT_EQ(log, "enter exit ");
  EXPECT_EQ(swatch->paintcount(), before + 2);
}

TEST_F(ColorPaletteButton, ClickFiresOnClickThenTakesTheFocus) {
  // The log has the click before the focus: OnClick still sees the swatch unfocused, and OnEnter
  // follows.
  swatch->usermouse(tformwindowsink::mousedown, mbLeft, ssLeft, 5, 5);
  swatch->usermouse(tformwindowsink::mouseup, mbLeft, 0, 5, 5);
  EXPECT_EQ(log, "click(unfocused) enter ");
  EXPECT_TRUE(swatch->Focused());
  // Released outside the swatch: no click.
  log.clear();
  swatch->usermouse(tformwindowsink::mousedown, mbLeft, ssLeft, 5, 5);
  // Mouse positions are relative to the swatch, which is 20 wide, so x = 50 lies outside it.
  swatch->usermouse(tformwindowsink::mouseup, mbLeft, 0, 50, 5);
  EXPECT_EQ(log, "");
}

TEST_F(ColorPaletteButton, DoubleClickAndSpaceBothFireOnDblClick) {
  swatch->usermouse(tformwindowsink::mousedown, mbLeft, ssLeft, 5, 5);
  swatch->usermouse(tformwindowsink::mouseup, mbLeft, 0, 5, 5);
  // The second press arrives as a double-click message instead of a mousedown. Neither it nor the
  // release after it adds another click, and no second enter comes because the swatch has the
  // focus already.
  swatch->usermouse(tformwindowsink::mousedblclick, mbLeft, ssLeft, 5, 5);
  swatch->usermouse(tformwindowsink::mouseup, mbLeft, 0, 5, 5);
  EXPECT_EQ(log, "click(unfocused) enter dblclick ");
  log.clear();
  swatch->userkey(true, vk::Space, 0);
  EXPECT_EQ(log, "key32 dblclick ");
  log.clear();
  // Another key reaches OnKeyDown without a double-click, and releasing Space logs nothing at all.
  swatch->userkey(true, 'A', 0);
  swatch->userkey(false, vk::Space, 0);
  EXPECT_EQ(log, "key65 ");
  // A handler that takes the key away leaves no double-click.
  swatch->OnKeyDown = [](tobject*, int& key, tshiftstate) { key = 0; };
  // The new handler writes no log, so an unchanged "key65 " means that Space fired no OnDblClick.
  swatch->userkey(true, vk::Space, 0);
  EXPECT_EQ(log, "key65 ");
}

TEST_F(ColorPaletteButton, TabStopsAtTheSwatchesAndThePeerIsToldOfEachPicture) {
  form->injectkey(true, vk::Tab, 0);
  EXPECT_EQ(form->ActiveControl(), swatch);
  form->injectkey(true, vk::Tab, 0);
  EXPECT_EQ(form->ActiveControl(), other);
  theadlesspeer* peer = theadlesspeer::of(swatch);
  ASSERT_NE(peer, nullptr);
  int syncs = peer->syncs;
  swatch->setColor(clAqua);
  // Asks for at least one more sync, not for an exact number of them.
  EXPECT_GT(peer->syncs, syncs);
}
