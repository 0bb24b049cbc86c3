// The handle-block reader: any process of the user can write a block, so any
// bytes of any length give a handle or -1, exactly as the text rule says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/os/sharedmemory.h"
#include "util/systemhelpers.h"

namespace {
// What a block of these bytes must read as: at most 255 bytes up to the first
// NUL, an optional sign and decimal digits within 64 bits, else -1.
std::int64_t expected(const std::uint8_t* data, std::size_t size) {
  std::size_t n = size < 255 ? size : 255;
  std::size_t len = 0;
  while (len < n && data[len] != 0) ++len;
  std::string t(reinterpret_cast<const char*>(data), len);
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  if (i == t.size()) return -1;
  unsigned __int128 v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return -1;
    v = v * 10 + unsigned(t[i] - '0');
    if (v > INT64_MAX) return -1;
  }
  return negative ? -std::int64_t(v) : std::int64_t(v);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Blocks of this run stay apart from the user's family and from other runs.
  setenv("VANTOR_NAMESPACE", ("fuzz" + std::to_string(std::random_device{}())).c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  {
    auto block = tsharedmemory::create("TervoSurfaceHWnd", size);
    if (!block || block->size() != size) return 0;
    std::memcpy(block->data(), data, size);
    if (readtervosurfacehandle() != expected(data, size)) std::abort();
    bool exists = false;
    if (readhandleblock("TervoSurfaceHWnd", &exists) != expected(data, size) || !exists) std::abort();
  }
  bool exists = true;
  if (readhandleblock("TervoSurfaceHWnd", &exists) != -1 || exists) std::abort();

  // The log console's blocks: its handle and its comma-separated slot list.
  auto console = tsharedmemory::create("MurrelHWnd", size);
  auto face = tsharedmemory::create("MurrelFace", size);
  if (!console || !face) return 0;
  std::memcpy(console->data(), data, size);
  std::memcpy(face->data(), data, size);
  connectlogconsole();
  if (logconsolestate().console != expected(data, size)) std::abort();
  finalizesystemhelpers();
  return 0;
}
