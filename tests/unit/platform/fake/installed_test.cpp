// Doubles of one kind that overlap: the newest living one is in use, and
// what was there before the first comes back, whatever order they end in.
#include <gtest/gtest.h>

#include <memory>

#include "platform/fake/fakedesktop.h"
#include "platform/fake/fakemenuhost.h"
#include "platform/fake/fakescreen.h"
#include "platform/fake/fakesound.h"
#include "platform/fake/fakewindowsystem.h"
#include "platform/fake/manualloop.h"
#include "platform/fake/scripteddialogs.h"
#include "platform/fake/simulatedsystem.h"

namespace {

TEST(installeddoubles, NestedScreensComeBackInAnyOrder) {
  tfakescreen outer;
  outer.depth = 16;
  {
    tfakescreen inner;
    inner.depth = 8;
    EXPECT_EQ(screeninfo().bitsperpixel(), 8);
  }
  EXPECT_EQ(&screeninfo(), &outer);  // not the X server's
  // Ended out of order: the one still living stays in use.
  auto a = std::make_unique<tfakescreen>();
  auto b = std::make_unique<tfakescreen>();
  a.reset();
  EXPECT_EQ(&screeninfo(), b.get());
  b.reset();
  EXPECT_EQ(&screeninfo(), &outer);
}

TEST(installeddoubles, EveryKindPutsBackTheOneBefore) {
  tsimulatedsystem sys;
  tfakewindowsystem ws;
  tfakesounddevice sound;
  tmanualloop loop;
  tfakedesktop desk;
  tfakemenuhost menus;
  tscripteddialogs dialogs;
  {
    tfakedesktop desk2;
    tfakemenuhost menus2;
    tscripteddialogs dialogs2;
    tsimulatedsystem sys2;
    tfakewindowsystem ws2;
    tfakesounddevice sound2;
    tmanualloop loop2;
    EXPECT_EQ(&systeminfo(), &sys2);
    EXPECT_EQ(&windowsystem(), &ws2);
    EXPECT_EQ(&sounddevice(), &sound2);
    EXPECT_EQ(&eventloop(), &loop2);
    EXPECT_EQ(&desktop(), &desk2);
    EXPECT_EQ(&menuhost(), &menus2);
    EXPECT_EQ(&dialogservice(), &dialogs2);
  }
  EXPECT_EQ(&desktop(), &desk);
  EXPECT_EQ(&menuhost(), &menus);
  EXPECT_EQ(&dialogservice(), &dialogs);
  EXPECT_EQ(&systeminfo(), &sys);
  EXPECT_EQ(&windowsystem(), &ws);
  EXPECT_EQ(&sounddevice(), &sound);
  EXPECT_EQ(&eventloop(), &loop);
}

// A system a program installs by hand (as statsdump does) survives a double.
TEST(installeddoubles, WhatWasInstalledByHandComesBack) {
  tlinuxsystem mine("/nonexistent/proc", "/nonexistent/sys");
  tsysteminfo* before = setsysteminfo(&mine);
  {
    tsimulatedsystem sys;
    EXPECT_EQ(&systeminfo(), &sys);
  }
  EXPECT_EQ(&systeminfo(), &mine);
  setsysteminfo(before);
}

}  // namespace
