// The instance lock is held until the last setting is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/os/instancelock.h"
#include "platform/os/process.h"
#include "platform/os/programpath.h"
#include "platform/ui/application.h"
#include "platform/ui/component.h"
#include "shell/startup.h"
#include "platform/ui/form.h"
#include "support/fixturetree.h"
#include "util/profiler.h"
#include "util/texthelpers.h"

namespace fs = std::filesystem;

namespace {
// Owned by the main window, so it goes with it: it saves a profile of its own
// on the way and notes whether another copy would have been kept out then.
class tsavingprobe : public tcomponent {
 public:
  tsavingprobe(tcomponent* owner, const std::string& profile, bool& heldwhilesaving)
      : tcomponent(owner), profile_(profile), held_(heldwhilesaving) {}
  ~tsavingprobe() override {
    tprofiler p(profile_);
    p.writestring("saved", "1");
    p.save();
    held_ = isanotherinstancerunning();
  }

 private:
  std::string profile_;
  bool& held_;
};
}  // namespace

TEST(Startuplock, HeldUntilEverySaveIsDone) {
  useheadlessforms();
  tmanualloop loop;
  tfixturetree tree{"startlock"};
  const fs::path dir = tree.dir();
  setprogrampath((dir / ("QuellixLock" + std::to_string(currentprocessid()))).string());
  bool heldwhilesaving = false;
  loop.post([&] {
    new tsavingprobe(application()->MainForm(), (dir / "profile_probe").string(), heldwhilesaving);
    application()->Terminate();
  });
  EXPECT_EQ(runquellix(), 0);
  EXPECT_TRUE(fs::exists(dir / "profile_probe"));
  EXPECT_TRUE(heldwhilesaving);
  EXPECT_FALSE(isanotherinstancerunning());  // and given back once all is written
  setprogrampath("");
}

// A settings file in a state no store can read ends the start with that
// file's error, and leaves every settings file as it was.
TEST(Startuplock, UnreadableSettingsEndTheStartAndTouchNothing) {
  useheadlessforms();
  tmanualloop loop;
  tfixturetree tree{"unreadable"};
  const fs::path dir = tree.dir();
  fs::create_directories(dir / "profile" / "profile_mainform");  // a folder where the file should be
  std::ofstream(dir / "profile" / "profile_cpuloadpanel", std::ios::binary) << "kept,1\r\n";
  setprogrampath((dir / ("QuellixUnreadable" + std::to_string(currentprocessid()))).string());
  bool ran = false;
  loop.post([&] { ran = true; });
  try {
    runquellix();
    ADD_FAILURE() << "started";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot read the settings file " + (dir / "profile" / "profile_mainform").string() + ": Is a directory");
  }
  EXPECT_FALSE(ran);
  std::vector<std::string> files;
  for (auto& e : fs::directory_iterator(dir / "profile")) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"profile_cpuloadpanel", "profile_mainform"}));
  std::ifstream in(dir / "profile" / "profile_cpuloadpanel", std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, "kept,1\r\n");
  EXPECT_FALSE(isanotherinstancerunning());
  setprogrampath("");
}

// A strip of another machine holds a lock of its own (the local strip's name
// stays free) and keeps its settings in its own folder.
TEST(Startuplock, ARemoteStripHasItsOwnLockAndSettingsFolder) {
  useheadlessforms();
  tmanualloop loop;
  tfixturetree tree{"remotelock"};
  const fs::path dir = tree.dir();
  const std::string name = "QuellixRemote" + std::to_string(currentprocessid());
  setprogrampath((dir / name).string());
  fs::create_directories(dir / "profile");
  std::ofstream(dir / "profile" / "profile_mainform", std::ios::binary) << "vertical,1\r\n";
  tsourceurl source;
  std::string why;
  // A loopback port where nothing listens: the strip starts whether or not its source answers.
  ASSERT_TRUE(parsesourceurl("127.0.0.1:1", source, why));
  bool remoteheld = false, localheld = true;
  std::string folder;
  loop.post([&] {
    remoteheld = isanotherinstancerunning();
    localheld = namedlockheld(getprogramname());
    folder = tprofiler::profilefolder();
    application()->Terminate();
  });
  EXPECT_EQ(runquellix(&source), 0);
  EXPECT_TRUE(remoteheld);
  EXPECT_FALSE(localheld);
  EXPECT_EQ(folder, (dir / "profile" / "sources" / "127.0.0.1_1").string() + "/");
  EXPECT_TRUE(fs::exists(dir / "profile" / "sources" / "127.0.0.1_1" / "profile_mainform"));
  std::ifstream in(dir / "profile" / "profile_mainform", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "vertical,1\r\n");
  // Once it has ended, this machine's strip is the one the names lead to again.
  EXPECT_EQ(tprofiler::profilefolder(), (dir / "profile").string() + "/");
  EXPECT_EQ(instancename(), getprogramname());
  setprogrampath("");
}
