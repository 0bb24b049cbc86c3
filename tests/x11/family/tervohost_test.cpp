// The surface host as clients meet it: this process plays the client (it
// writes a known picture into its surface block and sends the surface
// messages), a peer process owns the client's window, and the host's window
// is read back with XGetImage.
#include "familytest.h"
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/os/sharedmemory.h"
#include "support/run.h"
#include "util/familyblock.h"
#include "x11/windows/peer.h"

namespace {

constexpr unsigned FM_SURFACECREATED = 1704, FM_SURFACERELEASED = 1705, FM_SURFACEMOVED = 1706;
constexpr unsigned long desktoppixel = 0x2A3A50;  // the host's empty desktop, as the screen holds it

std::size_t stride(int width) { return ((std::size_t(width) * 24 + 31) / 32) * 4; }

// A picture that tells every pixel apart, as the screen holds it (0xRRGGBB).
using tpattern = std::function<unsigned long(int x, int y)>;
unsigned long gradient(int x, int y) { return 0x800000ul | (unsigned long)(y * 9 % 256) << 8 | (unsigned long)(x * 5 % 256); }
unsigned long checks(int x, int y) { return ((x / 4 + y / 4) % 2) ? 0xF0E010ul : 0x1020F0ul; }

// The client's side: its surface block, bottom-up BGR rows padded to the stride.
struct tclient {
  explicit tclient(std::string n) : name(std::move(n)) {}
  std::string name;
  int width = 0, height = 0;
  std::unique_ptr<tsharedmemory> block;

  void paint(int w, int h, const tpattern& p) {
    width = w;
    height = h;
    block = tsharedmemory::create(name + "Surface", stride(w) * std::size_t(h));
    ASSERT_TRUE(block);
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = block->data() + std::size_t(h - 1 - y) * stride(w);
      for (int x = 0; x < w; ++x) {
        unsigned long c = p(x, y);
        row[3 * x] = std::uint8_t(c);
        row[3 * x + 1] = std::uint8_t(c >> 8);
        row[3 * x + 2] = std::uint8_t(c >> 16);
      }
    }
  }
};

class Tervohost : public ::testing::Test {
 protected:
  void SetUp() override {
    peerwindow = peer.create("client", false, "client");
    host = std::make_unique<ttoolprocess>(
        "tervohost", std::vector<std::string>{"--client", "3=Alpha", "--client", "7=Beta", "--geometry",
                                              "640x480+0+0", "--print"});
    hostwindow = publishedwindow("TervoSurfaceHWnd");
    ASSERT_NE(hostwindow, 0u) << host->errortext(0.2);
    // Its broadcast has reached the members that ran before it.
    ASSERT_TRUE(eventually([&] { return windowsystem().getwindowtext(peerwindow) == "got 1697 0 0"; }));
    ASSERT_TRUE(eventually([&] {
      trect r;
      return windowsystem().getwindowrect(hostwindow, r) && r.left == 0 && r.top == 0 && r.width() == 640;
    })) << "the host window is not at +0+0";
  }
  void TearDown() override {
    if (host && host->running()) {
      host->signal(SIGTERM);
      EXPECT_EQ(host->wait(), 0);
    }
  }

  void send(unsigned msg, std::uint32_t id, std::int32_t lparam) {
    windowsystem().postmessage(hostwindow, msg, id, lparam);
    flushx();
  }
  void create(std::uint32_t id, const tclient& c) { send(FM_SURFACECREATED, id, c.width * 65536 + c.height); }
  void move(std::uint32_t id, int left, int top) { send(FM_SURFACEMOVED, id, left * 65536 + top); }

  // True once the host window shows the pattern with its top-left corner at
  // (left, top), clipped to the window, and the desktop right outside it.
  bool shows(const tpattern& p, int width, int height, int left, int top) {
    return eventually([&] { return mismatches(p, width, height, left, top) == 0; }, 3);
  }
  int mismatches(const tpattern& p, int width, int height, int left, int top) {
    XImage* img = XGetImage(xdisplay(), Window(hostwindow), 0, 0, 640, 480, AllPlanes, ZPixmap);
    if (!img) return -1;
    int bad = 0;
    for (int y = -1; y <= height; ++y) {
      for (int x = -1; x <= width; ++x) {
        int sx = left + x, sy = top + y;
        if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480) continue;
        bool inside = x >= 0 && y >= 0 && x < width && y < height;
        if ((XGetPixel(img, sx, sy) & 0xFFFFFF) != (inside ? p(x, y) : desktoppixel)) ++bad;
      }
    }
    XDestroyImage(img);
    return bad;
  }
  // A key pressed over the host window.
  void key(KeySym ks) {
    sendkey(xdisplay(), Window(hostwindow), ks);
    flushx();
  }
  unsigned long pixel(int x, int y) { return pixelat(xdisplay(), Window(hostwindow), x, y); }

  tpeer peer;
  unsigned long peerwindow = 0;
  std::unique_ptr<ttoolprocess> host;
  hwnd hostwindow = 0;
};

TEST_F(Tervohost, ShowsAClientsPictureAtItsPlace) {
  tclient alpha{"Alpha"};
  alpha.paint(37, 23, gradient);  // odd width: rows padded from 111 to 112 bytes
  create(3, alpha);
  move(3, 200, 150);
  EXPECT_TRUE(shows(gradient, 37, 23, 200, 150)) << mismatches(gradient, 37, 23, 200, 150) << " pixels differ";
}

TEST_F(Tervohost, FollowsMovesIncludingANegativeTop) {
  tclient alpha{"Alpha"};
  alpha.paint(40, 20, checks);
  create(3, alpha);
  move(3, 100, 100);
  ASSERT_TRUE(shows(checks, 40, 20, 100, 100));
  // (10, -5) packs as 0x0009FFFB: the top borrows from the left.
  move(3, 10, -5);
  EXPECT_TRUE(shows(checks, 40, 20, 10, -5));
  EXPECT_EQ(pixel(100, 100), desktoppixel) << "the old place was not cleared";
  move(3, 300, 200);
  EXPECT_TRUE(shows(checks, 40, 20, 300, 200));
  EXPECT_EQ(pixel(10, 0), desktoppixel);
  for (const char* line : {"created 3 40x20", "moved 3 100,100", "moved 3 10,-5", "moved 3 300,200"})
    EXPECT_EQ(host->readline(), line);
}

TEST_F(Tervohost, ShowsTheRecreatedBlockAtItsNewSize) {
  tclient alpha{"Alpha"};
  alpha.paint(60, 40, gradient);
  create(3, alpha);
  move(3, 50, 50);
  ASSERT_TRUE(shows(gradient, 60, 40, 50, 50));
  send(FM_SURFACERELEASED, 3, 0);
  alpha.block.reset();  // the client closes its block and makes a new one at once
  alpha.paint(30, 10, checks);
  create(3, alpha);
  EXPECT_TRUE(shows(checks, 30, 10, 50, 50));
  EXPECT_EQ(pixel(100, 80), desktoppixel) << "the larger old picture was left behind";
}

TEST_F(Tervohost, ShowsSeveralClientsAndForgetsAReleasedOne) {
  tclient alpha{"Alpha"}, beta{"Beta"};
  alpha.paint(20, 20, gradient);
  beta.paint(25, 15, checks);
  create(3, alpha);
  move(3, 20, 300);
  create(7, beta);
  move(7, 400, 30);
  EXPECT_TRUE(shows(gradient, 20, 20, 20, 300));
  EXPECT_TRUE(shows(checks, 25, 15, 400, 30));
  // An id the host was not told about is somebody else's: nothing changes.
  send(FM_SURFACERELEASED, 5, 0);
  send(FM_SURFACERELEASED, 7, 0);
  EXPECT_TRUE(eventually([&] { return pixel(410, 35) == desktoppixel; }, 3));
  EXPECT_TRUE(shows(gradient, 20, 20, 20, 300));
  for (const char* line : {"created 3 20x20", "moved 3 20,300", "created 7 25x15", "moved 7 400,30", "released 7"})
    EXPECT_EQ(host->readline(), line);
}

TEST_F(Tervohost, KeysSendActivateAndLabelMessagesToTheChosenClient) {
  auto betawindow = peer.create("beta", false, "beta");
  auto alphablock = publishhandle("AlphaHWnd", peerwindow);
  auto betablock = publishhandle("BetaHWnd", betawindow);
  ASSERT_TRUE(alphablock && betablock);
  struct {
    KeySym key;
    const char* caption;
  } table[] = {{XK_a, "got 1708 0 0"}, {XK_l, "got 1709 0 0"}, {XK_s, "got 1710 0 0"}};
  for (const auto& row : table) {
    key(row.key);
    EXPECT_TRUE(eventually([&] { return windowsystem().getwindowtext(peerwindow) == row.caption; }, 3))
        << row.caption << " did not arrive; caption is " << windowsystem().getwindowtext(peerwindow);
    windowsystem().setwindowtext(peerwindow, "client");
  }
  EXPECT_EQ(windowsystem().getwindowtext(betawindow), "beta");
  key(XK_Tab);
  key(XK_a);
  EXPECT_TRUE(eventually([&] { return windowsystem().getwindowtext(betawindow) == "got 1708 0 0"; }, 3));
  EXPECT_EQ(windowsystem().getwindowtext(peerwindow), "client");
}

TEST_F(Tervohost, SurvivesAClientThatDiesAndBlocksThatLie) {
  auto alphablock = publishhandle("AlphaHWnd", peerwindow);
  tclient alpha{"Alpha"};
  alpha.paint(30, 30, gradient);
  create(3, alpha);
  move(3, 100, 100);
  ASSERT_TRUE(shows(gradient, 30, 30, 100, 100));
  // The client dies without a word: its window and its block go.
  peer.crash();
  alpha.block.reset();
  key(XK_a);
  EXPECT_TRUE(shows(gradient, 30, 30, 100, 100)) << "the last picture should stay";

  // A block far smaller than announced, and sizes and places at the limits.
  tclient beta{"Beta"};
  beta.paint(4, 2, checks);
  send(FM_SURFACECREATED, 7, std::int32_t(0xFFFFFFFFu));  // 65535 x 65535
  move(7, 0, 0);
  send(FM_SURFACEMOVED, 7, -1);
  send(FM_SURFACECREATED, 7, 0);
  send(FM_SURFACEMOVED, 7, 0x7FFF7FFF);
  // A block cut down by its client after the host opened it: the missing rows are not read.
  tclient cut{"Alpha"};
  cut.paint(200, 200, checks);
  create(3, cut);
  ASSERT_TRUE(shows(checks, 200, 200, 100, 100));
  ASSERT_EQ(ftruncate(cut.block->handle(), 7), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(host->running());
  ASSERT_EQ(ftruncate(cut.block->handle(), off_t(stride(200) * 200)), 0);
  cut.paint(200, 200, gradient);
  EXPECT_TRUE(shows(gradient, 200, 200, 100, 100)) << mismatches(checks, 200, 200, 100, 100) << " pixels differ";
  EXPECT_TRUE(host->running());
}

// Bottom first, as the window manager stacks its clients.
std::vector<unsigned long> stacking() {
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  std::vector<unsigned long> list;
  if (XGetWindowProperty(xdisplay(), DefaultRootWindow(xdisplay()),
                         XInternAtom(xdisplay(), "_NET_CLIENT_LIST_STACKING", False), 0, 1024, False, XA_WINDOW,
                         &type, &format, &n, &after, &data) == Success && data) {
    auto* w = reinterpret_cast<Window*>(data);
    list.assign(w, w + n);
    XFree(data);
  }
  return list;
}

TEST(TervohostOnTheWholeScreen, StaysBeneathOtherWindowsWhenClicked) {
  tpeer peer;
  unsigned long over = peer.create("over", true, "over");
  // The default place: the whole work area, which a window manager may take for a full-screen window.
  ttoolprocess host("tervohost");
  hwnd hostwindow = publishedwindow("TervoSurfaceHWnd");
  ASSERT_NE(hostwindow, 0u);
  auto below = [&] {
    auto s = stacking();
    auto h = std::find(s.begin(), s.end(), hostwindow), o = std::find(s.begin(), s.end(), over);
    return h != s.end() && o != s.end() && h < o;
  };
  ASSERT_TRUE(eventually(below)) << "the window manager did not stack the host beneath";
  // A click gives the host the focus; a window manager that lifts a focused screen-sized window
  // puts it over the other one.
  ASSERT_EQ(run("xdotool mousemove 600 400 click 1").status, 0);
  ASSERT_TRUE(eventually([&] { return windowsystem().getforegroundwindow() == hostwindow; }, 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(below());
  trect r;
  ASSERT_TRUE(windowsystem().getwindowrect(over, r));
  XImage* img = XGetImage(xdisplay(), DefaultRootWindow(xdisplay()), r.left + r.width() / 2, r.top + r.height() / 2, 1,
                          1, AllPlanes, ZPixmap);
  ASSERT_TRUE(img);
  // The peer's window is white; the host's desktop would be slate.
  EXPECT_EQ(XGetPixel(img, 0, 0) & 0xFFFFFF, 0xFFFFFFul) << "the host covers the other window";
  XDestroyImage(img);
  host.signal(SIGTERM);
  EXPECT_EQ(host.wait(), 0);
}

TEST_F(Tervohost, ASecondHostLeavesTheFirstInCharge) {
  ttoolprocess second("tervohost");
  EXPECT_EQ(second.wait(), 1);
  EXPECT_EQ(second.errortext(),
            "tervohost: another surface host runs already (window " + std::to_string(hostwindow) + ")\n");
  EXPECT_EQ(readtervosurfacehandle(), std::int64_t(hostwindow));
}

TEST_F(Tervohost, AnnouncesItselfToMembersThatRunAlready) {
  // The peer's window was there before the host: the host's broadcast reached it.
  EXPECT_EQ(windowsystem().getwindowtext(peerwindow), "got 1697 0 0");
  EXPECT_EQ(readtervosurfacehandle(), std::int64_t(hostwindow));
}

TEST_F(Tervohost, EndsOnFmTerminateWithExitCodeZeroAndItsBlockGone) {
  ASSERT_TRUE(reachedbybroadcast(hostwindow));
  broadcastmessage(FM_TERMINATE, 0);
  flushx();
  EXPECT_EQ(host->wait(), 0);
  bool exists = true;
  readhandleblock("TervoSurfaceHWnd", &exists);
  EXPECT_FALSE(exists);
}

}  // namespace
