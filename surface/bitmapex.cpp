/*
 * Implements a bitmap graphic as a handle on a reference-counted tinternaldib. Operations that
 * bring in a new image build its store completely and then swap it in with replaceinternaldib, so
 * a failure while building leaves the old image in place. Operations that change pixels or colours
 * in place call UniqueDIB first, so bitmaps sharing the store keep their image. tcanvasex opens a
 * drawing view straight onto the pixel bytes, and drawdibdescriptor puts a DIB on a canvas.
 */
#include "surface/bitmapex.h"

#include <cstring>
#include <memory>

#include "surface/dibrle.h"

// sizeof keeps cond unevaluated, so a false condition neither throws nor stops anything: the uses
// below only state what must hold.
#define DIB_ASSERT(cond, msg) ((void)sizeof(cond), (void)(msg))

namespace {
// The initialiser runs during static initialisation, before any image is loaded by format, and
// registers one factory for clipboard format 8 and the "dib" extension.
const bool registered = [] {
  auto create = [] { return std::unique_ptr<tgraphic>(new tbitmapex()); };
  RegisterClipboardFormat(8, create);
  RegisterFileFormat("dib", "Device Independent Bitmap", create);
  return true;
}();
}  // namespace

tbitmapex::tbitmapex() : InternalDIB(new tinternaldib()) { (void)registered; }

tbitmapex::~tbitmapex() {
  if (InternalDIB) ReleaseInternalDIB();
}

// With two sharers the count goes from 2 to 1 and the store lives on for the other. The pointer is
// null afterwards, and the getters use it unchecked, so a new store must be set at once, as
// replaceinternaldib does.
void tbitmapex::ReleaseInternalDIB() {
  DIB_ASSERT(InternalDIB, "tbitmapex.ReleaseInternalDIB: InternalDIB should not be Nil");
  if (--InternalDIB->RefCount == 0) delete InternalDIB;
  InternalDIB = nullptr;
}

// `dib` is complete and owned by this call until it is taken.
void tbitmapex::replaceinternaldib(tinternaldib* dib) {
  ReleaseInternalDIB();
  InternalDIB = dib;
}

// The copy-on-write step. Descriptor, size and pixel bytes are copied; the palette handle is not,
// since GetPalette makes one on demand. Pointers into the old pixels must be fetched again
// afterwards.
void tbitmapex::UniqueDIB() {
  DIB_ASSERT(InternalDIB, "tbitmapex.UniqueDIB: InternalDIB Should not be Nil");
  if (InternalDIB->RefCount == 1) return;
  std::unique_ptr<tinternaldib> copy(new tinternaldib());
  copy->ReleaseDIB();
  TDIBDescriptor d = InternalDIB->descriptor;
  // d still refers to the shared mapping at this point; both fields are cleared so that the new
  // mapping takes their place and the shared one is only read.
  d.FileMap = -1;
  d.Bits = nullptr;
  CreateFileMap(std::size_t(d.ImageSize), d.FileMap, d.Bits);
  if (d.ImageSize) std::memcpy(d.Bits, InternalDIB->descriptor.Bits, std::size_t(d.ImageSize));
  copy->descriptor = d;
  copy->Width = InternalDIB->Width;
  copy->Height = InternalDIB->Height;
  replaceinternaldib(copy.release());
}

// Does not unshare by itself: SetPixelFormat and the tcanvasex constructor have called UniqueDIB
// beforehand.
void tbitmapex::UpdatePaletteModified() {
  DIB_ASSERT(InternalDIB->RefCount == 1, "tbitmapex.UpdatePaletteModified RefCount Must be 1");
  InternalDIB->UpdatePalette();
}

int tbitmapex::GetWidth() const { return InternalDIB->Width; }
int tbitmapex::GetHeight() const { return InternalDIB->Height; }
int tbitmapex::GetBitCount() const { return InternalDIB->descriptor.Header.biBitCount; }
TDIBPixelFormat tbitmapex::GetPixelFormat() const { return InternalDIB->GetPixelFormat(); }
std::uint8_t* tbitmapex::Bits() const { return InternalDIB->descriptor.Bits; }
std::int32_t tbitmapex::ImageSize() const { return InternalDIB->descriptor.ImageSize; }

namespace {
// The image made by the constructor is released before SetupDIB lays out the wanted one. If
// SetupDIB throws, the unique_ptr frees the store and the caller's bitmap is unchanged.
std::unique_ptr<tinternaldib> blankdib(int width, int height, int bitcount, int colors) {
  std::unique_ptr<tinternaldib> dib(new tinternaldib());
  dib->ReleaseDIB();
  dib->SetupDIB(width, height, bitcount, colors);
  return dib;
}
}  // namespace

void tbitmapex::SetWidth(int Value) {
  if (Value <= 0) throw EtbitmapexInvalidDIBPara();
  if (Value == GetWidth()) return;
  // h refers into the old store, so blankdib must read it before replaceinternaldib, which may
  // delete that store.
  const auto& h = InternalDIB->descriptor.Header;
  auto dib = blankdib(Value, InternalDIB->Height, h.biBitCount, int(h.biClrUsed));
  replaceinternaldib(dib.release());
  Changed();
}

void tbitmapex::SetHeight(int Value) {
  if (Value == 0) throw EtbitmapexInvalidDIBPara();
  if (Value == GetHeight()) return;
  const auto& h = InternalDIB->descriptor.Header;
  auto dib = blankdib(InternalDIB->Width, Value, h.biBitCount, int(h.biClrUsed));
  replaceinternaldib(dib.release());
  Changed();
}

// Only the depth is compared, so asking for 8 on a run-length encoded 8-bit image changes nothing.
// Other values get the full table of their depth, and 24 bits, which uses no indexes, gets none.
void tbitmapex::SetBitCount(int Value) {
  if (Value != 1 && Value != 4 && Value != 8 && Value != 24) throw EtbitmapexInvalidDIBPara();
  if (Value == GetBitCount()) return;
  const int colors = Value == 1 ? 2 : Value == 4 ? 16 : Value == 8 ? 256 : 0;
  auto dib = blankdib(InternalDIB->Width, InternalDIB->Height, Value, colors);
  replaceinternaldib(dib.release());
  Changed();
}

// Finds the byte that holds the pixel, or its first byte at 24 bits, and reports the depth.
// Example: a bottom-up 24-bit image of 10 x 5 has rows of 30 bytes padded to 32, so pixel (2, 0)
// lies in stored row 4 at offset 4 * 32 + 2 * 3 = 134.
std::uint8_t* tbitmapex::pixeladdress(int X, int Y, int& bitcount) const {
  const auto& d = InternalDIB->descriptor;
  // Run-length encoded rows have no fixed length, so no address can be computed from a stride.
  if (d.Header.biCompression != BI_RGB) throw EtbitmapexBadDIBType();
  bitcount = d.Header.biBitCount;
  if (bitcount != 1 && bitcount != 4 && bitcount != 8 && bitcount != 24) throw EtbitmapexInvalidDIB();
  if (X < 0 || X >= InternalDIB->Width || Y < 0 || Y >= InternalDIB->Height) throw EtbitmapexPixelPositionRange();
  const std::int64_t stride = dibstride(InternalDIB->Width, bitcount);
  const std::int64_t row = d.Header.biHeight < 1 ? Y : InternalDIB->Height - 1 - Y;
  std::uint8_t* p = d.Bits + stride * row;
  switch (bitcount) {
    case 1: return p + X / 8;
    case 4: return p + X / 2;
    case 8: return p + X;
    default: return p + 3 * std::int64_t(X);
  }
}

std::uint32_t tbitmapex::GetPixel(int X, int Y) const {
  int bc = 0;
  const std::uint8_t* p = pixeladdress(X, Y, bc);
  switch (bc) {
    // The leftmost pixel sits in the highest bit: X = 10 is bit 0x20 of the row's second byte. At
    // 4 bits, even positions take the high half of the byte.
    case 1: return (*p & (0x80 >> (X % 8))) ? 1 : 0;
    case 4: return (X % 2 == 0) ? *p >> 4 : *p & 0x0F;
    case 8: return *p;
    default: return rgb(p[2], p[1], p[0]);
  }
}

void tbitmapex::SetPixel(int X, int Y, std::uint32_t Value) {
  int bc = 0;
  pixeladdress(X, Y, bc);  // checks before unsharing
  UniqueDIB();
  // Fetched again because UniqueDIB may have moved the pixels; the first address could still point
  // into a store used by other bitmaps.
  std::uint8_t* p = pixeladdress(X, Y, bc);
  // Any nonzero Value sets a 1-bit pixel, while deeper indexes are cut to their width: 0x13 is
  // stored as 3 at 4 bits. The neighbours in the same byte are kept.
  switch (bc) {
    case 1: {
      const std::uint8_t bit = std::uint8_t(0x80 >> (X % 8));
      *p = Value ? std::uint8_t(*p | bit) : std::uint8_t(*p & ~bit);
      break;
    }
    case 4:
      *p = (X % 2 == 0) ? std::uint8_t((*p & 0x0F) | ((Value & 0x0F) << 4))
                        : std::uint8_t((*p & 0xF0) | (Value & 0x0F));
      break;
    case 8: *p = std::uint8_t(Value); break;
    default:
      p[0] = std::uint8_t(getbvalue(Value));
      p[1] = std::uint8_t(getgvalue(Value));
      p[2] = std::uint8_t(getrvalue(Value));
  }
}

hpalette tbitmapex::GetPalette() {
  DIB_ASSERT(InternalDIB, "tbitmapex.GetPalette: InternalDIB Should not be Nil");
  // Built on first use and cached in the store, so bitmaps sharing the store share the handle.
  // With no colours in use none is created.
  if (!InternalDIB->Palette && InternalDIB->descriptor.Header.biClrUsed != 0)
    InternalDIB->Palette = InternalDIB->CreatePaletteHandle();
  return InternalDIB->Palette;
}

void tbitmapex::SetPalette(hpalette Value) {
  UniqueDIB();
  auto& d = InternalDIB->descriptor;
  if (!Value) {
    d.Header.biClrUsed = 0;
    InternalDIB->UpdatePalette();
  } else {
    tpaletteentry entries[256];
    const int n = GetPaletteEntries(Value, 0, 256, entries);
    // Thrown before the colour table is touched, so a palette that yields no entries leaves the
    // colours as they were.
    if (n <= 0) throw EtbitmapexInvalidPalette();
    d.Header.biClrUsed = std::uint32_t(n);
    for (int i = 0; i < n; ++i) d.Colors[i] = trgbquad{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    // The handle passed in is kept as the store's palette, so GetPalette returns it without
    // building another.
    InternalDIB->Palette = Value;
  }
  Changed();
}

// With a total of 16, the fourth step reports 25 percent. The last step stays silent because
// SetPixelFormat itself sends psEnding with 100. The total must not be zero here; SetPixelFormat
// sets it for the conversions that call back.
void tbitmapex::ProgressStep() {
  ++progresscount_;
  if (progresscount_ != progresstotal_)
    Progress(this, psRunning, std::uint8_t(progresscount_ * 100 / progresstotal_), false,
             trect{0, 0, GetWidth(), GetHeight()}, progressmessage_);
}

// Plain-function form of ProgressStep for the converters; the argument is the bitmap that
// SetPixelFormat passed along as this.
void tbitmapex::progressstep(void* bitmap) { static_cast<tbitmapex*>(bitmap)->ProgressStep(); }

void tbitmapex::SetPixelFormat(TDIBPixelFormat Value) {
  const TDIBPixelFormat from = GetPixelFormat();
  if (Value == from) return;
  UniqueDIB();
  struct reduction {
    TDIBPixelFormat from, to;
    int total;
    const char* message;
  };
  // The total equals the leaves of the colour split, which calls back once for each leaf, even an
  // empty one: 16 for 4 bits, 256 for 8. Pairs not listed run without progress events.
  static const reduction reductions[] = {
      {pf24Bit, pf4Bit, 16, "PixelFormat 24Bit -> 4Bit"},     {pf24Bit, pf4BitRLE, 16, "PixelFormat 24Bit -> 4BitRLE"},
      {pf24Bit, pf8Bit, 256, "PixelFormat 24Bit -> 8Bit"},    {pf24Bit, pf8BitRLE, 256, "PixelFormat 24Bit -> 8BitRLE"},
      {pf8Bit, pf4Bit, 16, "PixelFormat 8Bit -> 4Bit"},       {pf8Bit, pf4BitRLE, 16, "PixelFormat 8Bit -> 4BitRLE"},
      {pf8BitRLE, pf4Bit, 16, "PixelFormat 8BitRLE -> 4Bit"}, {pf8BitRLE, pf4BitRLE, 16, "PixelFormat 8BitRLE -> 4BitRLE"},
  };
  bool progress = false;
  const trect r{0, 0, GetWidth(), GetHeight()};
  for (const reduction& red : reductions) {
    if (red.from == from && red.to == Value) {
      progressmessage_ = red.message;
      progresstotal_ = red.total;
      progresscount_ = 0;
      progress = true;
      Progress(this, psStarting, 0, false, r, progressmessage_);
    }
  }
  try {
    // The mask strips the top byte of MaskColor, leaving the 0x00BBGGRR part that the 1-bit
    // converters compare.
    InternalDIB->SetPixelsFormat(Value, HighQuality, &tbitmapex::progressstep, this, MaskColor & 0xFFFFFF);
  } catch (...) {
    // A listener that was told of the start is told of the end on failure too; no change event
    // follows, as the conversion did not take place.
    UpdatePaletteModified();
    if (progress) Progress(this, psEnding, 100, true, r, progressmessage_);
    throw;
  }
  UpdatePaletteModified();
  if (progress) Progress(this, psEnding, 100, true, trect{0, 0, GetWidth(), GetHeight()}, progressmessage_);
  UpdatePaletteModified();
  Changed();
}

void tbitmapex::Assign(tobject* Source) {
  DIB_ASSERT(InternalDIB, "tbitmapex.Assign: InternalDIB Should not be Nil");
  if (!Source) {
    auto dib = std::make_unique<tinternaldib>();
    replaceinternaldib(dib.release());
    return;
  }
  if (auto* other = dynamic_cast<tbitmapex*>(Source)) {
    if (other == this) return;
    // Counted before the swap: if both bitmaps already share this store, 2 becomes 3 and the
    // release inside replaceinternaldib brings it back to 2. Without this a store could be deleted
    // while still in use.
    ++other->InternalDIB->RefCount;
    replaceinternaldib(other->InternalDIB);
    MaskColor = other->MaskColor;
    HighQuality = other->HighQuality;
    return;
  }
  if (auto* bmp = dynamic_cast<tbitmap*>(Source)) {
    const tbitmapobject obj = bmp->GetObject();
    int bc = obj.bmPlanes * obj.bmBitsPixel;
    if (bc == 16 || bc == 32) bc = 24;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 24) throw EtbitmapexInvalidDIBPara();
    auto dib = blankdib(obj.bmWidth, obj.bmHeight, bc, 0);
    auto& d = dib->descriptor;
    // The new store is not yet installed, so when no rows can be read the old image survives the
    // exception.
    if (bmp->GetDIBits(0, obj.bmHeight, d.Bits, d.Header, d.Colors) == 0) throw EOutOfResources(dibErrorMessage);
    // In a DIB header a zero count means the full table, but GetPalette here takes zero as no
    // colours, so the count is written out.
    if (d.Header.biClrUsed == 0) d.Header.biClrUsed = bc == 1 ? 2 : bc == 4 ? 16 : bc == 8 ? 256 : 0;
    replaceinternaldib(dib.release());
    InternalDIB->UpdatePalette();
    Changed();
    return;
  }
  tgraphicex::Assign(Source);
}

void tbitmapex::AssignTo(tobject* Dest) {
  DIB_ASSERT(InternalDIB, "tbitmapex.AssignTo: InternalDIB Should not be Nil");
  if (auto* other = dynamic_cast<tbitmapex*>(Dest)) {
    other->Assign(this);
    return;
  }
  auto* bmp = dynamic_cast<tbitmap*>(Dest);
  if (!bmp) {
    tgraphicex::AssignTo(Dest);
    return;
  }
  bmp->setSize(0, 0);
  bmp->setSize(GetWidth(), GetHeight());
  bmp->setPalette(CopyPalette(GetPalette()));
  tcanvas& c = bmp->Canvas();
  // The draw passes SRCCOPY explicitly, and the canvas's own copy mode is put back afterwards.
  const std::uint32_t mode = c.CopyMode();
  drawdibdescriptor(c, trect{0, 0, GetWidth(), GetHeight()}, InternalDIB->descriptor, SRCCOPY);
  c.setCopyMode(mode);
}

int drawdibdescriptor(tcanvas& canvas, const trect& dest, const TDIBDescriptor& dib, std::uint32_t rop) {
  const TDIBDescriptor* src = &dib;
  TDIBDescriptor decoded;
  // Frees the decoded pixels on every way out, exceptions included. For an uncompressed source d
  // stays null, since that mapping belongs to the caller.
  struct guard {
    TDIBDescriptor* d = nullptr;
    ~guard() {
      if (d) releasedescriptor(*d);
    }
  } g;
  if (dib.Header.biCompression == BI_RLE8 || dib.Header.biCompression == BI_RLE4) {
    if (dib.Header.biCompression == BI_RLE8)
      Convert8BitRLETo8BitRGB(dib, decoded);
    else
      Convert4BitRLETo4BitRGB(dib, decoded);
    // Set only after decoding has succeeded, so the guard does not release a descriptor that was
    // left unfilled.
    g.d = &decoded;
    src = &decoded;
  }
  const int w = src->Header.biWidth, h = int(dibrows(*src));
  // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them; the
  // former mode is restored below.
  const int old = canvas.SetStretchBltMode(COLORONCOLOR);
  const int rows = canvas.StretchDIBits(dest.left, dest.top, dest.width(), dest.height(), 0, 0, w, h, src->Bits,
                                        src->Header, src->Colors, DIB_RGB_COLORS, rop);
  canvas.SetStretchBltMode(old);
  return rows;
}

void tbitmapex::Draw(tcanvas& ACanvas, const trect& Rect) {
  if (!InternalDIB) return;
  drawdibdescriptor(ACanvas, Rect, InternalDIB->descriptor, ACanvas.CopyMode());
}

void tbitmapex::LoadFromStream(std::istream& Stream) {
  // Reading into a separate store means a stream that fails halfway with an exception leaves the
  // present image alone.
  auto dib = std::make_unique<tinternaldib>();
  dib->LoadFromStream(Stream);
  replaceinternaldib(dib.release());
  Changed();
}

void tbitmapex::SaveToStream(std::ostream& Stream) {
  DIB_ASSERT(InternalDIB, "tbitmapex.SaveToStream: InternalDIB Should not be Nil");
  InternalDIB->SaveToStream(Stream);
}

void tbitmapex::LoadFromClipboardFormat(unsigned AFormat, const hglobal& AData, const hpalette&) {
  if (AFormat != 8 || !AData) throw EInvalidGraphic(dibErrorMessage);
  auto dib = std::make_unique<tinternaldib>();
  dib->LoadFromClipboardFormat(AData);
  replaceinternaldib(dib.release());
  Changed();
}

void tbitmapex::SaveToClipboardFormat(unsigned& AFormat, hglobal& AData, hpalette& APalette) {
  DIB_ASSERT(InternalDIB, "tbitmapex.SaveToClipboardFormat: InternalDIB Should not be Nil");
  AFormat = 8;
  // No palette handle goes along, because a CF_DIB block carries its own colour table.
  APalette = nullptr;
  InternalDIB->SaveToClipboardFormat(AData);
}

tcanvasex::tcanvasex(tbitmapex& Bitmap) : bitmap_(Bitmap) {
  // Must come before d.Bits is read: the view points directly at these bytes, so drawing would
  // otherwise show in other bitmaps and a later unsharing would leave the view behind.
  bitmap_.UniqueDIB();
  const TDIBDescriptor& d = bitmap_.InternalDIB->descriptor;
  if (d.Header.biBitCount != 24 || d.Header.biCompression != BI_RGB) throw EOutOfResources(dibErrorMessage);
  tpixelview v;
  v.bits = d.Bits;
  v.width = bitmap_.InternalDIB->Width;
  v.height = bitmap_.InternalDIB->Height;
  v.bitcount = 24;
  v.stride = int(dibstride(v.width, 24));
  // A positive height means the bottom row comes first in memory.
  v.bottomup = d.Header.biHeight > 0;
  setView(v);
}

tcanvasex::~tcanvasex() {
  // Detaches the canvas from the pixels before the bitmap is updated and its change handlers run.
  // The bitmap must outlive the canvas, as it is called here.
  setView(tpixelview{});
  bitmap_.UpdatePaletteModified();
  bitmap_.Changed();
}
