#include "surface/internaldib.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/os/filemapping.h"
#include "platform/os/globalmemory.h"
#include "platform/graphics/graphic.h"

// Inactive debug assertion: documents an invariant, never raises or shows anything.
#define DIB_ASSERT(cond, msg) ((void)sizeof(cond), (void)(msg))

void tmemorydibreader::read(void* buffer, std::size_t n) {
  if (n > size_ - pos_) throw EReadError("Stream read error");
  if (n) std::memcpy(buffer, data_ + pos_, n);
  pos_ += n;
}

void tstreamdibreader::read(void* buffer, std::size_t n) { ReadBuffer(in_, buffer, n); }
void tstreamdibwriter::write(const void* buffer, std::size_t n) { WriteBuffer(out_, buffer, n); }

void tvectordibwriter::write(const void* buffer, std::size_t n) {
  auto p = static_cast<const std::uint8_t*>(buffer);
  bytes.insert(bytes.end(), p, p + n);
}

void CreateFileMap(std::size_t Size, int& Handle, std::uint8_t*& View) {
  if (!createfilemapping(Size, Handle, View)) throw EOutOfResources(dibErrorMessage);
}

void ReleaseFileMap(int Handle, std::uint8_t* View) {
  bool ok = releasefilemapping(Handle, View);
  DIB_ASSERT(ok, "ReleaseFileMap: Failed To Unmap View of File map");
  (void)ok;
}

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
// The largest pixel store: its size must fit the header's 32-bit image size.
constexpr std::int64_t maxImageSize = std::numeric_limits<std::int32_t>::max();
}  // namespace

void tinternaldib::SetupDIB(int width, int height, int bitcount, int colorsused) {
  if (width <= 0 || height == 0 || height == std::numeric_limits<int>::min() || colorsused < 0 ||
      colorsused > 256 || !validbitcount(bitcount))
    throw EtbitmapexInvalidDIBPara();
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

void tinternaldib::replacedescriptor(const TDIBDescriptor& d) {
  ReleaseDIB();
  descriptor = d;
  Width = d.Header.biWidth;
  Height = std::int32_t(dibrows(d));
  UpdatePalette();
}

// ---------------------------------------------------------------------------
// Reading. The file and the packed form share one parser; they differ in where
// the pixel data's length comes from (the file-size field, or the block size)
// and in whether there is a file header.

namespace {

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

void skipbytes(tdibreader& in, std::uint64_t n) {
  std::uint8_t scratch[4096];
  while (n > 0) {
    std::size_t k = std::size_t(std::min<std::uint64_t>(n, sizeof scratch));
    in.read(scratch, k);
    n -= k;
  }
}

// Right shift (left when negative) that puts a mask's top bit on bit 7.
int maskshift(std::uint32_t mask) {
  int s = 0;
  std::uint32_t v = mask;
  while (v >= 256) {
    v /= 2;
    ++s;
  }
  while (v < 128) {
    v *= 2;
    --s;
  }
  return s;
}

std::uint8_t maskchannel(std::uint32_t pixel, std::uint32_t mask, int shift) {
  std::uint32_t v = pixel & mask;
  return std::uint8_t(shift >= 0 ? v >> shift : v << -shift);
}

struct mappingguard {
  TDIBDescriptor& d;
  bool armed = true;
  ~mappingguard() {
    if (armed) releasedescriptor(d);
  }
};

// Reads everything after the file header (or the whole packed block).
// `available` is the byte count the container gives for header, colours and
// pixels together: the file size less the file header, or the block size.
TDIBDescriptor parsedib(tdibreader& in, std::int64_t available, bool packed) {
  TDIBDescriptor d;
  std::uint8_t buf[40];
  in.read(buf, 4);
  std::uint32_t headersize = le32(buf);
  std::int64_t pixelsize = 0;
  tbitmapinfoheader& h = d.Header;
  if (headersize == 40) {
    in.read(buf + 4, 36);
    std::memcpy(&h, buf, 40);
    int bc = h.biBitCount;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32)
      throw EtbitmapexInvalidDIB();
    if (h.biClrUsed == 0) h.biClrUsed = bc == 1 ? 2 : bc == 4 ? 16 : bc == 8 ? 256 : 0;
    std::uint64_t used = h.biClrUsed;
    std::uint64_t masks = h.biCompression == BI_BITFIELDS ? 3 : 0;
    std::uint64_t kept = std::min<std::uint64_t>(used, 256);
    in.read(d.Colors, std::size_t((kept + masks) * 4));
    skipbytes(in, (used - kept) * 4);
    if (packed)
      pixelsize = available - 40 - std::int64_t(used) * 4 - std::int64_t(masks) * 4;
    else
      pixelsize = available - 40 - std::int64_t(used) * 4;
    h.biClrUsed = std::uint32_t(kept);
  } else if (headersize == 12) {
    in.read(buf + 4, 8);
    std::uint16_t w = le16(buf + 4), ht = le16(buf + 6), planes = le16(buf + 8), bc = le16(buf + 10);
    if (!validbitcount(bc)) throw EtbitmapexInvalidDIB();
    int n = bc == 1 ? 2 : bc == 4 ? 16 : bc == 8 ? 256 : 0;
    std::uint8_t triples[256 * 3];
    in.read(triples, std::size_t(n) * 3);
    for (int i = 0; i < n; ++i)
      d.Colors[i] = trgbquad{triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], 0};
    pixelsize = available - 12 - 3 * n;
    h = tbitmapinfoheader{};
    h.biWidth = w;
    h.biHeight = ht;
    h.biPlanes = planes;
    h.biBitCount = bc;
    h.biClrUsed = std::uint32_t(n);
  } else {
    throw EtbitmapexInvalidDIB();
  }
  if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == std::numeric_limits<std::int32_t>::min())
    throw EtbitmapexInvalidDIB();
  std::int64_t rows = dibrows(d);
  int bc = h.biBitCount;

  if (validbitcount(bc)) {
    bool rle = (bc == 8 && h.biCompression == BI_RLE8) || (bc == 4 && h.biCompression == BI_RLE4);
    if (!rle && h.biCompression != BI_RGB) throw EtbitmapexInvalidDIB();
    std::int64_t need = dibimagesize(rows, dibstride(h.biWidth, bc));
    if (need < 0) throw EtbitmapexInvalidDIB();
    if (!rle) {
      // Uncompressed pixels must cover every row; a file whose size field is
      // short of that is read for the full image (and fails if it is not there).
      if (pixelsize < need) {
        if (packed) throw EtbitmapexInvalidDIB();
        pixelsize = need;
      }
    }
    if (pixelsize < 0 || pixelsize > maxImageSize) throw EtbitmapexInvalidDIB();
    CreateFileMap(std::size_t(pixelsize), d.FileMap, d.Bits);
    mappingguard guard{d};
    in.read(d.Bits, std::size_t(pixelsize));
    d.ImageSize = std::int32_t(pixelsize);
    guard.armed = false;
    return d;
  }

  // 16 and 32 bits: converted to 24 bits on the way in, in storage order, so a
  // top-down file stays top-down.
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) throw EtbitmapexInvalidDIB();
  std::uint32_t m[3];
  if (h.biCompression == BI_BITFIELDS) {
    std::memcpy(m, d.Colors, 12);
  } else if (bc == 16) {
    m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
  } else {
    m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF;
  }
  if (m[0] == 0 || m[1] == 0 || m[2] == 0) throw EtbitmapexInvalidDIB();
  int s[3] = {maskshift(m[0]), maskshift(m[1]), maskshift(m[2])};
  int srcbpp = bc / 8;
  std::int64_t srcrow = (std::int64_t(h.biWidth) * srcbpp + 3) / 4 * 4;
  std::int64_t dststride = dibstride(h.biWidth, 24);
  std::int64_t size = dibimagesize(rows, dststride);
  if (size < 0) throw EtbitmapexInvalidDIB();
  CreateFileMap(std::size_t(size), d.FileMap, d.Bits);
  mappingguard guard{d};
  // Rows are read in chunks so that a huge declared width needs no huge buffer.
  constexpr std::int64_t chunkpixels = 4096;
  std::uint8_t chunk[chunkpixels * 4];
  for (std::int64_t y = 0; y < rows; ++y) {
    std::uint8_t* dst = d.Bits + y * dststride;
    std::int64_t x = 0;
    while (x < h.biWidth) {
      std::int64_t k = std::min<std::int64_t>(chunkpixels, h.biWidth - x);
      in.read(chunk, std::size_t(k * srcbpp));
      for (std::int64_t i = 0; i < k; ++i) {
        std::uint32_t p = srcbpp == 2 ? le16(chunk + 2 * i) : le32(chunk + 4 * i);
        dst[3 * (x + i)] = maskchannel(p, m[2], s[2]);
        dst[3 * (x + i) + 1] = maskchannel(p, m[1], s[1]);
        dst[3 * (x + i) + 2] = maskchannel(p, m[0], s[0]);
      }
      x += k;
    }
    skipbytes(in, std::uint64_t(srcrow - std::int64_t(h.biWidth) * srcbpp));
  }
  if (h.biCompression == BI_BITFIELDS) std::memmove(d.Colors, d.Colors + 3, 256 * sizeof(trgbquad));
  h.biCompression = BI_RGB;
  h.biBitCount = 24;
  h.biSizeImage = 0;
  d.ImageSize = std::int32_t(size);
  guard.armed = false;
  return d;
}

}  // namespace

void tinternaldib::LoadFromReader(tdibreader& in) {
  std::uint8_t fh[14];
  in.read(fh, 14);
  if (le16(fh) != 0x4D42) throw EtbitmapexInvalidDIBFile();
  std::int64_t filesize = le32(fh + 2);
  TDIBDescriptor d = parsedib(in, filesize - 14, false);
  replacedescriptor(d);
}

bool tinternaldib::LoadFromPacked(const std::uint8_t* data, std::size_t size) noexcept {
  try {
    tmemorydibreader in(data, size);
    TDIBDescriptor d = parsedib(in, std::int64_t(size), true);
    replacedescriptor(d);
    return true;
  } catch (...) {
    return false;
  }
}

namespace {
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}
}  // namespace

void tinternaldib::SaveToWriter(tdibwriter& out) const {
  std::uint32_t colours = descriptor.Header.biClrUsed * 4;
  std::uint8_t fh[14] = {};
  put16(fh, 0x4D42);
  put32(fh + 2, 54 + colours + std::uint32_t(descriptor.ImageSize));
  put32(fh + 10, 54 + colours);
  out.write(fh, 14);
  out.write(&descriptor.Header, 40);
  out.write(descriptor.Colors, colours);
  out.write(descriptor.Bits, std::size_t(descriptor.ImageSize));
}

std::vector<std::uint8_t> tinternaldib::SaveToPacked() const {
  std::size_t colours = std::size_t(descriptor.Header.biClrUsed) * 4;
  std::vector<std::uint8_t> out(40 + colours + std::size_t(descriptor.ImageSize));
  std::memcpy(out.data(), &descriptor.Header, 40);
  std::memcpy(out.data() + 40, descriptor.Colors, colours);
  if (descriptor.ImageSize) std::memcpy(out.data() + 40 + colours, descriptor.Bits, std::size_t(descriptor.ImageSize));
  return out;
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
  Handle = block;
}

hpalette tinternaldib::CreatePaletteHandle() const {
  const int n = int(descriptor.Header.biClrUsed);
  if (n == 0) return nullptr;
  std::vector<tpaletteentry> entries(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    entries[std::size_t(i)] = tpaletteentry{descriptor.Colors[i].rgbRed, descriptor.Colors[i].rgbGreen,
                                            descriptor.Colors[i].rgbBlue, 0};
  hpalette p = CreatePalette(entries.data(), n);
  if (!p) throw EOutOfResources(dibErrorMessage);
  return p;
}
