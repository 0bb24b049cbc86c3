// On a machine whose libcurl cannot be loaded every program starts and works;
// only --source, the one user of HTTP, says in one line what it lacks and ends.
#include "support/x11/quellixdesktop.h"

namespace {

class nolibcurl : public tquellixdesktop {
 protected:
  nolibcurl() : tquellixdesktop("nolibcurl", 15000) {}
  void SetUp() override {
    tquellixdesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    profile("mainform", "firstboot,0\r\n");
    // Found first on the library path, and no library: the loader stops there.
    tree->write("lib/libcurl.so.4", "not a library");
  }
  std::string withoutcurl(const std::string& command) const {
    return "LD_LIBRARY_PATH='" + tree->path("lib") + "' " + command;
  }
};

TEST_F(nolibcurl, TheStripStartsAndOnlySourceSaysWhatItLacks) {
  tcommandresult r = run(withoutcurl("'" + exe + "' >/dev/null 2>'" + tree->path("err") + "' & echo $!"));
  pid = std::atoi(r.output.c_str());
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(until([&] { return viewablewindow("--class Quellix") != 0; })) << "no strip; " << errors();

  const std::string statsdump = std::string(QUELLIX_BINARY_DIR) + "/tools/statsdump";
  const std::string lacks = ": --source needs libcurl, which cannot be loaded: ";
  struct tcase {
    std::string command;
    int status;
    std::string begins;  // the output's start
  } cases[] = {
      {"'" + exe + "' --source 127.0.0.1:9 2>&1", 1, "quellix" + lacks},
      {"'" + statsdump + "' --source 127.0.0.1:9 2>&1", 1, "statsdump" + lacks},
      {"'" + exe + "' --version 2>&1", 0, "quellix "},
      {"'" + statsdump + "' 2>&1", 0, "[counters]\n"},
  };
  for (const tcase& c : cases) {
    tcommandresult out = run(withoutcurl(c.command));
    EXPECT_EQ(out.status, c.status) << c.command << "\n" << out.output;
    EXPECT_EQ(out.output.rfind(c.begins, 0), 0u) << c.command << "\n" << out.output;
    if (c.status) {
      // One line, naming the library the loader could not take.
      EXPECT_EQ(out.output.find('\n'), out.output.size() - 1) << out.output;
      EXPECT_NE(out.output.find("libcurl.so.4"), std::string::npos) << out.output;
    }
  }
  EXPECT_TRUE(alive()) << errors();
}

}  // namespace
