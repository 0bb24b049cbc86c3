// The instance lock is held until the last setting is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/os/instancelock.h"
#include "platform/os/programpath.h"
#include "platform/ui/application.h"
#include "platform/ui/component.h"
#include "shell/startup.h"
#include "platform/ui/form.h"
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
  const fs::path dir = fs::temp_directory_path() / ("quellix-startlock-" + std::to_string(currentprocessid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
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
  fs::remove_all(dir);
}
