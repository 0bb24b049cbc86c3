// statsdump's command line: bad values and options named with exit code 2, an
// unreadable --proc folder and failed writes reported, -n alone repeating.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os/instancelock.h"
#include "tests/unit/tools/toolrun.h"

namespace fs = std::filesystem;

namespace {
class Statsdumperrors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(QUELLIX_BINARY_DIR) + "/tools/statsdump")) GTEST_SKIP() << "statsdump not built";
    scratch = (fs::temp_directory_path() / ("quellix-statsdumperr-" + std::to_string(currentprocessid()))).string();
  }
  ttoolrun statsdump(const std::string& args, const std::string& stdouttarget = "") const {
    return runtool("statsdump", args, scratch, stdouttarget);
  }
  std::string scratch;
};

int prints(const std::string& out) {
  int n = 0;
  for (std::size_t at = out.find("[counters]"); at != std::string::npos; at = out.find("[counters]", at + 1)) ++n;
  return n;
}
}  // namespace

TEST_F(Statsdumperrors, UsageMistakesNameTheBadValue) {
  struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"-i abc", "bad value 'abc' for -i (want a whole number, 1 or more)"},
      {"-n abc", "bad value 'abc' for -n (want a whole number, 1 or more)"},
      {"-i -5", "bad value '-5' for -i (want a whole number, 1 or more)"},
      {"-n -1", "bad value '-1' for -n (want a whole number, 1 or more)"},
      {"-i 12x", "bad value '12x' for -i (want a whole number, 1 or more)"},
      {"-i 0", "bad value '0' for -i (want a whole number, 1 or more)"},
      {"-i", "-i needs a value"},
      {"--proc", "--proc needs a value"},
      {"--verbose", "unknown option '--verbose'"},
      {"extra", "unexpected argument 'extra'"},
  };
  for (const auto& c : cases) {
    ttoolrun r = statsdump(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_EQ(r.err, std::string("statsdump: ") + c.says + " (statsdump --help shows the usage)\n") << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

// Said on standard error and in the exit code; the page that follows is what
// the panels show on a system without those counters.
TEST_F(Statsdumperrors, AnUnreadableProcFolderIsReported) {
  ttoolrun r = statsdump("--proc /nonexistent/quellix");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "statsdump: cannot read the --proc folder /nonexistent/quellix: No such file or directory\n");
  EXPECT_NE(r.out.find("absent"), std::string::npos);
  r = statsdump("--proc /dev/null");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "statsdump: cannot read the --proc folder /dev/null: Not a directory\n");
}

TEST_F(Statsdumperrors, CountAloneRepeatsAtTheDefaultInterval) {
  ttoolrun r = statsdump("-n 2");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(prints(r.out), 2);
  EXPECT_EQ(prints(statsdump("-n 3 -i 1").out), 3);
  EXPECT_NE(statsdump("--help").out.find("without -i the prints come every 1000 ms"), std::string::npos);
}

TEST_F(Statsdumperrors, AFailedWriteIsAFailure) {
  ttoolrun r = statsdump("", "/dev/full");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "statsdump: cannot write the output: No space left on device\n");
}
