// Handle blocks as any process of the user may leave them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/os/process.h"
#include "platform/os/sharedmemory.h"
#include "util/systemhelpers.h"

TEST(handleblock, TextBeyondSixtyFourBitsNamesNoWindow) {
  const std::string name = "HandleTest" + std::to_string(currentprocessid());
  struct {
    const char* text;
    std::int64_t handle;
  } cases[] = {
      {"9223372036854775807", 9223372036854775807LL},
      {"9223372036854775808", -1},
      {"80911111111111111110", -1},  // wrapped around to a small number once
      {"18446744073709551617", -1},  // 2^64 + 1: wraps to 1
      {"-9223372036854775807", -9223372036854775807LL},
      {"+42", 42},
      {"42 ", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    auto block = tsharedmemory::create(name, handleblocksize);
    ASSERT_TRUE(block);
    std::memset(block->data(), 0, block->size());
    std::memcpy(block->data(), c.text, std::strlen(c.text));
    EXPECT_EQ(readhandleblock(name), c.handle) << c.text;
  }
}
