// The about dialog on a real X server with openbox: it opens decorated with its
// caption and icon, FLTK draws its texts in their colours, the main window's
// timers keep running in its modal loop, and Enter, Escape and the window
// manager's close each end it. Family messages to the main window get through.
#include "xdialog.h"

#include <ctime>

#include "dialogs/_versionform.h"
#include "dialogs/programicon.h"
#include "dialogs/versiondialog.h"
#include "platform/ui/scale.h"
#include "platform/ui/timer.h"

namespace {
// Stands for the main window: counts the family messages that reach it.
struct tmainstandin : tform {
  using tform::tform;
  int loglines = 0;
  std::intptr_t WndProc(unsigned msg, std::uintptr_t w, std::intptr_t l) override {
    if (msg == 1693) ++loglines;
    return tform::WndProc(msg, w, l);
  }
};

enum tender { byenter, byescape, byclose };

struct tseen {
  bool opened = false, framed = false;
  std::string caption, xprop, names;
  int bluepixels = 0, darkpixels = 0;
  int ticksatopen = 0;
};
}  // namespace

TEST_F(XDialogs, AboutOpensWithTextsAndIconAndEndsOnEnterEscapeAndClose) {
  application()->setIcon(programicon());
  for (tender ender : {byenter, byescape, byclose}) {
    SCOPED_TRACE(ender);
    tversiondialog dialog(nullptr);
    dialog.setApplicationTitle("Quellix");
    dialog.setProjectTitle("Harbour");
    dialog.setVersionValue("1.2");
    dialog.setBuildDateValue("Build 2026-12-21");

    tmainstandin mainform(nullptr);
    mainform.AfterConstruction();
    auto sendfamily = [&] {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = Window(mainform.Handle());
      e.xclient.message_type = XInternAtom(d, "_VANTOR_MESSAGE", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = 1693;
      XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
      XFlush(d);
    };
    int ticks = 0;
    ttimer fast(nullptr);
    fast.setInterval(33);
    fast.OnTimer = [&](tobject*) { ++ticks; };

    tseen seen;
    int looks = 0;
    ttimer watch(nullptr);
    watch.setInterval(50);
    watch.OnTimer = [&](tobject*) {
      Tversionform* f = dialog.versionform();
      if (!f) return;
      Window w = Window(f->Handle());
      if (++looks > 100) {
        f->setModalResult(mrAbort);  // never ended by the user's key: give up
        return;
      }
      if (!viewable(w) || parentof(w) == DefaultRootWindow(d) || looks < 6) return;
      if (!seen.opened) {
        seen.opened = true;
        seen.ticksatopen = ticks;
        seen.framed = true;
        seen.caption = property(w, "_NET_WM_NAME");
        seen.xprop = run("xprop -id " + std::to_string(w) + " _NET_WM_ICON");
        seen.names = run("xprop -id " + std::to_string(w) + " WM_NAME WM_ICON_NAME");
        trect b = f->builddatelabel->BoundsRect();
        seen.bluepixels = countpixels(w, b.left, b.top, b.width(), b.height(), [](unsigned long p) {
          return (p & 0xFF) > 160 && ((p >> 8) & 0xFF) < 100 && (p >> 16) < 100;
        });
        trect e = f->applicationnameedit->BoundsRect();
        // Text pixels: dark on the grey face, or white where the focused edit shows its text selected.
        seen.darkpixels = countpixels(w, e.left + 3, e.top + 3, e.width() - 6, e.height() - 6, [](unsigned long p) {
          unsigned r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
          return (r < 80 && g < 80 && b < 80) || (r > 220 && g > 220 && b > 220);
        });
        if (ender == byenter) screenshot("about");
        sendfamily();
        return;
      }
      // Time enough for the timers to show they run, then the user ends it.
      if (ticks < seen.ticksatopen + 5) return;
      if (ender == byenter) sendkey(w, XK_Return);
      if (ender == byescape) sendkey(w, XK_Escape);
      if (ender == byclose) sendclose(w);
    };
    std::clock_t cpu0 = std::clock();
    auto wall0 = std::chrono::steady_clock::now();
    dialog.Execute();
    double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    // The modal loop sleeps between events: a loop that spins would use a whole core.
    EXPECT_LT(cpu, wall * 0.5) << "cpu " << cpu << " s in " << wall << " s";
    EXPECT_LT(looks, 100) << "the dialog did not end";
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.caption, "バージョン情報 - About");
    // The old properties too, in an encoding that holds Japanese (STRING is Latin-1).
    EXPECT_NE(seen.names.find("WM_NAME(COMPOUND_TEXT) = \"バージョン情報 - About\""), std::string::npos) << seen.names;
    EXPECT_NE(seen.names.find("WM_ICON_NAME(COMPOUND_TEXT) = \"バージョン情報 - About\""), std::string::npos)
        << seen.names;
    EXPECT_NE(seen.xprop.find("16 x 16"), std::string::npos) << seen.xprop.substr(0, 200);
    EXPECT_NE(seen.xprop.find("32 x 32"), std::string::npos) << seen.xprop.substr(0, 200);
    EXPECT_GT(seen.bluepixels, 10) << "the build line is drawn in blue";
    EXPECT_GT(seen.darkpixels, 10) << "the title and version are drawn in the edit";
    EXPECT_GE(ticks, seen.ticksatopen + 5);
    EXPECT_EQ(mainform.loglines, 1) << "a family message sent while the dialog was open";
    EXPECT_EQ(dialog.versionform(), nullptr);
    pump(100);  // the window frees itself from the loop
  }
  application()->setIcon(ticon{});
}

// On a screen of twice the dots per inch the icon is drawn afresh at 64 pixels, not its
// 32-pixel picture doubled: its place on the screen holds exactly the 64-pixel rendering.
TEST_F(XDialogs, AtScaleTwoTheAboutIconIsTheSixtyFourPixelRendering) {
  setdisplayscale(2);
  struct tback {
    ~tback() {
      setdisplayscale(1);
      application()->setIcon(ticon{});
    }
  } back;
  application()->setIcon(programicon());
  tversiondialog dialog(nullptr);
  dialog.setApplicationTitle("Quellix");
  dialog.setVersionValue("1.2");
  dialog.setProjectTitle("Harbour");
  dialog.setBuildDateValue("Build 2026-12-21");
  const ticonimage want = renderprogramicon(64);
  int same = -1, opaque = 0, looks = 0;
  int areaw = 0, areah = 0;
  ttimer watch(nullptr);
  watch.setInterval(50);
  watch.OnTimer = [&](tobject*) {
    Tversionform* f = dialog.versionform();
    if (!f) return;
    Window w = Window(f->Handle());
    if (++looks > 100) {
      f->setModalResult(mrAbort);
      return;
    }
    if (!viewable(w) || parentof(w) == DefaultRootWindow(d) || looks < 6 || same >= 0) return;
    trect c = f->ClientArea(), b = f->IconImage->BoundsRect();
    areaw = 2 * b.width();
    areah = 2 * b.height();
    XImage* img = XGetImage(d, w, 2 * (c.left + b.left), 2 * (c.top + b.top), 64, 64, AllPlanes, ZPixmap);
    if (!img) return;
    same = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        std::uint32_t p = want.pixel(x, y);
        if ((p >> 24) != 0xFF) continue;  // the see-through corners show the face beneath
        ++opaque;
        if ((XGetPixel(img, x, y) & 0xFFFFFF) == (p & 0xFFFFFF)) ++same;
      }
    XDestroyImage(img);
    screenshot("about-scale2");
    sendkey(w, XK_Return);
  };
  dialog.Execute();
  EXPECT_LT(looks, 100) << "the dialog did not end";
  EXPECT_EQ(areaw, 64);
  EXPECT_GE(areah, 64);
  EXPECT_EQ(opaque, 64 * 64 - 4);
  EXPECT_EQ(same, opaque);
}
