/*
 * Checks a form that paints the desktop's picture as its own background, so that it looks
 * transparent. The form's erase step calls the background object, which reads the picture from a
 * fake wallpaper whose colour at each screen position is known. Solid red controls on top show
 * whether a pixel came from a control or from the desktop. Tests compare client pixels with the
 * screen position four pixels further in than the window's corner, because of the frame.
 */
#include "surface/desktopbackground.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/fake/fakewallpaper.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/form.h"
#include "platform/ui/graphiccontrol.h"

namespace {
// Reads bytes in the order blue, green, red; the view must have at least 24 bits per pixel.
tcolor pixelof(const tpixelview& v, int x, int y) {
  const std::uint8_t* p = v.row(y) + x * (v.bitcount / 8);
  return rgb(p[2], p[1], p[0]);
}

// A form whose erase step is the desktop's picture.
class tdesktopform : public tform {
 public:
  explicit tdesktopform(tcomponent* owner) : tform(owner), desktop(*this) {}
  tdesktopbackground desktop;

 protected:
  std::intptr_t EraseBackground() override {
    desktop.erase();
    // A non-zero result says the background has been erased, so no default fill paints over the
    // picture.
    return 1;
  }
};

class tsolid : public tgraphiccontrol {
 public:
  using tgraphiccontrol::tgraphiccontrol;
  tcolor colour = clRed;

 protected:
  void Paint() override {
    tcanvas* c = Canvas();
    if (!c) return;
    c->Brush().setColor(colour);
    c->FillRect(ClientRect());
  }
};

class DesktopBackground : public ::testing::Test {
 protected:
  void SetUp() override {
    useheadlessforms();
    // Declared after the loop and the fake wallpaper, the form is destroyed before them.
    form = std::make_unique<tdesktopform>(nullptr);
    form->setPopup(true);
    // Less the frame, the client area is 52 by 32 pixels.
    form->SetBounds(100, 50, 60, 40);
    for (int i = 0; i < 3; ++i) {
      panels[i] = new tsolid(form.get());
      panels[i]->setParent(form.get());
      // The panels start at x = 2, 20 and 38, each 16 wide.
      panels[i]->SetBounds(2 + i * 18, 2, 16, 20);
    }
    panels[1]->setVisible(false);
    form->AfterConstruction();
  }
  tmanualloop loop;
  tfakewallpaper desk;
  std::unique_ptr<tdesktopform> form;
  tsolid* panels[3] = {};
};
}  // namespace

// The point (25, 10) lies within the hidden middle panel, so the desktop must show there too.
TEST_F(DesktopBackground, TheClientAreaShowsTheDesktopBeneathIt) {
  form->Show();
  tpixelview v = form->ClientView();
  // The client area starts inside the four-pixel frame.
  for (auto [x, y] : {std::pair{0, 0}, {1, 31}, {51, 25}, {51, 0}, {25, 10}})
    EXPECT_EQ(pixelof(v, x, y), desk.colourat(104 + x, 54 + y)) << x << "," << y;
  EXPECT_EQ(pixelof(v, 2, 2), clRed);
}

TEST_F(DesktopBackground, CaptureHasNoControlsAndGivesEveryControlItsVisibilityBack) {
  form->Show();
  form->desktop.capture();
  EXPECT_TRUE(panels[0]->Visible());
  EXPECT_FALSE(panels[1]->Visible());
  EXPECT_TRUE(panels[2]->Visible());
  tbitmap* b = form->desktop.background();
  ASSERT_EQ(b->GetWidth(), form->ClientWidth());
  ASSERT_EQ(b->GetHeight(), form->ClientHeight());
  // This point and the next lie under the two visible panels, so red here would mean that a
  // control got into the snapshot.
  EXPECT_EQ(pixelof(b->View(), 3, 3), desk.colourat(107, 57));
  EXPECT_EQ(pixelof(b->View(), 40, 10), desk.colourat(144, 64));
  // And the window shows its controls again.
  EXPECT_EQ(pixelof(form->ClientView(), 3, 3), clRed);
}

TEST_F(DesktopBackground, CaptureShowsTheResultOnceAndNoBareDesktopInBetween) {
  form->Show();
  auto* w = theadlesswindow::of(form->Handle());
  // Showing the form has already presented it; only what capture presents should count.
  w->presented.clear();
  form->desktop.capture();
  ASSERT_EQ(w->presented.size(), 1u);
  EXPECT_EQ(w->presented[0], (trect{0, 0, form->Width(), form->Height()}));
}

TEST_F(DesktopBackground, AHiddenWindowTakesNoSnapshot) {
  form->desktop.capture();
  EXPECT_TRUE(form->desktop.background()->GetEmpty());
  EXPECT_TRUE(panels[0]->Visible());
  EXPECT_FALSE(panels[1]->Visible());
}

TEST_F(DesktopBackground, TheDesktopIsReadOncePerPlaceUntilForgotten) {
  form->Show();
  int before = desk.paints;
  form->desktop.capture();
  form->Repaint();
  EXPECT_EQ(desk.paints, before);
  desk.generation = 1;
  form->desktop.forget();
  form->desktop.capture();
  EXPECT_EQ(desk.paints, before + 1);
  EXPECT_EQ(pixelof(form->desktop.background()->View(), 40, 10), desk.colourat(144, 64));
  form->SetBounds(10, 20, 60, 40);
  form->Repaint();
  // The new corner (10, 20) plus the frame gives (14, 24), and the 52 by 32 client area ends at
  // (66, 56).
  EXPECT_EQ(desk.lastrect, (trect{14, 24, 66, 56}));
}

TEST_F(DesktopBackground, WithoutAPictureTheDesktopColourShows) {
  // Set before the form is shown, as the first erase already reads the desktop.
  desk.none = true;
  form->Show();
  EXPECT_EQ(pixelof(form->ClientView(), 20, 25), cldesktop);
}
