#include "util/familyblock.h"

#include <cstring>

#include "util/systemhelpers.h"

std::unique_ptr<tsharedmemory> publishblock(const std::string& name, const std::string& text) {
  auto block = tsharedmemory::create(name, handleblocksize);
  if (!block || block->size() < handleblocksize) return nullptr;
  std::size_t n = text.size() < handleblocksize - 1 ? text.size() : handleblocksize - 1;
  // A block taken over from a crashed owner may hold anything: the NUL comes right after the text.
  std::memset(block->data(), 0, handleblocksize);
  std::memcpy(block->data(), text.data(), n);
  return block;
}

std::unique_ptr<tsharedmemory> publishhandle(const std::string& name, hwnd handle) {
  return publishblock(name, std::to_string(handle));
}

std::string handlelist(const std::vector<hwnd>& handles) {
  std::string s;
  for (std::size_t i = 0; i < handles.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(handles[i]);
  }
  return s;
}

std::int32_t packsurfacepair(int first, int second) {
  return std::int32_t(std::uint32_t(first) * 65536u + std::uint32_t(second));
}

tpoint unpacksurfacesize(std::intptr_t lparam) {
  auto v = std::uint32_t(lparam);
  return {int(v >> 16), int(v & 0xFFFF)};
}

tpoint unpacksurfaceplace(std::intptr_t lparam) {
  auto v = std::int32_t(lparam);
  int second = std::int16_t(std::uint16_t(std::uint32_t(v) & 0xFFFF));
  return {int((std::int64_t(v) - second) / 65536), second};
}
