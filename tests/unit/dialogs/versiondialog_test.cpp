// The about component and its window without a screen: the texts it shows,
// the layout and fonts, the keys and closes that end it, one window at a time,
// timers running while it is open; and the program's icon.
#include "dialogs/versiondialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "dialogs/_versionform.h"
#include "dialogs/programicon.h"
#include "platform/fake/fakedesktop.h"
#include "platform/fake/fakescreen.h"
#include "platform/fake/headlesswidgets.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/graphics/pngwriter.h"
#include "platform/ui/application.h"
#include "platform/ui/timer.h"

namespace {
class About : public ::testing::Test {
 protected:
  void SetUp() override {
    useheadlessforms();
    dialog.setApplicationTitle("Quellix");
    dialog.setProjectTitle("Harbour");
    dialog.setVersionValue("1.2");
    dialog.setBuildDateValue("Build 2026-12-21");
  }
  // Runs Execute; inside its modal loop, look() sees the window, then key ends it.
  void execute(const std::function<void(Tversionform*)>& look, int key = vk::Escape) {
    // Queued before Execute, because Execute does not return until the window has closed; the
    // modal loop then runs this callback.
    loop.post([this, look, key] {
      Tversionform* f = dialog.versionform();
      ASSERT_NE(f, nullptr);
      if (look) look(f);
      f->injectkey(true, key, 0);
    });
    dialog.Execute();
  }
  tmanualloop loop;
  tfakescreen screen;
  tfakedesktop desk;
  // Declared last, so it is constructed after the loop, screen and desktop fakes and destroyed
  // before them.
  tversiondialog dialog{nullptr};
};

// With the main window on the second monitor, the dialog opens in that monitor's middle.
TEST_F(About, OpensInTheMiddleOfTheMainWindowsMonitor) {
  // Each pair is a monitor's whole area, then its work area. The second work area starts at 40, so
  // its middle would be at height 620, while the expected middle of the whole monitor is 600.
  desk.screens = {{{0, 0, 1280, 800}, {0, 0, 1280, 770}}, {{1280, 0, 1920, 1200}, {1280, 40, 1920, 1200}}};
  struct {
    int mainleft;
    trect monitor;
  } cases[] = {{-1, {0, 0, 1280, 800}}, {100, {0, 0, 1280, 800}}, {1500, {1280, 0, 1920, 1200}}};
  // A mainleft of -1 means no main window, and the first monitor is expected. At 1500 the
  // 200-pixel-wide window spans 1500 to 1700, wholly on the second monitor.
  for (auto c : cases) {
    SCOPED_TRACE(c.mainleft);
    // Declared outside the if so that the main window lives through execute, yet is gone before
    // the next case.
    std::unique_ptr<tform> main;
    if (c.mainleft >= 0) {
      main = std::make_unique<tform>(nullptr);
      main->SetBounds(c.mainleft, 10, 200, 40);
      application()->CreateForm(main.get());
    }
    execute([&](Tversionform* f) {
      EXPECT_EQ(f->Left(), c.monitor.left + (c.monitor.width() - f->Width()) / 2);
      EXPECT_EQ(f->Top(), c.monitor.top + (c.monitor.height() - f->Height()) / 2);
    });
  }
}

TEST_F(About, ShowsTheComponentsTextsInTheirPlaces) {
  execute([](Tversionform* f) {
    EXPECT_EQ(f->name(), "versionform");
    EXPECT_EQ(f->Caption(), "バージョン情報 - About");
    EXPECT_EQ(f->ClientWidth(), 379);
    EXPECT_EQ(f->ClientHeight(), 145);
    EXPECT_TRUE(f->Modal());
    EXPECT_TRUE(f->KeyPreview);
    // Centred on the screen, not on its work area (770 pixels high).
    EXPECT_EQ(f->Left(), (1280 - f->Width()) / 2);
    EXPECT_EQ(f->Top(), (800 - f->Height()) / 2);

    EXPECT_EQ(f->applicationnameedit->Text(), "Quellix 1.2.");
    EXPECT_TRUE(f->applicationnameedit->ReadOnly());
    EXPECT_EQ(f->applicationnameedit->Color(), clBtnFace);
    EXPECT_EQ(f->projectnamelabel->Caption(), "Code Name - Harbour.");
    EXPECT_EQ(f->builddatelabel->Caption(), "Build 2026-12-21");
    EXPECT_EQ(f->builddatelabel->Font().Color(), clBlue);
    EXPECT_EQ(f->projectnamelabel->Font().Color(), clBlack);
    EXPECT_EQ(f->Label1->Caption(), versionformsystemsline);

    // The numbers are left, top, right and bottom, so the icon's box is 32 wide and 33 high.
    EXPECT_EQ(f->IconImage->BoundsRect(), (trect{17, 16, 49, 49}));
    EXPECT_EQ(f->applicationnameedit->BoundsRect(), (trect{64, 16, 353, 38}));
    // For the labels only the corner is pinned; their right edge is merely held to the client
    // width below.
    EXPECT_EQ(f->projectnamelabel->BoundsRect().left, 64);
    EXPECT_EQ(f->projectnamelabel->BoundsRect().top, 40);
    EXPECT_EQ(f->builddatelabel->BoundsRect().top, 56);
    EXPECT_EQ(f->Label1->BoundsRect().top, 72);
    // Every line fits in the window.
    for (twidget* w : {static_cast<twidget*>(f->projectnamelabel), static_cast<twidget*>(f->builddatelabel),
                       static_cast<twidget*>(f->Label1)})
      EXPECT_LE(w->BoundsRect().right, f->ClientWidth()) << w->Caption();

    // The fonts as matched on this system.
    theadlesspeer* edit = theadlesspeer::of(f->applicationnameedit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->fontfamily, "Liberation Sans");
    EXPECT_EQ(edit->fontsize, 11);
    EXPECT_EQ(f->Font().FaceFamily(), "IPAPGothic");
    EXPECT_EQ(f->Font().Height(), -12);

    // The application's icon, as picture and as window icon.
    EXPECT_EQ(f->IconImage->Picture().width, 32);
    EXPECT_EQ(f->IconImage->Picture().pixels, programicon().Image(32)->pixels);
    auto* w = theadlesswindow::of(f->Handle());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->icon, programicon());
    EXPECT_TRUE(w->visible);
  });
  // Once Execute has returned, the component no longer points to the window.
  EXPECT_EQ(dialog.versionform(), nullptr);
}

TEST_F(About, AnEmptyVersionStillEndsWithTheFullStop) {
  dialog.setVersionValue("");
  // Only the version drops out of the line; the space before it stays, hence "Quellix ." and not
  // "Quellix.".
  execute([](Tversionform* f) { EXPECT_EQ(f->applicationnameedit->Text(), "Quellix ."); });
}

TEST_F(About, EnterEscapeAndTheCloseEndItAndFreeTheWindow) {
  int before = application()->componentcount();
  // The 0 stands for closing the window itself instead of pressing a key.
  for (int key : {vk::Return, vk::Escape, 0}) {
    int result = -1;
    loop.post([&] {
      Tversionform* f = dialog.versionform();
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(application()->componentcount(), before + 1);
      f->injectkey(true, 'A', 0);  // other keys pass on
      EXPECT_TRUE(f->Modal());
      if (key)
        f->injectkey(true, key, 0);
      else
        f->injectclose();
      // Read at once, while the window still exists; the checks after Execute use this copy.
      result = f->ModalResult();
    });
    dialog.Execute();
    // Escape counts as mrOk just like Return; only closing the window gives mrCancel.
    EXPECT_EQ(result, key ? mrOk : mrCancel) << key;
    // The window is freed by a later message, not inside Execute, so the count is compared only
    // after the queue has been worked off.
    loop.processmessages();
    EXPECT_EQ(application()->componentcount(), before) << "window freed after key " << key;
  }
}

TEST_F(About, OneWindowAtATimeAndANewOneForEachExecute) {
  hwnd first = 0;
  execute([&](Tversionform* f) {
    first = f->Handle();
    // This nested call has to return at once: the key that ends the outer loop is injected only
    // after this callback.
    dialog.Execute();  // reached again from the main window's menu: no second window
    EXPECT_EQ(dialog.versionform(), f);
  });
  // Lets the first window be freed before the second is opened.
  loop.processmessages();
  execute([&](Tversionform* f) { EXPECT_NE(f->Handle(), first); });
}

TEST_F(About, TheMainWindowsTimersRunWhileItIsOpen) {
  ttimer fast(nullptr);
  fast.setInterval(33);
  int ticks = 0;
  fast.OnTimer = [&](tobject*) {
    // No key is posted here, so the timer is the only thing that ends the dialog: if ticks stopped
    // during the modal loop, Execute would not return. The count of exactly 30 also shows that no
    // tick follows the closing key.
    if (++ticks == 30) dialog.versionform()->injectkey(true, vk::Return, 0);
  };
  dialog.Execute();
  EXPECT_EQ(ticks, 30);
}

TEST_F(About, GivesTheWindowFrameworkItsTitleVersionAndSmallIcon) {
  // Read through the base class, the view that the window framework has of the component.
  const taboutinfo& info = dialog;
  EXPECT_EQ(info.ApplicationTitle(), "Quellix");
  EXPECT_EQ(info.VersionValue(), "1.2");
  EXPECT_EQ(info.SmallIcon().width, 16);
  EXPECT_EQ(info.SmallIcon().pixels, programicon().Image(16)->pixels);
  // 16 x 16 makes 256 pixels, each opaque green with alpha in the top byte.
  ticonimage other{16, 16, std::vector<std::uint32_t>(256, 0xFF00FF00u)};
  dialog.setSmallIcon(other);
  other.pixels[0] = 0;  // the component keeps its own copy
  EXPECT_EQ(info.SmallIcon().pixels[0], 0xFF00FF00u);
}

TEST(ProgramIcon, AGaugePictureAtEverySizeWithSeeThroughCorners) {
  for (int size : {16, 22, 32, 48, 64}) {
    ticonimage im = renderprogramicon(size);
    ASSERT_EQ(im.width, size);
    ASSERT_EQ(im.height, size);
    // The top byte is alpha: 0 is fully transparent, 0xFF fully opaque.
    EXPECT_EQ(im.pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(im.pixel(size - 1, size - 1) >> 24, 0u);
    EXPECT_EQ(im.pixel(size / 2, size / 2) >> 24, 0xFFu);
    // The gauge runs from a darker blue on the left to a lighter one on the right.
    int y = size * 20 / 32;
    // The sample points are laid out on a 32-pixel grid and scaled with integer division: at size
    // 48 they are x 9 and x 30 on row 30, at size 22 x 4 and x 13 on row 13.
    std::uint32_t l = im.pixel(size * 6 / 32, y), r = im.pixel(size * 20 / 32, y);
    EXPECT_GT(l & 0xFF, 150u) << size;                // blue
    EXPECT_LT((l >> 8) & 0xFF, (r >> 8) & 0xFF) << size;  // greener towards the right
  }
  ASSERT_EQ(programicon().images.size(), 2u);
  EXPECT_EQ(programicon().Image(16)->width, 16);
  EXPECT_EQ(programicon().Image(32)->width, 32);
  // With only 16 and 32 held, a request for 20 gets the larger picture, although 16 is nearer.
  EXPECT_EQ(programicon().Image(20)->width, 32);
}

// Reads back the PNG's pixels: stored deflate blocks inside one IDAT.
TEST(ProgramIcon, PngFilesHoldThePixelsExactly) {
  ticonimage im = renderprogramicon(24);
  std::vector<std::uint8_t> png = encodepng(im);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // PNG stores its numbers with the highest byte first.
  auto be32 = [&](std::size_t at) {
    return std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 | std::uint32_t(png[at + 2]) << 8 | png[at + 3];
  };
  // Offset 16 is the 8-byte signature plus the chunk's 4-byte length and 4-byte type; the height
  // follows at 20.
  EXPECT_EQ(be32(16), 24u);  // width in IHDR
  EXPECT_EQ(be32(20), 24u);
  // Signature 8, then IHDR with 12 bytes of length, type and checksum around 13 of data: IDAT
  // starts at 33.
  std::size_t idat = 8 + 12 + 13;
  ASSERT_EQ(std::string(png.begin() + std::ptrdiff_t(idat + 4), png.begin() + std::ptrdiff_t(idat + 8)), "IDAT");
  std::size_t p = idat + 8 + 2;  // zlib header
  std::vector<std::uint8_t> raw;
  // A stored block is a flag byte whose lowest bit marks the last block, a 2-byte length with the
  // low byte first, the length's complement, then the data. That is why the data starts at p + 5.
  // Compressed blocks could not be read this way.
  for (bool last = false; !last;) {
    last = png[p] & 1;
    std::size_t n = png[p + 1] | std::size_t(png[p + 2]) << 8;
    raw.insert(raw.end(), png.begin() + std::ptrdiff_t(p + 5), png.begin() + std::ptrdiff_t(p + 5 + n));
    p += 5 + n;
  }
  // Each row is a filter byte and 24 pixels of 4 bytes, 97 in all, so 2328 for the picture.
  ASSERT_EQ(raw.size(), 24u * (24 * 4 + 1));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      // The extra 1 skips the row's filter byte: pixel (2, 1) starts at 97 + 1 + 8 = 106.
      const std::uint8_t* q = &raw[std::size_t(y) * (24 * 4 + 1) + 1 + std::size_t(x) * 4];
      // The file holds red, green, blue, alpha; the picture packs alpha on top, so the bytes are
      // reordered before comparing.
      std::uint32_t argb = std::uint32_t(q[3]) << 24 | std::uint32_t(q[0]) << 16 | std::uint32_t(q[1]) << 8 | q[2];
      ASSERT_EQ(argb, im.pixel(x, y)) << x << "," << y;
    }
  // The closing chunk has no data, so the file ends with its type and a 4-byte checksum.
  EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}
}  // namespace
