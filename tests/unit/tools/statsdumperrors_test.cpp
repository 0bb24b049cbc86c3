// statsdump's command line: bad values and options named with exit code 2, an
// unreadable --proc folder and failed writes reported, -n alone repeating.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run.h"

namespace fs = std::filesystem;

namespace {
// Runs the built statsdump with bad or unusual arguments and checks its exit code and text. Usage
// mistakes end with code 2 and nothing but the message; an unreadable folder or a failed write
// ends with code 1. Where figures are printed as well, a test either compares only the start of
// the output or redirects standard output away from the captured stream.
class Statsdumperrors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(QUELLIX_BINARY_DIR) + "/tools/statsdump")) GTEST_SKIP() << "statsdump not built";
  }
  // Both streams by default: errors come before any figure.
  static tcommandresult statsdump(const std::string& args, const std::string& redirect = "2>&1") {
    return run(std::string(QUELLIX_BINARY_DIR) + "/tools/statsdump " + args + " " + redirect);
  }
};

// Counts the printed pages by their [counters] heading. Each search starts one past the last
// match, so the loop moves on and ends at npos.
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
  // The full text is compared, so no figures may be printed after a rejected argument.
  for (const auto& c : cases) {
    tcommandresult r = statsdump(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.output, std::string("statsdump: ") + c.says + " (statsdump --help shows the usage)\n") << c.args;
  }
}

// Said on standard error and in the exit code; the page that follows is what
// the panels show on a system without those counters.
TEST_F(Statsdumperrors, AnUnreadableProcFolderIsReported) {
  const std::string said = "statsdump: cannot read the --proc folder /nonexistent/quellix: No such file or directory\n";
  tcommandresult r = statsdump("--proc /nonexistent/quellix");
  EXPECT_EQ(r.status, 1);
  // Only the start is compared because the page follows in the same stream. If the output is
  // shorter, substr returns what there is and the comparison fails without throwing.
  EXPECT_EQ(r.output.substr(0, said.size()), said);
  EXPECT_NE(r.output.find("absent"), std::string::npos);
  // /dev/null exists but is no folder, which gives the other reason. The page goes to /dev/null
  // too, leaving the message as the whole captured output.
  r = statsdump("--proc /dev/null", "2>&1 >/dev/null");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "statsdump: cannot read the --proc folder /dev/null: Not a directory\n");
}

TEST_F(Statsdumperrors, CountAloneRepeatsAtTheDefaultInterval) {
  // No -i is given, so the default interval applies between the two prints; the run with three
  // prints sets 1 ms to stay short.
  tcommandresult r = statsdump("-n 2");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(prints(r.output), 2);
  EXPECT_EQ(prints(statsdump("-n 3 -i 1").output), 3);
  EXPECT_NE(statsdump("--help").output.find("without -i the prints come every 1000 ms"), std::string::npos);
}

TEST_F(Statsdumperrors, AFailedWriteIsAFailure) {
  // Standard error is tied to the captured stream before standard output moves to /dev/full, so
  // the message survives although the page cannot be written.
  tcommandresult r = statsdump("", "2>&1 >/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "statsdump: cannot write the output: No space left on device\n");
}
