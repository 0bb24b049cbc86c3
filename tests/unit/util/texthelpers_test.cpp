/*
 * Checks the text helpers against literal inputs and expected results: number formatting,
 * splitting, clock fields, substrings and program names. The splitting tests hand one field array
 * to several calls, so what an earlier call left in it matters. The program name test changes a
 * path that outlives the call, and ends by clearing it.
 */
#include "util/texthelpers.h"

#include <gtest/gtest.h>

TEST(Separatethousands, GroupsFromTheRight) {
  // A length divisible by three must not gain a leading comma: 123456 gives 123,456.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"1", "1"}, {"999", "999"}, {"1000", "1,000"}, {"46466", "46,466"},
      {"123456", "123,456"}, {"100000", "100,000"}, {"1234567", "1,234,567"}};
  for (auto [in, out] : cases) EXPECT_EQ(separatethousands(in), out) << in;
}

// The same figure in a bigger unit, rounded to the nearest.
TEST(Kilobytesinunit, MegabytesAndGigabytesOfAKilobyteFigure) {
  // 15608314 KB is 15242 MB with 506 KB over, less than half of 1024, so it rounds down; 512 KB is
  // exactly half and rounds up. 1101005 is the first whole figure above 1.05 GB, hence 1.1GB. A
  // negative figure, or unit 0 or 3, gives empty text.
  const struct {
    std::int64_t kb;
    int unit;
    const char* text;
  } cases[] = {{15608314, 1, "15,242MB"}, {15608314, 2, "14.9GB"}, {3784052, 1, "3,695MB"}, {3784052, 2, "3.6GB"},
               {511, 1, "0MB"},           {512, 1, "1MB"},         {1048576, 2, "1.0GB"},  {1101005, 2, "1.1GB"},
               {2147483647, 1, "2,097,152MB"}, {2147483647, 2, "2,048.0GB"}, {0, 2, "0.0GB"},
               {-1, 1, ""},               {15608314, 0, ""},       {15608314, 3, ""}};
  for (const auto& c : cases) EXPECT_EQ(kilobytesinunit(c.kb, c.unit), c.text) << c.kb << " in unit " << c.unit;
}

// The last argument limits the splits, not the fields: 0 yields one field, 1 yields two, -1 sets
// no limit. Text past the limit is dropped, so f[1] is "b" and not "b,c".
TEST(Splittext, LimitsAndEmptyFields) {
  tfieldarray f;
  EXPECT_EQ(splittext("a,b,c", ',', f, -1), 3);
  EXPECT_EQ(f[0], "a");
  EXPECT_EQ(f[1], "b");
  EXPECT_EQ(f[2], "c");
  // Fields a call doesn't reach keep their old text, so without this reset f[1] would still hold
  // "b" below.
  f = {};
  EXPECT_EQ(splittext("a,b,c", ',', f, 0), 1);
  EXPECT_EQ(f[0], "a");
  EXPECT_EQ(f[1], "");
  EXPECT_EQ(splittext("a,b,c", ',', f, 1), 2);
  EXPECT_EQ(f[1], "b");
  EXPECT_EQ(splittext("a,,b", ',', f, -1), 3);
  EXPECT_EQ(f[1], "");
  EXPECT_EQ(f[2], "b");
  EXPECT_EQ(splittext("a,", ',', f, -1), 2);
  EXPECT_EQ(f[0], "a");
  EXPECT_EQ(f[1], "");
  EXPECT_EQ(splittext("", ',', f, -1), 1);
  EXPECT_EQ(f[0], "");
}

TEST(Splittext, NoDelimiterLeavesOtherFieldsAlone) {
  tfieldarray f;
  f[1] = "keep";
  EXPECT_EQ(splittext("whole", ',', f, -1), 1);
  EXPECT_EQ(f[0], "whole");
  EXPECT_EQ(f[1], "keep");
}

TEST(Splittext, StopsAfterTwentyFourFields) {
  std::string text;
  for (int i = 0; i <= 30; ++i) text += (i ? "," : "") + std::to_string(i);
  tfieldarray f;
  // The text holds 31 numbers; field 23 is just "23", without the unsplit rest.
  EXPECT_EQ(splittext(text, ',', f, -1), 24);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(f[std::size_t(i)], std::to_string(i));
}

TEST(Getfield, PicksFieldOrEmpty) {
  EXPECT_EQ(getfield("title,Foo,Bar", 1), "Foo");
  EXPECT_EQ(getfield("title,Foo,Bar", 2), "Bar");
  EXPECT_EQ(getfield("title,Foo,Bar", 5), "");
  EXPECT_EQ(getfield("alone", 0), "alone");
  EXPECT_EQ(getfield("alone", 1), "");
}

TEST(Secondstohms, SplitsIntoClockFields) {
  struct {
    int s;
    // Hours are neither padded nor wrapped at a day. 2147483647 is 596523 hours and 847 seconds,
    // which is 14:07.
    const char *h, *m, *sec;
  } cases[] = {{0, "0", "00", "00"},       {1624, "0", "27", "04"},   {3600, "1", "00", "00"},
               {86399, "23", "59", "59"},  {360000, "100", "00", "00"}, {2147483647, "596523", "14", "07"}};
  for (auto c : cases) {
    thmstext t = secondstohms(c.s);
    EXPECT_EQ(t.hours, c.h) << c.s;
    EXPECT_EQ(t.minutes, c.m) << c.s;
    EXPECT_EQ(t.seconds, c.sec) << c.s;
  }
}

TEST(Lefttextrighttext, Bounds) {
  EXPECT_EQ(lefttext("abc", 5), "abc");
  EXPECT_EQ(lefttext("abc", 2), "ab");
  EXPECT_EQ(lefttext("abc", 0), "");
  EXPECT_EQ(lefttext("abc", -1), "");
  EXPECT_EQ(righttext("abc", 2), "bc");
  EXPECT_EQ(righttext("abc", 5), "abc");
  EXPECT_EQ(righttext("abc", 0), "");
  EXPECT_EQ(righttext("abc", -3), "");
}

TEST(Inttobool, OnlyOneIsTrue) {
  EXPECT_TRUE(inttobool(1));
  EXPECT_FALSE(inttobool(0));
  EXPECT_FALSE(inttobool(2));
  EXPECT_FALSE(inttobool(-1));
  EXPECT_EQ(booltoint(true), 1);
  EXPECT_EQ(booltoint(false), 0);
}

TEST(Extractbasename, DropsFolderAndLastExtension) {
  EXPECT_EQ(extractbasename("/opt/tools/Quellix.EXE"), "Quellix");
  EXPECT_EQ(extractbasename("/opt/my.tool.exe"), "my.tool");
  EXPECT_EQ(extractbasename("quellix"), "quellix");
  // A dot in a folder name doesn't count as an extension.
  EXPECT_EQ(extractbasename("/a.b/quellix"), "quellix");
}

TEST(Programname, LowerCasedBaseNameOfExecutable) {
  setprogrampath("/opt/Tools/My.Tool.EXE");
  EXPECT_EQ(getprogramname(), "my.tool");
  EXPECT_EQ(getprogramfolder(), "/opt/Tools/");
  // An empty path brings back the running executable's own, undoing the override above.
  setprogrampath("");
  // The real executable: this test program.
  EXPECT_EQ(getprogramname(), "unit_util");
  EXPECT_EQ(getprogramfolder().back(), '/');
}
