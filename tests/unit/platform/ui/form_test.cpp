/*
 * Drives forms, timers and component trees without a screen or a real clock. Headless windows
 * record what is presented and which resizes are asked for, while the inject calls feed in mouse,
 * keys and close requests as a window would. Posted work and timers run only when a test turns the
 * manual loop with processmessages, run or advance, so a test can look at the state before and
 * after a turn. The application object is shared between tests, so a test that registers a form or
 * a handler there takes it back before its locals go.
 */
#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/graphics/canvas.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/ui/timer.h"

namespace {
// The loop is a member, so it exists before SetUp runs and outlives every form on a test's stack.
class Forms : public ::testing::Test {
 protected:
  void SetUp() override { useheadlessforms(); }
  tmanualloop loop;
};

// Notes mouse events in the control's own coordinates and counts paints. Paint draws nothing, so
// the form's background stays visible beneath it.
struct trecordingcontrol : tcontrol {
  using tcontrol::tcontrol;
  std::vector<std::string> seen;
  int paints = 0;
  void MouseDown(tmousebutton, tshiftstate, int x, int y) override {
    seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
  }
  void MouseUp(tmousebutton, tshiftstate, int x, int y) override {
    seen.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  }
  void MouseMove(tshiftstate, int x, int y) override {
    seen.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void Click() override { seen.push_back("click"); }

 protected:
  void Paint() override { ++paints; }
};

// Reads four bytes as one integer, which on a little-endian machine gives 0xRRGGBB once the unused
// top byte is masked off. The coordinates are not checked against the view.
std::uint32_t pixel(tform& f, int x, int y) {
  tpixelview v = f.ClientView();
  return *reinterpret_cast<std::uint32_t*>(v.row(y) + x * 4) & 0xFFFFFF;
}
}  // namespace

// The frame takes 4 pixels on each side, so a client area of 100 by 30 makes a window of 108 by
// 38. The window itself is undecorated, because the form draws the frame.
TEST_F(Forms, SizeablePopupDrawsItsOwnFrameAroundTheClientArea) {
  tform f(nullptr);
  f.setPopup(true);
  f.setBorderStyle(bsSizeable);
  f.setClientWidth(100);
  f.setClientHeight(30);
  f.AfterConstruction();
  EXPECT_EQ(f.Width(), 108);
  EXPECT_EQ(f.Height(), 38);
  EXPECT_EQ(f.ClientArea(), (trect{4, 4, 104, 34}));
  auto* w = theadlesswindow::of(f.Handle());
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->decorated);
  EXPECT_EQ(w->bounds, (trect{0, 0, 108, 38}));
  // The frame follows the border style at once, even after construction.
  f.setBorderStyle(bsNone);
  EXPECT_EQ(f.FrameWidth(), 0);
}

TEST_F(Forms, ShowPaintsBackgroundAndControlsThenPresentsEverything) {
  tform f(nullptr);
  f.setColor(clRed);
  f.SetBounds(0, 0, 50, 20);
  auto* c = new trecordingcontrol(&f);
  c->setParent(&f);
  // The control covers 5 to 15 both ways, so the pixel read at 0,0 is pure background.
  c->SetBounds(5, 5, 10, 10);
  int painted = 0;
  f.OnPaint = [&](tobject*) { ++painted; };
  f.AfterConstruction();
  auto* w = theadlesswindow::of(f.Handle());
  f.Show();
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(c->paints, 1);
  EXPECT_EQ(pixel(f, 0, 0), 0xFF0000u);  // BGRX in memory: red is the high byte of the pixel
  ASSERT_FALSE(w->presented.empty());
  EXPECT_EQ(w->presented.back(), (trect{0, 0, 50, 20}));
  f.ShowRect({2, 2, 6, 6});
  EXPECT_EQ(w->presented.back(), (trect{2, 2, 6, 6}));
  // Nothing reaches the screen of a hidden form.
  f.Hide();
  // The number of presented rectangles is compared, since the earlier ones stay in the list.
  std::size_t before = w->presented.size();
  f.ShowRect({0, 0, 5, 5});
  EXPECT_EQ(w->presented.size(), before);
}

TEST_F(Forms, AFullRepaintReachesTheScreenOnceAndMovesRepaintLater) {
  tform f(nullptr);
  f.SetBounds(0, 0, 60, 20);
  // A control that shows its own rectangle while it paints. In a full repaint the form must hold
  // these calls back, or the screen would get three updates instead of one.
  struct tshowing : trecordingcontrol {
    using trecordingcontrol::trecordingcontrol;
    void Paint() override {
      trecordingcontrol::Paint();
      Parent()->ShowRect(BoundsRect());
    }
  };
  auto* a = new tshowing(&f);
  a->setParent(&f);
  a->SetBounds(0, 0, 10, 10);
  auto* b = new tshowing(&f);
  b->setParent(&f);
  b->SetBounds(20, 0, 10, 10);
  f.AfterConstruction();
  f.Show();
  auto* w = theadlesswindow::of(f.Handle());
  // Show has already presented the form, so the list is emptied to leave just what Repaint adds.
  w->presented.clear();
  f.Repaint();
  EXPECT_EQ(w->presented, (std::vector<trect>{{0, 0, 60, 20}}));
  // A control painting on its own shows just its rectangle.
  a->Repaint();
  EXPECT_EQ(w->presented.back(), (trect{0, 0, 10, 10}));
  // Moving controls leaves holes that the form paints over once, from the loop.
  int before = b->paints;
  // Both moves happen before the loop turns, so they must merge into a single later repaint: b is
  // painted once, not twice, and the second turn finds nothing left to do.
  a->setLeft(40);
  b->setTop(5);
  EXPECT_EQ(b->paints, before);
  loop.processmessages();
  EXPECT_EQ(b->paints, before + 1);
  loop.processmessages();
  EXPECT_EQ(b->paints, before + 1);
}

// A press captures the mouse for the control that got it, and a click needs the release to fall
// inside that control too.
TEST_F(Forms, MouseGoesToTheControlUnderThePointerAndStaysWithItUntilRelease) {
  tform f(nullptr);
  f.SetBounds(0, 0, 100, 50);
  auto* a = new trecordingcontrol(&f);
  a->setParent(&f);
  a->SetBounds(10, 10, 20, 20);
  std::vector<std::string> formseen;
  f.OnMouseDown = [&](tobject*, tmousebutton, tshiftstate, int x, int y) {
    formseen.push_back(std::to_string(x) + "," + std::to_string(y));
  };
  f.AfterConstruction();
  // The control starts at 10,10, so 15,12 arrives as 5,2. The later points 60,40 arrive as 50,30,
  // outside its 20 by 20 area.
  f.injectmouse(tformwindowsink::mousedown, mbLeft, 0, 15, 12);
  f.injectmouse(tformwindowsink::mousemove, mbLeft, ssLeft, 60, 40);  // dragged outside: still a's
  f.injectmouse(tformwindowsink::mouseup, mbLeft, 0, 60, 40);
  EXPECT_EQ(a->seen, (std::vector<std::string>{"down 5,2", "move 50,30", "up 50,30"}));  // no click outside
  // This press misses the control and goes to the form, which never heard of the first one:
  // formseen holds a single entry.
  f.injectmouse(tformwindowsink::mousedown, mbLeft, 0, 70, 5);
  f.injectmouse(tformwindowsink::mouseup, mbLeft, 0, 70, 5);
  EXPECT_EQ(formseen, (std::vector<std::string>{"70,5"}));
  a->seen.clear();
  f.injectmouse(tformwindowsink::mousedown, mbLeft, 0, 12, 12);
  f.injectmouse(tformwindowsink::mouseup, mbLeft, 0, 13, 12);
  EXPECT_EQ(a->seen.back(), "click");
}

// The popup keeps its default border, whose 4 pixel frame starts the resize. The point 99,39 lies
// in both the right and the bottom strip of a 100 by 40 form, so the two edges are combined.
TEST_F(Forms, FrameEdgesStartAWindowResize) {
  tform f(nullptr);
  f.setPopup(true);
  f.SetBounds(0, 0, 100, 40);
  f.AfterConstruction();
  auto* w = theadlesswindow::of(f.Handle());
  f.injectmouse(tformwindowsink::mousedown, mbLeft, 0, 50, 1);
  f.injectmouse(tformwindowsink::mousedown, mbLeft, 0, 99, 39);
  f.injectmouse(tformwindowsink::mousedown, mbLeft, 0, 1, 20);
  EXPECT_EQ(w->resizes, (std::vector<int>{edgetop, edgeright | edgebottom, edgeleft}));
}

TEST_F(Forms, CloseRespectsQueryAndActions) {
  // On the heap, because the form ends up deleting itself through caFree.
  auto* f = new tform(nullptr);
  f->AfterConstruction();
  f->Show();
  bool allow = false;
  tcloseaction chosen = caHide;
  bool destroyed = false;
  f->OnCloseQuery = [&](tobject*, bool& can) { can = allow; };
  f->OnClose = [&](tobject*, tcloseaction& a) { a = chosen; };
  f->OnDestroy = [&](tobject*) { destroyed = true; };
  // The query refuses, so the form stays visible and the action in chosen has no effect.
  f->Close();
  EXPECT_TRUE(f->Visible());
  allow = true;
  f->Close();
  EXPECT_FALSE(f->Visible());
  chosen = caFree;
  f->Show();
  // The window's own close request goes through the same query and action as Close. Deleting the
  // form right here would pull it away from under the running handler.
  f->injectclose();
  EXPECT_FALSE(destroyed);  // freed from the loop, after the handler returned
  loop.processmessages();
  EXPECT_TRUE(destroyed);
}

TEST_F(Forms, ClosingTheMainFormEndsTheLoop) {
  tform f(nullptr);
  f.AfterConstruction();
  // Makes f the main form, whose closing ends the loop.
  application()->CreateForm(&f);
  // Posted beforehand, since run does not return until the loop is ended.
  loop.post([&] { f.Close(); });
  loop.run();
  EXPECT_TRUE(loop.terminated());
  loop.reset();
  // The form is on the stack, so the shared application is told to forget it before it goes.
  application()->formdestroyed(&f);
}

TEST_F(Forms, ErrorsInHandlersReachTheApplicationAndTheLoopGoesOn) {
  tform f(nullptr);
  f.setname("someform");
  f.AfterConstruction();
  std::string seen;
  // The sender is cast without a check, so this handler relies on every failing sender being a
  // component.
  application()->OnException = [&](tobject* sender, const std::exception& e) {
    seen = static_cast<tcomponent*>(sender)->name() + ": " + e.what();
  };
  f.OnKeyDown = [](tobject*, int&, tshiftstate) { throw std::runtime_error("boom"); };
  f.injectkey(true, vk::Left, ssCtrl);
  EXPECT_EQ(seen, "someform: boom");
  ttimer t(nullptr);
  t.setInterval(10);
  int ticks = 0;
  t.OnTimer = [&](tobject*) {
    ++ticks;
    throw std::runtime_error("tick");
  };
  // Ticks fall at 10, 20 and 30 ms. Each one throws, so a count of 3 shows that an error does not
  // stop the timer.
  loop.advance(35);
  EXPECT_EQ(ticks, 3);
  // The handler holds a reference to the local string and must not outlive this test.
  application()->OnException = nullptr;
}

TEST_F(Forms, KeysArriveWithVirtualCodesAndModifiers) {
  tform f(nullptr);
  f.AfterConstruction();
  int key = 0;
  tshiftstate shift = 0;
  f.OnKeyDown = [&](tobject*, int& k, tshiftstate s) {
    key = k;
    shift = s;
  };
  f.injectkey(true, vk::Down, ssShift | ssAlt);
  EXPECT_EQ(key, vk::Down);
  EXPECT_EQ(shift, unsigned(ssShift | ssAlt));
}

TEST_F(Forms, ResizeFiresOnResizeAndKeepsTheCanvasOnTheNewBuffer) {
  tform f(nullptr);
  f.AfterConstruction();
  int resized = 0;
  f.OnResize = [&](tobject*) { ++resized; };
  f.SetBounds(0, 0, 30, 10);
  f.SetBounds(5, 5, 30, 10);  // a move alone is no resize
  EXPECT_EQ(resized, 1);
  // The brush colour is set once only. The fill after the resize must still be blue, so the canvas
  // keeps its settings while its buffer is replaced.
  f.Canvas()->Brush().setColor(clBlue);
  f.Canvas()->FillRect({0, 0, 30, 10});
  f.SetBounds(5, 5, 60, 20);
  EXPECT_EQ(f.Canvas()->View().width, 60);
  f.Canvas()->FillRect({0, 0, 60, 20});
  // The last pixel of the 60 by 20 buffer, which the old 30 by 10 one did not have.
  EXPECT_EQ(pixel(f, 59, 19), 0x0000FFu);
}

TEST(Timers, FireAtTheirIntervalAndStopAtZero) {
  tmanualloop loop;
  ttimer t(nullptr);
  int ticks = 0;
  t.OnTimer = [&](tobject*) { ++ticks; };
  t.setInterval(33);
  // Ticks fall at 33, 66 and 99 ms, so three fit into 100.
  loop.advance(100);
  EXPECT_EQ(ticks, 3);
  t.setInterval(0);
  loop.advance(100);
  EXPECT_EQ(ticks, 3);
  // An interval alone does not start a disabled timer. It is remembered, though: once enabled,
  // ticks at 50 and 100 ms raise the count from 3 to 5.
  t.setInterval(50);
  t.setEnabled(false);
  loop.advance(100);
  EXPECT_EQ(ticks, 3);
  t.setEnabled(true);
  loop.advance(100);
  EXPECT_EQ(ticks, 5);
}

// The handler disables its own timer at 20 ms, and the remaining 80 ms must bring no further tick.
// Deleting the timer leaves none registered with the loop.
TEST(Timers, ATimerMayStopItselfWhileItRuns) {
  tmanualloop loop;
  auto* t = new ttimer(nullptr);
  t->setInterval(10);
  int ticks = 0;
  t->OnTimer = [&](tobject*) {
    if (++ticks == 2) t->setEnabled(false);
  };
  loop.advance(100);
  EXPECT_EQ(ticks, 2);
  delete t;
  EXPECT_EQ(loop.timercount(), 0);
}

TEST(Components, OwnedComponentsGoInReverseOrderAndLoadedRunsChildrenFirst) {
  std::vector<std::string> log;
  // Logs its loading and its destruction. The log is held by reference, so it must outlive the
  // whole tree.
  struct tc : tcomponent {
    tc(tcomponent* o, std::string n, std::vector<std::string>& l) : tcomponent(o), log(l) { setname(n); }
    ~tc() override { log.push_back("~" + name()); }
    void Loaded() override { log.push_back("loaded " + name()); }
    std::vector<std::string>& log;
  };
  auto* root = new tc(nullptr, "root", log);
  // The owner deletes its components, so nothing here keeps the pointer.
  new tc(root, "a", log);
  new tc(root, "b", log);
  EXPECT_EQ(root->findcomponent("b")->name(), "b");
  EXPECT_EQ(root->findcomponent("zz"), nullptr);
  root->endloading();
  // The derived destructor runs before the base class frees what it owns, so "~root" is logged
  // ahead of "~b" and "~a".
  delete root;
  EXPECT_EQ(log, (std::vector<std::string>{"loaded a", "loaded b", "loaded root", "~root", "~b", "~a"}));
}
