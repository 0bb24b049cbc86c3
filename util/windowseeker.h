// Finds a top-level window by its caption: Winamp's main window, the Harlune
// desktop host's surface.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/component.h"

class twindowseeker : public tobject {
 public:
  // Caption tests of search: contains, starts with, ends with.
  static constexpr std::uint8_t contains = 0, startswith = 1, endswith = 2;

  bool unownedonly = true;
  bool visibleonly = true;

  // The first matching window in stacking order (topmost first), or -1.
  // Captions are read up to 255 bytes and compared byte for byte; kinds 1 and
  // 2 compare the first or last n bytes (a shorter caption whole); any other
  // kind finds nothing.
  std::int64_t search(const std::string& text, std::uint8_t kind, std::int32_t n);

 private:
  bool matches(const std::string& caption) const;
  // Kept only while a search runs.
  std::string text_;
  std::int32_t n_ = 0;
  std::uint8_t kind_ = 0;
};
