/*
 * Turns a picture into a complete PNG in memory. encodepng lays out the raw rows, wraps them in an
 * uncompressed zlib stream, and has chunk frame the header, data and end marker. Each stage needs
 * the finished bytes of the one before, because the lengths and checksums are computed over them.
 */
#include "platform/graphics/pngwriter.h"

#include <array>
#include <string_view>

namespace {
// Table-driven CRC with the reflected polynomial, one byte per step. Inverting on entry and exit
// lets an earlier result be passed as crc to continue over more bytes.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Most significant byte first, as PNG integers and zlib's closing checksum need: 0x01020304 is
// appended as 01 02 03 04.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

void chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
  put32(out, std::uint32_t(data.size()));
  // The length field counts the data alone, but the CRC also covers the type, so it starts after
  // the length. An index is kept because the inserts may move the buffer.
  std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}
}  // namespace

std::vector<std::uint8_t> encodepng(const ticonimage& image) {
  // Rows of filter byte 0 then R, G, B, A.
  std::vector<std::uint8_t> raw;
  raw.reserve(std::size_t(image.height) * (std::size_t(image.width) * 4 + 1));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p = image.pixel(x, y);
      // The pixel holds alpha in its top byte: 0x80FF0000 is written as FF 00 00 80.
      raw.insert(raw.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)});
    }
  }
  // zlib stream of stored blocks, at most 65535 bytes each.
  std::vector<std::uint8_t> z{0x78, 0x01};
  std::size_t at = 0;
  // The body runs at least once, so even an empty picture gets the final block that ends the
  // stream.
  do {
    std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    // The length and its complement go low byte first, unlike put32: n = 5 gives 05 00 FA FF.
    z.insert(z.end(), {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(~n), std::uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
    at += n;
  } while (at < raw.size());
  // Adler-32 runs over the raw rows, without the block headers.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, std::uint32_t(image.width));
  put32(ihdr, std::uint32_t(image.height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, no interlace
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}
