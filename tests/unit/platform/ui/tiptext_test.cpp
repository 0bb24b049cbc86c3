#include "platform/ui/tiptext.h"

#include <gtest/gtest.h>

namespace {

// Every character 10 pixels wide: the cases read as counts of characters.
int tenpixels(const std::string& s) { return int(s.size()) * 10; }

TEST(tiptext, LinesAreTheTextsOwnAndBreakAtBlanksOnlyWhereTooWide) {
  struct {
    const char* text;
    int maxwidth;
    std::vector<std::string> lines;
  } cases[] = {
      {"CPU: 5% Free: 15,608,314KB ", 1000, {"CPU: 5% Free: 15,608,314KB"}},
      {"CPU: 5% Free: 15,608,314KB ", 140, {"CPU: 5% Free:", "15,608,314KB"}},
      {"a\nbb cc\n", 1000, {"a", "bb cc"}},
      {"a\n\nb", 1000, {"a", "", "b"}},
      // A word wider than the room is not cut: it stands alone.
      {"x 0123456789abcdef y", 100, {"x", "0123456789abcdef", "y"}},
      {"", 100, {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(tiplines(c.text, c.maxwidth, tenpixels), c.lines) << c.text;
}

}  // namespace
