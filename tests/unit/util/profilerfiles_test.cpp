// The profile store against what users and other programs leave in a
// profile's place: folders, symlinks, FIFOs, read-only files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/process.h"
#include "util/texthelpers.h"
#include "support/environment.h"
#include "support/run.h"
#include "support/fixturetree.h"
#include "util/profiler.h"

namespace fs = std::filesystem;

namespace {
class Profilefiles : public ::testing::Test {
 protected:
  std::string path(const std::string& n) const { return tree.path(n); }
  void writefile(const std::string& n, const std::string& content) const { tree.write(n, content); }
  std::string readfile(const std::string& n) const { return tree.read(n); }
  tfixturetree tree{"proffiles"};
  fs::path dir = tree.dir();
};
}  // namespace

// Each is refused at once with one line that names the file and the reason,
// and the stores that go down with the failing start write nothing.
TEST_F(Profilefiles, WhatIsNoRegularFileIsRefusedAndNothingIsWritten) {
  struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"folder", "Is a directory"},
      {"loop", "Too many levels of symbolic links"},
      {"fifo", "Not a regular file (a FIFO)"},
  };
  fs::create_directory(dir / "folder");
  fs::create_symlink("loop", dir / "loop");
  ASSERT_EQ(run("mkfifo '" + path("fifo") + "'").status, 0);
  for (const auto& c : cases) {
    writefile("other", "kept,1\r\n");
    try {
      tprofiler other(path("other"));
      other.writeinteger("changed", 2);
      tprofiler p(path(c.name));  // a FIFO would hang here if it were opened for reading
      ADD_FAILURE() << c.name << " was read";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read the settings file " + path(c.name) + ": " + c.reason);
    }
    EXPECT_EQ(readfile("other"), "kept,1\r\n") << c.name;
    // Once the error is handled, stores save again.
    tprofiler after(path("after"));
    after.writeinteger("n", 1);
    after.save();
    EXPECT_EQ(readfile("after"), "n,1\r\n") << c.name;
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_symlink(dir / "loop"));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

// A file the user made read-only stays as it is: the save fails as a failed
// write would, and the lines stay in memory.
TEST_F(Profilefiles, ReadOnlyFileIsNotReplaced) {
  writefile("p", "old,1\r\n");
  fs::permissions(path("p"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  tprofiler p(path("p"));
  p.writeinteger("new", 2);
  EXPECT_THROW(p.save(), EFCreateError);
  EXPECT_EQ(p.lines(), (std::vector<std::string>{"new,2", "old,1"}));
  EXPECT_EQ(readfile("p"), "old,1\r\n");
  EXPECT_EQ(fs::status(path("p")).permissions() & fs::perms::all, fs::perms(0444));
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary left behind
}

// A symlinked profile: the file it points to is replaced, the link stays,
// and a link to a file not yet there creates that file.
TEST_F(Profilefiles, SymlinkedProfileIsWrittenThroughTheLink) {
  fs::create_directory(dir / "real");
  writefile("real/p", "old,1\r\n");
  fs::permissions(path("real/p"), fs::perms(0640));
  fs::create_symlink("real/p", dir / "relative");
  fs::create_symlink(dir / "relative", dir / "chain");
  fs::create_symlink(dir / "real" / "later", dir / "dangling");
  for (const char* link : {"relative", "chain"}) {
    tprofiler p(path(link));
    EXPECT_EQ(p.readinteger("old", 0), 1);
    p.writestring("via", link);
    p.save();
    EXPECT_TRUE(fs::is_symlink(dir / link));
    EXPECT_EQ(readfile("real/p").substr(0, 4 + std::string(link).size()), std::string("via,") + link);
  }
  EXPECT_EQ(fs::status(path("real/p")).permissions() & fs::perms::all, fs::perms(0640));
  {
    tprofiler p(path("dangling"));
    p.writeinteger("a", 1);
    p.save();
  }
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_EQ(readfile("real/later"), "a,1\r\n");
}

// A portable copy whose profile/ cannot be written (a read-only medium, a folder made read-only):
// its settings are read there, saved to the user's configuration folder, and from then on read
// from there; the read-only copy stays as it was.
TEST_F(Profilefiles, AReadOnlyProfileFolderIsReadAndTheSettingsSavedToTheUsersConfig) {
  const std::string original = "firstboot,0\r\nleft,10\r\n";
  writefile("bin/profile/profile_mainform", original);
  fs::permissions(dir / "bin" / "profile", fs::perms(0555));
  tenvironment xdg("XDG_CONFIG_HOME", path("config").c_str());
  setprogrampath(path("bin/quellix"));
  ASSERT_EQ(tprofiler::profilefolder(), path("config/quellix/profile/"));
  ASSERT_EQ(tprofiler::readonlyfolder(), path("bin/profile/"));
  const bool saidbefore = !tprofiler::readonlynotice().empty();
  testing::internal::CaptureStderr();
  {
    tprofiler p("profile_mainform");
    EXPECT_EQ(p.filename(), path("config/quellix/profile/profile_mainform"));
    EXPECT_EQ(p.readinteger("left", 0), 10);
    EXPECT_FALSE(p.readbool("firstboot", true));
    p.writeinteger("left", 20);
    tprofiler none("profile_other");  // in neither folder: the defaults
    EXPECT_TRUE(none.lines().empty());
  }
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string line = "the settings folder " + path("bin/profile/") +
                           " is read-only: the settings are read there and saved to " +
                           path("config/quellix/profile/") + " from now on";
  EXPECT_EQ(tprofiler::readonlynotice(), line);
  if (!saidbefore) {
    EXPECT_EQ(said, "quellix: " + line + "\n");  // once, however many stores read
  }
  EXPECT_EQ(readfile("config/quellix/profile/profile_mainform"), "left,20\r\nfirstboot,0\r\n");
  EXPECT_EQ(readfile("bin/profile/profile_mainform"), original);
  {
    tprofiler p("profile_mainform");  // the saved copy now
    EXPECT_EQ(p.readinteger("left", 0), 20);
  }
  fs::permissions(dir / "bin" / "profile", fs::perms::owner_all);
  setprogrampath("");
}
