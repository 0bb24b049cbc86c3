// Monitor panels on a headless form over a simulated system and an
// in-process window system, with their profiles in a scratch folder.
#pragma once
#include <cstring>
#include <memory>
#include <string>

#include "gauge/gaugepanel.h"
#include "platform/fake/fakewindowsystem.h"
#include "platform/fake/simulatedsystem.h"
#include "platform/os/sharedmemory.h"
#include "support/formfixture.h"
#include "util/systemhelpers.h"

// Counts the paints that reach the drawing recipe.
template <typename T>
class tcounted : public T {
 public:
  using T::T;
  void Paint() override {
    ++paints;
    T::Paint();
  }
  int paints = 0;
};

class panelfixture : public formfixture {
 protected:
  panelfixture() : formfixture("panels", 400) {}
  void TearDown() override {
    formfixture::TearDown();
    finalizesystemhelpers();
  }

  // A log console with one slot, connected.
  hwnd startlogconsole() {
    hwnd console = ws.createwindow("Murrel");
    logslot = ws.createwindow("", false);
    consoleblock = tsharedmemory::create("MurrelHWnd", 256);
    faceblock = tsharedmemory::create("MurrelFace", 256);
    std::strcpy(reinterpret_cast<char*>(consoleblock->data()), std::to_string(console).c_str());
    std::strcpy(reinterpret_cast<char*>(faceblock->data()), std::to_string(logslot).c_str());
    connectlogconsole();
    return console;
  }

  tsimulatedsystem sys;
  tfakewindowsystem ws;
  hwnd logslot = 0;
  std::unique_ptr<tsharedmemory> consoleblock, faceblock;
};
