// Headless framework forms: a temporary program folder for the profiles, a
// fake desktop, window system and tray, and a primary form that records its hooks.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/primaryform.h"
#include "platform/fake/fakedesktop.h"
#include "platform/fake/faketrayicon.h"
#include "platform/fake/fakewindowsystem.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/os/programpath.h"
#include "platform/ui/application.h"
#include "support/fixturetree.h"
#include "util/texthelpers.h"

// Headless setup shared by the framework tests. The fixture points the program path into a
// temporary folder and collects message boxes in a list, while its fake loop, window system and
// desktop stand in for the real ones. A form built on it reads its settings from the profile file
// there and writes them back when destroyed, so a test prepares a profile before building the form
// and reads the result after the form is gone.
class trecordingform : public tprimaryform {
 public:
  // finish = false leaves the form loading, as between its constructor and the end of loading.
  explicit trecordingform(const std::string& shared = "", bool finish = true) : tprimaryform(nullptr) {
    setname("testform");
    setPopup(true);
    SetBounds(100, 100, 300, 40);
    sharedname = shared;
    framelabel = "QL Frame";
    // Virtual calls made from this constructor stop at this class. A subclass whose own overrides
    // must run during loading passes finish = false and calls AfterConstruction itself.
    if (finish) AfterConstruction();
  }
  // Runs while this class's overrides still exist. A test or subclass may already have called it,
  // so a second call has to be harmless.
  ~trecordingform() override { BeforeDestruction(); }

  void FirstBoot() override { ++firstboots; }
  void SettingsChanged() override { ++settingschanges; }
  void PopupTrayMenu(int x, int y) override { popups.push_back({x, y}); }
  using tadvancedform::KeyDown;
  using tform::Resize;

  theadlesswindow* window() const { return theadlesswindow::of(Handle()); }

  int firstboots = 0, settingschanges = 0;
  std::vector<tpoint> popups;
};

class Framework : public ::testing::Test {
 protected:
  void SetUp() override {
    useheadlessforms();
    setprogrampath((dir / "quellix").string());
    // The handler captures the fixture, so TearDown must clear it before the fixture goes.
    application()->messageboxhandler = [this](const std::string& text, const std::string& caption, int flags) {
      boxes.push_back({text, caption, flags});
      return 1;
    };
  }
  void TearDown() override {
    application()->messageboxhandler = nullptr;
    application()->helpopener = nullptr;
    application()->OnException = nullptr;
    setprogrampath("");
  }

  std::string profilefile() const { return (dir / "profile" / "profile_testform").string(); }
  void writeprofile(const std::vector<std::string>& lines) const {
    std::filesystem::create_directories(dir / "profile");
    std::ofstream f(profilefile(), std::ios::binary);
    for (const auto& l : lines) f << l << "\r\n";
  }
  std::vector<std::string> profilelines() const {
    std::ifstream f(profilefile(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) {
      // Lines are stored with CR LF and getline removes only the LF.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }

  struct tbox {
    std::string text, caption;
    int flags;
  };
  std::vector<tbox> boxes;
  tfixturetree tree{"framework"};
  // Initialised from tree, so it must stay declared after it.
  std::filesystem::path dir = tree.dir();
  tmanualloop loop;
  tfakewindowsystem ws;
  tfakedesktop desk;
};
