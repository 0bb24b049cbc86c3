// A PNG file from 8-bit RGBA pixels: uncompressed deflate blocks, enough for
// icons of a few kilobytes, without an image library at build time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string encodepng(int width, int height, const std::vector<std::uint8_t>& rgba);
