/*
 * Checks the shared memory block that carries a picture from the client to a host, and the 32-bit
 * numbers that describe its size and place. The client side creates a block under a name and
 * copies pixels into it; the tests then open the same name as a host would and look at what
 * arrived. Copies are held to the block's size at that moment, even after the file behind it was
 * cut. The tests reuse one block name, so each relies on the blocks of the one before being gone.
 */
#include "surface/surfaceblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/sharedmemory.h"

// A row takes three bytes per pixel, rounded up to a multiple of four: 101 pixels are 303 bytes
// and become 304, while 100 pixels are 300 and stay.
TEST(SurfaceBlock, RowsArePaddedToWholeWords) {
  struct {
    int width, stride;
  } cases[] = {{1, 4}, {3, 12}, {4, 12}, {100, 300}, {101, 304}, {102, 308}, {103, 312}};
  for (auto c : cases) EXPECT_EQ(surfacestride(c.width), c.stride) << c.width;
  EXPECT_EQ(surfacestride(100) * 30, 9000);
}

// The halves are added, not joined bit by bit, so a negative low half borrows one from the high
// half: 10 * 65536 - 5 = 655355, which is 0x0009FFFB with 9 in its upper half.
TEST(SurfaceBlock, PairsPackAsHighTimes65536PlusLowWithBorrow) {
  struct {
    int high, low, packed;
  } cases[] = {
      {100, 30, 6553630}, {10, -5, 655355}, {0, 0, 0}, {-1, 0, -65536}, {0, -1, -1}, {-3, -4, -196612},
      {32767, 65535, 0x7FFFFFFF},
  };
  for (auto c : cases) EXPECT_EQ(packsurfacepair(c.high, c.low), c.packed) << c.high << "," << c.low;
  static_assert(packsurfacepair(10, -5) == 0x0009FFFB);
}

TEST(SurfaceBlock, CreatesANamedBlockAHostCanOpenAndCloseUnlinksIt) {
  tsurfaceblock block;
  ASSERT_TRUE(block.create("QuellixSurface", 9000));
  EXPECT_TRUE(block.mapped());
  EXPECT_EQ(block.size(), 9000u);
  std::vector<std::uint8_t> picture(9000, 0x5A);
  EXPECT_EQ(block.copyfrom(picture.data(), picture.size()), 9000u);
  auto host = tsharedmemory::open("QuellixSurface");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->size(), 9000u);
  EXPECT_EQ(host->data()[8999], 0x5A);
  block.release();
  EXPECT_FALSE(block.mapped());
  EXPECT_EQ(block.copyfrom(picture.data(), picture.size()), 0u);
  EXPECT_EQ(tsharedmemory::open("QuellixSurface"), nullptr);
  // The host's view outlives the name.
  EXPECT_EQ(host->data()[0], 0x5A);
}

// The count returned is what was really copied: the smaller of the block and the source, and 0 for
// a null source.
TEST(SurfaceBlock, NeverCopiesMoreThanTheBlockHolds) {
  tsurfaceblock block;
  ASSERT_TRUE(block.create("QuellixSurface", 300));
  std::vector<std::uint8_t> picture(9000, 0xA5);
  EXPECT_EQ(block.copyfrom(picture.data(), picture.size()), 300u);
  EXPECT_EQ(block.copyfrom(picture.data(), 12), 12u);
  EXPECT_EQ(block.copyfrom(nullptr, 12), 0u);
}

// Any process of the user can cut the block down while the client writes it
// (truncate on /dev/shm): the copy then reaches no further than the block.
TEST(SurfaceBlock, ABlockCutDownByAnotherProcessIsWrittenOnlyAsFarAsItReaches) {
  tsurfaceblock block;
  ASSERT_TRUE(block.create("QuellixSurface", 20000));
  const std::string file = "/dev/shm" + tsharedmemory::systemname("QuellixSurface");
  std::vector<std::uint8_t> picture(20000, 0x3C);
  // The last cut is longer than the one before, so here the test itself lengthens the file from 0.
  // With 4096-byte pages, 4097 ends one byte into the second page.
  for (std::size_t cut : {std::size_t(100), std::size_t(0), std::size_t(4097)}) {
    std::filesystem::resize_file(file, cut);
    EXPECT_EQ(block.size(), cut);
    EXPECT_EQ(block.copyfrom(picture.data(), picture.size()), cut) << cut;
    // Never grown back: the host sees the short block.
    EXPECT_EQ(std::filesystem::file_size(file), cut);
  }
  auto host = tsharedmemory::open("QuellixSurface");
  ASSERT_NE(host, nullptr);
  // The buffer is larger than the block on purpose: the read has to stop at 4097 by itself.
  std::vector<std::uint8_t> seen(5000, 0);
  EXPECT_EQ(host->read(0, seen.data(), seen.size()), 4097u);
  EXPECT_EQ(std::count(seen.begin(), seen.begin() + 4097, 0x3C), 4097);
}

TEST(SurfaceBlock, ABlockLeftBehindUnderTheNameIsTakenOverAtItsRealSize) {
  auto stale = tsharedmemory::create("QuellixSurface", 20000);
  ASSERT_NE(stale, nullptr);
  tsurfaceblock block;
  ASSERT_TRUE(block.create("QuellixSurface", 9000));
  EXPECT_GE(block.size(), 9000u);
  std::vector<std::uint8_t> picture(9000, 1);
  EXPECT_EQ(block.copyfrom(picture.data(), picture.size()), 9000u);
  block.release();
  stale.reset();
  // A leftover that is too small must not limit the new block: create has to deliver at least the
  // 9000 bytes asked for, while the old holder still has its 100.
  auto small = tsharedmemory::create("QuellixSurface", 100);
  ASSERT_TRUE(block.create("QuellixSurface", 9000));
  EXPECT_GE(block.size(), 9000u);
  EXPECT_EQ(block.copyfrom(picture.data(), picture.size()), 9000u);
}

TEST(SurfaceBlock, ReCreationReplacesTheOldBlock) {
  tsurfaceblock block;
  ASSERT_TRUE(block.create("QuellixSurface", 300));
  ASSERT_TRUE(block.create("QuellixSurface", 600));
  EXPECT_EQ(block.size(), 600u);
  auto host = tsharedmemory::open("QuellixSurface");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->size(), 600u);
}

// Unpacking has to undo the borrow: the low half of 655355 is 0xFFFB, read as -5, and taking it
// away leaves 655360, which is 10 * 65536.
TEST(SurfaceBlock, AHostUnpacksEveryPlaceWhole) {
  struct {
    int left, top;
  } table[] = {{100, 30}, {10, -5}, {0, 0}, {-3, 5}, {-1, -1}, {32767, 32767}, {-32768, 0}, {-32768, -32768}, {1920, 1080}};
  for (const auto& row : table) {
    tpoint place = unpacksurfaceplace(packsurfacepair(row.left, row.top));
    EXPECT_EQ(place.x, row.left) << row.left << "," << row.top;
    EXPECT_EQ(place.y, row.top) << row.left << "," << row.top;
  }
  EXPECT_EQ(unpacksurfaceplace(655355).x, 10);
  EXPECT_EQ(unpacksurfaceplace(655355).y, -5);
}

// Sizes have no sign, so the same number reads differently than as a place: -1 is 65535 by 65535
// here, but the place 0, -1.
TEST(SurfaceBlock, AHostReadsSizesAsTwoUnsignedHalves) {
  struct {
    std::int32_t packed;
    int width, height;
  } table[] = {{6553630, 100, 30}, {packsurfacepair(374, 32), 374, 32}, {-1, 65535, 65535}, {0, 0, 0},
               {std::int32_t(0x80000001u), 32768, 1}};
  for (const auto& row : table) {
    tpoint size = unpacksurfacesize(row.packed);
    EXPECT_EQ(size.x, row.width) << row.packed;
    EXPECT_EQ(size.y, row.height) << row.packed;
  }
}
