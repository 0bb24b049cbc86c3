// The profile store against what users and other programs leave in a
// profile's place: folders, symlinks, FIFOs, read-only files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/os/files.h"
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

// What a save killed before its rename leaves goes at the next start; a temporary file whose
// writer still holds it (another copy saving right now) stays, and so does every other file.
TEST_F(Profilefiles, AbandonedSavesAreRemovedButNotOnesBeingWritten) {
  writefile("profile_a", "a,1\r\n");
  writefile("profile_a.Xy12Zq", "half a sa");
  writefile("customcolors_colordialogex.abcDEF", "");
  writefile("profile_b.ABC123", "being written");
  const std::vector<std::string> kept{"profile_a",      "profile_b.ABC123", "profile_a.bak", "other.Abc123",
                                      "profile_.Abc12", "notes.txt",        "profile_c.Ab-12Z"};
  for (const auto& name : kept)
    if (!fs::exists(dir / name)) writefile(name, "x");
  fs::create_directory(dir / "profile_d.QWERTY");
  // Another open file description of it, as another process has.
  int writer = open(path("profile_b.ABC123").c_str(), O_RDONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  EXPECT_EQ(removeabandonedtemporaries(tree.root(), {"profile_", "customcolors_"}), 2);
  close(writer);
  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert("profile_d.QWERTY");
  EXPECT_EQ(left, expected);
  // Once its writer is gone, that one goes too.
  EXPECT_EQ(removeabandonedtemporaries(tree.root(), {"profile_", "customcolors_"}), 1);
  EXPECT_FALSE(fs::exists(dir / "profile_b.ABC123"));
}

// A process killed at any moment of its saves leaves the old or the new profile whole, never an
// empty or a cut one; the temporaries the kills leave are removed afterwards.
TEST_F(Profilefiles, KillsDuringSavesLeaveAWholeProfile) {
  constexpr int rounds = 170, fillers = 2000;
  const std::string file = path("profile_killed");
  {
    tprofiler p(file);
    for (int i = 0; i < fillers; ++i) p.writeinteger("filler" + std::to_string(i), i);
    p.writeinteger("round", 0);
  }
  int leftbehind = 0, temporaries = 0;
  for (int round = 0; round < rounds; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      tprofiler p(file);
      for (int n = 1;; ++n) {
        p.writeinteger("round", n);
        p.save();
        if (n == 1 && write(ready[1], "x", 1) != 1) _exit(1);
      }
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);  // one save done; the next ones are under way
    close(ready[0]);
    usleep(useconds_t(std::rand() % 2000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::vector<std::string> lines = tprofiler::splitlines(readfile("profile_killed"));
    ASSERT_EQ(lines.size(), std::size_t(fillers + 1)) << "round " << round;
    ASSERT_EQ(lines.front().rfind("round,", 0), 0u) << "round " << round;
    ASSERT_EQ(lines.back(), "filler0,0") << "round " << round;
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    leftbehind += files - 1 > temporaries;
    temporaries = files - 1;
  }
  std::printf("%d of %d kills left a temporary file behind\n", leftbehind, rounds);
  removeabandonedtemporaries(tree.root(), {"profile_"});
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}
