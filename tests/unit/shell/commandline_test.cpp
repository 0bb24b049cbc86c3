/*
 * Checks how the program's arguments are handled before any window exists: the options that print
 * or change something and finish, and --source, which is cut out of the list. Two helpers build an
 * argv from strings, make the call and return the exit code with the captured text, so the tests
 * compare plain values. In both helpers a code of -1 means that no option ended the run, 0 is
 * success and 2 a usage error. The autostart tests work on real files, under a configuration
 * directory that exists just for the test.
 */
#include "shell/commandline.h"
#include "util/sourceurl.h"

#include "platform/os/process.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct tresult {
  int code;
  std::string out, err;
};

// The pointers in argv point into the strings of args, which is why args is taken by value and
// must not change once they are collected. The program name goes in front because real arguments
// start at index 1.
tresult runoption(std::vector<std::string> args) {
  args.insert(args.begin(), "quellix");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  int code = runcommandlineoption(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

// The match is on the whole word, with case and spaces counting, and in first place alone:
// "--helpme", "--HELP", " --help" and a --version after "x" all give -1, as does an empty list.
TEST(CommandLine, OnlyAnExactFirstArgumentIsAnOption) {
  for (auto args : std::vector<std::vector<std::string>>{
           {}, {"/tervo"}, {"/tervo", "--help"}, {"--HELP"}, {" --help"}, {"x", "--version"}, {"--helpme"}})
    EXPECT_EQ(runoption(args).code, -1) << (args.empty() ? "(none)" : args[0]);
}

TEST(CommandLine, HelpAndVersionPrintAndSucceed) {
  auto help = runoption({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage: quellix"), std::string::npos);
  EXPECT_NE(help.out.find("--autostart"), std::string::npos);
  auto version = runoption({"--version"});
  EXPECT_EQ(version.code, 0);
  // Searching backwards from position 0 can match just at the start, so this is a prefix test.
  EXPECT_EQ(version.out.rfind("quellix ", 0), 0u);
  EXPECT_TRUE(version.err.empty());
}

class Autostart : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove_all(root_); }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Must stay declared before config_, which takes its path from root_ while the members are
  // initialised in order. The process id keeps test processes running at the same time out of each
  // other's directory.
  std::filesystem::path root_ = std::filesystem::temp_directory_path() /
                                ("quellix-autostart-" + std::to_string(currentprocessid()));
  tenvironment config_{"XDG_CONFIG_HOME", root_.c_str()};
};

TEST_F(Autostart, OnWritesTheEntryOffRemovesItAndEachSaysWhatItDid) {
  const auto entry = root_ / "autostart" / "quellix.desktop";
  EXPECT_EQ(autostartpath(), entry.string());
  auto on = runoption({"--autostart", "on"});
  ASSERT_EQ(on.code, 0) << on.err;
  EXPECT_NE(on.out.find(entry.string()), std::string::npos);
  std::ifstream f(entry);
  std::string text((std::istreambuf_iterator<char>(f)), {});
  EXPECT_NE(text.find("[Desktop Entry]"), std::string::npos);
  EXPECT_NE(text.find("\nExec="), std::string::npos);
  auto off = runoption({"--autostart", "off"});
  EXPECT_EQ(off.code, 0);
  EXPECT_NE(off.out.find("removed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(entry));
  // Switching off what is already off still succeeds; the message is what tells the two cases
  // apart.
  auto again = runoption({"--autostart", "off"});
  EXPECT_EQ(again.code, 0);
  EXPECT_NE(again.out.find("was not set"), std::string::npos);
}

TEST_F(Autostart, AMissingOrWrongModeIsAUsageError) {
  for (auto args : std::vector<std::vector<std::string>>{{"--autostart"}, {"--autostart", "yes"}}) {
    auto r = runoption(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("on or off"), std::string::npos);
  }
  // A rejected mode must leave the disk alone, down to the directory that would hold the entry.
  EXPECT_FALSE(std::filesystem::exists(root_ / "autostart"));
}

TEST(AutostartEntry, ExecIsQuotedWhenThePathNeedsIt) {
  // A plain path stays bare; the space in the next one is what brings the quotes.
  EXPECT_NE(autostartentry("/usr/bin/quellix").find("\nExec=/usr/bin/quellix\n"), std::string::npos);
  EXPECT_NE(autostartentry("/home/u/my apps/quellix").find("\nExec=\"/home/u/my apps/quellix\"\n"),
            std::string::npos);
  // A dollar sign would start a field code or a variable: escaped inside the quotes.
  EXPECT_NE(autostartentry("/opt/$x/quellix").find("Exec=\"/opt/\\\\$x/quellix\""), std::string::npos);
}

}  // namespace

namespace {
struct tsourceresult {
  int code;
  std::vector<std::string> args;
  tsourceurl source;
  bool remote;
  std::string err;
};

tsourceresult takesource(std::vector<std::string> args) {
  args.insert(args.begin(), "quellix");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::vector<char*> left;
  tsourceresult r;
  std::ostringstream err;
  r.code = takesourceoption(int(argv.size()), argv.data(), left, r.source, r.remote, err);
  r.err = err.str();
  // The remaining list ends in a null pointer as a real argv does, so the loop below stops one
  // short of the end to leave it out.
  EXPECT_EQ(left.back(), nullptr);
  for (std::size_t i = 0; i + 1 < left.size(); ++i) r.args.push_back(left[i]);
  return r;
}
}  // namespace

TEST(CommandLine, SourceTakesItsURLOutOfTheArguments) {
  auto r = takesource({"--source", "web1:9100", "/tervo"});
  EXPECT_EQ(r.code, -1);
  EXPECT_TRUE(r.remote);
  EXPECT_EQ(r.source.url, "http://web1:9100/metrics");
  EXPECT_EQ(r.args, (std::vector<std::string>{"quellix", "/tervo"}));
  // --source counts as the first argument alone. After /tervo it is left where it was, so all four
  // entries remain, program name included.
  auto local = takesource({"/tervo", "--source", "web1:9100"});
  EXPECT_EQ(local.code, -1);
  EXPECT_FALSE(local.remote);
  EXPECT_EQ(local.args.size(), 4u);
}

TEST(CommandLine, ASourceThatIsNoURLIsAUsageError) {
  struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--source"}, "quellix: --source wants a URL (http://host:port/metrics) or host:port\n"},
      {{"--source", ""}, "quellix: --source wants a URL (http://host:port/metrics) or host:port\n"},
      {{"--source", "ftp://a:1"}, "quellix: --source ftp://a:1: only http:// and https:// sources can be read, not ftp://\n"},
  };
  // A missing URL and an empty one get the same message, while a wrong scheme is named in its own.
  // All of them end with 2 and leave remote false.
  for (const auto& c : cases) {
    auto r = takesource(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(r.remote);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_NE(runoption({"--help"}).out.find("--source URL"), std::string::npos);
}
