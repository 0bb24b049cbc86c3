// The headless doubles the main window runs on (manual clock, simulated
// system, in-process window system, screen, desktop, recording menus and
// sound), with readings known from the start: an unknown CPU load would make
// the panel ask everyone to restart.
#pragma once
#include <cstdint>
#include <utility>

#include "platform/fake/fakedesktop.h"
#include "platform/fake/fakemenuhost.h"
#include "platform/fake/fakescreen.h"
#include "platform/fake/fakesound.h"
#include "platform/fake/fakewindowsystem.h"
#include "platform/fake/manualloop.h"
#include "platform/fake/simulatedsystem.h"

struct tmaindoubles {
  tmaindoubles() {
    for (auto [name, value] : {std::pair<const char*, std::int64_t>{"KERNEL\\CPUUsage", 10},
                               {"KERNEL\\Threads", 120}, {"VMM\\cPageFaults", 5}, {"VMM\\cPageIns", 5},
                               {"VMM\\cPageOuts", 0}, {"VMM\\cpgFree", 1000}, {"VMM\\cpgDiskcache", 500},
                               {"VMM\\cpgSwapfileInUse", 10}, {"VMM\\cpgSwapfile", 100},
                               {"VMM\\cpgCommit", 2000}})
      sys.stats.set(name, value);
  }

  tmanualloop loop;
  tsimulatedsystem sys;
  tfakewindowsystem ws;
  tfakescreen screen;
  tfakedesktop desk;
  tfakemenuhost menus;
  tfakesounddevice sound;
};
