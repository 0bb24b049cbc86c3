// The pixel store behind every tbitmapex: one device-independent bitmap (header,
// colour table, pixels) whose pixels lie in an unnamed memory mapping, shared by
// reference count between bitmaps. Also reads and writes the DIB file format and
// the packed (CF_DIB) clipboard format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/palette.h"
#include "surface/dibexceptions.h"

constexpr int dibColorSlots = 260;  // 256 colours, plus room for the three bit-field masks

struct TDIBDescriptor {
  std::int32_t ImageSize = 0;    // bytes of pixel data in the mapping
  int FileMap = -1;              // the mapping's handle
  std::uint8_t* Bits = nullptr;  // its view
  tbitmapinfoheader Header;      // followed directly by Colors: together a BITMAPINFO
  trgbquad Colors[dibColorSlots];
};

enum TDIBPixelFormat { pf1Bit, pf4Bit, pf4BitRLE, pf8Bit, pf8BitRLE, pf24Bit };

// Bytes of one stored row of an uncompressed DIB.
constexpr std::int64_t dibstride(std::int64_t width, int bitcount) {
  return ((width * bitcount + 31) / 32) * 4;
}
// Bytes of rows x stride, or -1 when that is above the largest store (2^31 - 1).
constexpr std::int64_t dibimagesize(std::int64_t rows, std::int64_t stride) {
  constexpr std::int64_t limit = 0x7FFFFFFF;
  if (rows < 0 || stride < 0 || (rows > 0 && stride > limit / rows)) return -1;
  return rows * stride;
}
// Rows of a descriptor (its header height may be negative).
inline std::int64_t dibrows(const TDIBDescriptor& d) {
  return d.Header.biHeight < 0 ? -std::int64_t(d.Header.biHeight) : d.Header.biHeight;
}

// A new zero-filled mapping of Size bytes; EOutOfResources when it cannot be made.
void CreateFileMap(std::size_t Size, int& Handle, std::uint8_t*& View);
void ReleaseFileMap(int Handle, std::uint8_t* View);
// Releases a descriptor's mapping (if any) and clears the fields that named it.
void releasedescriptor(TDIBDescriptor& d);

// Pixel-format chain progress: called once per leaf of a colour reduction.
using tdibprogress = void (*)(void* argument);

// Where a DIB file comes from and goes to: read fills all n bytes or throws.
class tdibreader {
 public:
  virtual ~tdibreader() = default;
  virtual void read(void* buffer, std::size_t n) = 0;
};
class tdibwriter {
 public:
  virtual ~tdibwriter() = default;
  virtual void write(const void* buffer, std::size_t n) = 0;
};
// Over a stream: a short stream raises its read error (EReadError).
class tstreamdibreader : public tdibreader {
 public:
  explicit tstreamdibreader(std::istream& in) : in_(in) {}
  void read(void* buffer, std::size_t n) override;

 private:
  std::istream& in_;
};
class tstreamdibwriter : public tdibwriter {
 public:
  explicit tstreamdibwriter(std::ostream& out) : out_(out) {}
  void write(const void* buffer, std::size_t n) override;

 private:
  std::ostream& out_;
};
// A reader over bytes in memory; raises EReadError when they run out.
class tmemorydibreader : public tdibreader {
 public:
  tmemorydibreader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  void read(void* buffer, std::size_t n) override;
  std::size_t position() const { return pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};
class tvectordibwriter : public tdibwriter {
 public:
  void write(const void* buffer, std::size_t n) override;
  std::vector<std::uint8_t> bytes;
};

class tinternaldib {
 public:
  tinternaldib();
  ~tinternaldib();
  tinternaldib(const tinternaldib&) = delete;
  tinternaldib& operator=(const tinternaldib&) = delete;

  std::int32_t RefCount = 1;
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // absolute height
  hpalette Palette;  // cached palette built from Colors; null = none yet
  TDIBDescriptor descriptor;

  void SetupDIB(int Width, int Height, int BitCount, int ColorsUsed);
  void ReleaseDIB();
  void UpdatePalette();
  // A new palette from the colour table (null when the colours-used count is 0).
  hpalette CreatePaletteHandle() const;
  TDIBPixelFormat GetPixelFormat() const;

  // DIB file; a failure leaves the store as it was and passes the exception on
  // (a source that ends early raises its own read error).
  void LoadFromReader(tdibreader& in);
  void SaveToWriter(tdibwriter& out) const;
  void LoadFromStream(std::istream& Stream);
  void SaveToStream(std::ostream& Stream) const;
  // Packed DIB (header, colours, pixels); a failure leaves the store as it was
  // and returns false.
  bool LoadFromPacked(const std::uint8_t* data, std::size_t size) noexcept;
  std::vector<std::uint8_t> SaveToPacked() const;
  // The clipboard forms of the packed DIB: a moveable, zero-initialised block
  // (EOutOfMemory when it cannot be had), and reading one (false on failure).
  bool LoadFromClipboardFormat(const hglobal& Handle) noexcept;
  void SaveToClipboardFormat(hglobal& Handle) const;

  // Converts the pixels to NewFormat (see dibconvert.cpp). The store must be unshared.
  void SetPixelsFormat(TDIBPixelFormat NewFormat, bool HighQuality, tdibprogress ProgressCallback,
                       void* ProgressArgument, std::uint32_t MaskColor);

  // Takes over a descriptor built elsewhere, releasing the current one.
  void replacedescriptor(const TDIBDescriptor& d);
};
