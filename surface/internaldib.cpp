/*
 * Keeps one bitmap as a header, a colour table and a pixel block in a file mapping, and moves it
 * to and from streams, packed memory and clipboard blocks. Loads go through readdescriptor, which
 * builds a complete descriptor apart from the object; replacedescriptor then releases the old
 * mapping and takes over the new one, so a load that fails while reading leaves the current image
 * in place. Saves hand the descriptor's parts to the platform's writers. The object owns its
 * mapping until ReleaseDIB or the destructor gives it back.
 */
#include "surface/internaldib.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/os/filemapping.h"
#include "platform/os/globalmemory.h"
#include "platform/graphics/graphic.h"

// Inactive debug assertion: documents an invariant, never raises or shows anything.
#define DIB_ASSERT(cond, msg) ((void)sizeof(cond), (void)(msg))

void CreateFileMap(std::size_t Size, int& Handle, std::uint8_t*& View) {
  if (!createfilemapping(Size, Handle, View)) throw EOutOfResources(dibErrorMessage);
}

void ReleaseFileMap(int Handle, std::uint8_t* View) {
  bool ok = releasefilemapping(Handle, View);
  DIB_ASSERT(ok, "ReleaseFileMap: Failed To Unmap View of File map");
  (void)ok;
}

// A non-null Bits marks a mapping to release; as it is cleared here, a second call releases
// nothing.
void releasedescriptor(TDIBDescriptor& d) {
  if (d.Bits) ReleaseFileMap(d.FileMap, d.Bits);
  d.ImageSize = 0;
  d.FileMap = -1;
  d.Bits = nullptr;
}

tinternaldib::tinternaldib() { SetupDIB(1, 1, 8, 2); }

tinternaldib::~tinternaldib() { ReleaseDIB(); }

namespace {
bool validbitcount(int b) { return b == 1 || b == 4 || b == 8 || b == 24; }
}  // namespace

// Does not release a mapping already held, so ReleaseDIB must come first when there is one. The
// parameter and size checks precede the allocation, so a refused call changes nothing.
void tinternaldib::SetupDIB(int width, int height, int bitcount, int colorsused) {
  if (width <= 0 || height == 0 || height == std::numeric_limits<int>::min() || colorsused < 0 ||
      colorsused > 256 || !validbitcount(bitcount))
    throw EtbitmapexInvalidDIBPara();
  // Widened before the sign is changed. A height of -20 gives 20 rows in Height, while biHeight
  // keeps -20 to mark a top-down image.
  std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
  std::int64_t size = dibimagesize(rows, dibstride(width, bitcount));
  if (size < 0) throw EOutOfResources(dibErrorMessage);
  // A new mapping is already zero-filled.
  CreateFileMap(std::size_t(size), descriptor.FileMap, descriptor.Bits);
  descriptor.ImageSize = std::int32_t(size);
  Palette.reset();
  Width = width;
  Height = std::int32_t(rows);
  tbitmapinfoheader& h = descriptor.Header;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = std::uint16_t(bitcount);
  h.biCompression = BI_RGB;
  h.biXPelsPerMeter = 0;
  h.biYPelsPerMeter = 0;
  h.biClrUsed = std::uint32_t(colorsused);
  h.biClrImportant = 0;
  std::fill(descriptor.Colors, descriptor.Colors + 256, trgbquad{});
}

void tinternaldib::ReleaseDIB() {
  releasedescriptor(descriptor);
  Palette.reset();
}

void tinternaldib::UpdatePalette() {
  DIB_ASSERT(RefCount == 1, "tinternaldib.UpdatePalette: RefCount Must be 1");
  Palette.reset();
}

// Depth and compression must match as a pair: 4 bits with BI_RLE8, for instance, raises.
TDIBPixelFormat tinternaldib::GetPixelFormat() const {
  const auto& h = descriptor.Header;
  switch (h.biBitCount) {
    case 1:
      if (h.biCompression == BI_RGB) return pf1Bit;
      break;
    case 4:
      if (h.biCompression == BI_RGB) return pf4Bit;
      if (h.biCompression == BI_RLE4) return pf4BitRLE;
      break;
    case 8:
      if (h.biCompression == BI_RGB) return pf8Bit;
      if (h.biCompression == BI_RLE8) return pf8BitRLE;
      break;
    case 24:
      if (h.biCompression == BI_RGB) return pf24Bit;
      break;
  }
  throw EtbitmapexInvalidDIB();
}

// Takes ownership of d's mapping. d must not be this object's own descriptor, because ReleaseDIB
// would clear it before the copy.
void tinternaldib::replacedescriptor(const TDIBDescriptor& d) {
  ReleaseDIB();
  descriptor = d;
  Width = d.Header.biWidth;
  Height = std::int32_t(dibrows(d));
  UpdatePalette();
}

// ---------------------------------------------------------------------------
// Reading and writing go through the platform's DIB reader; this store adds
// the pixel mapping and the library's own error classes.

namespace {

// Releases a half-loaded descriptor's mapping when an exception leaves the scope; if none was
// created yet, Bits is null and nothing happens.
struct mappingguard {
  TDIBDescriptor& d;
  bool armed = true;
  ~mappingguard() {
    if (armed) releasedescriptor(d);
  }
};

template <class Read>
TDIBDescriptor readdescriptor(Read read) {
  TDIBDescriptor d;
  mappingguard guard{d};
  tdibcontent content;
  try {
    // The reader calls back with the size it needs and is given the new mapping as its pixel
    // storage.
    read(content, [&](const tbitmapinfoheader&, std::size_t size) {
      CreateFileMap(size, d.FileMap, d.Bits);
      return d.Bits;
    });
  } catch (const EDIBFormatError& e) {
    if (e.fault == EDIBFormatError::notbitmapfile) throw EtbitmapexInvalidDIBFile();
    throw EtbitmapexInvalidDIB();
  }
  d.Header = content.header;
  std::memcpy(d.Colors, content.colors, sizeof d.Colors);
  d.ImageSize = std::int32_t(content.imagesize);
  // Must come before the return: the guard's destructor runs after it and would unmap the pixels
  // the returned descriptor points to.
  guard.armed = false;
  return d;
}

}  // namespace

void tinternaldib::LoadFromReader(tdibreader& in) {
  replacedescriptor(readdescriptor([&](tdibcontent& c, const tdibstorage& s) { readdibfile(in, c, s); }));
}

// Every exception, even a failed allocation, becomes false, since none may leave a noexcept
// function.
bool tinternaldib::LoadFromPacked(const std::uint8_t* data, std::size_t size) noexcept {
  try {
    tmemorydibreader in(data, size);
    replacedescriptor(
        readdescriptor([&](tdibcontent& c, const tdibstorage& s) { readpackeddib(in, std::int64_t(size), c, s); }));
    return true;
  } catch (...) {
    return false;
  }
}

void tinternaldib::SaveToWriter(tdibwriter& out) const {
  writedibfile(out, descriptor.Header, descriptor.Colors, descriptor.Bits, std::size_t(descriptor.ImageSize));
}

std::vector<std::uint8_t> tinternaldib::SaveToPacked() const {
  return packdib(descriptor.Header, descriptor.Colors, descriptor.Bits, std::size_t(descriptor.ImageSize));
}

void tinternaldib::LoadFromStream(std::istream& Stream) {
  tstreamdibreader in(Stream);
  LoadFromReader(in);
}

void tinternaldib::SaveToStream(std::ostream& Stream) const {
  tstreamdibwriter out(Stream);
  SaveToWriter(out);
}

bool tinternaldib::LoadFromClipboardFormat(const hglobal& Handle) noexcept {
  if (!Handle) return false;
  tgloballock lock(Handle);
  if (!lock.data()) return false;
  return LoadFromPacked(lock.data(), lock.size());
}

void tinternaldib::SaveToClipboardFormat(hglobal& Handle) const {
  std::vector<std::uint8_t> packed = SaveToPacked();
  hglobal block = tglobalmemory::Alloc(packed.size(), GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!block) throw EOutOfMemory(dibErrorMessage);
  {
    tgloballock lock(block);
    if (!lock.data() && !packed.empty()) throw EOutOfMemory(dibErrorMessage);
    if (!packed.empty()) std::memcpy(lock.data(), packed.data(), packed.size());
  }
  // Set only after the copy, so a failure leaves the caller's handle unchanged; the inner scope
  // has ended the lock by then.
  Handle = block;
}

hpalette tinternaldib::CreatePaletteHandle() const {
  const int n = int(descriptor.Header.biClrUsed);
  // An image with no colours in use, such as a 24-bit one set up with 0, gives a null handle
  // rather than an error.
  if (n == 0) return nullptr;
  std::vector<tpaletteentry> entries(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    entries[std::size_t(i)] = tpaletteentry{descriptor.Colors[i].rgbRed, descriptor.Colors[i].rgbGreen,
                                            descriptor.Colors[i].rgbBlue, 0};
  hpalette p = CreatePalette(entries.data(), n);
  if (!p) throw EOutOfResources(dibErrorMessage);
  return p;
}
