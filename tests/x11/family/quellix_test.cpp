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

#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <unistd.h>

#include "gauge/displayhelpers.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/os/sharedmemory.h"
#include "support/run.h"
#include "surface/surfaceblock.h"
#include "util/familyblock.h"
#include "x11/windows/peer.h"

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
  // A copy of the executable under another name, which runs beside the first.
  std::string othercopy() {
    std::string other = exe + "b";
    fs::copy_file(exe, other, fs::copy_options::overwrite_existing);
    return other;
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
  auto left = leaveconsoleblocks(std::string(256, 'z'), "1,2,,x,-9,");
  ASSERT_TRUE(left.hwndblock && left.faceblock);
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
// Family messages in bulk, on a connection of their own, all through to the
// server once it goes.
class tmessageflood {
 public:
  explicit tmessageflood(hwnd to) : d_(XOpenDisplay(nullptr)) {
    if (d_) e_ = clientmessage(Window(to), XInternAtom(d_, "_VANTOR_MESSAGE", False), {});
  }
  ~tmessageflood() {
    if (!d_) return;
    XSync(d_, False);
    XCloseDisplay(d_);
  }
  tmessageflood(const tmessageflood&) = delete;
  tmessageflood& operator=(const tmessageflood&) = delete;
  bool open() const { return d_ != nullptr; }
  void send(unsigned kind) {
    e_.xclient.data.l[0] = long(kind);
    XSendEvent(d_, e_.xclient.window, False, NoEventMask, &e_);
  }
  void flush() { XFlush(d_); }

 private:
  Display* d_;
  XEvent e_{};
};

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

  const unsigned kinds[] = {FM_RECAPTURE, FM_HARLUNEHOSTCHANGED, FM_TERVOHOSTCHANGED, FM_SURFACETOGGLELABEL,
                            FM_SURFACESHOWLABEL};
  constexpr int messages = 100000, slices = 100;
  const auto floodstart = std::chrono::steady_clock::now();
  {
    tmessageflood flood(window);
    ASSERT_TRUE(flood.open());
    for (int slice = 0; slice < slices; ++slice) {
      std::this_thread::sleep_until(floodstart + slice * std::chrono::milliseconds(5000 / slices));
      for (int i = 0; i < messages / slices; ++i) flood.send(kinds[i % 5]);
      flood.flush();
    }
  }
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
  auto flood = std::make_unique<tmessageflood>(window);
  ASSERT_TRUE(flood->open());
  for (int i = 0; i < messages / 4; ++i) flood->send(kinds[i % 5]);
  flood->flush();
  const auto asked = std::chrono::steady_clock::now();
  q->signal(SIGTERM);
  auto code = q->wait(10);
  const double ended = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  flood.reset();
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
  constexpr int messages = 20000;
  {
    tmessageflood flood(window);
    ASSERT_TRUE(flood.open());
    for (int i = 0; i < messages; ++i) {
      flood.send(i + 1 == messages ? FM_SURFACESHOWLABEL : FM_SURFACETOGGLELABEL);
      if (i % 1000 == 999) flood.flush();
    }
  }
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

// Any process of the user can cut the surface block down while Quellix copies
// its picture into it every refresh: Quellix keeps running and never grows the
// block back (the host sees a short block), and saves its settings at the end.
TEST_F(Quellix, InTervoModeASurfaceBlockCutDownByAnotherProcessKillsNothing) {
  ttoolprocess host("tervohost", {"--print"});
  ASSERT_NE(publishedwindow("TervoSurfaceHWnd"), 0u);
  auto q = start({"/tervo"});
  auto lines = settle(host);
  ASSERT_GE(recreations(lines), 1) << ::testing::PrintToString(lines);
  auto block = tsharedmemory::open("QuellixSurface");
  ASSERT_TRUE(block);
  ASSERT_GT(block->size(), 8192u) << "the picture should reach past the pages a cut block keeps";

  // To no bytes, then a move (which Quellix handles between refreshes), so that refreshes ran on the empty block.
  ASSERT_EQ(ftruncate(block->handle(), 0), 0);
  ASSERT_EQ(run("xdotool windowmove " + std::to_string(window) + " 131 242").status, 0);
  ASSERT_TRUE(eventually([&] {
    trect r;
    return windowsystem().getwindowrect(window, r) && r.left == 131 && r.top == 242;
  }));
  bool moved = false;
  while (auto l = host.readline(5))
    if ((moved = *l == "moved 0 131,242")) break;
  ASSERT_TRUE(moved);
  EXPECT_TRUE(q->running());
  EXPECT_EQ(block->currentsize(), 0u);

  // To 100 bytes of marks: the next copy overwrites them (the bottom row is black) and stops there.
  ASSERT_EQ(ftruncate(block->handle(), 100), 0);
  std::vector<std::uint8_t> marks(100, 0xEE), seen(100, 0xEE);
  ASSERT_EQ(block->write(0, marks.data(), marks.size()), 100u);
  EXPECT_TRUE(eventually([&] { return block->read(0, seen.data(), seen.size()) == 100 && seen != marks; }, 10))
      << "no refresh copied into the cut block";
  EXPECT_TRUE(q->running());
  EXPECT_EQ(block->currentsize(), 100u) << "the copy grew the block";
  EXPECT_TRUE(host.running()) << "the host did not survive the short block";

  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
  std::string saved = profile();
  EXPECT_NE(saved.find("left,131"), std::string::npos) << saved;
  EXPECT_NE(saved.find("top,242"), std::string::npos) << saved;
}

// A second copy under another executable name shares the family's block of
// the same name; when it ends, the block stays for the first.
TEST_F(Quellix, ASecondCopyUnderAnotherNameLeavesTheFirstsBlockInPlace) {
  auto first = start();
  const hwnd firstwindow = window;
  auto second = std::make_unique<ttoolprocess>(othercopy());
  // It takes the block over as a named mapping is shared: its own window in it.
  ASSERT_TRUE(eventually([&] {
    std::int64_t h = readhandleblock("QuellixHWnd");
    return h > 0 && hwnd(h) != firstwindow && windowsystem().iswindow(hwnd(h)) && windowsystem().isvisible(hwnd(h));
  }, 10)) << "the second copy did not publish its window";
  const std::string file = "/dev/shm" + tsharedmemory::systemname("QuellixHWnd");
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  second->signal(SIGTERM);
  EXPECT_EQ(second->wait(), 0);
  bool exists = false;
  readhandleblock("QuellixHWnd", &exists);
  EXPECT_TRUE(exists) << "the second copy took the block away from the first";
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the name no longer stands for the first copy's block";
  first->signal(SIGTERM);
  EXPECT_EQ(first->wait(), 0);
  readhandleblock("QuellixHWnd", &exists);
  EXPECT_FALSE(exists) << "the last holder leaves no block behind";
}

// Any process can write the console's blocks: a log line goes only into a slot
// window of the console's own X client, never the root's or another client's caption.
TEST_F(Quellix, LogLinesGoOnlyIntoSlotsOfTheConsolesOwnClient) {
  tpeer consoleside, otherclient;
  const hwnd console = consoleside.create("console", false, "console");
  const hwnd slot = consoleside.create("slot", false, "");
  const hwnd foreign = otherclient.create("foreign", false, "");
  const hwnd root = DefaultRootWindow(xdisplay());
  auto rootname = [&] { return windowsystem().getwindowtext(root); };
  const std::string rootbefore = rootname();
  auto hwndblock = publishhandle("MurrelHWnd", console);
  auto faceblock = publishblock("MurrelFace", handlelist({root, foreign, slot}));
  ASSERT_TRUE(hwndblock && faceblock);
  auto q = start();
  // The boot line takes the first slot that is the console's: the third, wParam 2.
  EXPECT_TRUE(eventually([&] { return windowsystem().getwindowtext(slot) == "{Quellix} - Boot up"; }, 10));
  EXPECT_TRUE(eventually([&] { return windowsystem().getwindowtext(console) == "got 1693 2 0"; }));
  EXPECT_EQ(rootname(), rootbefore);
  EXPECT_EQ(windowsystem().getwindowtext(foreign), "");
  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
  EXPECT_EQ(rootname(), rootbefore);
  EXPECT_EQ(windowsystem().getwindowtext(foreign), "");
}

// The window's bounding shape as a point test.
struct tshape {
  std::vector<XRectangle> rects;
  bool contains(int x, int y) const {
    for (const auto& r : rects)
      if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return true;
    return false;
  }
  // The first point from (x, y) going right (or down) that lies outside.
  int rightend(int x, int y) const {
    while (contains(x, y)) ++x;
    return x;
  }
  int bottomend(int x, int y) const {
    while (contains(x, y)) ++y;
    return y;
  }
};

tshape shapeof(hwnd w) {
  tshape s;
  int count = 0, ordering = 0;
  XRectangle* r = XShapeGetRectangles(xdisplay(), Window(w), ShapeBounding, &count, &ordering);
  if (r) {
    s.rects.assign(r, r + count);
    XFree(r);
  }
  return s;
}

// The host's S key shows Quellix's label tab: its width is the label's width
// in the window's font and 7 pixels more, and it shows the label "QL Frame"
// in Arial 7.
TEST_F(Quellix, InTervoModeTheHostsShowLabelKeyShowsTheLabelTab) {
  ttoolprocess host("tervohost", {"--print"});
  hwnd hostwindow = publishedwindow("TervoSurfaceHWnd");
  ASSERT_NE(hostwindow, 0u);
  auto q = start({"/tervo"});
  settle(host);
  trect r;
  ASSERT_TRUE(windowsystem().getwindowrect(window, r));
  // A host is known: no tab yet, the top strip is as high as the frame.
  tshape shape = shapeof(window);
  const int fh = shape.bottomend(r.width() / 2, 0), fw = shape.rightend(0, r.height() / 2);
  ASSERT_GT(fh, 0);
  ASSERT_GT(fw, 0);
  EXPECT_EQ(shape.rightend(0, fh), fw) << "a tab is shown before it was asked for";

  sendkey(xdisplay(), Window(hostwindow), XK_s);
  flushx();
  tfont windowfont;
  windowfont.setName("Arial");
  windowfont.setHeight(-9);
  const int tabwidth = gettextwidth("QL Frame", windowfont) + 7;
  ASSERT_GT(tabwidth, 7 + 20);
  ASSERT_TRUE(eventually([&] {
    shape = shapeof(window);
    return shape.rightend(0, fh) != fw;
  }, 10)) << "the tab did not come";
  EXPECT_EQ(shape.rightend(0, fh), tabwidth);
  const int tabheight = shape.bottomend(fw, 0);
  EXPECT_EQ(tabheight, 12 + fh);

  // The label as the window shows it, against "QL Frame" drawn in Arial 7 on the tab's colour
  // (the tab cuts its lowest rows off).
  auto windowpixels = [&](std::vector<unsigned long>& px) {
    XImage* img = XGetImage(xdisplay(), Window(window), 0, 0, unsigned(tabwidth), unsigned(tabheight), AllPlanes, ZPixmap);
    if (!img) return false;
    px.clear();
    for (int y = 0; y < tabheight; ++y)
      for (int x = 0; x < tabwidth; ++x) px.push_back(XGetPixel(img, x, y) & 0xFFFFFF);
    XDestroyImage(img);
    return true;
  };
  int ink = 0, differ = -1;
  auto compare = [&] {
    std::vector<unsigned long> shown;
    if (!windowpixels(shown)) return false;
    const unsigned long tabcolour = shown.back();  // the tab's bottom-right corner holds no ink
    tbitmap expected;
    expected.SetWidth(tabwidth);
    expected.SetHeight(tabheight);
    tcanvas& c = expected.Canvas();
    c.Brush().setColor(rgb(int(tabcolour >> 16 & 0xFF), int(tabcolour >> 8 & 0xFF), int(tabcolour & 0xFF)));
    c.Brush().setStyle(bsSolid);
    c.FillRect({0, 0, tabwidth, tabheight});
    c.Font().setName("Arial");
    c.Font().setSize(7);
    c.Font().setColor(clBlack);
    c.Brush().setStyle(bsClear);
    // At the client area's corner, inside the 4-pixel sizing frame the window draws itself.
    c.TextOut(4, 4, "QL Frame");
    ink = differ = 0;
    // Inside the frame's lines, which the window draws over the tab's edges.
    for (int y = fh; y < tabheight; ++y) {
      for (int x = fw; x < tabwidth; ++x) {
        tcolor want = c.Pixels(x, y);
        unsigned long wantrgb =
            (unsigned long)getrvalue(want) << 16 | (unsigned long)getgvalue(want) << 8 | (unsigned long)getbvalue(want);
        ink += wantrgb != tabcolour;
        differ += shown[std::size_t(y * tabwidth + x)] != wantrgb;
      }
    }
    return ink > 20 && differ == 0;
  };
  EXPECT_TRUE(eventually(compare, 5)) << "the tab does not show \"QL Frame\" in Arial 7: " << differ
                                      << " pixels differ, " << ink << " of ink expected";
  if (const char* folder = std::getenv("QUELLIX_SCREENSHOTS"))
    run("import -window root '" + std::string(folder) + "/quellix-tervo-label.png'");
  q->signal(SIGTERM);
  EXPECT_EQ(q->wait(), 0);
}

}  // namespace
