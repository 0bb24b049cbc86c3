// Pictures through a shared-memory segment: the pixels arrive as they are,
// a new size makes a new segment, and a server without the extension gets
// nothing, so that the window falls back to plain image requests.
#include <gtest/gtest.h>
// X11 after the test framework: its macros (None, Bool) would break the framework's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

#include "platform/x11/shmimage.h"
#include "support/x11/xvfb.h"

namespace {

// A BGRX picture whose every pixel tells its place.
struct tpicture {
  std::vector<std::uint32_t> pixels;
  tpixelview view;
  tpicture(int w, int h) : pixels(std::size_t(w) * std::size_t(h)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[std::size_t(y * w + x)] = std::uint32_t(x * 7 << 16 | y * 11 << 8 | 0x40);
    view = pixelview(pixels.data(), w, h);
  }
  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y * view.width + x)]; }
};

class SharedImage : public ::testing::Test {
 protected:
  void open(const char* name) {
    d = XOpenDisplay(name);
    ASSERT_NE(d, nullptr);
    int s = DefaultScreen(d);
    w = XCreateSimpleWindow(d, RootWindow(d, s), 0, 0, 60, 30, 0, 0, 0);
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    XEvent e;
    do XNextEvent(d, &e);
    while (e.type != MapNotify);
    gc = XCreateGC(d, w, 0, nullptr);
  }
  void TearDown() override { close(); }
  // Before the server goes: Xlib ends a program whose server vanishes.
  void close() {
    shm.release();
    if (d) {
      XFreeGC(d, gc);
      XDestroyWindow(d, w);
      XCloseDisplay(d);
      d = nullptr;
    }
  }
  bool put(const tpicture& pic, const trect& r) {
    int s = DefaultScreen(d);
    return shm.put(d, DefaultVisual(d, s), DefaultDepth(d, s), w, gc, pic.view, r);
  }
  std::uint32_t onscreen(int x, int y) {
    XSync(d, False);
    XImage* im = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    std::uint32_t p = im ? std::uint32_t(XGetPixel(im, 0, 0) & 0xFFFFFF) : 0xDEADBEEF;
    if (im) XDestroyImage(im);
    return p;
  }
  Display* d = nullptr;
  Window w = 0;
  GC gc = nullptr;
  txshmimage shm;
};

TEST_F(SharedImage, PutsTheRectangleAsItIsAndFollowsANewSize) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs DISPLAY";
  // A server of its own: the windows of tests running beside it could cover this one's pixels.
  txvfb server("640x480x24");
  ASSERT_FALSE(server.display().empty());
  open(server.display().c_str());
  tpicture pic(60, 30);
  ASSERT_TRUE(put(pic, {5, 3, 25, 13}));
  EXPECT_FALSE(shm.unusable());
  for (auto [x, y] : {std::pair{5, 3}, std::pair{24, 12}, std::pair{10, 8}}) EXPECT_EQ(onscreen(x, y), pic.at(x, y) & 0xFFFFFF);
  // Outside the rectangle the window keeps its black background.
  EXPECT_EQ(onscreen(4, 3), 0u);
  EXPECT_EQ(onscreen(25, 12), 0u);
  // A smaller picture: a new segment of its size, the same pixels.
  tpicture small(30, 20);
  ASSERT_TRUE(put(small, {0, 0, 30, 20}));
  EXPECT_EQ(onscreen(29, 19), small.at(29, 19) & 0xFFFFFF);
  // A rectangle beyond the picture is cut to it.
  ASSERT_TRUE(put(small, {20, 10, 90, 90}));
  close();
}

// Rectangles staged apart go out together: what is staged is copied at once
// (the picture may change before the flush), and only the flush puts it.
TEST_F(SharedImage, StagedRectanglesArePutTogetherAsTheyWereWhenStaged) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs DISPLAY";
  // A server of its own: the windows of tests running beside it could cover this one's pixels.
  txvfb server("640x480x24");
  ASSERT_FALSE(server.display().empty());
  open(server.display().c_str());
  int s = DefaultScreen(d);
  tpicture pic(60, 30);
  ASSERT_TRUE(shm.stage(d, DefaultVisual(d, s), DefaultDepth(d, s), pic.view, {2, 2, 6, 6}));
  ASSERT_TRUE(shm.stage(d, DefaultVisual(d, s), DefaultDepth(d, s), pic.view, {50, 20, 55, 25}));
  EXPECT_TRUE(shm.pending());
  const std::uint32_t before = pic.at(3, 3);
  pic.pixels[std::size_t(3 * 60 + 3)] = 0x123456;  // after staging: not what is put
  EXPECT_EQ(onscreen(3, 3), 0u);                   // nothing put before the flush
  shm.flush(w, gc);
  EXPECT_FALSE(shm.pending());
  EXPECT_EQ(onscreen(3, 3), before & 0xFFFFFF);
  EXPECT_EQ(onscreen(54, 24), pic.at(54, 24) & 0xFFFFFF);
  // A new size between the stagings: the first rectangle is taken again from the new picture.
  tpicture other(40, 20);
  for (auto& p : other.pixels) p ^= 0x808080;
  ASSERT_TRUE(shm.stage(d, DefaultVisual(d, s), DefaultDepth(d, s), pic.view, {10, 10, 12, 12}));
  ASSERT_TRUE(shm.stage(d, DefaultVisual(d, s), DefaultDepth(d, s), other.view, {30, 2, 32, 4}));
  shm.flush(w, gc);
  EXPECT_EQ(onscreen(11, 11), other.at(11, 11) & 0xFFFFFF);
  EXPECT_EQ(onscreen(31, 3), other.at(31, 3) & 0xFFFFFF);
  // Discarded, nothing goes out.
  ASSERT_TRUE(shm.stage(d, DefaultVisual(d, s), DefaultDepth(d, s), pic.view, {0, 0, 40, 20}));
  shm.discard();
  shm.flush(w, gc);
  EXPECT_EQ(onscreen(11, 11), other.at(11, 11) & 0xFFFFFF);
  close();
}

TEST_F(SharedImage, AServerWithoutTheExtensionGetsNothingAndIsNotAskedAgain) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs DISPLAY";
  txvfb server("640x480x24", {"-extension", "MIT-SHM"});
  ASSERT_FALSE(server.display().empty());
  open(server.display().c_str());
  tpicture pic(60, 30);
  EXPECT_FALSE(put(pic, {0, 0, 60, 30}));
  EXPECT_TRUE(shm.unusable());
  EXPECT_FALSE(put(pic, {0, 0, 60, 30}));
  EXPECT_EQ(onscreen(10, 10), 0u);
  close();
}

}  // namespace
