/*
 * Starts the program without a real screen and checks its instance lock, the life of its main
 * window, the saved placement and the command-line switch. The fixture points the program path
 * into a folder of its own, and the lock name and the profile location both follow from that path.
 * Work meant for the running program is posted to the manual loop before runquellix is called,
 * since that call returns only after the program has ended. The program path and command line
 * outlive a single test, so TearDown puts both back.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/application.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/os/process.h"
#include "platform/os/programpath.h"
#include "shell/_mainform.h"
#include "support/fixturetree.h"
#include "util/texthelpers.h"

namespace fs = std::filesystem;

namespace {
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    useheadlessforms();
    // A name of our own, so no other run of these tests holds its lock.
    setprogrampath((dir / ("Quellix.Test" + std::to_string(currentprocessid()) + ".EXE")).string());
  }
  void TearDown() override {
    setprogrampath("");
    // The arguments set by a test point into its local arrays, so they must not stay registered
    // once the test is over.
    setcommandline(0, nullptr);
  }
  std::string profiletext() {
    std::ifstream in(dir / "profile" / "profile_mainform", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Must stay declared before dir, which is initialised from it.
  tfixturetree tree{"start"};
  fs::path dir = tree.dir();
  tmanualloop loop;
};
}  // namespace

TEST_F(Startup, MutexNameIsTheLowerCasedBaseName) {
  EXPECT_EQ(getprogramname(), "quellix.test" + std::to_string(currentprocessid()));
  EXPECT_FALSE(isanotherinstancerunning());
  tlockhandle h = createinstancemutex();
  ASSERT_NE(h, nolock);
  EXPECT_TRUE(isanotherinstancerunning());
  // The lock excludes a second holder even within one process, so this test needs no second
  // program.
  EXPECT_EQ(createinstancemutex(), nolock);
  // Another executable name is another mutex.
  std::string other = (dir / "Other.exe").string();
  setprogrampath(other);
  EXPECT_FALSE(isanotherinstancerunning());
  // The same name in other capitals, from another folder, is the same mutex.
  setprogrampath((dir / "sub" / ("QUELLIX.TEST" + std::to_string(currentprocessid()) + ".bin")).string());
  EXPECT_TRUE(isanotherinstancerunning());
  releaseinstancemutex(h);
  EXPECT_FALSE(isanotherinstancerunning());
}

TEST_F(Startup, RunsUntilTheMainWindowClosesAndSavesItsPlacement) {
  hwnd shown = 0;
  bool visible = false;
  loop.post([&] {
    auto* f = application()->MainForm();
    ASSERT_NE(f, nullptr);
    // Handle and visibility are copied out here because the form is gone by the time runquellix
    // returns.
    shown = f->Handle();
    visible = f->Visible();
    EXPECT_EQ(f->name(), "mainform");
    EXPECT_EQ(f->Caption(), "Quellix");
    // The frame takes four pixels on each side, so 308 by 38 outside leaves the 300 by 30 client
    // area that the profile text below must hold.
    f->SetBounds(40, 50, 300 + 8, 30 + 8);
    f->injectclose();
  });
  EXPECT_EQ(runquellix(), 0);
  EXPECT_NE(shown, 0u);
  EXPECT_TRUE(visible);
  // The loop never showed the window by itself: only the window's own start-up step did.
  EXPECT_EQ(application()->ShowMainForm, visible);
  EXPECT_EQ(application()->Title(), "Quellix");
  EXPECT_EQ(application()->MainForm(), nullptr);
  EXPECT_NE(profiletext().find("clientheight,30\r\nclientwidth,300\r\ntop,50\r\nleft,40\r\n"), std::string::npos);
  EXPECT_FALSE(isanotherinstancerunning());
  loop.reset();
  // The placement comes back at the next start.
  loop.post([&] {
    auto* f = application()->MainForm();
    EXPECT_EQ(f->Left(), 40);
    EXPECT_EQ(f->ClientWidth(), 300);
    application()->Terminate();
  });
  EXPECT_EQ(runquellix(), 0);
}

TEST_F(Startup, ASecondCopyEndsAtOnceWithoutAWindow) {
  tlockhandle first = createinstancemutex();
  ASSERT_NE(first, nolock);
  bool ran = false;
  loop.post([&] { ran = true; });
  EXPECT_EQ(runquellix(), 0);
  EXPECT_FALSE(ran);  // no loop ran
  EXPECT_FALSE(fs::exists(dir / "profile" / "profile_mainform"));
  releaseinstancemutex(first);
}

TEST_F(Startup, OnlyAnExactFirstArgumentSelectsTervoMode) {
  struct {
    std::vector<const char*> args;
    bool tervo;
  } cases[] = {{{"q", "/tervo"}, true},       {{"q", "/tervo", "x"}, true}, {{"q"}, false},
               {{"q", "/Tervo"}, false},      {{"q", "-tervo"}, false},     {{"q", "x", "/tervo"}, false},
               {{"q", " /tervo"}, false},     {{"q", "/tervo "}, false}};
  for (auto& c : cases) {
    // The form reads the switch while it is constructed, so the command line has to be set first.
    setcommandline(int(c.args.size()), const_cast<char**>(c.args.data()));
    Tmainform f(nullptr);
    EXPECT_EQ(f.tervomode, c.tervo) << (c.args.size() > 1 ? c.args[1] : "(none)");
  }
}
