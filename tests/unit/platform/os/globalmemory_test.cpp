// Clipboard blocks: zero-filled, sized, refused above their limit, and
// locked and unlocked in pairs.
#include "platform/os/globalmemory.h"

#include <gtest/gtest.h>

namespace {

TEST(globalmemory, ZeroFilledSizedAndLockCounted) {
  hglobal g = tglobalmemory::Alloc(100, GMEM_MOVEABLE);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Size(), 100u);
  std::uint8_t* p = g->Lock();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(g->LockCount(), 1);
  EXPECT_TRUE(g->Unlock());
  EXPECT_FALSE(g->Unlock());
  EXPECT_EQ(tglobalmemory::Alloc(tglobalmemory::maxsize + 1), nullptr);
  {
    tgloballock lock(g);
    EXPECT_EQ(lock.size(), 100u);
    EXPECT_EQ(g->LockCount(), 1);
  }
  EXPECT_EQ(g->LockCount(), 0);
}

}  // namespace
