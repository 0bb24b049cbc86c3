#include "util/familyblock.h"

#include <cstring>

#include "util/systemhelpers.h"

std::unique_ptr<tsharedmemory> publishblock(const std::string& name, const std::string& text) {
  auto block = tsharedmemory::create(name, handleblocksize);
  if (!block || block->size() < handleblocksize) return nullptr;
  rewriteblock(*block, text);
  return block;
}

void rewriteblock(tsharedmemory& block, const std::string& text) {
  if (block.size() < handleblocksize) return;
  std::size_t n = text.size() < handleblocksize - 1 ? text.size() : handleblocksize - 1;
  // A block taken over from a crashed owner may hold anything: the NUL comes right after the text.
  char bytes[handleblocksize] = {};
  std::memcpy(bytes, text.data(), n);
  // Through the descriptor, as one write from the front: another process may cut the block
  // down meanwhile, and a reader meanwhile finds the text before the zeros, never an empty block.
  block.write(0, bytes, handleblocksize);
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

