#include "framework/advancedform.h"

#include <memory>

#include <gtest/gtest.h>

#include <stdexcept>

#include "frameworkfixture.h"
#include "platform/os/process.h"
#include "platform/os/sharedmemory.h"
#include "platform/ui/messages.h"

namespace {
using AdvancedForm = Framework;

TEST_F(AdvancedForm, WithoutAProfileTheFormResourcesPlacementIsTheDefault) {
  trecordingform f;
  EXPECT_EQ(f.defaultleft, 100);
  EXPECT_EQ(f.defaulttop, 100);
  EXPECT_EQ(f.defaultclientwidth, 292);  // 300 less the 4-pixel frame on each side
  EXPECT_EQ(f.defaultclientheight, 32);
  EXPECT_EQ((trect{f.Left(), f.Top(), f.Width(), f.Height()}), (trect{100, 100, 300, 40}));
  EXPECT_FALSE(f.lockmove);
}

// The main window's way: its own defaults, set once the block and the profile exist.
struct tdefaultsform : trecordingform {
  tdefaultsform() : trecordingform("FrameworkOrder" + std::to_string(currentprocessid()), false) {
    tervomode = true;
    AfterConstruction();
  }
  ~tdefaultsform() override { BeforeDestruction(); }
  void TakeDefaultPlacement() override {
    seen = {hwndmapping != nullptr, profile != nullptr, Left(), window()->shapecalls};
    defaultleft = 40;
    defaulttop = 50;
    defaultclientwidth = 374;
    defaultclientheight = 32;
  }
  struct {
    bool block, profile;
    int left, shapes;
  } seen{};
};

TEST_F(AdvancedForm, LoadingPublishesOpensTakesDefaultsThenPlacesAndShapes) {
  writeprofile({"top,60"});
  tdefaultsform f;
  EXPECT_TRUE(f.seen.block);
  EXPECT_TRUE(f.seen.profile);
  EXPECT_EQ(f.seen.left, 100);  // the form resource's, not yet the stored placement
  EXPECT_EQ(f.seen.shapes, 0);
  EXPECT_EQ((trect{f.Left(), f.Top(), f.ClientWidth(), f.ClientHeight()}), (trect{40, 60, 374, 32}));
  // The resize step ran last: the outline fits the restored size.
  ASSERT_FALSE(f.window()->shape.empty());
  EXPECT_EQ(f.window()->shape.back(), (trect{0, f.Height() - 3, f.Width(), f.Height()}));
}

TEST_F(AdvancedForm, EachStoredValueReplacesOnlyItsOwnDefault) {
  writeprofile({"left,250", "clientheight,60", "lockmove,1"});
  trecordingform f;
  EXPECT_EQ(f.Left(), 250);
  EXPECT_EQ(f.Top(), 100);
  EXPECT_EQ(f.ClientWidth(), 292);
  EXPECT_EQ(f.ClientHeight(), 60);
  EXPECT_TRUE(f.lockmove);
}

TEST_F(AdvancedForm, GarbagePlacementNeverLosesTheWindow) {
  struct tcase {
    std::vector<std::string> lines;
    trect expected;  // outer left, top, right, bottom
  } cases[] = {
      // Off every monitor (one removed since): onto the nearest work area, keeping the size.
      {{"left,3000", "top,200"}, {980, 200, 1280, 240}},
      {{"left,-5000", "top,-5000"}, {0, 0, 300, 40}},
      // Partly off its monitor: wholly back on, inside the work area's right and bottom edges
      // (a strip with 10 pixels in sight is as good as lost).
      {{"left,1200", "top,790"}, {980, 730, 1280, 770}},
      {{"left,-100", "top,-10"}, {0, 0, 300, 40}},
      // A huge or negative size is held to the desktop and the 16 x 16 minimum.
      {{"left,0", "top,0", "clientwidth,99999999", "clientheight,-7"}, {0, 0, 1280, 16}},
      {{"left,2147483647", "top,-2147483648"}, {980, 0, 1280, 40}},
      {{"left,abc", "top,$zz"}, {100, 100, 400, 140}},
  };
  for (const auto& c : cases) {
    writeprofile(c.lines);
    trecordingform f;
    EXPECT_EQ((trect{f.Left(), f.Top(), f.Left() + f.Width(), f.Top() + f.Height()}), c.expected)
        << c.lines.front();
  }
}

TEST_F(AdvancedForm, AStoredPositionOnASecondMonitorStaysThere) {
  desk.screens.push_back({{1280, 0, 2560, 1024}, {1280, 0, 2560, 1000}});
  writeprofile({"left,2000", "top,900"});
  trecordingform f;
  EXPECT_EQ(f.Left(), 2000);
  EXPECT_EQ(f.Top(), 900);
  desk.screens.pop_back();
  trecordingform g;
  // The second monitor is gone: the nearest work area (the first monitor's) takes the window.
  EXPECT_EQ(g.Left(), 980);
  EXPECT_EQ(g.Top(), 730);
}

TEST_F(AdvancedForm, AMonitorUnpluggedUnderTheWindowHandsItToAnother) {
  desk.screens.push_back({{1280, 0, 2560, 1024}, {1280, 0, 2560, 1000}});
  trecordingform f;
  f.SetBounds(2000, 500, f.Width(), f.Height());
  desk.screens.pop_back();
  desk.notify(dcmonitors);
  EXPECT_EQ((trect{f.Left(), f.Top(), f.Width(), f.Height()}), (trect{980, 500, 300, 40}));
  EXPECT_EQ(f.settingschanges, 1);
}

TEST_F(AdvancedForm, SaveProfileWritesPlacementAndLockThenFlushes) {
  {
    trecordingform f;
    f.SetBounds(10, 20, 208, 48);
    f.lockmove = true;
    f.tadvancedform::SaveProfile();
    // Flushed at once: the file holds it before the form goes.
    auto lines = profilelines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{"lockmove,1", "clientheight,40", "clientwidth,200", "top,20", "left,10"}));
  }
}

TEST_F(AdvancedForm, KeysNudgeAndResizeByTheTable) {
  struct tcase {
    int key;
    tshiftstate shift;
    trect delta;  // change of left, top, width, height
  } cases[] = {
      {vk::Left, ssCtrl, {-1, 0, 0, 0}},
      {vk::Right, ssCtrl, {1, 0, 0, 0}},
      {vk::Up, ssCtrl, {0, -1, 0, 0}},
      {vk::Down, ssCtrl | ssShift, {0, 4, 0, 0}},
      {vk::Left, ssCtrl | ssShift, {-4, 0, 0, 0}},
      {vk::Left, ssAlt, {0, 0, -1, 0}},
      {vk::Right, ssAlt | ssShift, {0, 0, 4, 0}},
      {vk::Up, ssAlt, {0, 0, 0, -1}},
      {vk::Down, ssAlt, {0, 0, 0, 1}},
      {vk::Right, ssCtrl | ssAlt, {1, 0, 1, 0}},
      {vk::Up, ssCtrl | ssAlt | ssShift, {0, -4, 0, -4}},
      {vk::Left, 0, {0, 0, 0, 0}},
      {vk::Left, ssShift, {0, 0, 0, 0}},
      {'A', ssCtrl | ssAlt, {0, 0, 0, 0}},
  };
  trecordingform f;
  for (const auto& c : cases) {
    trect before{f.Left(), f.Top(), f.Width(), f.Height()};
    int key = c.key;
    f.injectkey(true, key, c.shift);
    EXPECT_EQ((trect{f.Left() - before.left, f.Top() - before.top, f.Width() - before.right,
                     f.Height() - before.bottom}),
              c.delta)
        << "key " << c.key << " shift " << c.shift;
    EXPECT_EQ(f.window()->bounds, (trect{f.Left(), f.Top(), f.Left() + f.Width(), f.Top() + f.Height()}));
  }
}

TEST_F(AdvancedForm, LockStopsKeysMovesAndResizes) {
  trecordingform f;
  f.Show();
  f.lockmove = true;
  trect before{f.Left(), f.Top(), f.Width(), f.Height()};
  f.injectkey(true, vk::Left, ssCtrl | ssAlt | ssShift);
  EXPECT_EQ((trect{f.Left(), f.Top(), f.Width(), f.Height()}), before);
  // The body drag, the frame drag and the system commands all ask through WM_SYSCOMMAND.
  ws.sendmessage(f.Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
  ws.sendmessage(f.Handle(), WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, 0);
  f.BeginMove();
  f.injectmouse(tformwindowsink::mousedown, mbLeft, ssLeft, f.Width() - 1, f.Height() - 1);
  EXPECT_EQ(f.window()->moves, 0);
  EXPECT_TRUE(f.window()->resizes.empty());
  f.lockmove = false;
  ws.sendmessage(f.Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
  ws.sendmessage(f.Handle(), WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, 0);
  f.injectmouse(tformwindowsink::mousedown, mbLeft, ssLeft, 0, f.Height() / 2);
  EXPECT_EQ(f.window()->moves, 1);
  EXPECT_EQ(f.window()->resizes, (std::vector<int>{edgebottom | edgeright, edgeleft}));
}

TEST_F(AdvancedForm, NoSmallerThanSixteenBySixteen) {
  trecordingform f;
  EXPECT_EQ(f.window()->minsize, (tpoint{16, 16}));
  f.SetBounds(0, 0, 18, 17);
  for (int i = 0; i < 3; ++i) f.injectkey(true, vk::Left, ssAlt | ssShift);
  f.injectkey(true, vk::Up, ssAlt | ssShift);
  EXPECT_EQ(f.Width(), 16);
  EXPECT_EQ(f.Height(), 16);
}

TEST_F(AdvancedForm, HandleBlockHoldsTheWindowIdInDecimal) {
  std::string name = "FrameworkTest" + std::to_string(currentprocessid());
  {
    trecordingform f(name);
    auto block = tsharedmemory::open(name + "HWnd");
    ASSERT_NE(block, nullptr);
    ASSERT_GE(block->size(), 256u);
    std::string text(reinterpret_cast<const char*>(block->data()));
    EXPECT_EQ(text, std::to_string(f.Handle()));
    EXPECT_EQ(f.hwndview, f.hwndmapping->data());
  }
  EXPECT_EQ(tsharedmemory::open(name + "HWnd"), nullptr);
  trecordingform unnamed;
  EXPECT_EQ(unnamed.hwndmapping, nullptr);
  EXPECT_EQ(unnamed.hwndview, nullptr);
}

TEST_F(AdvancedForm, ABlockThatCannotBeMadeLeavesTheWindowUnpublished) {
  // A name the system refuses (too long for a shared-memory object).
  trecordingform f(std::string(300, 'x'));
  EXPECT_EQ(f.hwndmapping, nullptr);
  EXPECT_TRUE(f.Handle() != 0);
}

TEST_F(AdvancedForm, ExceptionReportNamesTheComponentAndTheProgramGoesOn) {
  application()->setTitle("Quellix");
  trecordingform f;
  f.setname("mainform");
  guardedcall(&f, [] { throw std::runtime_error("inner text"); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "'Quellix' 所有のオブジェクト 'mainform' で例外が発生しました。");
  EXPECT_EQ(boxes[0].caption, "例外 - Exception in 'Quellix'");
  EXPECT_EQ(boxes[0].flags, 0x40);
  // Not a component: an empty name.
  tobject plain;
  guardedcall(&plain, [] { throw std::logic_error("x"); });
  EXPECT_EQ(boxes.back().text, "'Quellix' 所有のオブジェクト '' で例外が発生しました。");
}

TEST_F(AdvancedForm, DestructionReleasesTheApplicationsEvents) {
  {
    trecordingform f;
    EXPECT_TRUE(bool(application()->OnException));
    EXPECT_TRUE(bool(application()->OnActivate));
  }
  EXPECT_FALSE(bool(application()->OnException));
  EXPECT_FALSE(bool(application()->OnActivate));
  EXPECT_FALSE(bool(application()->OnDeactivate));
  // A window made later took them: the first one going leaves them to it.
  auto first = std::make_unique<trecordingform>();
  {
    trecordingform second;
    first.reset();
    EXPECT_TRUE(bool(application()->OnException));
    EXPECT_TRUE(bool(application()->OnActivate));
    EXPECT_TRUE(bool(application()->OnDeactivate));
  }
  EXPECT_FALSE(bool(application()->OnActivate));
}

TEST_F(AdvancedForm, TervoOutlineIsTheTabAndFourStrips) {
  trecordingform f;
  EXPECT_EQ(f.window()->shapecalls, 0);  // outside Tervo mode the region is not touched
  f.tervomode = true;
  f.SetBounds(0, 0, 200, 50);
  auto rects = f.window()->shape;
  ASSERT_EQ(rects.size(), 5u);
  EXPECT_GT(rects[0].right, 7);
  EXPECT_EQ(rects[0], (trect{0, 0, rects[0].right, 15}));
  EXPECT_EQ(rects[1], (trect{0, 0, 200, 3}));
  EXPECT_EQ(rects[2], (trect{0, 0, 3, 50}));
  EXPECT_EQ(rects[3], (trect{197, 0, 200, 50}));
  EXPECT_EQ(rects[4], (trect{0, 47, 200, 50}));
  // A host found: no tab from the next resize step on.
  f.SetTervoSurfaceWnd(0x1234);
  EXPECT_FALSE(f.labeltabvisible);
  EXPECT_EQ(f.window()->shape.size(), 5u);
  f.SetBounds(0, 0, 210, 50);
  EXPECT_EQ(f.window()->shape.size(), 4u);
  f.SetTervoSurfaceWnd(-1);
  EXPECT_TRUE(f.labeltabvisible);
}

TEST_F(AdvancedForm, DesktopChangesAndTheWizardsMessageCallSettingsChanged) {
  trecordingform f;
  desk.notify(dcwallpaper);
  desk.notify(dcworkarea | dcmonitors);
  desk.notify(dctray);  // not a setting of the desktop's look
  EXPECT_EQ(f.settingschanges, 2);
  ws.sendmessage(f.Handle(), WM_WININICHANGE, 0, 0);
  EXPECT_EQ(f.settingschanges, 3);
}

TEST_F(AdvancedForm, MovesReachTheFormAsWmMove) {
  struct tmoves : trecordingform {
    std::vector<std::intptr_t> moves;
    std::intptr_t WndProc(unsigned msg, std::uintptr_t w, std::intptr_t l) override {
      if (msg == WM_MOVE) moves.push_back(l);
      return trecordingform::WndProc(msg, w, l);
    }
  } f;
  f.SetBounds(10, -5, f.Width(), f.Height());
  f.SetBounds(10, -5, f.Width() + 5, f.Height());  // a resize alone is no move
  ASSERT_EQ(f.moves.size(), 1u);
  // Client origin, inside the 4-pixel frame: (14, -1).
  EXPECT_EQ(f.moves[0], 14 | (0xFFFF << 16));
}

TEST_F(AdvancedForm, ShowAndHideSetTheShowMainFormFlag) {
  trecordingform f;
  f.Show();
  EXPECT_TRUE(application()->ShowMainForm);
  f.Hide();
  EXPECT_FALSE(application()->ShowMainForm);
}
}  // namespace
