// The family tools' command lines: help, a clear one-line error and a non-zero
// exit for what they do not take, and for a display that is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/run.h"

namespace {

// Runs murrel and tervohost as child processes over a table of argument strings, checking each
// exit code and a fragment of the output. DISPLAY is unset for every run, so a valid command line
// stops at opening the display with code 1, while a rejected one ends with 2 and help with 0.
// Failures must also be a single line that starts with the tool's name.
std::string tool(const std::string& name) { return std::string(QUELLIX_BINARY_DIR) + "/tools/" + name; }

// Counts newlines, so a final line without one is not counted: an unterminated message gives 0 and
// fails the check for 1.
int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

struct tcase {
  const char* tool;
  const char* args;
  int status;
  const char* says;  // in the output
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in tcase's namespace. A
// failure then shows "murrel --print" rather than the bytes of the struct.
void PrintTo(const tcase& c, std::ostream* os) { *os << c.tool << " " << c.args; }

class FamilyToolCommandLine : public ::testing::TestWithParam<tcase> {};

TEST_P(FamilyToolCommandLine, AnswersWithOneLineAndItsExitCode) {
  const tcase& c = GetParam();
  // No display: a command line that is fine gets as far as opening it.
  tcommandresult r = run("env -u DISPLAY " + tool(c.tool) + " " + c.args + " 2>&1 </dev/null");
  EXPECT_EQ(r.status, c.status) << r.output;
  EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  // Help may run over several lines; only failures are held to one.
  if (c.status != 0) {
    EXPECT_EQ(lines(r.output), 1) << r.output;
    EXPECT_EQ(r.output.rfind(std::string(c.tool) + ": ", 0), 0u) << r.output;
  }
}

// Code 1 also proves that parsing succeeded: the long tervohost case has a valid client, geometry
// and interval and fails only at the display. Leaving the offsets off, as in 100x50, gives code 2
// instead.
INSTANTIATE_TEST_SUITE_P(
    Family, FamilyToolCommandLine,
    ::testing::Values(tcase{"murrel", "--help", 0, "usage: murrel"},
                      tcase{"murrel", "", 1, "cannot open the X display (DISPLAY is not set)"},
                      tcase{"murrel", "--print", 1, "cannot open the X display"},
                      tcase{"murrel", "--frobnicate", 2, "unknown argument \"--frobnicate\""},
                      tcase{"tervohost", "--help", 0, "usage: tervohost"},
                      tcase{"tervohost", "", 1, "cannot open the X display (DISPLAY is not set)"},
                      tcase{"tervohost", "--client 1=Gadget --geometry 100x50-10+20 --interval 100 --print", 1,
                            "cannot open the X display"},
                      tcase{"tervohost", "extra", 2, "unknown argument \"extra\""},
                      tcase{"tervohost", "--client", 2, "--client needs a value"},
                      tcase{"tervohost", "--client Quellix", 2, "--client wants ID=NAME"},
                      tcase{"tervohost", "--client x=Quellix", 2, "--client wants ID=NAME"},
                      tcase{"tervohost", "--client 0=", 2, "--client wants ID=NAME"},
                      tcase{"tervohost", "--client -1=Quellix", 2, "--client wants ID=NAME"},
                      tcase{"tervohost", "--geometry 100x50", 2, "--geometry wants WxH+X+Y"},
                      tcase{"tervohost", "--geometry 0x50+0+0", 2, "--geometry wants WxH+X+Y"},
                      tcase{"tervohost", "--geometry 100x50+0+0junk", 2, "--geometry wants WxH+X+Y"},
                      tcase{"tervohost", "--interval 0", 2, "--interval wants 1 to 10000"},
                      tcase{"tervohost", "--interval 33ms", 2, "--interval wants 1 to 10000"}));

}  // namespace
