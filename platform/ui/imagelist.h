// Small pictures of one size that tree items name by index.
#pragma once
#include <vector>

#include "platform/ui/component.h"
#include "platform/graphics/icon.h"

class timagelist : public tcomponent {
 public:
  explicit timagelist(tcomponent* owner) : tcomponent(owner) {}
  int Width = 16, Height = 16;
  // Returns the new picture's index.
  int Add(const ticonimage& picture) {
    images_.push_back(picture);
    ++version_;
    return int(images_.size()) - 1;
  }
  void Clear() {
    images_.clear();
    ++version_;
  }
  int Count() const { return int(images_.size()); }
  // nullptr for an index that names no picture (-1, out of range).
  const ticonimage* Image(int i) const { return i >= 0 && i < Count() ? &images_[std::size_t(i)] : nullptr; }
  // Changes whenever the pictures do, so that views can tell.
  unsigned version() const { return version_; }

 private:
  std::vector<ticonimage> images_;
  unsigned version_ = 0;
};
