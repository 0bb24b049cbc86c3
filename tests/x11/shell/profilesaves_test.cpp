// Saves against kills: a process killed at any moment of a save leaves a whole profile, and
// what it leaves behind goes at the next start unless a writer still holds it. Real processes
// and locks, no display.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "support/fixturetree.h"
#include "util/profiler.h"

namespace fs = std::filesystem;

namespace {
class Profilesaves : public ::testing::Test {
 protected:
  std::string path(const std::string& n) const { return tree.path(n); }
  void writefile(const std::string& n, const std::string& content) const { tree.write(n, content); }
  std::string readfile(const std::string& n) const { return tree.read(n); }
  tfixturetree tree{"profsaves"};
  fs::path dir = tree.dir();
};
}  // namespace

// What a save killed before its rename leaves goes at the next start; a temporary file whose
// writer still holds it (another copy saving right now) stays, and so does every other file.
TEST_F(Profilesaves, AbandonedSavesAreRemovedButNotOnesBeingWritten) {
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
TEST_F(Profilesaves, KillsDuringSavesLeaveAWholeProfile) {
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
