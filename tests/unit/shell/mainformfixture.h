// The main window on a headless form: manual clock, simulated system,
// in-process window system, recording menus and sound, a scratch profile
// folder, and a log console whose twelve slots the test reads back.
#pragma once
#include <gtest/gtest.h>
#include "platform/os/process.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gauge/gaugepanel.h"
#include "platform/fake/headlesswindow.h"
#include "platform/os/programpath.h"
#include "platform/os/sharedmemory.h"
#include "platform/ui/application.h"
#include "platform/ui/timer.h"
#include "platform/ui/widgets.h"
#include "shell/_mainform.h"
#include "support/maindoubles.h"
#include "util/systemhelpers.h"
#include "util/texthelpers.h"

// The doubles are a base: they outlive the window, which is a member.
class mainformfixture : public ::testing::Test, protected tmaindoubles {
 protected:
  void SetUp() override {
    useheadlessforms();
    dir = std::filesystem::temp_directory_path() /
          ("quellix-main-" + std::to_string(currentprocessid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "profile");
    setprogrampath((dir / "quellix").string());
    setcommandline(0, nullptr);
  }
  void TearDown() override {
    form.reset();
    finalizesystemhelpers();
    setcommandline(0, nullptr);
    setprogrampath("");
    loop.reset();
    std::filesystem::remove_all(dir);
  }

  Tmainform& create() {
    form = std::make_unique<Tmainform>(nullptr);
    application()->CreateForm(form.get());
    return *form;
  }
  // Destroys the window (saving everything) and returns its profile file.
  std::string closeandread() {
    form.reset();
    return profiletext("mainform");
  }
  std::string profiletext(const std::string& name) const {
    std::ifstream f(dir / "profile" / ("profile_" + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void writeprofile(const std::string& name, const std::string& text) const {
    std::ofstream(dir / "profile" / ("profile_" + name), std::ios::binary) << text;
  }
  // A log console with twelve empty slots; the window connects to it when it is created.
  void startlogconsole() {
    console = ws.createwindow("Murrel");
    std::string face;
    for (int i = 0; i < logconsoleslots; ++i) {
      slots.push_back(ws.createwindow("", false));
      face += (i ? "," : "") + std::to_string(slots.back());
    }
    consoleblock = tsharedmemory::create("MurrelHWnd", handleblocksize);
    faceblock = tsharedmemory::create("MurrelFace", handleblocksize);
    std::strcpy(reinterpret_cast<char*>(consoleblock->data()), std::to_string(console).c_str());
    std::strcpy(reinterpret_cast<char*>(faceblock->data()), face.c_str());
  }
  // The lines waiting in the slots, oldest slot first; the slots are emptied, as the console does.
  std::vector<std::string> takelog() {
    std::vector<std::string> lines;
    for (hwnd s : slots) {
      std::string t = ws.getwindowtext(s);
      if (t.empty()) continue;
      lines.push_back(t);
      ws.setwindowtext(s, "");
    }
    return lines;
  }
  theadlesswindow& window() { return *theadlesswindow::of(form->Handle()); }
  // Shows exactly the panels whose bit is set (bit i = panel i in component order).
  void showpanels(unsigned mask) {
    for (int i = 0; i < Tmainform::panelcount; ++i) form->panel(i)->setVisible((mask >> i) & 1);
  }

  // From now on every modal window that runs its loop is closed at once (a wizard opened by a command).
  void closemodalforms() {
    closer = std::make_unique<ttimer>(nullptr);
    closer->setInterval(5);
    closer->OnTimer = [](tobject*) {
      for (int i = 0; i < application()->componentcount(); ++i)
        if (auto* f = dynamic_cast<tform*>(application()->component(i)); f && f->Modal()) f->setModalResult(mrCancel);
    };
  }

  std::filesystem::path dir;
  std::unique_ptr<Tmainform> form;
  hwnd console = 0;
  std::vector<hwnd> slots;
  std::unique_ptr<tsharedmemory> consoleblock, faceblock;
  std::unique_ptr<ttimer> closer;
};
