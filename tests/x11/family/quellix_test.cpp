// Quellix among the family tools, each a process of its own under openbox:
// its log lines reach murrel, another member's FM_TERMINATE ends it with its
// settings saved, and in Tervo mode tervohost shows its picture.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "familytest.h"
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xutil.h>

#include "platform/os/sharedmemory.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// A copy of Quellix in a folder of its own, so its profile folder is the test's.
class Quellix : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quellix-family-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Only one copy runs per executable name and user: a name of its own keeps others out of the way.
    exe = (dir / ("quellixfamily" + std::to_string(getpid()))).string();
    fs::copy_file(fs::path(QUELLIX_BINARY_DIR) / "quellix", exe);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Started and shown.
  std::unique_ptr<ttoolprocess> start(const std::vector<std::string>& args = {}) {
    auto p = std::make_unique<ttoolprocess>(exe, args);
    window = publishedwindow("QuellixHWnd");
    EXPECT_NE(window, 0u) << p->errortext(0.2);
    EXPECT_TRUE(eventually([&] { return windowsystem().isvisible(window); }));
    EXPECT_TRUE(reachedbybroadcast(window));
    return p;
  }
  std::string profile() {
    std::ifstream in(dir / "profile" / "profile_mainform");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
  std::string exe;
  hwnd window = 0;
};

TEST_F(Quellix, BootAndTerminatedLinesArriveAtMurrel) {
  ttoolprocess console("murrel", {"--print"});
  ASSERT_NE(publishedwindow("MurrelHWnd"), 0u);
  auto q = start();
  EXPECT_EQ(console.readline(), "{Quellix} - Boot up");
  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
  EXPECT_EQ(console.readline(), "{Quellix} - Terminated");
}

TEST_F(Quellix, FindsAConsoleStartedAfterItThroughItsAnnouncement) {
  auto q = start();
  ttoolprocess console("murrel", {"--print"});
  ASSERT_NE(publishedwindow("MurrelHWnd"), 0u);
  // murrel's FM_CONNECTLOG makes Quellix read the console's blocks; only then can its last line arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
  EXPECT_EQ(console.readline(), "{Quellix} - Terminated");
}

TEST_F(Quellix, AllSlotsBusyLosesItsLineAndNothingElse) {
  ttoolprocess console("murrel", {"--print"});
  ASSERT_NE(publishedwindow("MurrelHWnd"), 0u);
  connectlogconsole();
  for (int i = 0; i < logconsoleslots; ++i)
    windowsystem().setwindowtext(hwnd(logconsolestate().slots[std::size_t(i)]), "busy");
  flushx();
  auto q = start();
  ASSERT_TRUE(q->running());
  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
  EXPECT_EQ(console.readline(0.5), std::nullopt) << "a line was posted for a busy slot";
}

TEST_F(Quellix, GarbageInTheConsolesBlocksHarmsNobody) {
  auto hwndblock = tsharedmemory::create("MurrelHWnd", 256);
  auto faceblock = tsharedmemory::create("MurrelFace", 256);
  ASSERT_TRUE(hwndblock && faceblock);
  std::memset(hwndblock->data(), 'z', 256);
  std::memcpy(faceblock->data(), "1,2,,x,-9,", 11);
  auto q = start();
  broadcastmessage(FM_CONNECTLOG, 0);
  flushx();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(q->running());
  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
}

TEST_F(Quellix, FmTerminateFromAnotherMemberEndsItWithItsSettingsSaved) {
  auto q = start();
  ASSERT_EQ(run("xdotool windowmove " + std::to_string(window) + " 123 234").status, 0);
  ASSERT_TRUE(eventually([&] {
    trect r;
    return windowsystem().getwindowrect(window, r) && r.left == 123 && r.top == 234;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  broadcastmessage(FM_TERMINATE, 0);
  flushx();
  EXPECT_EQ(q->wait(), 0);
  std::string saved = profile();
  EXPECT_NE(saved.find("left,123"), std::string::npos) << saved;
  EXPECT_NE(saved.find("top,234"), std::string::npos) << saved;
}

// Restarting a source has nothing to show from outside (the /proc readers need no start or
// stop): what can be checked is that members' restart requests are taken without harm.
TEST_F(Quellix, FmRestartSourcesFromAnotherMemberIsTakenWithoutHarm) {
  ttoolprocess console("murrel", {"--print"});
  ASSERT_NE(publishedwindow("MurrelHWnd"), 0u);
  auto q = start();
  EXPECT_EQ(console.readline(), "{Quellix} - Boot up");
  for (int i = 0; i < 5; ++i) broadcastmessage(FM_RESTARTSOURCES, 0);
  flushx();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(q->running());
  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
  EXPECT_EQ(console.readline(), "{Quellix} - Terminated");
}

std::size_t stride(int width) { return ((std::size_t(width) * 24 + 31) / 32) * 4; }

// The lines a process prints until it has been quiet for a while.
std::vector<std::string> settle(ttoolprocess& p, double quiet = 0.7) {
  std::vector<std::string> lines;
  while (auto l = p.readline(quiet)) lines.push_back(*l);
  return lines;
}

// Every release is followed by exactly one creation; the answer is the number of pairs.
int recreations(const std::vector<std::string>& lines) {
  int pairs = 0;
  std::string last;
  for (const auto& l : lines) {
    if (l.rfind("moved ", 0) == 0) continue;
    if (l.rfind("created 0 ", 0) == 0 && last == "released 0") ++pairs;
    if (l == last) return -1;  // two releases or two creations in a row
    last = l;
  }
  return last == "released 0" ? -1 : pairs;
}

std::string lastcreated(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->rfind("created 0 ", 0) == 0) return *it;
  return "";
}

TEST_F(Quellix, InTervoModeTheHostShowsItsPanels) {
  ttoolprocess host("tervohost", {"--print"});
  hwnd hostwindow = publishedwindow("TervoSurfaceHWnd");
  ASSERT_NE(hostwindow, 0u);
  auto q = start({"/tervo"});
  auto lines = settle(host);
  EXPECT_GE(recreations(lines), 1) << ::testing::PrintToString(lines);
  trect r;
  ASSERT_TRUE(windowsystem().getwindowrect(window, r));
  EXPECT_EQ(lastcreated(lines), "created 0 " + std::to_string(r.width()) + "x" + std::to_string(r.height()));
  // The block holds exactly one picture of the window, and the picture holds the panels.
  auto block = tsharedmemory::open("QuellixSurface");
  ASSERT_TRUE(block);
  EXPECT_EQ(block->size(), stride(r.width()) * std::size_t(r.height()));
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 2 < block->size(); i += 3)
    colours.insert(std::uint32_t(block->data()[i]) | std::uint32_t(block->data()[i + 1]) << 8 |
                   std::uint32_t(block->data()[i + 2]) << 16);
  EXPECT_GT(colours.size(), 8u);
  if (const char* folder = std::getenv("QUELLIX_SCREENSHOTS"))
    run("import -window root '" + std::string(folder) + "/quellix-tervo.png'");

  // A resize re-creates the block once, at the new size.
  ASSERT_EQ(run("xdotool windowsize " + std::to_string(window) + " 300 90").status, 0);
  lines = settle(host);
  EXPECT_EQ(recreations(lines), 1) << ::testing::PrintToString(lines);
  ASSERT_TRUE(windowsystem().getwindowrect(window, r));
  EXPECT_EQ(lastcreated(lines), "created 0 " + std::to_string(r.width()) + "x" + std::to_string(r.height()));
  block = tsharedmemory::open("QuellixSurface");
  ASSERT_TRUE(block);
  EXPECT_EQ(block->size(), stride(r.width()) * std::size_t(r.height()));

  // A move sends the new position, and re-creates nothing.
  ASSERT_EQ(run("xdotool windowmove " + std::to_string(window) + " 210 130").status, 0);
  lines = settle(host);
  ASSERT_TRUE(windowsystem().getwindowrect(window, r));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "moved 0 " + std::to_string(r.left) + "," + std::to_string(r.top));
  EXPECT_EQ(recreations(lines), 0) << ::testing::PrintToString(lines);

  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
  EXPECT_EQ(settle(host), std::vector<std::string>{"released 0"});
}

TEST_F(Quellix, InTervoModeAHostStartedLaterShowsItAtOnce) {
  auto q = start({"/tervo"});
  ttoolprocess host("tervohost", {"--print"});
  ASSERT_NE(publishedwindow("TervoSurfaceHWnd"), 0u);
  // The host's announcement makes Quellix read its handle and make its surface again.
  auto lines = settle(host);
  EXPECT_GE(recreations(lines), 1) << ::testing::PrintToString(lines);
  trect r;
  ASSERT_TRUE(windowsystem().getwindowrect(window, r));
  EXPECT_EQ(lastcreated(lines), "created 0 " + std::to_string(r.width()) + "x" + std::to_string(r.height()));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "moved 0 " + std::to_string(r.left) + "," + std::to_string(r.top)),
            lines.end())
      << ::testing::PrintToString(lines);
  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
}

}  // namespace
