// The common dialogs on a real X server with openbox, driven like a user with
// xdotool from a script that runs beside the dialog's modal loop.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogs/colordialogex.h"
#include "driver.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/eventloop.h"
#include "util/texthelpers.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {
// server.cpp starts the tests' own display where the caller gave one.
const bool hasdisplay = std::getenv("DISPLAY") != nullptr;

// Screenshots go here for a person to look at.
fs::path shotdir() {
  fs::path p = fs::path(QUELLIX_BINARY_DIR) / "screenshots";
  fs::create_directories(p);
  return p;
}

class CommonDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hasdisplay) GTEST_SKIP() << "no DISPLAY";
    dir = fs::temp_directory_path() / ("quellix-dialogs-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setprogrampath((dir / "quellix").string());
  }
  void TearDown() override {
    if (driver > 0) waitpid(driver, nullptr, 0);
    setprogrampath("");
    if (!dir.empty()) fs::remove_all(dir);
  }
  // Starts the user's part: a script that waits for the window named title.
  void drive(const std::string& title, const std::string& steps) {
    driver = drivewindow(title, steps);
    ASSERT_GT(driver, 0);
  }
  std::string shot(const std::string& name) const {
    return "import -window root " + (shotdir() / name).string() + "; ";
  }
  std::string readfile(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Counts timer ticks while a dialog is open: the main window's timers must keep running.
  struct tticker {
    int ticks = 0;
    int id;
    tticker() { id = eventloop().settimer(50, [this] { ++ticks; }); }
    ~tticker() { eventloop().killtimer(id); }
  };
  fs::path dir;
  pid_t driver = 0;
};
}  // namespace

TEST_F(CommonDialogs, ColourDialogConfirmedOnceWritesTheSixteenLineFile) {
  tticker ticker;
  tcolor chosen;
  {
    tcolordialogex dialog(nullptr);
    dialog.setname("colordialogex");
    dialog.endloading();
    // The red basic colour (second row, first cell), added as a custom colour, then OK.
    drive("色の設定", "xdotool mousemove --window $w 20 60 click 1; sleep 0.2; xdotool key alt+a; sleep 0.3; " +
                          shot("colordialog.png") + "xdotool key Return");
    ASSERT_TRUE(dialog.Execute());
    chosen = dialog.Color;
  }
  EXPECT_EQ(chosen, clRed);
  EXPECT_GT(ticker.ticks, 5);
  std::string content = readfile(dir / "profile" / "customcolors_colordialogex");
  std::istringstream in(content);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 16u) << content;
  EXPECT_EQ(lines[0], "ColorA=0000FF\r");
  for (int i = 1; i < 16; ++i) EXPECT_EQ(lines[std::size_t(i)], tcolordialog::slotname(i) + "=FFFFFFFF\r");
}

TEST_F(CommonDialogs, EscapeCancelsTheColourDialog) {
  tcolordialog dialog(nullptr);
  dialog.Color = clLime;
  drive("色の設定", "xdotool mousemove --window $w 20 60 click 1; sleep 0.2; xdotool key Escape");
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Color, clLime);
  EXPECT_TRUE(dialog.CustomColors.empty());
}

// FLTK names the windows it shows itself with UTF-8 bytes typed as Latin-1 text: the
// names a taskbar or pager reads from the old properties must hold the Japanese title.
TEST_F(CommonDialogs, TheColourDialogsOldNamePropertiesHoldItsJapaneseTitle) {
  tcolordialog dialog(nullptr);
  fs::path names = dir / "names";
  drive("色の設定", "xprop -id $w WM_NAME WM_ICON_NAME >'" + names.string() + "'; xdotool key Escape");
  EXPECT_FALSE(dialog.Execute());
  waitpid(driver, nullptr, 0);
  driver = 0;
  std::string got = readfile(names);
  EXPECT_NE(got.find("WM_NAME(COMPOUND_TEXT) = \"色の設定\""), std::string::npos) << got;
  EXPECT_NE(got.find("WM_ICON_NAME(COMPOUND_TEXT) = \"色の設定\""), std::string::npos) << got;
}

TEST_F(CommonDialogs, ColourTypedAsRedGreenBlue) {
  tcolordialog dialog(nullptr);
  drive("色の設定",
        "xdotool key alt+r ctrl+a; xdotool type 12; xdotool key alt+g ctrl+a; xdotool type 34; "
        "xdotool key alt+u ctrl+a; xdotool type 56; sleep 0.2; xdotool key Return");
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Color, rgb(12, 34, 56));
}

TEST_F(CommonDialogs, FontDialogReturnsTheChosenFont) {
  tticker ticker;
  tfontdialog dialog(nullptr);
  dialog.AnsiOnly = true;
  dialog.Font.setName("Arial");
  dialog.Font.setSize(9);
  drive("フォント",
        "xdotool key alt+f ctrl+a; xdotool type 'Liberation Serif'; xdotool key alt+s ctrl+a; xdotool type 14; "
        "xdotool key alt+u; sleep 0.3; " +
            shot("fontdialog.png") + "xdotool key Return");
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Font.Name(), "Liberation Serif");
  EXPECT_EQ(dialog.Font.Size(), 14);
  EXPECT_EQ(dialog.Font.Style(), tfontstyles(fsUnderline));
  EXPECT_GT(ticker.ticks, 5);
}

TEST_F(CommonDialogs, FileDialogReturnsTheTypedName) {
  tticker ticker;
  fs::create_directories(dir / "sounds");
  fs::create_directories(dir / "other");
  std::ofstream(dir / "sounds" / "ding.wav") << "RIFF";
  std::ofstream(dir / "sounds" / "notes.txt") << "x";
  // A bare name is taken in the folder shown, whether that file exists or not.
  struct {
    std::string typed, expected, shotname;
  } cases[] = {
      {"typed.wav", (dir / "sounds" / "typed.wav").string(), "filedialog.png"},
      {"ding.wav", (dir / "sounds" / "ding.wav").string(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    topendialog dialog(nullptr);
    dialog.Filter = "WavePCM波形ファイル(*.wav)|*.wav";
    dialog.InitialDir = (dir / "sounds").string() + "/";
    drive("ファイルを開く", "sleep 0.5; xdotool type '" + c.typed + "'; sleep 0.3; " +
                                (c.shotname.empty() ? "" : shot(c.shotname)) + "xdotool key Return");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, c.expected);
    waitpid(driver, nullptr, 0);
    driver = 0;
  }
  EXPECT_GT(ticker.ticks, 5);
}

// A path typed, pasted or completed with Tab comes back exactly as meant: the
// chooser's rewriting of each folder must not leave the caret before its "/".
TEST_F(CommonDialogs, FileDialogTakesTypedPastedAndCompletedPaths) {
  fs::create_directories(dir / "sounds" / "deep");
  fs::create_directories(dir / "other");
  std::ofstream(dir / "sounds" / "ding.wav") << "RIFF";
  std::ofstream(dir / "sounds" / "deep" / "low.wav") << "RIFF";
  const std::string d = dir.string(), sounds = (dir / "sounds").string();
  struct {
    const char* what;
    std::string initial, steps, expected;
    std::string clipboard;
  } cases[] = {
      {"absolute, existing", d + "/other/", "xdotool type '" + sounds + "/ding.wav'", sounds + "/ding.wav", ""},
      {"absolute, new, two folders deep", d + "/other/", "xdotool type '" + sounds + "/deep/x.wav'",
       sounds + "/deep/x.wav", ""},
      {"relative", d + "/", "xdotool type 'sounds/deep/low.wav'", sounds + "/deep/low.wav", ""},
      {"relative, here first", sounds + "/", "xdotool type './ding.wav'", sounds + "/ding.wav", ""},
      {"relative, up first", d + "/other/", "xdotool type '../sounds/ding.wav'", sounds + "/ding.wav", ""},
      {"pasted", d + "/other/", "xdotool key ctrl+v", sounds + "/deep/low.wav", sounds + "/deep/low.wav"},
      {"completed with Tab", d + "/other/",
       "xdotool type '" + d + "/sou'; sleep 0.3; xdotool key Tab; xdotool type 'de'; sleep 0.3; xdotool key Tab; "
       "xdotool type 'lo'; sleep 0.3; xdotool key Tab",
       sounds + "/deep/low.wav", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.clipboard.empty()) Fl::copy(c.clipboard.data(), int(c.clipboard.size()), 1);
    topendialog dialog(nullptr);
    dialog.Filter = "WavePCM波形ファイル(*.wav)|*.wav";
    dialog.InitialDir = c.initial;
    // Escape ends a dialog that Return left open: a failure, not a test that hangs.
    drive("ファイルを開く", "sleep 0.5; " + c.steps +
                                "; sleep 0.3; xdotool key Return; sleep 2; xdotool key --window $w Escape 2>/dev/null");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, c.expected);
    waitpid(driver, nullptr, 0);
    driver = 0;
  }
}

namespace {
// FLTK's label flags are protected: a derived class reads them.
struct tlabelflags : Fl_Widget {
  static bool accessletters(const Fl_Widget* w) {
    auto get = &tlabelflags::flags;
    return ((*w).*get)() & SHORTCUT_LABEL;
  }
};
const Fl_Widget* findlabel(Fl_Group* g, const std::string& label) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (w->label() && label == w->label()) return w;
    if (Fl_Group* sub = w->as_group())
      if (const Fl_Widget* found = findlabel(sub, label)) return found;
  }
  return nullptr;
}
}  // namespace

// "ファイル名(&N):" shows its letter underlined, not a literal "&".
TEST_F(CommonDialogs, FileDialogNameLabelDrawsItsAccessLetter) {
  int seen = -1;
  int id = eventloop().settimer(50, [&] {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (const Fl_Widget* l = findlabel(w, "ファイル名(&N):")) {
        seen = tlabelflags::accessletters(l);
        w->hide();
        return;
      }
  });
  topendialog dialog(nullptr);
  dialog.Execute();
  eventloop().killtimer(id);
  EXPECT_EQ(seen, 1);
}
