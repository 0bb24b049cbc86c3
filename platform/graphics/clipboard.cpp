/*
 * Keeps clipboard blocks in a map by format, with the palette beside it. Each setter opens a
 * session, lets adding drop the old contents if this session has not yet done so, stores its item
 * and closes. Nested sessions share opens_ and emptied_.
 */
#include "platform/graphics/clipboard.h"

#include "platform/graphics/graphic.h"

void tclipboard::Open() {
  if (opens_++ == 0) emptied_ = false;
}

void tclipboard::Close() {
  if (opens_ > 0 && --opens_ == 0) emptied_ = false;
}

void tclipboard::Clear() {
  Open();
  blocks_.clear();
  palette_ = nullptr;
  emptied_ = true;
  Close();
}

void tclipboard::adding() {
  if (opens_ > 0 && !emptied_) {
    blocks_.clear();
    palette_ = nullptr;
    emptied_ = true;
  }
}

bool tclipboard::HasFormat(unsigned format) const {
  if (format == CF_PALETTE) return palette_ != nullptr;
  return blocks_.count(format) != 0;
}

hglobal tclipboard::GetAsHandle(unsigned format) const {
  auto it = blocks_.find(format);
  return it == blocks_.end() ? nullptr : it->second;
}

void tclipboard::SetAsHandle(unsigned format, hglobal data) {
  Open();
  adding();
  if (data)
    blocks_[format] = std::move(data);
  else
    blocks_.erase(format);
  Close();
}

void tclipboard::SetPalette(hpalette palette) {
  Open();
  adding();
  palette_ = std::move(palette);
  Close();
}

int tclipboard::FormatCount() const { return int(blocks_.size()) + (palette_ ? 1 : 0); }

unsigned tclipboard::Formats(int i) const {
  // The loop counts i down past the blocks, so the palette comes last: with two blocks, i = 2
  // reaches 0 after the loop.
  for (const auto& [format, block] : blocks_)
    if (i-- == 0) return format;
  return palette_ && i == 0 ? CF_PALETTE : 0;
}

void tclipboard::Assign(tgraphic& graphic) {
  unsigned format = 0;
  hglobal data;
  hpalette palette;
  graphic.SaveToClipboardFormat(format, data, palette);
  // This outer session keeps block and palette together; without it SetPalette would start its own
  // and empty the block.
  Open();
  try {
    adding();
    SetAsHandle(format, std::move(data));
    if (palette) SetPalette(std::move(palette));
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

tclipboard& Clipboard() {
  static tclipboard clipboard;
  return clipboard;
}
