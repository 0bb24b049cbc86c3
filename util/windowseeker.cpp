/*
 * A search stores its criteria in members for matches() to read, walks the enumerated windows
 * through the owner and visibility filters, and stops at the first accepted caption.
 */
#include "util/windowseeker.h"

#include "platform/ui/windowsystem.h"
#include "util/texthelpers.h"

bool twindowseeker::matches(const std::string& caption) const {
  switch (kind_) {
    // Empty text is found at position 0, so the first window past the filters matches.
    case contains: return caption.find(text_) != std::string::npos;
    // The cut must equal all of text_: with n_ 5, "Winamp" is cut to "Winam" and fails.
    case startswith: return lefttext(caption, n_) == text_;
    case endswith: return righttext(caption, n_) == text_;
    default: return false;
  }
}

std::int64_t twindowseeker::search(const std::string& text, std::uint8_t kind, std::int32_t n) {
  if (kind != contains && kind != startswith && kind != endswith) return -1;
  text_ = text;
  n_ = n;
  kind_ = kind;
  std::int64_t found = -1;
  twindowsystem& ws = windowsystem();
  for (hwnd w : ws.enumwindows()) {
    if (unownedonly && ws.getowner(w) != 0) continue;
    if (visibleonly && !ws.isvisible(w)) continue;
    if (matches(ws.getwindowtext(w, 255))) {
      found = std::int64_t(w);
      break;
    }
  }
  text_.clear();
  n_ = 0;
  return found;
}
