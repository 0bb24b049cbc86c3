// tervohost's reading of a client's surface block: any process of the user
// writes the block and announces its size and place, and can cut the block
// down between two readings. Whatever the bytes, the host reads no more than
// the announced picture and the block hold at that moment, keeps exactly
// those bytes, and unpacks every size and place whole.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/os/sharedmemory.h"
#include "surface/surfaceblock.h"
#include "tools/tervohost/surfaceclient.h"

namespace {

std::uint32_t take32(const std::uint8_t*& data, std::size_t& size) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4 && size > 0; ++i, --size) v = v << 8 | *data++;
  return v;
}

// The host's copy holds the block's first bytes, as many as both the picture and the block have.
void expectreading(const tsurfaceclient& c, const std::uint8_t* block, std::size_t blocksize, std::size_t picture) {
  const auto& got = c.picture();
  if (got.size() != std::min(blocksize, picture)) std::abort();
  if (!got.empty() && std::memcmp(got.data(), block, got.size()) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Blocks of this run stay apart from the user's family and from other runs.
  setenv("VANTOR_NAMESPACE", ("fuzz" + std::to_string(std::random_device{}())).c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two lParams (size, place), a cut, then the block's bytes.
  const auto sizeparam = std::int32_t(take32(data, size));
  const auto placeparam = std::int32_t(take32(data, size));
  const std::uint32_t cutword = take32(data, size);

  tpoint announced = unpacksurfacesize(sizeparam);
  if (announced.x != int(std::uint32_t(sizeparam) >> 16) || announced.y != int(std::uint32_t(sizeparam) & 0xFFFF))
    std::abort();
  tpoint place = unpacksurfaceplace(placeparam);
  if (place.x < -32768 || place.x > 32767 || place.y < -32768 || place.y > 32767) std::abort();
  if (packsurfacepair(place.x, place.y) != placeparam) std::abort();

  std::vector<std::uint8_t> content(data, data + size);
  content.resize(std::max<std::size_t>(size, 1));  // a block has at least one byte
  auto block = tsharedmemory::create("FuzzClientSurface", content.size());
  if (!block || block->write(0, content.data(), content.size()) != content.size()) return 0;
  const std::size_t picture = std::size_t(surfacestride(announced.x)) * std::size_t(announced.y);

  tsurfaceclient client("FuzzClient");
  client.created(announced.x, announced.y);
  client.moved(place);
  if (client.shown()) expectreading(client, content.data(), content.size(), picture);

  tbitmap canvas;
  canvas.SetWidth(48);
  canvas.SetHeight(32);
  client.draw(canvas.Canvas(), place.x % 64, place.y % 64);

  // Cut down (or grown with zeros) by the client between two readings; the
  // host's view of the block ends where it ended when the host opened it.
  const std::size_t opened = content.size();
  const std::size_t cut = cutword % (2 * opened + 1);
  if (ftruncate(block->handle(), off_t(cut)) != 0) return 0;
  content.resize(cut);
  client.pictureschanged();
  if (client.shown()) expectreading(client, content.data(), std::min(cut, opened), picture);
  client.draw(canvas.Canvas(), place.x % 64, place.y % 64);
  client.released();
  if (client.shown() || !client.picture().empty()) std::abort();
  return 0;
}
