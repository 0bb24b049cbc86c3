// Named blocks: private to their user, gone with their creator, and confined
// to their folder whatever the name.
#include "platform/os/sharedmemory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os/process.h"

namespace {

TEST(sharedmemory, PerUserPrivateAndUnlinkedByItsCreator) {
  std::string n = "ModeTest" + std::to_string(currentprocessid());
  std::string sys = tsharedmemory::systemname(n);
  EXPECT_NE(sys.find("." + std::to_string(currentuserid()) + "."), std::string::npos);
  {
    auto b = tsharedmemory::create(n, 256);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->size(), 256u);
    EXPECT_EQ(b->data()[0], 0);
    auto st = std::filesystem::status("/dev/shm" + sys);
    ASSERT_TRUE(std::filesystem::exists(st));
    EXPECT_EQ(st.permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    b->data()[3] = 'q';
    auto reader = tsharedmemory::open(n);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->size(), 256u);
    EXPECT_EQ(reader->data()[3], 'q');
  }
  EXPECT_FALSE(tsharedmemory::open(n));
}

TEST(sharedmemory, NamesCannotLeaveTheirFolder) {
  for (const char* n : {"../../etc/passwd", "a/b", "x y", "ĉ"}) {
    std::string sys = tsharedmemory::systemname(n);
    EXPECT_EQ(sys.find('/', 1), std::string::npos) << n;
    EXPECT_EQ(sys.find(".."), std::string::npos) << n;
    auto b = tsharedmemory::create(n, 16);
    ASSERT_TRUE(b) << n;
    EXPECT_TRUE(tsharedmemory::open(n)) << n;
  }
}

// Every test program runs in a namespace of its own (tests/support): the
// separating dot is escaped with the rest, as the family protocol says.
TEST(sharedmemory, TheNamespaceAndItsDotAreEscapedAsOneName) {
  const std::string ns = "test" + std::to_string(currentprocessid());
  EXPECT_EQ(tsharedmemory::systemname("MurrelHWnd"),
            "/vantor." + std::to_string(currentuserid()) + "." + ns + "%2EMurrelHWnd");
  EXPECT_EQ(tsharedmemory::systemname("a.b"), "/vantor." + std::to_string(currentuserid()) + "." + ns + "%2Ea%2Eb");
}

}  // namespace
