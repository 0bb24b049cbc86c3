// The desktop's picture read from a real X server: the root window's
// wallpaper pixmap, a new wallpaper, one freed while it is read, and a desktop
// program's window that draws the wallpaper itself.
#include "platform/ui/wallpaper.h"

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "desktop.h"

namespace {

class desktoppicture : public ::testing::Test {
 protected:
  void SetUp() override {
    d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    root = DefaultRootWindow(d);
  }
  void TearDown() override {
    if (d) XCloseDisplay(d);
  }
  // The picture under a screen rectangle, as 0x00RRGGBB values.
  std::vector<unsigned long> picture(int left, int top, int width, int height, int bitcount = 32) {
    int stride = ((width * bitcount + 31) / 32) * 4;
    std::vector<std::uint8_t> bytes(std::size_t(stride) * std::size_t(height));
    tpixelview v;
    v.bits = bytes.data();
    v.width = width;
    v.height = height;
    v.bitcount = bitcount;
    v.stride = stride;
    v.bottomup = bitcount == 24;
    wallpaper().paint(left, top, v);
    std::vector<unsigned long> out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = v.row(y) + x * (bitcount / 8);
        out.push_back(rgbof(p[2], p[1], p[0]));
      }
    return out;
  }
  // A plain window of another client over part of the screen.
  Window cover(int x, int y, int w, int h) {
    Window c = XCreateSimpleWindow(d, root, x, y, unsigned(w), unsigned(h), 0, 0, 0xFFFFFF);
    XSetWindowAttributes a;
    a.override_redirect = True;
    XChangeWindowAttributes(d, c, CWOverrideRedirect, &a);
    XMapRaised(d, c);
    XSync(d, False);
    pause(50);
    return c;
  }
  static unsigned long rgbof(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }
  const unsigned long desktopcolour =
      rgbof(unsigned(getrvalue(cldesktop)), unsigned(getgvalue(cldesktop)), unsigned(getbvalue(cldesktop)));

  Display* d = nullptr;
  Window root = 0;
};

TEST_F(desktoppicture, IsTheRootWallpaperBeneathEvenWhereAWindowCoversIt) {
  ASSERT_EQ(sh("hsetroot -add '#ff0000' -add '#0000ff' -gradient 0 -add '#00ff00' -add '#000000' -gradient 90 "
               ">/dev/null 2>&1"),
            0);
  XSync(d, False);
  // Where nothing covers the root, the server shows the wallpaper: the reference.
  std::vector<unsigned long> expected;
  for (int y = 300; y < 340; ++y)
    for (int x = 200; x < 260; ++x) expected.push_back(pixelat(d, root, x, y));
  ASSERT_NE(expected.front(), expected.back()) << "the gradient should vary";
  Window c = cover(190, 290, 100, 80);
  EXPECT_EQ(picture(200, 300, 60, 40), expected);
  EXPECT_EQ(picture(200, 300, 60, 40, 24), expected);
  XDestroyWindow(d, c);
}

TEST_F(desktoppicture, ANewWallpaperGivesTheNewPicture) {
  ASSERT_EQ(sh("hsetroot -solid '#123456' >/dev/null 2>&1"), 0);
  EXPECT_EQ(picture(10, 10, 4, 4), std::vector<unsigned long>(16, 0x123456));
  ASSERT_EQ(sh("hsetroot -solid '#654321' >/dev/null 2>&1"), 0);
  EXPECT_EQ(picture(10, 10, 4, 4), std::vector<unsigned long>(16, 0x654321));
}

TEST_F(desktoppicture, OffTheWallpaperAndWithoutOneIsTheDesktopColour) {
  ASSERT_EQ(sh("hsetroot -solid '#123456' >/dev/null 2>&1"), 0);
  int w = DisplayWidth(d, DefaultScreen(d));
  auto p = picture(w - 2, 0, 4, 1);
  EXPECT_EQ(p, (std::vector<unsigned long>{0x123456, 0x123456, desktopcolour, desktopcolour}));
  deleterootpixmap(d);
  EXPECT_EQ(picture(10, 10, 2, 2), std::vector<unsigned long>(4, desktopcolour));
}

TEST_F(desktoppicture, AWallpaperPixmapFreedBeforeItIsReadGivesTheDesktopColour) {
  Pixmap p = XCreatePixmap(d, root, 64, 64, unsigned(DefaultDepth(d, DefaultScreen(d))));
  Atom pixmap = XA_PIXMAP;
  for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
    XChangeProperty(d, root, XInternAtom(d, name, False), pixmap, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&p), 1);
  XFreePixmap(d, p);
  XSync(d, False);
  EXPECT_EQ(picture(10, 10, 2, 2), std::vector<unsigned long>(4, desktopcolour));
  // A property of the wrong kind is no wallpaper either.
  long junk = 12345;
  XChangeProperty(d, root, XInternAtom(d, "_XROOTPMAP_ID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&junk), 1);
  XSync(d, False);
  EXPECT_EQ(picture(10, 10, 2, 2), std::vector<unsigned long>(4, desktopcolour));
  deleterootpixmap(d);
}

TEST_F(desktoppicture, WallpapersReplacedWhileTheyAreReadNeverEndTheProgram) {
  // Another client sets wallpaper after wallpaper, freeing each old pixmap.
  pid_t setter = fork();
  if (setter == 0) {
    for (int i = 0; i < 40; ++i)
      std::system(i % 2 ? "hsetroot -solid '#f0f0f0' >/dev/null 2>&1" : "hsetroot -solid '#101010' >/dev/null 2>&1");
    _exit(0);
  }
  ASSERT_GT(setter, 0);
  int reads = 0;
  while (waitpid(setter, nullptr, WNOHANG) == 0) {
    for (unsigned long c : picture(0, 0, 64, 64))
      ASSERT_TRUE(c == 0x101010 || c == 0xF0F0F0 || c == desktopcolour) << std::hex << c;
    ++reads;
  }
  EXPECT_GT(reads, 0);
  EXPECT_EQ(picture(0, 0, 1, 1).front(), 0xF0F0F0ul);
}

TEST_F(desktoppicture, ADesktopWindowsOwnPictureEvenWhereAWindowCoversIt) {
  deleterootpixmap(d);
  tdesktopwindow desktop;
  desktop.pump();
  // The desktop's picture once, while nothing covers it, as at a start.
  ASSERT_EQ(picture(0, 0, 1, 1).front(), tdesktopwindow::stripe(0));
  Window c = cover(100, 100, 200, 100);
  desktop.pump(100);
  ASSERT_EQ(pixelat(d, root, 150, 150), 0xFFFFFFul) << "the cover should be on screen";
  auto p = picture(110, 120, 160, 8);
  for (int x = 0; x < 160; ++x) EXPECT_EQ(p[std::size_t(x)], tdesktopwindow::stripe(110 + x)) << x;
  // Without the window manager's stacking list every window is asked.
  XDeleteProperty(d, root, XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False));
  XSync(d, False);
  p = picture(110, 120, 160, 8);
  for (int x = 0; x < 160; x += 7) EXPECT_EQ(p[std::size_t(x)], tdesktopwindow::stripe(110 + x)) << x;
  XDestroyWindow(d, c);
}

}  // namespace
