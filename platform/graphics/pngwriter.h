// PNG files of icon pictures (8-bit RGBA), for the installation's icon folders.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/graphics/icon.h"

// The complete file. Stored (uncompressed) deflate blocks: icons are small,
// and every PNG reader takes them.
std::vector<std::uint8_t> encodepng(const ticonimage& image);
