// tbitmapex: a device-independent bitmap whose pixels lie in an unnamed memory
// mapping (tinternaldib), shared copy-on-write between bitmaps; six pixel
// formats (1, 4, 8, 24 bits; run-length encoded 4 and 8 bits), DIB files and the
// CF_DIB clipboard format, and progress events during colour reductions.
// tcanvasex: a canvas that draws straight into a 24-bit tbitmapex's pixels.
#pragma once
#include <cstdint>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "surface/graphicex.h"
#include "surface/internaldib.h"

class tbitmapex : public tgraphicex {
 public:
  // A blank 1 x 1, 8-bit bitmap with two black colours.
  tbitmapex();
  ~tbitmapex() override;

  // Never null between construction and destruction.
  tinternaldib* InternalDIB = nullptr;
  // Method of the reductions from 24 bits: false = 5-6-5 histogram split,
  // true = variance split of the pixels.
  bool HighQuality = false;
  // Converting to 1 bit: pixels of exactly this colour become 1, others 0.
  tcolor MaskColor = clWhite;

  // nullptr: a new blank bitmap; a tbitmapex: share its store; a tbitmap: a
  // copy of its pixels at its depth (16 and 32 bits become 24); the clipboard:
  // its CF_DIB block.
  void Assign(tobject* Source) override;
  // A tbitmapex takes this one's store; a tbitmap gets the pixels and a copy of
  // the palette at this size.
  void AssignTo(tobject* Dest) override;
  void Draw(tcanvas& ACanvas, const trect& Rect) override;
  bool GetEmpty() const override { return false; }
  int GetWidth() const override;
  int GetHeight() const override;
  // Both replace the image by a blank one (old pixels and colours dropped).
  // SetWidth: Value must be above 0; the result is bottom-up. SetHeight: Value
  // must not be 0; a negative Value makes a top-down DIB.
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  // A DIB file (also 12-byte core headers, 16 and 32 bits read as 24).
  void LoadFromStream(std::istream& Stream) override;
  void SaveToStream(std::ostream& Stream) override;
  // AFormat must be CF_DIB and AData a block (else EInvalidGraphic); a block
  // that is no valid packed DIB leaves a blank 1 x 1 bitmap. APalette is ignored.
  void LoadFromClipboardFormat(unsigned AFormat, const hglobal& AData, const hpalette& APalette) override;
  void SaveToClipboardFormat(unsigned& AFormat, hglobal& AData, hpalette& APalette) override;
  hpalette GetPalette() override;
  // Replaces the colour table by the palette's entries (null: no colours); the
  // pixels keep their indexes.
  void SetPalette(hpalette Value) override;
  std::uint16_t ClipboardFormat() override { return 8; }

  int GetBitCount() const;
  // 1, 4, 8 or 24: a new blank image of that depth.
  void SetBitCount(int Value);
  int BitCount() const { return GetBitCount(); }
  TDIBPixelFormat GetPixelFormat() const;
  // Converts the pixels; colour reductions fire progress events.
  void SetPixelFormat(TDIBPixelFormat Value);
  TDIBPixelFormat PixelFormat() const { return GetPixelFormat(); }

  // The pixel bytes (ImageSize of them); valid until the store is replaced or
  // unshared.
  std::uint8_t* Bits() const;
  std::int32_t ImageSize() const;

  // Y = 0 is the top row. An index for 1, 4 and 8 bits, 0x00BBGGRR for 24
  // bits. Compressed images raise EtbitmapexBadDIBType, positions outside the
  // image EtbitmapexPixelPositionRange. SetPixel unshares the store first and
  // fires no change event.
  std::uint32_t GetPixel(int X, int Y) const;
  void SetPixel(int X, int Y, std::uint32_t Value);
  std::uint32_t Pixels(int X, int Y) const { return GetPixel(X, Y); }

  // Gives this bitmap a store of its own when it shares one.
  void UniqueDIB();
  // Drops this bitmap's reference to its store (freeing it with the last one).
  void ReleaseInternalDIB();
  void UpdatePaletteModified();

 private:
  void replaceinternaldib(tinternaldib* dib);
  void ProgressStep();
  static void progressstep(void* bitmap);
  std::uint8_t* pixeladdress(int X, int Y, int& bitcount) const;

  std::int32_t progresscount_ = 0;
  std::int32_t progresstotal_ = 0;
  std::string progressmessage_;
};

// Draws into the bitmap's pixels; the bitmap gets a store of its own first and
// a change event when the canvas goes. Only 24-bit bitmaps can be drawn on
// (others raise EOutOfResources). Destroy the canvas before the bitmap's image
// is replaced (a resize, a load, a format change).
class tcanvasex : public tcanvas {
 public:
  explicit tcanvasex(tbitmapex& Bitmap);
  ~tcanvasex() override;

 private:
  tbitmapex& bitmap_;
};

// Draws a DIB (decoding run-length encoded ones first) stretched into dest.
int drawdibdescriptor(tcanvas& canvas, const trect& dest, const TDIBDescriptor& dib, std::uint32_t rop);
