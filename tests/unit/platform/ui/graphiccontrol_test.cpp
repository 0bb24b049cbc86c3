// Windowless controls on their parent's canvas, and the loop helper.
#include <gtest/gtest.h>

#include <memory>

#include "platform/graphics/canvas.h"
#include "platform/fake/headlesswindow.h"
#include "platform/ui/form.h"
#include "platform/ui/graphiccontrol.h"

namespace {

// Pixels are stored as blue, green, red and a fourth byte, so the bytes are read backwards to
// build a colour comparable with the constants.
tcolor at(const tpixelview& v, int x, int y) {
  const std::uint8_t* p = v.row(y) + x * 4;
  return rgb(p[2], p[1], p[0]);
}

// Fills far more than its own rectangle: the canvas must keep it inside.
class tspill : public tgraphiccontrol {
 public:
  using tgraphiccontrol::tgraphiccontrol;
  // The blue pixel at 0,0 marks where the control's origin lands on the form. Without a parent
  // there is no canvas, so the null check comes first.
  void Paint() override {
    tcanvas* c = Canvas();
    if (!c) return;
    c->Brush().setColor(clRed);
    c->FillRect({-50, -50, 500, 500});
    c->setPixels(0, 0, clBlue);
    ShowPainted();
  }
};

class graphiccontrol : public ::testing::Test {
 protected:
  // The form's place on the screen, 30,40, matters to the origin test, and its 200 by 100 size to
  // the clipping test.
  void SetUp() override {
    useheadlessforms();
    form = std::make_unique<tform>(nullptr);
    form->SetBounds(30, 40, 200, 100);
    form->AfterConstruction();
    form->Show();
  }
  std::unique_ptr<tform> form;
};

// The rectangle runs from 20,10 up to but not including 50,25. So 49,24 is the last red pixel, and
// its neighbours outside keep the form's colour.
TEST_F(graphiccontrol, PaintsAtItsPlaceClippedToItsRectangle) {
  auto* c = new tspill(form.get());
  c->setParent(form.get());
  c->SetBounds(20, 10, 30, 15);
  c->endloading();
  auto* w = theadlesswindow::of(form->Handle());
  w->presented.clear();
  c->Repaint();
  tpixelview v = form->ClientView();
  EXPECT_EQ(at(v, 20, 10), clBlue);
  EXPECT_EQ(at(v, 49, 24), clRed);
  EXPECT_EQ(at(v, 21, 10), clRed);
  EXPECT_EQ(at(v, 19, 10), clBtnFace);
  EXPECT_EQ(at(v, 20, 9), clBtnFace);
  EXPECT_EQ(at(v, 50, 24), clBtnFace);
  EXPECT_EQ(at(v, 49, 25), clBtnFace);
  ASSERT_EQ(w->presented.size(), 1u);
  EXPECT_EQ(w->presented[0], (trect{20, 10, 50, 25}));
}

TEST_F(graphiccontrol, AControlPartlyOutsideItsParentDrawsOnlyTheInsidePart) {
  auto* c = new tspill(form.get());
  c->setParent(form.get());
  // The control would reach 230,140, but the form ends at 200,100, so 199,99 is the last pixel it
  // can draw.
  c->SetBounds(180, 90, 50, 50);
  c->endloading();
  c->Repaint();
  tpixelview v = form->ClientView();
  EXPECT_EQ(at(v, 199, 99), clRed);
  EXPECT_EQ(at(v, 179, 99), clBtnFace);
}

TEST_F(graphiccontrol, WithoutAParentThereIsNoCanvas) {
  tspill c(nullptr);
  EXPECT_EQ(c.Canvas(), nullptr);
  c.endloading();
  c.Repaint();  // nothing to draw on, nothing happens
}

TEST_F(graphiccontrol, ClientOriginIsOnTheScreenInsideTheFormsFrame) {
  tspill c(nullptr);
  c.setParent(form.get());
  c.SetBounds(5, 6, 10, 10);
  // The form's 30,40 plus the control's 5,6; the popup's frame is added to that below.
  EXPECT_EQ(c.ClientOrigin(), (tpoint{35, 46}));
  form->setPopup(true);  // a sizeable popup draws its own frame
  ASSERT_EQ(form->FrameWidth(), SM_CXFRAME);
  EXPECT_EQ(c.ClientOrigin(), (tpoint{30 + SM_CXFRAME + 5, 40 + SM_CYFRAME + 6}));
  // The control is a local without an owner and the form outlives it, so it is taken off the form
  // first.
  c.setParent(nullptr);
}

}  // namespace

namespace {

TEST_F(graphiccontrol, ShowingPaintsTheControlAndHidingRepaintsItsPlace) {
  auto* c = new tspill(form.get());
  c->setParent(form.get());
  c->SetBounds(20, 10, 30, 15);
  c->endloading();
  c->Hide();
  form->Repaint();
  EXPECT_EQ(at(form->ClientView(), 30, 15), clBtnFace);
  // Neither Show nor the Hide after it is followed by an explicit Repaint: both must update the
  // form's pixels by themselves.
  c->Show();
  EXPECT_EQ(at(form->ClientView(), 30, 15), clRed);
  c->Hide();
  EXPECT_EQ(at(form->ClientView(), 30, 15), clBtnFace);
}

}  // namespace
