/*
 * Checks how dialog filter strings are parsed and rewritten for the file chooser, and how the
 * font, file and colour dialogs trade values with whatever service answers them. A
 * tscripteddialogs object takes the place of the real dialogs: a test queues answers in it, runs
 * Execute, then reads the recorded calls. Answers are used in the order they were queued, and an
 * empty optional means that the user cancelled. The display test creates no such object, so its
 * dialog goes the real way.
 */
#include "platform/ui/commondialogs.h"

#include <gtest/gtest.h>

#include "platform/fake/scripteddialogs.h"
#include "support/environment.h"

// The string is cut at "|" into pairs of description and patterns, and the patterns at ";" with
// blanks trimmed and empty pieces dropped. A pair without patterns disappears, a missing
// description is replaced by the pattern itself, and a last description with no partner gives
// nothing.
TEST(FileFilter, SplitsDescriptionsAndPatterns) {
  struct {
    const char* filter;
    std::vector<tfilefilter> expected;
  } cases[] = {
      {"WavePCM波形ファイル(*.wav)|*.wav", {{"WavePCM波形ファイル(*.wav)", {"*.wav"}}}},
      {"EXE実行ファイル(*.exe)|*.exe|すべて|*.*", {{"EXE実行ファイル(*.exe)", {"*.exe"}}, {"すべて", {"*.*"}}}},
      {"Sounds|*.wav; *.wave ;", {{"Sounds", {"*.wav", "*.wave"}}}},
      {"|*.txt", {{"*.txt", {"*.txt"}}}},
      {"No patterns||Text|*.txt", {{"Text", {"*.txt"}}}},
      {"Dangling", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(parsefilefilter(c.filter), c.expected);
  }
}

// Several patterns become one brace group, and "*.*" becomes "*". Where the description already
// ends in its own patterns they are replaced in place; otherwise its parentheses turn into
// brackets and the patterns are added behind it.
TEST(FileFilter, BecomesTheChoosersTabSeparatedPatterns) {
  struct {
    const char* filter;
    const char* expected;
  } cases[] = {
      {"WavePCM波形ファイル(*.wav)|*.wav", "WavePCM波形ファイル(*.wav)"},
      {"WavePCM波形ファイル(*.wav)|*.wav|EXE実行ファイル(*.exe)|*.exe",
       "WavePCM波形ファイル(*.wav)\tEXE実行ファイル(*.exe)"},
      {"Sounds|*.wav;*.wave", "Sounds ({*.wav,*.wave})"},
      {"Sounds(*.wav;*.wave)|*.wav;*.wave", "Sounds({*.wav,*.wave})"},
      {"All files|*.*", "All files (*)"},
      // Parentheses that do not show the patterns would be read as the pattern.
      {"Waves (old)|*.wav", "Waves [old] (*.wav)"},
      {"Waves(*.wav)|*.wave", "Waves[*.wav] (*.wave)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(choosertypefilter(parsefilefilter(c.filter)), c.expected);
  }
}

TEST(CommonDialogs, FontDialogHandsNameSizeAndStyleToItsFont) {
  tscripteddialogs dialogs;
  tfontdialog d(nullptr);
  d.AnsiOnly = true;
  d.Font.setName("Arial");
  // A negative height is a character height in pixels: 12 * 72 / 96 gives the size 9 expected in
  // the recorded call.
  d.Font.setHeight(-12);
  d.Font.setColor(clRed);
  dialogs.fontanswers.push_back(tfontchoice{"Liberation Serif", 14, fsBold | fsUnderline});
  dialogs.fontanswers.push_back(std::nullopt);
  ASSERT_TRUE(d.Execute());
  ASSERT_EQ(dialogs.fontcalls.size(), 1u);
  EXPECT_EQ(dialogs.fontcalls[0].font, (tfontchoice{"Arial", 9, 0}));
  EXPECT_TRUE(dialogs.fontcalls[0].latinonly);
  EXPECT_EQ(d.Font.Name(), "Liberation Serif");
  EXPECT_EQ(d.Font.Size(), 14);
  EXPECT_EQ(d.Font.Style(), fsBold | fsUnderline);
  EXPECT_EQ(d.Font.Color(), clRed);  // the dialog does not choose colours
  // Cancelled: the font stays as it was.
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.Font.Name(), "Liberation Serif");
  EXPECT_EQ(d.Font.Size(), 14);
}

TEST(CommonDialogs, FontGivenAsCellHeightOpensWithAPositiveSize) {
  tscripteddialogs dialogs;
  tfontdialog d(nullptr);
  // 16 * 72 / 96 is 12, and the sign marks the cell height; the dialog must get the size without
  // the sign.
  d.Font.setHeight(16);  // a cell height reads as size -12
  d.Execute();
  ASSERT_EQ(dialogs.fontcalls.size(), 1u);
  EXPECT_EQ(dialogs.fontcalls[0].font.size, 12);
}

TEST(CommonDialogs, OpenDialogPassesItsRequestAndKeepsTheNameWhenCancelled) {
  tscripteddialogs dialogs;
  topendialog d(nullptr);
  d.Filter = "WavePCM波形ファイル(*.wav)|*.wav";
  d.FileName = "/tmp/old.wav";
  // The cancelled answer comes first, so the second Execute shows that the same dialog object can
  // still take a new name.
  dialogs.fileanswers.push_back(std::nullopt);
  dialogs.fileanswers.push_back("/home/u/new.wav");
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.FileName, "/tmp/old.wav");
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName, "/home/u/new.wav");
  ASSERT_EQ(dialogs.filecalls.size(), 2u);
  EXPECT_EQ(dialogs.filecalls[0].filter, "WavePCM波形ファイル(*.wav)|*.wav");
  EXPECT_EQ(dialogs.filecalls[0].filename, "/tmp/old.wav");
  // The test sets no filter index, so 1 is the dialog's own default.
  EXPECT_EQ(dialogs.filecalls[0].filterindex, 1);
}

TEST(CommonDialogs, WithoutADisplayEveryDialogAnswersCancelled) {
  // No service installed and no display (make test gives every test one): the real dialogs cancel.
  tenvironment nodisplay("DISPLAY", nullptr);
  tcolordialog c(nullptr);
  c.Color = clRed;
  EXPECT_FALSE(c.Execute());
  EXPECT_EQ(c.Color, clRed);
  EXPECT_TRUE(c.CustomColors.empty());
}
