// Quellix among the family tools, each a process of its own under openbox:
// its log lines reach murrel, another member's FM_TERMINATE ends it with its
// settings saved, and in Tervo mode tervohost shows its picture.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "familytest.h"
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xutil.h>

#include "platform/os/sharedmemory.h"
#include "support/run.h"
#include "surface/surfaceblock.h"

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

// What /proc says of a process: CPU time used (clock ticks) and resident memory (KB).
struct tusage {
  long ticks = 0, rsskb = 0;
};
tusage usageof(pid_t pid) {
  tusage u;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command's closing parenthesis: state is the 3rd, utime and stime the 14th and 15th.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) u.ticks += std::stol(field);
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) u.rsskb = std::stol(line.substr(6));
  return u;
}

// CPU ticks the process uses in one second from now.
long ticksinasecond(pid_t pid) {
  long before = usageof(pid).ticks;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  return usageof(pid).ticks - before;
}

// A flood of the messages that ask for a new picture of the desktop costs a
// few captures, not one each: the strip stays as cheap as before, its memory
// as it was, and a SIGTERM right after still ends it at once with its
// settings saved. The figures go to the test's output; the limits here only
// hold against a program that captures for every message, whatever the load.
TEST_F(Quellix, AFloodOfRecaptureMessagesCostsLittleAndASigtermStillEndsItAtOnce) {
  auto q = start();
  ASSERT_TRUE(q->running());
  // Settled: the first paints and the start's passing pictures are behind it.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long usual = ticksinasecond(q->pid());
  const tusage before = usageof(q->pid());

  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = Window(window);
  e.xclient.message_type = XInternAtom(d, "_VANTOR_MESSAGE", False);
  e.xclient.format = 32;
  const unsigned kinds[] = {FM_RECAPTURE, FM_HARLUNEHOSTCHANGED, FM_TERVOHOSTCHANGED, FM_SURFACETOGGLELABEL,
                            FM_SURFACESHOWLABEL};
  constexpr int messages = 100000, slices = 100;
  const auto floodstart = std::chrono::steady_clock::now();
  for (int slice = 0; slice < slices; ++slice) {
    std::this_thread::sleep_until(floodstart + slice * std::chrono::milliseconds(5000 / slices));
    for (int i = 0; i < messages / slices; ++i) {
      e.xclient.data.l[0] = long(kinds[i % 5]);
      XSendEvent(d, Window(window), False, NoEventMask, &e);
    }
    XFlush(d);
  }
  XSync(d, False);
  XCloseDisplay(d);
  const auto floodend = std::chrono::steady_clock::now();
  const tusage during = usageof(q->pid());

  // Back to its usual cost: within two seconds on an idle machine (bench figure); here the
  // first quiet second within ten counts.
  long after = 0;
  double settled = 0;
  for (int second = 0; second < 10; ++second) {
    after = ticksinasecond(q->pid());
    settled = std::chrono::duration<double>(std::chrono::steady_clock::now() - floodend).count();
    if (after <= usual + 5) break;
  }
  const tusage later = usageof(q->pid());
  std::printf("usual %ld ticks/s; flood of %d messages in %.1f s used %ld ticks; %ld ticks/s %.1f s after it; "
              "RSS %ld KB before, %ld KB after\n",
              usual, messages, std::chrono::duration<double>(floodend - floodstart).count(),
              during.ticks - before.ticks, after, settled, before.rsskb, later.rsskb);
  EXPECT_LE(after, usual + 5) << "still busy " << settled << " s after the flood";
  // One capture for each message costs several seconds of CPU time.
  EXPECT_LT(during.ticks - before.ticks, 150) << "ticks of CPU time spent on the flood";
  // Xlib keeps every event it ever queued for reuse: a loop starved by a busy machine while
  // the flood comes in keeps a few MB (bench/flood.sh holds the 1 MB target on a quiet one);
  // a capture for each message grew it by more than 20 MB.
  EXPECT_LE(later.rsskb, before.rsskb + 8 * 1024);

  // The next flood, and a SIGTERM while it is still coming in.
  fs::remove(dir / "profile" / "profile_mainform");
  d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  for (int i = 0; i < messages / 4; ++i) {
    e.xclient.data.l[0] = long(kinds[i % 5]);
    XSendEvent(d, Window(window), False, NoEventMask, &e);
  }
  XFlush(d);
  const auto asked = std::chrono::steady_clock::now();
  q->signal(SIGTERM);
  auto code = q->wait(10);
  const double ended = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  XCloseDisplay(d);
  std::printf("SIGTERM during a flood: ended %.2f s later\n", ended);
  EXPECT_EQ(code, 0);
  EXPECT_NE(profile().find("left,"), std::string::npos) << "settings not saved";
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

// In Tervo mode a burst of label messages flips the tab for each, but makes the
// surface again only a few times, each made whole (a release, then a creation).
TEST_F(Quellix, InTervoModeABurstOfLabelMessagesMakesTheSurfaceAFewTimes) {
  ttoolprocess host("tervohost", {"--print"});
  ASSERT_NE(publishedwindow("TervoSurfaceHWnd"), 0u);
  auto q = start({"/tervo"});
  settle(host);
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = Window(window);
  e.xclient.message_type = XInternAtom(d, "_VANTOR_MESSAGE", False);
  e.xclient.format = 32;
  constexpr int messages = 20000;
  for (int i = 0; i < messages; ++i) {
    e.xclient.data.l[0] = long(i + 1 == messages ? FM_SURFACESHOWLABEL : FM_SURFACETOGGLELABEL);
    XSendEvent(d, Window(window), False, NoEventMask, &e);
    if (i % 1000 == 999) XFlush(d);
  }
  XSync(d, False);
  XCloseDisplay(d);
  auto lines = settle(host, 1.5);
  const int made = recreations(lines);
  std::printf("%d label messages: the surface made %d times\n", messages, made);
  EXPECT_GE(made, 1) << ::testing::PrintToString(lines);
  EXPECT_LT(made, messages / 100);
  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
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
