// The clipboard of this process: data blocks by format number, and a palette.
// Between Open and Close the first block set empties what was there before,
// so that one session puts a consistent set of formats on the clipboard; a
// set outside Open/Close is a session of its own.
#pragma once
#include <map>

#include "platform/object.h"
#include "platform/os/globalmemory.h"
#include "platform/graphics/palette.h"

constexpr unsigned CF_TEXT = 1;
constexpr unsigned CF_BITMAP = 2;
constexpr unsigned CF_DIB = 8;
constexpr unsigned CF_PALETTE = 9;

class tgraphic;

class tclipboard : public tobject {
 public:
  // Sessions nest; only the outermost Close ends one.
  void Open();
  void Close();
  bool IsOpen() const { return opens_ > 0; }
  // Empties the clipboard (the palette too).
  void Clear();

  bool HasFormat(unsigned format) const;
  // The block stored for format (CF_PALETTE: see GetPalette); nullptr if none.
  // The clipboard keeps its own handle: the block stays valid for the caller.
  hglobal GetAsHandle(unsigned format) const;
  // Stores data under format; a nullptr block removes the format.
  void SetAsHandle(unsigned format, hglobal data);
  // The CF_PALETTE entry is a palette, not a memory block.
  hpalette GetPalette() const { return palette_; }
  void SetPalette(hpalette palette);

  int FormatCount() const;
  unsigned Formats(int i) const;

  // Puts a graphic on the clipboard in its own clipboard format.
  void Assign(tgraphic& graphic);

 private:
  void adding();
  std::map<unsigned, hglobal> blocks_;
  hpalette palette_;
  int opens_ = 0;
  bool emptied_ = false;
};

// The clipboard shared by the whole process.
tclipboard& Clipboard();
