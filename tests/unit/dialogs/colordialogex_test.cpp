/*
 * Checks how tcolordialogex keeps sixteen custom colours in a text file, one "ColorX=hex" line for
 * each slot. A test opens the dialog in a scratch program folder and queues the user's answers in
 * tscripteddialogs; Execute() takes one answer per call, and the colours the dialog was opened
 * with are recorded in colorcalls. The saved file is examined once the dialog has been destroyed,
 * so tests end its scope or reset it first.
 */
#include "dialogs/colordialogex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/fake/scripteddialogs.h"
#include "support/fixturetree.h"
#include "support/run.h"
#include "util/texthelpers.h"

namespace fs = std::filesystem;

namespace {
class ColorDialogEx : public ::testing::Test {
 protected:
  // The profile folder beside this path is the one file() names, so the dialog and the helpers
  // meet at the same file.
  void SetUp() override { setprogrampath((dir / "quellix").string()); }
  void TearDown() override { setprogrampath(""); }
  fs::path file() const { return dir / "profile" / "customcolors_colordialogex"; }
  void writefile(const std::string& content) const {
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << content;
  }
  std::string readfile() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A dialog as the property wizard owns it: named, then loaded.
  std::unique_ptr<tcolordialogex> open() const {
    auto d = std::make_unique<tcolordialogex>(nullptr);
    d->setname("colordialogex");
    d->endloading();
    return d;
  }
  tfixturetree tree{"colours"};
  // Initialised from tree, so it has to be declared after it.
  fs::path dir = tree.dir();
  tscripteddialogs dialogs;
};

// Slot D is empty and slot E is black (0), next to white in slot H, so the tests show that these
// are told apart in the file: FFFFFFFF, 000000 and FFFFFF.
tcustomcolors someslots() {
  return {0x000001, 0x0000FF, 0x00FF00, nocustomcolor, 0,        0x123456, 0xABCDEF, 0xFFFFFF,
          0x808080, 0x7F7F7F, 0x010101, 0x020202,      0x030303, 0x040404, 0x050505, 0x102030};
}
}  // namespace

TEST_F(ColorDialogEx, NoFileStartsWithoutCustomColoursAndFolderIsMade) {
  auto d = open();
  EXPECT_TRUE(fs::is_directory(dir / "profile"));
  EXPECT_EQ(d->customcolorfile(), file().string());
  // An empty answer stands for the user cancelling.
  dialogs.coloranswers.push_back(std::nullopt);
  EXPECT_FALSE(d->Execute());
  ASSERT_EQ(dialogs.colorcalls.size(), 1u);
  for (std::int32_t c : dialogs.colorcalls[0].custom) EXPECT_EQ(c, nocustomcolor);
  d.reset();
  // Cancelled with no file before: an empty list gives an empty file.
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_EQ(readfile(), "");
}

TEST_F(ColorDialogEx, ConfirmedOnceWritesSixteenLinesThatReadBack) {
  tcustomcolors chosen = someslots();
  {
    auto d = open();
    dialogs.coloranswers.push_back(tscripteddialogs::coloranswer{rgb(10, 20, 30), chosen});
    ASSERT_TRUE(d->Execute());
    EXPECT_EQ(d->Color, rgb(10, 20, 30));
  }
  // The letter follows the slot's index, A for 0 to P for 15. The confirmed colour itself, rgb(10,
  // 20, 30), is not in the file.
  EXPECT_EQ(readfile(),
            "ColorA=000001\r\nColorB=0000FF\r\nColorC=00FF00\r\nColorD=FFFFFFFF\r\nColorE=000000\r\n"
            "ColorF=123456\r\nColorG=ABCDEF\r\nColorH=FFFFFF\r\nColorI=808080\r\nColorJ=7F7F7F\r\n"
            "ColorK=010101\r\nColorL=020202\r\nColorM=030303\r\nColorN=040404\r\nColorO=050505\r\n"
            "ColorP=102030\r\n");
  // Reopened, the dialog shows the same custom colours.
  auto again = open();
  // Cancelling is enough here: only the colours passed to the dialog matter.
  dialogs.coloranswers.push_back(std::nullopt);
  again->Execute();
  ASSERT_EQ(dialogs.colorcalls.size(), 2u);
  EXPECT_EQ(dialogs.colorcalls[1].custom, chosen);
}

TEST_F(ColorDialogEx, ValuesThatAreNotHexadecimalReadAsNoColour) {
  struct {
    const char* line;
    std::int32_t expected;
  } cases[] = {
      {"ColorA=FF", 0xFF},
      {"ColorA=00abcdef", 0xABCDEF},
      {"ColorA= 123456 ", 0x123456},
      {"ColorA=FFFFFFFF", nocustomcolor},
      {"ColorA=", nocustomcolor},
      {"ColorA=zz", nocustomcolor},
      {"ColorA=12 34", nocustomcolor},
      {"ColorA=$FF", nocustomcolor},
      {"ColorA=0x10", nocustomcolor},
      {"ColorA=123456789", nocustomcolor},
      {"colora=808080", 0x808080},
      {"ColorAA=808080", nocustomcolor},
      {"ColorA", nocustomcolor},
  };
  // The cases fix the reading rules. Digits may be in either case and blanks around the value are
  // dropped, but a blank inside, a "$" or "0x" prefix or a ninth digit makes it no colour. The key
  // ignores case yet must match whole, so "ColorAA" does not set slot A.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    writefile(std::string(c.line) + "\r\n");
    auto d = open();
    EXPECT_EQ(d->customcolorslots()[0], c.expected);
    for (int i = 1; i < customcolorcount; ++i) EXPECT_EQ(d->customcolorslots()[std::size_t(i)], nocustomcolor);
  }
}

TEST_F(ColorDialogEx, ConfirmReplacesLinesInPlaceAndKeepsOthers) {
  // Mixes line ends on purpose: "\n", "\r\n" and a lone "\r" each end a line, which makes four
  // lines.
  writefile("Foo=1\nColorC=000001\r\nBar\rColorA=zz\n");
  {
    auto d = open();
    dialogs.coloranswers.push_back(tscripteddialogs::coloranswer{clRed, someslots()});
    ASSERT_TRUE(d->Execute());
  }
  std::istringstream in(readfile());
  std::vector<std::string> lines;
  // getline removes the "\n" and substr the "\r" before it, as the saved file has "\r\n"
  // throughout.
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - 1));
  // The four old lines stay, with C and A rewritten where they stood; the other 14 colours are
  // appended, so P is at index 17.
  ASSERT_EQ(lines.size(), 4u + 14u);
  EXPECT_EQ(lines[0], "Foo=1");
  EXPECT_EQ(lines[1], "ColorC=00FF00");
  EXPECT_EQ(lines[2], "Bar");
  EXPECT_EQ(lines[3], "ColorA=000001");
  // The missing ones follow in order: B, D, E, ... P.
  EXPECT_EQ(lines[4], "ColorB=0000FF");
  EXPECT_EQ(lines[5], "ColorD=FFFFFFFF");
  EXPECT_EQ(lines[17], "ColorP=102030");
}

TEST_F(ColorDialogEx, CancelLeavesTheFileAsItWasRead) {
  // Neither the foreign line nor the invalid value may be dropped or normalised by a cancelled
  // dialog.
  writefile("ColorA=0000FF\r\nnote\r\nColorB=nothex\r\n");
  {
    auto d = open();
    dialogs.coloranswers.push_back(std::nullopt);
    EXPECT_FALSE(d->Execute());
    d->Color = clBlue;  // what a cancelled dialog holds is not saved
  }
  EXPECT_EQ(readfile(), "ColorA=0000FF\r\nnote\r\nColorB=nothex\r\n");
}

TEST_F(ColorDialogEx, OpensWithTheColourChosenLast) {
  auto d = open();
  // Confirms a colour without giving a list of custom colours.
  dialogs.coloranswers.push_back(tscripteddialogs::coloranswer{clLime, std::nullopt});
  dialogs.coloranswers.push_back(std::nullopt);
  dialogs.coloranswers.push_back(std::nullopt);
  EXPECT_TRUE(d->Execute());
  EXPECT_FALSE(d->Execute());
  EXPECT_EQ(d->Color, clLime);
  // Run a third time to show that the cancel before it did not reset the starting colour.
  d->Execute();
  ASSERT_EQ(dialogs.colorcalls.size(), 3u);
  EXPECT_EQ(dialogs.colorcalls[0].color, clBlack);
  EXPECT_EQ(dialogs.colorcalls[1].color, clLime);
  EXPECT_EQ(dialogs.colorcalls[2].color, clLime);
}


// A custom-colour file that cannot be read (a FIFO in its place) stays as it is when the user
// cancels, and is replaced by the sixteen colours once the user confirms.
TEST_F(ColorDialogEx, AnUnreadableFileIsKeptOnCancelAndReplacedOnConfirm) {
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
    fs::create_directories(file().parent_path());
    // Both passes share one folder, and mkfifo fails on an existing path, so the FIFO kept by the
    // cancelled pass has to go.
    fs::remove(file());
    ASSERT_EQ(run("mkfifo '" + file().string() + "'").status, 0);
    {
      auto d = open();
      if (confirm)
        dialogs.coloranswers.push_back(tscripteddialogs::coloranswer{clRed, someslots()});
      else
        dialogs.coloranswers.push_back(std::nullopt);
      EXPECT_EQ(d->Execute(), confirm);
    }
    if (!confirm) {
      EXPECT_TRUE(fs::is_fifo(file()));
    } else {
      // Has to stop the test on failure: readfile() on a FIFO that nobody writes to would block.
      ASSERT_TRUE(fs::is_regular_file(file()));
      std::string content = readfile();
      EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 16) << content;
      EXPECT_NE(content.find("ColorB=0000FF\r\n"), std::string::npos) << content;
    }
  }
}
