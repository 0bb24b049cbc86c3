// Byte figures become kilobyte positions that fit the panels' 32-bit fields.
#include "panels/statisticsreader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(kilobytes, FiguresBeyondThirtyTwoBitsSaturate) {
  constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
  struct tcase {
    std::int64_t bytes;
    std::int32_t kb;
  } cases[] = {
      {0, 0},
      {1023, 0},
      {most * 1024 + 1023, std::int32_t(most)},  // the largest that fits
      {(most + 1) * 1024, std::int32_t(most)},   // 2 TiB: one kilobyte too many
      {std::int64_t(64) << 40, std::int32_t(most)},
      {std::numeric_limits<std::int64_t>::max(), std::int32_t(most)},
      {unknownbytes, -1},  // the panels' unknown figure stays unknown
  };
  for (const tcase& c : cases) EXPECT_EQ(kilobytes(c.bytes), c.kb) << c.bytes;
  EXPECT_EQ(kilobytetext(kilobytes(std::int64_t(64) << 40), "Unknown"), "2,147,483,647KB");
}

}  // namespace
