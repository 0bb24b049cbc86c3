// What a family program publishes reads back through the readers every
// member uses, whatever the block held before; and the surface messages'
// number pairs survive packing at their limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "util/familyblock.h"
#include "util/systemhelpers.h"

namespace {

TEST(FamilyBlock, AHandleReadsBackAndTheBlockGoesWithItsOwner) {
  {
    auto block = publishhandle("FamilyBlockTestHWnd", 4194308);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), handleblocksize);
    EXPECT_EQ(readhandleblock("FamilyBlockTestHWnd"), 4194308);
  }
  bool exists = true;
  EXPECT_EQ(readhandleblock("FamilyBlockTestHWnd", &exists), -1);
  EXPECT_FALSE(exists);
}

TEST(FamilyBlock, ABlockLeftFullOfGarbageIsWrittenAfresh) {
  auto left = tsharedmemory::create("FamilyBlockTestLeft", handleblocksize);
  ASSERT_TRUE(left);
  std::memset(left->data(), '9', handleblocksize);
  auto block = publishhandle("FamilyBlockTestLeft", 77);
  ASSERT_TRUE(block);
  EXPECT_EQ(readhandleblock("FamilyBlockTestLeft"), 77);
  for (std::size_t i = 2; i < handleblocksize; ++i) ASSERT_EQ(block->data()[i], 0) << "byte " << i;
}

TEST(FamilyBlock, TextLongerThanABlockHoldsIsCutBeforeItsNul) {
  auto block = publishblock("FamilyBlockTestLong", std::string(400, '1'));
  ASSERT_TRUE(block);
  EXPECT_EQ(block->data()[handleblocksize - 2], '1');
  EXPECT_EQ(block->data()[handleblocksize - 1], 0);
  // 255 digits are no number a reader takes.
  EXPECT_EQ(readhandleblock("FamilyBlockTestLong"), -1);
}

TEST(FamilyBlock, AFaceOfTwelveHandlesConnectsTheLogConsole) {
  std::vector<hwnd> slots;
  for (hwnd h = 0x600001; h < 0x600001 + logconsoleslots; ++h) slots.push_back(h);
  EXPECT_EQ(handlelist({1, 22, 333}), "1,22,333");
  EXPECT_EQ(handlelist({}), "");
  auto console = publishhandle("MurrelHWnd", 0x600000);
  auto face = publishblock("MurrelFace", handlelist(slots));
  ASSERT_TRUE(console && face);
  connectlogconsole();
  EXPECT_EQ(logconsolestate().console, 0x600000);
  for (int i = 0; i < logconsoleslots; ++i)
    EXPECT_EQ(logconsolestate().slots[std::size_t(i)], std::int64_t(slots[std::size_t(i)])) << "slot " << i;
}

TEST(SurfacePacking, StrideIsRowsOfThreeBytesPaddedToFour) {
  struct {
    int width;
    std::size_t stride;
  } table[] = {{0, 0}, {1, 4}, {4, 12}, {37, 112}, {100, 300}, {101, 304}};
  for (const auto& row : table) EXPECT_EQ(surfacestride(row.width), row.stride) << row.width;
}

TEST(SurfacePacking, PairsPackAsTheClientSendsThemAndUnpackWhole) {
  struct {
    int first, second;
    std::int32_t packed;
  } table[] = {{100, 30, 6553630},  {10, -5, 655355},   {0, 0, 0},
               {-3, 5, -196603},    {-1, -1, -65537},   {32767, 32767, 0x7FFF7FFF},
               {-32768, 0, INT32_MIN}, {1920, 1080, 125830200}};
  for (const auto& row : table) {
    EXPECT_EQ(packsurfacepair(row.first, row.second), row.packed) << row.first << "," << row.second;
    tpoint place = unpacksurfaceplace(row.packed);
    EXPECT_EQ(place.x, row.first) << row.packed;
    EXPECT_EQ(place.y, row.second) << row.packed;
  }
}

TEST(SurfacePacking, SizesAreTwoUnsignedHalves) {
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

}  // namespace
