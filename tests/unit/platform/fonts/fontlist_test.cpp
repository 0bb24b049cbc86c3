/*
 * Checks how a list of font faces becomes a sorted list of family names, with or without the
 * families that have no Latin face. Made-up faces test the rules, and the installed ones test that
 * the needed families are found.
 */
#include "platform/fonts/fontlist.h"

#include <gtest/gtest.h>

#include <algorithm>

// Names are matched without regard to case and the first spelling stays. Empty names and those
// starting with a dot are left out.
TEST(FontList, EachFamilyOnceSortedWithoutHiddenOnes) {
  std::vector<tfontfamilyinfo> faces = {
      {"Liberation Sans", true}, {"DejaVu Sans", true}, {"liberation sans", true},
      {".LastResort", true},     {"", true},            {"IPAPGothic", true},
      {"Standard Symbols PS", false},
  };
  EXPECT_EQ(fontfamilylist(faces, false),
            (std::vector<std::string>{"DejaVu Sans", "IPAPGothic", "Liberation Sans", "Standard Symbols PS"}));
}

TEST(FontList, LatinOnlyDropsFamiliesWithoutLatinFaces) {
  // One Latin face is enough to keep a family, so "Mixed" stays although its first face has none.
  std::vector<tfontfamilyinfo> faces = {
      {"Standard Symbols PS", false}, {"D050000L", false}, {"Mixed", false}, {"Mixed", true},
      {"Liberation Serif", true},
  };
  EXPECT_EQ(fontfamilylist(faces, true), (std::vector<std::string>{"Liberation Serif", "Mixed"}));
  EXPECT_EQ(fontfamilylist(faces, false).size(), 4u);
}

TEST(FontList, InstalledFacesIncludeTheFormsFonts) {
  auto faces = installedfontfaces();
  auto latin = fontfamilylist(faces, true);
  auto all = fontfamilylist(faces, false);
  // The packages the program depends on serve "Arial" and "ＭＳ Ｐゴシック".
  EXPECT_NE(std::find(latin.begin(), latin.end(), "Liberation Sans"), latin.end());
  EXPECT_NE(std::find(latin.begin(), latin.end(), "IPAPGothic"), latin.end());
  // The filter can only take families away.
  EXPECT_LE(latin.size(), all.size());
}
