// The instance lock's folder and holder note.
#include "platform/os/instancelock.h"
#include "platform/os/process.h"
#include "support/environment.h"
#include "support/fixturetree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
std::string lockname() { return "quellix-locktest-" + std::to_string(currentprocessid()); }
}  // namespace

// A copy started with XDG_RUNTIME_DIR and one started without it meet the
// same lock.
TEST(instancelock, OneFolderWhateverTheEnvironment) {
  tfixturetree tree{"xdg"};
  const fs::path runtime = tree.dir();
  fs::permissions(runtime, fs::perms::owner_all);
  std::string with, without;
  tlockhandle h;
  {
    tenvironment env("XDG_RUNTIME_DIR", runtime.c_str());
    with = lockfolder();
    h = createnamedlock(lockname());
    ASSERT_NE(h, nolock);
  }
  {
    tenvironment env("XDG_RUNTIME_DIR", nullptr);
    without = lockfolder();
    EXPECT_TRUE(namedlockheld(lockname()));
    EXPECT_EQ(createnamedlock(lockname()), nolock);
  }
  EXPECT_EQ(with, without);
  EXPECT_FALSE(with.empty());
  const fs::file_status st = fs::symlink_status(with);
  EXPECT_EQ(st.type(), fs::file_type::directory);
  EXPECT_EQ(st.permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  releasenamedlock(h);
  fs::remove(namedlockpath(lockname()));
}

TEST(instancelock, TheFolderMustBeOursAndNoSymlink) {
  tfixturetree tree{"private"};
  const fs::path base = tree.dir();
  fs::create_directories(base / "elsewhere");
  // New: made, closed to others.
  EXPECT_TRUE(privatefolder((base / "new").string()));
  EXPECT_EQ(fs::status(base / "new").permissions() & fs::perms::all, fs::perms::owner_all);
  // Open to others: closed.
  fs::create_directory(base / "open");
  fs::permissions(base / "open", fs::perms::all);
  EXPECT_TRUE(privatefolder((base / "open").string()));
  EXPECT_EQ(fs::status(base / "open").permissions() & fs::perms::all, fs::perms::owner_all);
  // A symlink to a folder, and a file: refused and left alone.
  fs::create_directory_symlink(base / "elsewhere", base / "link");
  EXPECT_FALSE(privatefolder((base / "link").string()));
  EXPECT_TRUE(fs::is_symlink(base / "link"));
  { std::FILE* f = std::fopen((base / "file").c_str(), "w"); std::fclose(f); }
  EXPECT_FALSE(privatefolder((base / "file").string()));
  EXPECT_FALSE(privatefolder(""));
}

TEST(instancelock, TheHolderLeavesItsProcessId) {
  EXPECT_EQ(namedlockholder(lockname()), 0);
  tlockhandle h = createnamedlock(lockname());
  ASSERT_NE(h, nolock);
  EXPECT_EQ(namedlockholder(lockname()), currentprocessid());
  releasenamedlock(h);
  EXPECT_EQ(namedlockholder(lockname()), 0);  // a note left behind names no holder
  fs::remove(namedlockpath(lockname()));
}
