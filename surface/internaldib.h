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
#include "platform/graphics/dibformat.h"
#include "platform/graphics/palette.h"
#include "surface/dibexceptions.h"

struct TDIBDescriptor {
  std::int32_t ImageSize = 0;    // bytes of pixel data in the mapping
  int FileMap = -1;              // the mapping's handle
  std::uint8_t* Bits = nullptr;  // its view
  tbitmapinfoheader Header;      // followed directly by Colors: together a BITMAPINFO
  trgbquad Colors[dibColorSlots];
};

enum TDIBPixelFormat { pf1Bit, pf4Bit, pf4BitRLE, pf8Bit, pf8BitRLE, pf24Bit };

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
