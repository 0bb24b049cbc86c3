// Monitor panels on a headless form over a simulated system and an
// in-process window system, with their profiles in a scratch folder.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gauge/gaugepanel.h"
#include "platform/fake/fakescreen.h"
#include "platform/fake/fakewindowsystem.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/simulatedsystem.h"
#include "platform/ui/form.h"
#include "platform/os/sharedmemory.h"
#include "util/systemhelpers.h"
#include "util/texthelpers.h"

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

class panelfixture : public ::testing::Test {
 protected:
  void SetUp() override {
    useheadlessforms();
    dir = std::filesystem::temp_directory_path() /
          ("quellix-panels-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setprogrampath((dir / "quellix").string());
    form = std::make_unique<tform>(nullptr);
    form->SetBounds(100, 50, 400, 80);
    form->AfterConstruction();
  }
  void TearDown() override {
    form.reset();
    finalizesystemhelpers();
    setprogrampath("");
    std::filesystem::remove_all(dir);
  }

  template <typename T>
  T* newpanel(const std::string& name) {
    T* p = new T(form.get());
    p->setname(name);
    p->setParent(form.get());
    p->SetBounds(10, 20, 73, 30);
    return p;
  }
  template <typename T>
  T* loadedpanel(const std::string& name) {
    T* p = newpanel<T>(name);
    p->endloading();
    return p;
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
  std::string profiletext(const std::string& name) const {
    std::ifstream f(dir / "profile" / ("profile_" + name));
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void writeprofile(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(dir / "profile");
    std::ofstream(dir / "profile" / ("profile_" + name), std::ios::binary) << text;
  }

  tsimulatedsystem sys;
  tfakewindowsystem ws;
  tfakescreen screen;
  std::filesystem::path dir;
  std::unique_ptr<tform> form;
  hwnd logslot = 0;
  std::unique_ptr<tsharedmemory> consoleblock, faceblock;
};
