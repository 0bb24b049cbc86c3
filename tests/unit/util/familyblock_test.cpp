// What a family program publishes reads back through the readers every
// member uses, whatever the block held before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "util/familyblock.h"
#include "util/systemhelpers.h"

namespace {

// The inner scope ends the publisher's hold on the block, so the second read finds nothing under
// that name.
TEST(FamilyBlock, AHandleReadsBackAndTheBlockGoesWithItsOwner) {
  {
    auto block = publishhandle("FamilyBlockTestHWnd", 4194308);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), handleblocksize);
    EXPECT_EQ(readhandleblock("FamilyBlockTestHWnd"), 4194308);
  }
  // Starts as true so that the check below passes because the reader cleared it.
  bool exists = true;
  EXPECT_EQ(readhandleblock("FamilyBlockTestHWnd", &exists), -1);
  EXPECT_FALSE(exists);
}

TEST(FamilyBlock, ABlockLeftFullOfGarbageIsWrittenAfresh) {
  auto left = tsharedmemory::create("FamilyBlockTestLeft", handleblocksize);
  ASSERT_TRUE(left);
  // Fills the block with digits and no NUL, the leftover most easily mistaken for part of a
  // number.
  std::memset(left->data(), '9', handleblocksize);
  auto block = publishhandle("FamilyBlockTestLeft", 77);
  ASSERT_TRUE(block);
  EXPECT_EQ(readhandleblock("FamilyBlockTestLeft"), 77);
  // Bytes 0 and 1 hold "77"; a 9 left right behind them would turn 77 into 779.
  for (std::size_t i = 2; i < handleblocksize; ++i) ASSERT_EQ(block->data()[i], 0) << "byte " << i;
}

TEST(FamilyBlock, TextLongerThanABlockHoldsIsCutBeforeItsNul) {
  // Of the 400 digits 255 fit, since the last byte is kept for the NUL.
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
  // Both blocks must stay held until connectlogconsole has read them. No window has these handles;
  // connecting takes the numbers as they stand.
  auto console = publishhandle("MurrelHWnd", 0x600000);
  auto face = publishblock("MurrelFace", handlelist(slots));
  ASSERT_TRUE(console && face);
  connectlogconsole();
  EXPECT_EQ(logconsolestate().console, 0x600000);
  for (int i = 0; i < logconsoleslots; ++i)
    EXPECT_EQ(logconsolestate().slots[std::size_t(i)], std::int64_t(slots[std::size_t(i)])) << "slot " << i;
}

}  // namespace
