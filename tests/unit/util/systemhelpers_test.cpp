/*
 * Runs the system helpers against a simulated system and a fake window system, and against real
 * shared memory and real programs where those matter. For the log console, handles go from two
 * shared blocks through connectlogconsole into a state that writelog then uses to choose a slot,
 * set its text and post a message. That state and the current folder belong to the whole process,
 * so the fixtures that change them put them back when a test ends.
 */
#include "util/systemhelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/fake/fakewindowsystem.h"
#include "platform/fake/simulatedsystem.h"
#include "platform/os/process.h"
#include "platform/os/sharedmemory.h"
#include "support/fixturetree.h"

namespace {

TEST(systemhelpers, OsKindByPlatformAndVersion) {
  tsimulatedsystem sys;
  struct tcase {
    std::uint32_t platform, major, minor;
    const char* kind;
  } cases[] = {
      {VER_PLATFORM_WIN32s, 3, 1, "32s"},     {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "95"},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "98"}, {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "98"},
      {VER_PLATFORM_WIN32_NT, 4, 0, "nt"},     {VER_PLATFORM_WIN32_NT, 5, 0, "nt"},
      {VER_PLATFORM_LINUX, 6, 1, "unknown"},   {7, 0, 0, "unknown"},
  };
  for (const tcase& c : cases) {
    sys.setversion(c.platform, c.major, c.minor);
    EXPECT_EQ(getoskind(), c.kind) << c.platform << " " << c.major << "." << c.minor;
  }
}

// No simulated system is set up here, so the real one answers.
TEST(systemhelpers, TheRunningSystemIsNoWindows) { EXPECT_EQ(getoskind(), "unknown"); }

TEST(systemhelpers, MemoryFiguresDoNotOverflowAbove4GiB) {
  tsimulatedsystem sys;
  // The order is total and available memory, then total and available page file: 64 - 40 = 24 and
  // 8 - 3 = 5 GiB in use. None of the memory figures fits in 32 bits.
  sys.memory = {64ull << 30, 40ull << 30, 8ull << 30, 3ull << 30};
  EXPECT_EQ(gettotalphysicalmemory(), 64ull << 30);
  EXPECT_EQ(getavailablephysicalmemory(), 40ull << 30);
  EXPECT_EQ(getusedphysicalmemory(), 24ull << 30);
  EXPECT_EQ(getusedpagefile(), 5ull << 30);
  sys.memory = {100, 200, 0, 10};  // a status that makes no sense gives 0, not a wrap
  EXPECT_EQ(getusedphysicalmemory(), 0u);
  EXPECT_EQ(getusedpagefile(), 0u);
}

// The unsigned tick is taken as a signed number and divided by 1000, rounding towards zero.
// 0x80000000 is -2147483648, hence -2147483 seconds and -648 milliseconds; 0xFFFFFFFF is -1, hence
// 0 and -1.
TEST(systemhelpers, TickTimeSplitsSignedMilliseconds) {
  tsimulatedsystem sys;
  struct tcase {
    std::uint32_t tick;
    std::int32_t seconds, ms;
  } cases[] = {
      {12345, 12, 345}, {0, 0, 0}, {999, 0, 999}, {0x7FFFFFFF, 2147483, 647},
      {0x80000000u, -2147483, -648},  // past 24.8 days both turn negative
      {0xFFFFFFFFu, 0, -1},
  };
  for (const tcase& c : cases) {
    sys.tickcount = c.tick;
    tticktime t = getticktime();
    EXPECT_EQ(t.tickseconds, c.seconds) << c.tick;
    EXPECT_EQ(t.tickmilliseconds, c.ms) << c.tick;
  }
}

// The empty accumulator takes over the first region itself; later ones are merged into that same
// object, and a null one changes nothing.
TEST(systemhelpers, AddRegionTakesTheFirstAndUnitesTheRest) {
  std::unique_ptr<tregion> acc;
  auto a = std::make_unique<tregion>(tregion{{{0, 0, 10, 10}}});
  // Kept because a is empty after the move.
  tregion* first = a.get();
  addregion(acc, std::move(a));
  EXPECT_EQ(acc.get(), first);
  addregion(acc, std::make_unique<tregion>(tregion{{{20, 0, 30, 10}}}));
  addregion(acc, std::make_unique<tregion>(tregion{{{0, 20, 10, 30}}}));
  addregion(acc, nullptr);
  EXPECT_EQ(acc.get(), first);
  // One point lies in each of the three squares. The other two lie between them and in the empty
  // corner, so a plain bounding box would fail.
  for (auto [x, y, in] : {std::tuple{5, 5, true}, {25, 5, true}, {5, 25, true}, {15, 5, false}, {25, 25, false}})
    EXPECT_EQ(acc->contains(x, y), in) << x << "," << y;
}

// Handle blocks as a family program would publish them.
class handleblocks : public ::testing::Test {
 protected:
  // The process id keeps runs going on at the same time from sharing a block.
  std::string name(const char* base) { return std::string(base) + "Test" + std::to_string(currentprocessid()); }
  // The caller must keep the result, because the block goes away with it, and len must not exceed
  // size.
  std::unique_ptr<tsharedmemory> publish(const std::string& n, const void* bytes, std::size_t len, std::size_t size) {
    auto b = tsharedmemory::create(n, size);
    EXPECT_TRUE(b);
    std::memcpy(b->data(), bytes, len);
    return b;
  }
};

// The reader looks at no more than 255 bytes, stops at a NUL or at the block's end, and takes the
// text whole or not at all. A stored -1 gives the same result as a refused text.
TEST_F(handleblocks, ContentIsNeverTrusted) {
  std::string seven(254, '0');
  seven += "7x";  // byte 255 is garbage past the 255 that count
  std::string long300(300, '9');
  struct tcase {
    const char* what;
    // Strings with a NUL inside are built with an explicit length, which would otherwise end at
    // that NUL.
    std::string bytes;
    std::size_t size;
    std::int64_t expected;
  } cases[] = {
      {"a handle", std::string("12345\0", 6), 256, 12345},
      {"text after the NUL is ignored", std::string("77\0junk", 7), 256, 77},
      {"not a number", std::string("abc\0", 4), 256, -1},
      {"digits then garbage", std::string("12ab\0", 5), 256, -1},
      {"empty", std::string("\0", 1), 256, -1},
      {"spaces are not digits", std::string(" 12\0", 4), 256, -1},
      {"a negative number is a number", std::string("-1\0", 3), 256, -1},
      {"no NUL: the block's real end ends the text", "1234", 4, 1234},
      {"no NUL in a short block", "56", 2, 56},
      {"no NUL: only 255 bytes count", seven, 256, 7},
      {"300 digits without NUL overflow", long300, 300, -1},
      {"beyond 64 bits", std::string("99999999999999999999\0", 21), 256, -1},
  };
  for (const tcase& c : cases) {
    std::string n = name("Block");
    auto b = publish(n, c.bytes.data(), c.bytes.size(), c.size);
    // Must turn true even when the text is refused: this is how a caller tells a bad block from an
    // absent one.
    bool exists = false;
    EXPECT_EQ(readhandleblock(n, &exists), c.expected) << c.what;
    EXPECT_TRUE(exists) << c.what;
  }
  bool exists = true;
  EXPECT_EQ(readhandleblock(name("Absent"), &exists), -1);
  EXPECT_FALSE(exists);
}

TEST_F(handleblocks, TervoHostHandle) {
  EXPECT_EQ(readtervosurfacehandle(), -1);
  {
    // Eight bytes are the seven digits and their NUL.
    auto b = publish("TervoSurfaceHWnd", "4194311", 8, 256);
    EXPECT_EQ(readtervosurfacehandle(), 4194311);
  }
  EXPECT_EQ(readtervosurfacehandle(), -1);  // the host closed it: gone
}

// The log console: a main window and twelve slot windows, as the console publishes them.
class logconsole : public ::testing::Test {
 protected:
  // The windows come first, since their handles are what the blocks hold, and connecting comes
  // last, since it reads the blocks at that moment.
  void SetUp() override {
    console = ws.createwindow("Murrel");
    std::string face;
    for (int i = 0; i < 12; ++i) {
      // An empty title marks a slot as free.
      slots[i] = ws.createwindow("", false);
      face += (i ? "," : "") + std::to_string(slots[i]);
    }
    hwndblock = tsharedmemory::create("MurrelHWnd", 256);
    faceblock = tsharedmemory::create("MurrelFace", 256);
    std::strcpy(reinterpret_cast<char*>(hwndblock->data()), std::to_string(console).c_str());
    std::strcpy(reinterpret_cast<char*>(faceblock->data()), face.c_str());
    connectlogconsole();
  }
  // The connected state would otherwise outlive the fake windows it names.
  void TearDown() override { finalizesystemhelpers(); }
  // Zeroes the block first so that nothing of a longer list stays behind the new text, which must
  // fit in 256 bytes with its NUL. The change reaches writelog after the next connectlogconsole.
  void setface(const char* text) {
    std::memset(faceblock->data(), 0, 256);
    std::strcpy(reinterpret_cast<char*>(faceblock->data()), text);
  }
  tfakewindowsystem ws;
  hwnd console = 0;
  hwnd slots[12] = {};
  std::unique_ptr<tsharedmemory> hwndblock, faceblock;
};

// An entry that is missing or no number becomes -1 without harm to its neighbours: "5,x,7" gives
// 5, -1, 7.
TEST_F(logconsole, ConnectReadsBothBlocks) {
  EXPECT_EQ(logconsolestate().console, std::int64_t(console));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(logconsolestate().slots[i], std::int64_t(slots[i]));
  setface("101,102,103");
  connectlogconsole();
  EXPECT_EQ(logconsolestate().slots[0], 101);
  EXPECT_EQ(logconsolestate().slots[2], 103);
  for (int i = 3; i < 12; ++i) EXPECT_EQ(logconsolestate().slots[i], -1) << i;
  setface("5,x,7");
  connectlogconsole();
  EXPECT_EQ(logconsolestate().slots[0], 5);
  EXPECT_EQ(logconsolestate().slots[1], -1);
  EXPECT_EQ(logconsolestate().slots[2], 7);
  // The NUL copied along ends the text here, so digits left from the old handle do not count.
  std::strcpy(reinterpret_cast<char*>(hwndblock->data()), "junk");
  connectlogconsole();
  EXPECT_EQ(logconsolestate().console, -1);
  // The console ended: its blocks are gone and the state stays as it was.
  hwndblock.reset();
  faceblock.reset();
  connectlogconsole();
  // This -1 still comes from the junk read before; slot 2 likewise keeps its 7 from the last list.
  EXPECT_EQ(logconsolestate().console, -1);
  EXPECT_EQ(logconsolestate().slots[2], 7);
}

// A line becomes the title of the first slot whose title is empty, and the console is then posted
// the slot's index in wparam.
TEST_F(logconsole, LinesGoToTheFirstEmptySlot) {
  writelog("{Quellix} - Boot up");
  EXPECT_EQ(ws.getwindowtext(slots[0]), "{Quellix} - Boot up");
  // Asserted, because the next line indexes the list.
  ASSERT_EQ(ws.messagesto(console).size(), 1u);
  EXPECT_EQ(ws.messagesto(console)[0], (tfakewindowsystem::tlogentry{tfakewindowsystem::posted, console, FM_LOGLINE, 0, 0}));
  writelog("second");
  EXPECT_EQ(ws.getwindowtext(slots[1]), "second");
  EXPECT_EQ(ws.messagesto(console).back().wparam, 1u);
  // The console empties slot 0: the next line takes it again.
  ws.setwindowtext(slots[0], "");
  writelog("third");
  EXPECT_EQ(ws.getwindowtext(slots[0]), "third");
  EXPECT_EQ(ws.getwindowtext(slots[1]), "second");
}

// A full console loses the new line rather than one it has not yet taken, and no message is posted
// for it.
TEST_F(logconsole, AllSlotsBusyDropsTheLine) {
  for (hwnd s : slots) ws.setwindowtext(s, "busy");
  // Drops what the setup logged, so that anything found below comes from writelog.
  ws.clearlog();
  writelog("lost");
  EXPECT_TRUE(ws.messagesto(console).empty());
  for (hwnd s : slots) EXPECT_EQ(ws.getwindowtext(s), "busy");
}

// The state still holds the console's handle, so writelog has to find out for itself that the
// window is gone before it fills a slot.
TEST_F(logconsole, NoConsoleNoTraffic) {
  ws.destroywindow(console);
  ws.clearlog();
  writelog("nobody listens");
  EXPECT_TRUE(ws.log().empty());
  for (hwnd s : slots) EXPECT_EQ(ws.getwindowtext(s), "");
}

TEST_F(logconsole, ASlotThatIsNoWindowIsPassedOver) {
  ws.destroywindow(slots[0]);
  // The list holds no handle, a destroyed window and a live one. The posted index is the place in
  // this list, counting those passed over, so it is 2.
  setface(("-1," + std::to_string(slots[0]) + "," + std::to_string(slots[2])).c_str());
  connectlogconsole();
  writelog("kept");
  EXPECT_EQ(ws.getwindowtext(slots[2]), "kept");
  ASSERT_EQ(ws.messagesto(console).size(), 1u);
  EXPECT_EQ(ws.messagesto(console)[0].wparam, 2u);
}

// Any process can write the console's blocks: a slot that is no window of the
// console's own client (the root, another program's window) is never written.
TEST_F(logconsole, OnlyWindowsOfTheConsolesClientAreSlots) {
  struct tnone : tmessagereceiver {
    std::intptr_t receivemessage(unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
  } other;
  // Dividing a handle by clientspan gives its client, so this one lies in the range of a client
  // three further on.
  const hwnd foreign = (console / tfakewindowsystem::clientspan + 3) * tfakewindowsystem::clientspan + 1;
  ws.registerreceiver(foreign, &other);
  // Were it no window at all, it would be passed over for that reason and the check would prove
  // nothing about clients.
  ASSERT_TRUE(ws.iswindow(foreign));
  setface((std::to_string(foreign) + "," + std::to_string(slots[1])).c_str());
  connectlogconsole();
  writelog("{Quellix} - Boot up");
  EXPECT_EQ(ws.getwindowtext(foreign), "");
  EXPECT_EQ(ws.getwindowtext(slots[1]), "{Quellix} - Boot up");
  ASSERT_EQ(ws.messagesto(console).size(), 1u);
  EXPECT_EQ(ws.messagesto(console)[0].wparam, 1u);
  // The receiver is a local and the window system a member of the fixture, so it has to be taken
  // out before it goes.
  ws.unregisterreceiver(foreign);
}

// Notes the message before it throws, so a call that fails is counted too.
struct trecorder : tmessagereceiver {
  std::vector<unsigned> got;
  bool throws = false;
  std::intptr_t receivemessage(unsigned msg, std::uintptr_t, std::intptr_t) override {
    got.push_back(msg);
    if (throws) throw std::runtime_error("peer failed");
    return 1;
  }
};

TEST(broadcast, EveryTopLevelWindowGetsItDespiteFailures) {
  tfakewindowsystem ws;
  trecorder a, b;
  a.throws = true;
  // One plain window, one hidden and one with an owner: the broadcast reaches all three.
  hwnd w1 = ws.createwindow("one"), w2 = ws.createwindow("two", false), w3 = ws.createwindow("three", true, 0x42);
  ws.registerreceiver(w2, &a);
  ws.registerreceiver(w3, &b);
  broadcastmessage(FM_RESTARTSOURCES, 5);
  std::vector<hwnd> reached;
  for (auto& e : ws.log()) {
    EXPECT_EQ(e.call, tfakewindowsystem::sent);
    EXPECT_EQ(e.msg, FM_RESTARTSOURCES);
    EXPECT_EQ(e.wparam, 5u);
    EXPECT_EQ(e.lparam, 0);
    reached.push_back(e.window);
  }
  // The newest window comes first. The receiver of w2 throws, and w1 after it is still reached.
  EXPECT_EQ(reached, (std::vector<hwnd>{w3, w2, w1}));
  EXPECT_EQ(a.got.size(), 1u);
  EXPECT_EQ(b.got.size(), 1u);
}

// The log must hold exactly two entries, the redraw and then the return of the foreground to a, so
// a call that hid or showed a window would be seen.
TEST(redraw, TheScreenIsRedrawnWithoutTouchingAnyWindowAndTheForegroundReturns) {
  tfakewindowsystem ws;
  hwnd a = ws.createwindow("a"), hidden = ws.createwindow("h", false), c = ws.createwindow("c");
  ws.setforegroundwindow(a);
  ws.clearlog();
  redrawtoplevelwindows();
  using L = tfakewindowsystem;
  EXPECT_EQ(ws.log(), (std::vector<L::tlogentry>{{L::screenredrawn, 0}, {L::foreground, a}}));
  EXPECT_FALSE(ws.isvisible(hidden));
  EXPECT_TRUE(ws.isvisible(c));
}

// The windows made first are near misses: one hidden, one with an owner and one in lower case. The
// search succeeds once a visible window without an owner has the right title, and fails again when
// that window is destroyed.
TEST(familysearch, WinampAndHarlune) {
  tfakewindowsystem ws;
  ws.createwindow("Notepad");
  hwnd owner = ws.createwindow("owner");
  ws.createwindow("Winamp", false);
  ws.createwindow("1. Song - Winamp", true, owner);
  ws.createwindow("1. Song - winamp");
  EXPECT_FALSE(winampexists());
  hwnd w = ws.createwindow("1. Song - Winamp");
  EXPECT_TRUE(winampexists());
  ws.destroywindow(w);
  EXPECT_FALSE(winampexists());
  EXPECT_FALSE(harlunesurfaceexists());
  ws.createwindow("Harlune Surface 2");
  EXPECT_TRUE(harlunesurfaceexists());
  finalizesystemhelpers();
}

// Starting a program changes the current folder of the test process itself, so the old one is
// noted first and entered again afterwards.
class programs : public ::testing::Test {
 protected:
  void SetUp() override { start = std::filesystem::current_path().string(); }
  void TearDown() override { changecurrentfolder(start); }
  // An executable that writes its folder into the marker file.
  void makeprogram(const std::string& rel) {
    tree.writeprogram(rel, "#!/bin/sh\npwd > \"" + tree.path("ran") + "\"\n");
  }
  // The program runs alongside the test, so its file is polled for up to 200 times 10 ms, two
  // seconds. The size is checked too, because the shell creates the file before pwd writes to it.
  bool waitfor(const std::string& rel) {
    for (int i = 0; i < 200; ++i) {
      if (std::filesystem::exists(tree.path(rel)) && std::filesystem::file_size(tree.path(rel)) > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  tfixturetree tree;
  std::string start;
};

TEST_F(programs, ExistingFileIsStartedFromItsFolder) {
  makeprogram("tools/run");
  EXPECT_TRUE(executefileifexists(tree.path("tools/run")));
  ASSERT_TRUE(waitfor("ran"));
  std::ifstream in(tree.path("ran"));
  std::string folder;
  std::getline(in, folder);
  // Compared in canonical form, since the two paths may differ by a symbolic link.
  EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical(tree.path("tools")));
  // The caller stays in the program's folder after the start.
  EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()), std::filesystem::canonical(tree.path("tools")));
}

TEST_F(programs, MissingFileStartsNothing) {
  EXPECT_FALSE(executefileifexists(tree.path("missing")));
  EXPECT_FALSE(executefileifexists(tree.root()));  // a folder is no program
}

TEST_F(programs, NeverThroughAShell) {
  // A name a shell would split into two commands is one file name here.
  makeprogram("odd name; touch pwned");
  EXPECT_TRUE(executefileifexists(tree.path("odd name; touch pwned")));
  ASSERT_TRUE(waitfor("ran"));
  // Looked at after the program has left its marker, when a second command would have had its
  // chance to run.
  EXPECT_FALSE(std::filesystem::exists(tree.path("pwned")));
  EXPECT_FALSE(executefileifexists(tree.path("odd name")));
}

// A path without a folder part is refused just like one whose folder does not exist.
TEST_F(programs, AFolderThatCannotBeEnteredRaises) {
  EXPECT_THROW(executeprogram("run-without-folder", 1), EInOutError);
  EXPECT_THROW(executeprogram(tree.path("nowhere/run"), 0), EInOutError);
  // A file that is not a program: the folder changes, the start fails silently.
  tree.write("data/plain", "not a program");
  EXPECT_NO_THROW(executeprogram(tree.path("data/plain"), 1));
}

}  // namespace
