// Named blocks: private to their user, gone with their creator, and confined
// to their folder whatever the name.
#include "platform/os/sharedmemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

// Another process of the user can cut a block down at any moment; reads and
// writes through the block go only as far as it reaches then, and never grow it.
TEST(sharedmemory, ReadAndWriteStopAtTheEndTheObjectHasNow) {
  std::string n = "CutTest" + std::to_string(currentprocessid());
  auto b = tsharedmemory::create(n, 9000);
  ASSERT_TRUE(b);
  const std::string file = "/dev/shm" + tsharedmemory::systemname(n);
  std::vector<std::uint8_t> bytes(9000, 0x61), back(9000, 0);
  EXPECT_EQ(b->write(0, bytes.data(), bytes.size()), 9000u);
  struct {
    std::size_t cut, offset, moved;
  } table[] = {{100, 0, 100}, {100, 60, 40}, {100, 100, 0}, {0, 0, 0}, {5000, 4096, 904}};
  for (const auto& row : table) {
    std::filesystem::resize_file(file, row.cut);
    EXPECT_EQ(b->currentsize(), row.cut);
    EXPECT_EQ(b->write(row.offset, bytes.data(), bytes.size()), row.moved) << row.cut << " at " << row.offset;
    EXPECT_EQ(b->read(row.offset, back.data(), back.size()), row.moved) << row.cut << " at " << row.offset;
    EXPECT_EQ(std::filesystem::file_size(file), row.cut) << "the write grew the block";
  }
  EXPECT_EQ(std::count(back.begin(), back.begin() + 904, 0x61), 904);
}

// Two holders of one name (a second copy of a program under another name): the
// block lives until the last of them closes it, whichever closes first.
TEST(sharedmemory, ABlockLivesUntilItsLastHolderClosesIt) {
  std::string n = "HoldersTest" + std::to_string(currentprocessid());
  for (bool firstgoesfirst : {true, false}) {
    auto first = tsharedmemory::create(n, 256);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->write(0, "42", 3), 3u);
    auto second = tsharedmemory::create(n, 256);
    ASSERT_TRUE(second);
    char seen[3] = {};
    EXPECT_EQ(second->read(0, seen, 3), 3u);
    EXPECT_STREQ(seen, "42") << "a block a live holder has is shared";
    (firstgoesfirst ? first : second).reset();
    auto reader = tsharedmemory::open(n);
    ASSERT_TRUE(reader) << "the name went while a holder still had the block";
    EXPECT_EQ(reader->read(0, seen, 3), 3u);
    reader.reset();
    (firstgoesfirst ? second : first).reset();
    EXPECT_FALSE(tsharedmemory::open(n));
    EXPECT_FALSE(std::filesystem::exists("/dev/shm" + tsharedmemory::systemname(n)));
  }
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
