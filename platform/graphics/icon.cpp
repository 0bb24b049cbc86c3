/*
 * Picks an icon image by width: from 16, 32 and 48, asking 24 gives 32; no images gives nullptr.
 */
#include "platform/graphics/icon.h"

const ticonimage* ticon::Image(int size) const {
  const ticonimage* best = nullptr;
  for (const auto& im : images) {
    if (im.width == size) return &im;
    if (im.width > size && (!best || best->width < size || im.width < best->width)) best = &im;
    if (!best || (best->width < size && im.width > best->width)) best = &im;
  }
  return best;
}
