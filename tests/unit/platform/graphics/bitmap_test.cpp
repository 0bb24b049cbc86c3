// The platform bitmap: DIB exchange at every bit count, sizes, formats,
// palettes, files and the clipboard; global memory blocks; graphic errors.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "platform/os/globalmemory.h"
#include "platform/graphics/palette.h"

namespace {

// Any count not listed, 32 among them, gives the 32-bit format.
tpixelformat formatof(int bitcount) {
  switch (bitcount) {
    case 1: return tpixelformat::pf1bit;
    case 4: return tpixelformat::pf4bit;
    case 8: return tpixelformat::pf8bit;
    case 24: return tpixelformat::pf24bit;
    default: return tpixelformat::pf32bit;
  }
}

// A picture of w x h in colours the bitmap's format can hold exactly: for
// palette formats the entries of its palette, otherwise arbitrary RGB.
void paint(tbitmap& b, int bitcount) {
  // Null for the formats without a palette, which then take the RGB branch below.
  const hpalette pal = b.ExchangePalette(bitcount);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      // Steps of 7 and 13 give neighbouring pixels different values. The remainder keeps the index
      // inside the palette, which may hold fewer entries than the bit count allows.
      const int k = x * 7 + y * 13;
      const tcolor c = pal ? pal->Color(k % std::min(pal->Count(), 1 << bitcount)) : rgb(k * 5, 255 - k, k * 3 + 1);
      b.Canvas().setPixels(x, y, c);
    }
}

// The parameters are the bit count and whether the rows run top-down; the suite below runs all ten
// combinations.
class exchange : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(exchange, DIBRoundTripKeepsEveryPixel) {
  const auto [bitcount, topdown] = GetParam();
  tbitmap a;
  a.setPixelFormat(formatof(bitcount));
  a.setSize(13, 5);  // odd width: rows padded to four bytes
  paint(a, bitcount);

  tbitmapinfoheader h;
  h.biWidth = 13;
  // In a DIB header a negative height means that the top row comes first.
  h.biHeight = topdown ? -5 : 5;
  h.biBitCount = std::uint16_t(bitcount);
  // A row of 13 pixels at 24 bits is 39 bytes, padded to 40. The filler makes pixel bytes that
  // were never written unlikely to pass for real ones.
  std::vector<std::uint8_t> bits(std::size_t(dibstride(13, bitcount)) * 5, 0xEE);
  trgbquad colors[256];
  ASSERT_EQ(a.GetDIBits(0, 5, bits.data(), h, colors), 5);
  // GetDIBits fills in the size and colour count, and the same header and colour table then
  // describe the buffer to SetDIBits.
  EXPECT_EQ(h.biSizeImage, bits.size());
  EXPECT_EQ(h.biClrUsed, 0u);

  tbitmap b;
  // This bitmap keeps its default 32-bit format, so it can hold the colours of every source format
  // exactly.
  b.setSize(13, 5);
  ASSERT_EQ(b.SetDIBits(0, 5, bits.data(), h, colors), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(b.Canvas().Pixels(x, y), a.Canvas().Pixels(x, y)) << x << "," << y;

  // Row order: the first row in the buffer is the top row only when top-down.
  tbitmapinfoheader one = h;
  // One row is read on its own, with the sign of the height kept as in the full header.
  one.biHeight = topdown ? -1 : 1;
  std::vector<std::uint8_t> row(std::size_t(dibstride(13, bitcount)));
  tbitmap probe;
  probe.setSize(13, 1);
  // Bottom-up, the top row of the picture is the last of the five in the buffer.
  const int toprowindex = topdown ? 0 : 4;
  probe.SetDIBits(0, 1, bits.data() + std::size_t(toprowindex) * row.size(), one, colors);
  EXPECT_EQ(probe.Canvas().Pixels(3, 0), a.Canvas().Pixels(3, 0));
}

INSTANTIATE_TEST_SUITE_P(bitcounts, exchange,
                         ::testing::Combine(::testing::Values(1, 4, 8, 24, 32), ::testing::Bool()));

TEST(bitmap, PaletteFormatsMapDrawnColoursToTheNearestEntry) {
  // Red, green, blue and flags, so the entries are black, a red and a blue.
  const tpaletteentry e[3] = {{0, 0, 0, 0}, {200, 0, 0, 0}, {0, 0, 250, 0}};
  tbitmap b;
  b.setPixelFormat(tpixelformat::pf8bit);
  b.setPalette(CreatePalette(e, 3));
  b.setSize(3, 1);
  // Only 10 away from the red entry in each channel, so it is stored as index 1; the dark grey
  // below is closest to black, index 0.
  b.Canvas().setPixels(0, 0, rgb(190, 10, 10));
  b.Canvas().setPixels(1, 0, rgb(10, 10, 240));
  b.Canvas().setPixels(2, 0, rgb(20, 20, 20));
  tbitmapinfoheader h;
  h.biWidth = 3;
  h.biHeight = 1;
  h.biBitCount = 8;
  // Three one-byte pixels, padded to a row of four bytes.
  std::uint8_t bits[4] = {};
  trgbquad colors[256];
  ASSERT_EQ(b.GetDIBits(0, 1, bits, h, colors), 1);
  EXPECT_EQ(bits[0], 1);
  EXPECT_EQ(bits[1], 2);
  EXPECT_EQ(bits[2], 0);
  // Colour table entries store blue first, so the red value 200 moves to the third place.
  EXPECT_EQ(colors[1], (trgbquad{0, 0, 200, 0}));
  EXPECT_EQ(colors[3], (trgbquad{}));  // beyond the palette
}

TEST(bitmap, GetObjectReportsTheDeclaredDepth) {
  tbitmap b;
  b.setSize(10, 4);
  EXPECT_EQ(b.GetObject().bmBitsPixel, 32);
  EXPECT_EQ(b.GetObject().bmWidth, 10);
  EXPECT_EQ(b.GetObject().bmHeight, 4);
  EXPECT_EQ(b.GetObject().bmPlanes, 1);
  b.setPixelFormat(tpixelformat::pf4bit);
  EXPECT_EQ(b.GetObject().bmBitsPixel, 4);
  EXPECT_EQ(b.GetObject().bmWidthBytes, 6);  // 40 bits rounded to words
  tbitmapinfoheader h;
  // Without a buffer only the header is filled in, and a result other than 0 means success.
  ASSERT_NE(b.GetDIBits(0, 0, nullptr, h, nullptr), 0);  // header query
  EXPECT_EQ(h.biBitCount, 4);
  EXPECT_EQ(h.biWidth, 10);
  // DIB rows are padded to four bytes, so the 5 bytes of a row become 8 here, not the 6 reported
  // by GetObject.
  EXPECT_EQ(h.biSizeImage, 4u * 8u);
}

TEST(bitmap, ResizeKeepsOverlapAndWhitensNewArea) {
  tbitmap b;
  int changes = 0;
  // Set before the first setSize, so both size changes are counted; drawing a pixel between them
  // adds nothing.
  b.OnChange = [&](tobject*) { ++changes; };
  b.setSize(2, 2);
  b.Canvas().setPixels(1, 1, clRed);
  b.setSize(3, 3);
  EXPECT_EQ(b.Canvas().Pixels(1, 1), clRed);
  EXPECT_EQ(b.Canvas().Pixels(2, 2), clWhite);
  b.SetWidth(3);  // unchanged: no event
  EXPECT_EQ(changes, 2);
  // One side of zero is enough to make the bitmap empty. Reading a pixel then gives CLR_INVALID,
  // and the header query returns 0.
  b.SetHeight(0);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Canvas().Pixels(0, 0), CLR_INVALID);
  tbitmapinfoheader h;
  EXPECT_EQ(b.GetDIBits(0, 0, nullptr, h, nullptr), 0);
}

TEST(bitmap, DrawStretchesWithTheCanvasCopyMode) {
  tbitmap src, dst;
  src.setSize(1, 1);
  src.Canvas().setPixels(0, 0, rgb(0x0F, 0x0F, 0x0F));
  dst.setSize(4, 2);
  // Draw keeps the source's own size, so only one pixel changes and its neighbour stays white.
  dst.Canvas().Draw(0, 0, src);
  EXPECT_EQ(dst.Canvas().Pixels(0, 0), rgb(0x0F, 0x0F, 0x0F));
  EXPECT_EQ(dst.Canvas().Pixels(1, 0), clWhite);
  // SRCINVERT combines source and target by exclusive or: white gives 0xFF ^ 0x0F = 0xF0, and the
  // pixel drawn before gives 0x0F ^ 0x0F = 0.
  dst.Canvas().setCopyMode(SRCINVERT);
  dst.Canvas().StretchDraw({0, 0, 4, 2}, src);
  EXPECT_EQ(dst.Canvas().Pixels(3, 1), rgb(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(dst.Canvas().Pixels(0, 0), clBlack);
}

TEST(bitmap, AssignCopiesAndNilEmpties) {
  tbitmap a, b;
  a.setPixelFormat(tpixelformat::pf8bit);
  a.setSize(3, 2);
  a.Canvas().setPixels(2, 1, clBlue);
  b.Assign(&a);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.PixelFormat(), tpixelformat::pf8bit);
  EXPECT_EQ(b.Canvas().Pixels(2, 1), clBlue);
  a.Canvas().setPixels(2, 1, clRed);  // a copy, not a share
  EXPECT_EQ(b.Canvas().Pixels(2, 1), clBlue);
  // Assigning null is a valid way to empty a bitmap, while the plain graphic further down refuses
  // it.
  b.Assign(nullptr);
  EXPECT_TRUE(b.Empty());
}

// Knows nothing of bitmaps, so neither side of the assignment can do the conversion.
class notabitmap : public tobject {};

TEST(bitmap, AssignFromAnUnrelatedClassIsAConversionError) {
  tbitmap b;
  notabitmap other;
  try {
    b.Assign(&other);
    // Reached only when Assign does not throw.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot assign a "), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("to a tbitmap"), std::string::npos);
  }
}

class files : public ::testing::TestWithParam<int> {};

TEST_P(files, StreamRoundTripAtEachDepth) {
  const int bitcount = GetParam();
  tbitmap a;
  a.setPixelFormat(formatof(bitcount));
  a.setSize(7, 3);
  paint(a, bitcount);
  std::stringstream ss;
  a.SaveToStream(ss);
  const std::string bytes = ss.str();
  // A BMP file starts with a 14-byte file header and a 40-byte info header.
  ASSERT_GE(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  std::uint32_t filesize = 0, offset = 0;
  // The file size is at byte 2 and the start of the pixels at byte 10. They are copied out because
  // these places need not be aligned for a 32-bit read.
  std::memcpy(&filesize, bytes.data() + 2, 4);
  std::memcpy(&offset, bytes.data() + 10, 4);
  EXPECT_EQ(filesize, bytes.size());
  // A 32-bit bitmap is written with 24 bits per pixel.
  const int stored = bitcount == 32 ? 24 : bitcount;
  // A palette takes four bytes per entry: 4 << 1 = 8 bytes at 1 bit gives an offset of 62, and 4
  // << 8 = 1024 at 8 bits gives 1078.
  EXPECT_EQ(offset, 54u + (stored <= 8 ? 4u << stored : 0u));

  tbitmap b;
  b.LoadFromStream(ss);
  EXPECT_EQ(b.Width(), 7);
  EXPECT_EQ(b.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(b.Canvas().Pixels(x, y), a.Canvas().Pixels(x, y));
}

INSTANTIATE_TEST_SUITE_P(depths, files, ::testing::Values(1, 4, 8, 24, 32));

TEST(bitmap, BadStreamsRaise) {
  tbitmap b;
  // The length is given because the text holds zero bytes and would otherwise end after "BM".
  std::stringstream shortstream(std::string("BM\0\0", 4));
  EXPECT_THROW(b.LoadFromStream(shortstream), EReadError);
  // Long enough for both headers, so the wrong signature is what fails here and not the length.
  std::stringstream notbm(std::string(60, 'A'));
  EXPECT_THROW(b.LoadFromStream(notbm), EInvalidGraphic);
  EXPECT_THROW(b.LoadFromFile("/nonexistent/x.bmp"), EFOpenError);
}

TEST(clipboard, BitmapThroughTheClipboardAsAPackedDIB) {
  tbitmap a;
  a.setPixelFormat(tpixelformat::pf24bit);
  a.setSize(5, 4);
  paint(a, 24);
  Clipboard().Assign(a);
  ASSERT_TRUE(Clipboard().HasFormat(CF_DIB));
  hglobal block = Clipboard().GetAsHandle(CF_DIB);
  ASSERT_TRUE(block);
  // The info header and the pixels, with no colour table at 24 bits. Rows of 15 bytes are padded
  // to 16, so the block has 40 + 64 = 104 bytes.
  EXPECT_EQ(block->Size(), 40u + std::size_t(dibstride(5, 24)) * 4);
  tbitmap b;
  b.LoadFromClipboardFormat(CF_DIB, block, Clipboard().GetPalette());
  EXPECT_EQ(b.Canvas().Pixels(4, 3), a.Canvas().Pixels(4, 3));
  // Loading must unlock the block again, and the check on the junk block asks the same when
  // loading throws.
  EXPECT_EQ(block->LockCount(), 0);
  EXPECT_THROW(b.LoadFromClipboardFormat(CF_BITMAP, block, nullptr), EInvalidGraphic);
  EXPECT_THROW(b.LoadFromClipboardFormat(CF_DIB, nullptr, nullptr), EInvalidGraphic);
  // Shorter than the 40-byte info header, so it cannot be a DIB.
  hglobal junk = tglobalmemory::Alloc(30);
  EXPECT_THROW(b.LoadFromClipboardFormat(CF_DIB, junk, nullptr), EInvalidGraphic);
  EXPECT_EQ(junk->LockCount(), 0);
}

TEST(clipboard, ASessionReplacesWhatWasThereBefore) {
  // An object of its own, apart from the shared Clipboard() used in the test above.
  tclipboard cb;
  cb.SetAsHandle(1, tglobalmemory::Alloc(1));
  cb.SetAsHandle(CF_DIB, tglobalmemory::Alloc(2));  // outside a session each set is a session of its own
  EXPECT_FALSE(cb.HasFormat(1));
  cb.Open();
  cb.SetAsHandle(1, tglobalmemory::Alloc(1));
  cb.SetAsHandle(CF_DIB, tglobalmemory::Alloc(2));  // within one: added together
  cb.Close();
  EXPECT_TRUE(cb.HasFormat(1));
  EXPECT_TRUE(cb.HasFormat(CF_DIB));
  // Format 1 is not set again in this session, so it must be gone afterwards although nothing
  // cleared it by name.
  cb.Open();
  cb.SetAsHandle(CF_DIB, tglobalmemory::Alloc(3));
  cb.SetPalette(DefaultPalette(1));
  cb.Close();
  EXPECT_FALSE(cb.HasFormat(1));
  EXPECT_EQ(cb.GetAsHandle(CF_DIB)->Size(), 3u);
  EXPECT_TRUE(cb.HasFormat(CF_PALETTE));
  EXPECT_EQ(cb.FormatCount(), 2);
  // Formats are listed in the order they were added.
  EXPECT_EQ(cb.Formats(0), CF_DIB);
  EXPECT_EQ(cb.Formats(1), CF_PALETTE);
  cb.Clear();
  EXPECT_EQ(cb.FormatCount(), 0);
  EXPECT_EQ(cb.GetAsHandle(CF_DIB), nullptr);
}

TEST(palette, EntriesNearestAndCopies) {
  const tpaletteentry e[3] = {{10, 20, 30, 0}, {200, 200, 200, 0}, {10, 20, 30, 0}};
  hpalette p = CreatePalette(e, 3);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->NearestIndex(rgb(10, 20, 30)), 0);  // first of equal entries
  // Squared distances decide clearly here: 400 + 100 + 2500 = 3000 to the light grey, over 100,000
  // to the dark entries.
  EXPECT_EQ(p->NearestIndex(rgb(180, 190, 250)), 1);
  tpaletteentry out[4];
  // Four entries are asked for from index 1, but only two are left, and the count returned is what
  // was copied.
  EXPECT_EQ(GetPaletteEntries(p, 1, 4, out), 2);
  EXPECT_EQ(out[0], e[1]);
  // With no room given, the call returns the number of entries in the palette.
  EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 3);
  hpalette q = CopyPalette(p);
  EXPECT_NE(q, p);
  EXPECT_EQ(q->Entries(), p->Entries());
  // A palette without entries is not created, and 24 bits has no default palette.
  EXPECT_EQ(CreatePalette(e, 0), nullptr);
  EXPECT_EQ(DefaultPalette(1)->Count(), 2);
  EXPECT_EQ(DefaultPalette(4)->Count(), 16);
  EXPECT_EQ(DefaultPalette(8)->Count(), 256);
  EXPECT_EQ(DefaultPalette(24), nullptr);
}

// The least a graphic must define, so that the tests below meet the base class's own behaviour in
// Assign, Changed and SaveToClipboardFormat.
class picture : public tgraphic {
 public:
  int GetWidth() const override { return 1; }
  int GetHeight() const override { return 1; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  bool GetEmpty() const override { return false; }
  void Draw(tcanvas&, const trect&) override {}
  void LoadFromStream(std::istream&) override {}
  void SaveToStream(std::ostream&) override {}
};

TEST(graphic, ChangedMarksModifiedAndFiresOnChange) {
  picture p;
  tobject* sender = nullptr;
  p.OnChange = [&](tobject* s) { sender = s; };
  EXPECT_FALSE(p.Modified());
  p.Changed();
  EXPECT_TRUE(p.Modified());
  EXPECT_EQ(sender, &p);
  p.setModified(false);
  EXPECT_FALSE(p.Modified());
  EXPECT_THROW(p.Assign(nullptr), EConvertError);
  tbitmap b;
  // The bitmap does not know this class, and the class offers no conversion of its own.
  EXPECT_THROW(b.Assign(&p), EConvertError);  // picture cannot give itself to a bitmap
  unsigned f = 0;
  hglobal d;
  hpalette pal;
  // A graphic that does not override the clipboard export refuses it.
  EXPECT_THROW(p.SaveToClipboardFormat(f, d, pal), EInvalidGraphic);
}

TEST(graphic, FormatsRegisterByExtensionAndClipboardFormat) {
  RegisterFileFormat("PicX", "Test picture", [] { return std::make_unique<picture>(); });
  RegisterClipboardFormat(0xC123, [] { return std::make_unique<picture>(); });
  // The lookup ignores the leading dot and the case, so ".picx" finds "PicX".
  const tfileformat* f = FindFileFormat(".picx");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->description, "Test picture");
  EXPECT_TRUE(f->create());
  EXPECT_TRUE(FindClipboardFormat(0xC123));
  EXPECT_FALSE(FindClipboardFormat(0xC124));
  EXPECT_EQ(FindFileFormat("nope"), nullptr);
}

}  // namespace
