// tbitmapex and tcanvasex: sizes, pixels, copy on write, progress, drawing,
// exchange with the platform bitmap and the clipboard.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "platform/graphics/clipboard.h"
#include "surface/bitmapex.h"

namespace {

TEST(Bitmapex, NewBitmapIsOneByOneEightBits) {
  tbitmapex b;
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Height(), 1);
  EXPECT_EQ(b.BitCount(), 8);
  EXPECT_EQ(b.PixelFormat(), pf8Bit);
  EXPECT_FALSE(b.Empty());
  EXPECT_EQ(b.ClipboardFormat(), 8);
}

// The three setters each change something and so report three changes; repeating the same values
// reports none.
TEST(Bitmapex, ResizingMakesBlankImages) {
  tbitmapex b;
  int changes = 0;
  b.OnChange = [&](tobject*) { ++changes; };
  b.SetBitCount(24);
  b.SetWidth(100);
  b.SetHeight(30);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(b.BitCount(), 24);
  // A row of 100 pixels at three bytes is 300 bytes, already a multiple of four, so no padding is
  // added.
  EXPECT_EQ(b.ImageSize(), 30 * 300);
  for (int i = 0; i < b.ImageSize(); ++i) ASSERT_EQ(b.Bits()[i], 0);
  b.SetWidth(100);
  b.SetHeight(30);
  b.SetBitCount(24);
  EXPECT_EQ(changes, 3);

  // A negative height asks for rows stored from the top. Height() gives the size without the sign,
  // while the header keeps it.
  b.SetHeight(-20);
  EXPECT_EQ(b.Height(), 20);
  EXPECT_EQ(b.InternalDIB->descriptor.Header.biHeight, -20);
  b.SetWidth(7);  // always bottom-up
  EXPECT_EQ(b.InternalDIB->descriptor.Header.biHeight, 20);

  b.SetBitCount(4);
  EXPECT_EQ(b.InternalDIB->descriptor.Header.biClrUsed, 16u);
}

TEST(Bitmapex, BadParametersRaise) {
  tbitmapex b;
  // Runs one bad call and fails the test if nothing is thrown. An exception of another type is not
  // caught here and fails the test as well.
  auto expectpara = [](auto fn) {
    try {
      fn();
      ADD_FAILURE();
    } catch (const EtbitmapexInvalidDIBPara& e) {
      EXPECT_STREQ(e.what(), "encounted error.");
    }
  };
  expectpara([&] { b.SetWidth(0); });
  expectpara([&] { b.SetWidth(-5); });
  expectpara([&] { b.SetHeight(0); });
  expectpara([&] { b.SetBitCount(16); });
  // A refused value must leave the old size in place.
  EXPECT_EQ(b.Width(), 1);
}

// Coordinates count from the top row whichever way the rows are stored. Three 24-bit pixels take 9
// bytes, padded to 12, so Bits() + 12 is the second stored row. That is the top row of a bottom-up
// image and the bottom row of a top-down one. Within a pixel the bytes run blue, green, red, so
// rgb(1, 2, 3) is stored as 3, 2, 1.
TEST(Bitmapex, PixelsAreAddressedFromTheTop) {
  for (bool topdown : {false, true}) {
    tbitmapex b;
    b.SetBitCount(24);
    b.SetWidth(3);
    b.SetHeight(topdown ? -2 : 2);
    b.SetPixel(0, 0, rgb(1, 2, 3));
    const std::uint8_t* first = b.Bits();
    const std::uint8_t* last = b.Bits() + 12;
    const std::uint8_t* row0 = topdown ? first : last;
    EXPECT_EQ(row0[0], 3);
    EXPECT_EQ(row0[1], 2);
    EXPECT_EQ(row0[2], 1);
    EXPECT_EQ(b.GetPixel(0, 0), rgb(1, 2, 3));
  }
  // Values too wide for the format lose their upper bits: 5 becomes 1 at one bit, and 0x1A becomes
  // 0xA at four. The leftmost pixel sits in the highest bits, so x = 3 at one bit sets bit 4,
  // which is 0x10. At four bits x = 0 fills the upper half of the byte and x = 1 the lower half.
  struct {
    int bc;
    std::uint32_t value, readback;
    int x;
    std::uint8_t byte;
  } cases[] = {{1, 5, 1, 3, 0x10}, {4, 0x1A, 0xA, 0, 0xA0}, {4, 0x7, 0x7, 1, 0x07}, {8, 200, 200, 2, 200}};
  for (auto c : cases) {
    tbitmapex b;
    b.SetBitCount(c.bc);
    b.SetWidth(8);
    b.SetPixel(c.x, 0, c.value);
    EXPECT_EQ(b.GetPixel(c.x, 0), c.readback);
    EXPECT_EQ(b.Bits()[c.x * c.bc / 8], c.byte) << c.bc;
  }
}

TEST(Bitmapex, PixelErrors) {
  tbitmapex b;
  b.SetWidth(4);
  // With a width of 4 and a height of 1, the last valid position is (3, 0).
  EXPECT_THROW(b.GetPixel(4, 0), EtbitmapexPixelPositionRange);
  EXPECT_THROW(b.GetPixel(0, 1), EtbitmapexPixelPositionRange);
  EXPECT_THROW(b.SetPixel(-1, 0, 0), EtbitmapexPixelPositionRange);
  tbitmapex r;
  r.SetWidth(64);
  r.SetHeight(2);
  r.SetPixelFormat(pf8BitRLE);
  // The position is valid here; it is the run-length format that has no directly addressable
  // pixels.
  EXPECT_THROW(r.GetPixel(0, 0), EtbitmapexBadDIBType);
}

TEST(Bitmapex, AssignSharesUntilWritten) {
  tbitmapex a, b;
  a.SetBitCount(24);
  a.SetWidth(4);
  a.SetPixel(1, 0, clRed);
  a.HighQuality = true;
  a.MaskColor = clLime;
  int changes = 0;
  b.OnChange = [&](tobject*) { ++changes; };
  // Assign shares the pixel store and copies the quality flag and mask colour, without reporting a
  // change.
  b.Assign(&a);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(a.InternalDIB, b.InternalDIB);
  EXPECT_EQ(a.InternalDIB->RefCount, 2);
  EXPECT_TRUE(b.HighQuality);
  EXPECT_EQ(b.MaskColor, clLime);
  // The first write gives b a store of its own, so the count on a's store drops back to 1 and its
  // red pixel survives.
  b.SetPixel(1, 0, clBlue);
  EXPECT_NE(a.InternalDIB, b.InternalDIB);
  EXPECT_EQ(a.InternalDIB->RefCount, 1);
  EXPECT_EQ(a.GetPixel(1, 0), clRed);
  EXPECT_EQ(b.GetPixel(1, 0), clBlue);
  // Assigning a bitmap to itself must neither free the store nor count it twice.
  b.Assign(&b);
  EXPECT_EQ(b.InternalDIB->RefCount, 1);
  {
    // The inner scope shows that a destroyed bitmap gives back its share of the store.
    tbitmapex c;
    c.Assign(&a);
    EXPECT_EQ(a.InternalDIB->RefCount, 2);
  }
  EXPECT_EQ(a.InternalDIB->RefCount, 1);
  // Assigning null returns the bitmap to the state of a newly made one.
  b.Assign(nullptr);
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.BitCount(), 8);
}

TEST(Bitmapex, ReductionReportsProgress) {
  tbitmapex b;
  b.SetBitCount(24);
  b.SetWidth(16);
  b.SetHeight(16);
  std::mt19937 rng(3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) b.SetPixel(x, y, rng() & 0xFFFFFF);
  std::vector<std::pair<int, int>> events;  // stage, percent
  std::string message;
  trect rect;
  b.OnProgress = [&](tobject* sender, tprogressstage stage, std::uint8_t percent, bool redraw, const trect& r,
                     const std::string& msg) {
    EXPECT_EQ(sender, &b);
    // The redraw flag is expected with the final event alone.
    EXPECT_EQ(redraw, stage == psEnding);
    events.push_back({stage, percent});
    message = msg;
    rect = r;
  };
  int changes = 0;
  b.OnChange = [&](tobject*) { ++changes; };
  b.SetPixelFormat(pf8Bit);
  // A reduction to 8 bits has 256 steps: one starting event, 255 running events and one ending
  // event make 257. Running event i reports i * 100 / 256 in whole numbers, so the first gives 0
  // and the last gives 99; only the ending event says 100.
  ASSERT_EQ(events.size(), 257u);
  EXPECT_EQ(events.front(), (std::pair<int, int>{psStarting, 0}));
  EXPECT_EQ(events[1], (std::pair<int, int>{psRunning, 0}));
  EXPECT_EQ(events[255], (std::pair<int, int>{psRunning, 255 * 100 / 256}));
  EXPECT_EQ(events.back(), (std::pair<int, int>{psEnding, 100}));
  EXPECT_EQ(message, "PixelFormat 24Bit -> 8Bit");
  EXPECT_EQ(rect, (trect{0, 0, 16, 16}));
  EXPECT_EQ(changes, 1);

  events.clear();
  b.SetPixelFormat(pf24Bit);  // no reduction: no events
  EXPECT_TRUE(events.empty());
  b.SetPixelFormat(pf4Bit);
  // Sixteen steps this time: one starting, fifteen running and one ending event.
  EXPECT_EQ(events.size(), 17u);
  EXPECT_EQ(message, "PixelFormat 24Bit -> 4Bit");
}

// Random pixels cannot be run-length encoded, so the conversion raises. The progress still gets
// its one ending event, so a display that was opened can be closed, but no change is reported. The
// bitmap has already left the shared store by then and keeps the 24-bit pixels in its own.
TEST(Bitmapex, FailedConversionKeepsTheImageUnshared) {
  tbitmapex a, b;
  a.SetBitCount(24);
  a.SetWidth(8);
  a.SetHeight(8);
  std::mt19937 rng(9);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) a.SetPixel(x, y, rng() & 0xFFFFFF);
  b.Assign(&a);
  int endings = 0, changes = 0;
  b.OnProgress = [&](tobject*, tprogressstage s, std::uint8_t, bool, const trect&, const std::string&) {
    endings += s == psEnding;
  };
  b.OnChange = [&](tobject*) { ++changes; };
  EXPECT_THROW(b.SetPixelFormat(pf8BitRLE), EtbitmapexCompressionFailed);
  EXPECT_EQ(endings, 1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(b.PixelFormat(), pf24Bit);
  EXPECT_NE(a.InternalDIB, b.InternalDIB);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(b.GetPixel(x, 3), a.GetPixel(x, 3));
}

TEST(Bitmapex, StreamsAndClipboard) {
  tbitmapex a;
  a.SetBitCount(4);
  a.SetWidth(5);
  a.SetHeight(3);
  // The last column of the last row, so a wrong row order or row length would show up in the
  // copies.
  a.SetPixel(4, 2, 9);
  std::stringstream s;
  a.SaveToStream(s);
  tbitmapex b;
  int changes = 0;
  b.OnChange = [&](tobject*) { ++changes; };
  b.LoadFromStream(s);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.GetPixel(4, 2), 9u);

  unsigned format = 0;
  hglobal data;
  // A real palette goes in so that the test can see it replaced: the colours travel inside the DIB
  // block, and the palette comes back null.
  hpalette pal = CreatePalette(nullptr, 0);
  a.SaveToClipboardFormat(format, data, pal);
  EXPECT_EQ(format, 8u);
  EXPECT_FALSE(pal);
  ASSERT_TRUE(data);
  tbitmapex c;
  c.LoadFromClipboardFormat(8, data, nullptr);
  EXPECT_EQ(c.GetPixel(4, 2), 9u);
  // Both an unsupported format number and a missing block are refused with an exception, unlike
  // the unreadable block further down.
  EXPECT_THROW(c.LoadFromClipboardFormat(2, data, nullptr), EInvalidGraphic);
  EXPECT_THROW(c.LoadFromClipboardFormat(8, nullptr, nullptr), EInvalidGraphic);
  // A block that is no DIB leaves a blank bitmap.
  hglobal junk = tglobalmemory::Alloc(10);
  c.LoadFromClipboardFormat(8, junk, nullptr);
  EXPECT_EQ(c.Width(), 1);

  Clipboard().Open();
  Clipboard().SetAsHandle(CF_DIB, data);
  Clipboard().Close();
  tbitmapex d;
  d.Assign(&Clipboard());
  // Assign opens the clipboard for itself and must close it again, or other programs would be
  // locked out.
  EXPECT_FALSE(Clipboard().IsOpen());
  EXPECT_EQ(d.Width(), 5);
  EXPECT_EQ(d.GetPixel(4, 2), 9u);

  EXPECT_TRUE(FindFileFormat("dib"));
  EXPECT_EQ(FindFileFormat("dib")->description, "Device Independent Bitmap");
  EXPECT_TRUE(FindClipboardFormat(8));
}

TEST(Bitmapex, PaletteFollowsTheColourTable) {
  tbitmapex b;
  b.SetBitCount(4);
  // Colour table entries are ordered blue, green, red, and palette entries red, green, blue. Thus
  // 30, 20, 10 here reads back as 10, 20, 30.
  b.InternalDIB->descriptor.Colors[3] = trgbquad{30, 20, 10, 0};
  // The table was written directly, past the setters, so the palette has to be told before it is
  // fetched.
  b.InternalDIB->UpdatePalette();
  hpalette p = b.GetPalette();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Count(), 16);
  EXPECT_EQ(p->Entry(3), (tpaletteentry{10, 20, 30, 0}));
  EXPECT_EQ(b.GetPalette(), p);  // cached

  tpaletteentry two[2] = {{255, 0, 0, 0}, {0, 0, 255, 0}};
  hpalette mine = CreatePalette(two, 2);
  // Setting a palette also rewrites the colour table and its count, and GetPalette then hands back
  // the very same handle.
  b.SetPalette(mine);
  EXPECT_EQ(b.InternalDIB->descriptor.Header.biClrUsed, 2u);
  EXPECT_EQ(b.InternalDIB->descriptor.Colors[0], (trgbquad{0, 0, 255, 0}));
  EXPECT_EQ(b.GetPalette(), mine);
  // Null removes the palette and sets the colour count to zero.
  b.SetPalette(nullptr);
  EXPECT_EQ(b.InternalDIB->descriptor.Header.biClrUsed, 0u);
  EXPECT_FALSE(b.GetPalette());
}

TEST(Canvasex, DrawsIntoTheBitmapPixels) {
  tbitmapex a, b;
  a.SetBitCount(24);
  a.SetWidth(10);
  a.SetHeight(6);
  b.Assign(&a);
  int changes = 0;
  b.OnChange = [&](tobject*) { ++changes; };
  {
    tcanvasex c(b);
    // Making the canvas already separates the shared store, before anything is drawn, so that
    // drawing cannot reach the pixels of a.
    EXPECT_EQ(b.InternalDIB->RefCount, 1);
    c.Brush().setColor(clRed);
    c.FillRect(trect{2, 1, 5, 3});
  }
  // Checked after the canvas has gone: the whole drawing session counts as one change.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b.GetPixel(2, 1), clRed);
  EXPECT_EQ(b.GetPixel(4, 2), clRed);
  // The right and bottom edges of a rectangle are excluded: 2 to 5 covers columns 2, 3 and 4.
  EXPECT_EQ(b.GetPixel(5, 2), clBlack);
  EXPECT_EQ(a.GetPixel(2, 1), clBlack);

  tbitmapex eight;
  // A new bitmap has 8 bits per pixel, and a canvas cannot be made on it.
  EXPECT_THROW(tcanvasex{eight}, EOutOfResources);
}

TEST(Bitmapex, DrawUsesTheCopyMode) {
  tbitmapex b;
  b.SetBitCount(24);
  b.SetWidth(2);
  b.SetHeight(1);
  b.SetPixel(0, 0, rgb(0xF0, 0x0F, 0xFF));
  b.SetPixel(1, 0, rgb(0x10, 0x20, 0x30));
  tbitmap target;
  target.setSize(2, 1);
  target.Canvas().setPixels(0, 0, rgb(0xFF, 0xFF, 0x00));
  target.Canvas().setPixels(1, 0, rgb(0x01, 0x02, 0x03));
  // SRCINVERT combines source and target by exclusive or: 0xF0 with 0xFF gives 0x0F, 0x0F with
  // 0xFF gives 0xF0, and 0xFF with 0x00 stays 0xFF.
  target.Canvas().setCopyMode(SRCINVERT);
  b.Draw(target.Canvas(), trect{0, 0, 2, 1});
  EXPECT_EQ(target.Canvas().Pixels(0, 0), rgb(0x0F, 0xF0, 0xFF));
  EXPECT_EQ(target.Canvas().Pixels(1, 0), rgb(0x11, 0x22, 0x33));

  // Compressed images draw too.
  tbitmapex r;
  r.SetBitCount(24);
  r.SetWidth(40);
  r.SetHeight(2);
  {
    tcanvasex c(r);
    c.Brush().setColor(clYellow);
    c.FillRect(trect{0, 0, 40, 1});
  }
  // Rows of a single colour compress well, so this conversion succeeds. Only row 0 was filled, so
  // row 1 must come out black.
  r.SetPixelFormat(pf8BitRLE);
  tbitmap t2;
  t2.setSize(40, 2);
  r.Draw(t2.Canvas(), trect{0, 0, 40, 2});
  EXPECT_EQ(t2.Canvas().Pixels(39, 0), clYellow);
  EXPECT_EQ(t2.Canvas().Pixels(39, 1), clBlack);
}

TEST(Bitmapex, ExchangesWithThePlatformBitmap) {
  tbitmap src;
  src.setSize(6, 4);
  src.setPixelFormat(tpixelformat::pf24bit);
  src.Canvas().Brush().setColor(clWhite);
  src.Canvas().FillRect(trect{0, 0, 6, 4});
  src.Canvas().setPixels(5, 3, rgb(10, 20, 30));
  src.Canvas().setPixels(0, 0, rgb(200, 100, 50));

  tbitmapex b;
  b.Assign(&src);
  EXPECT_EQ(b.Width(), 6);
  EXPECT_EQ(b.Height(), 4);
  EXPECT_EQ(b.BitCount(), 24);
  EXPECT_EQ(b.GetPixel(5, 3), rgb(10, 20, 30));
  EXPECT_EQ(b.GetPixel(0, 0), rgb(200, 100, 50));
  EXPECT_EQ(b.GetPixel(1, 1), clWhite);

  // The half-tone round: to 8 bits and back through the platform bitmap.
  b.SetPixelFormat(pf8Bit);
  tbitmap back;
  back.Assign(&b);
  EXPECT_EQ(back.Width(), 6);
  EXPECT_EQ(back.Canvas().Pixels(5, 3), rgb(10, 20, 30));
  EXPECT_EQ(back.Canvas().Pixels(0, 0), rgb(200, 100, 50));
  EXPECT_EQ(back.Canvas().Pixels(3, 2), clWhite);
  ASSERT_TRUE(back.Palette());
  EXPECT_EQ(back.Palette()->Count(), 3);
  EXPECT_NE(back.Palette(), b.GetPalette());  // a copy

  tbitmap pal;
  pal.setSize(4, 2);
  pal.setPixelFormat(tpixelformat::pf8bit);
  tbitmapex p;
  p.Assign(&pal);
  EXPECT_EQ(p.BitCount(), 8);
  // An 8-bit platform bitmap brings its full table of 256 colours, used or not.
  EXPECT_EQ(p.InternalDIB->descriptor.Header.biClrUsed, 256u);

  tbitmap empty;
  // An empty source is refused, and the target keeps what it held.
  EXPECT_THROW(p.Assign(&empty), EtbitmapexInvalidDIBPara);
  EXPECT_EQ(p.BitCount(), 8);
}

}  // namespace
