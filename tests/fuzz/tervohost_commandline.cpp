// tervohost's command line: any arguments give either one line saying what is
// wrong or options within their ranges, and a geometry is read exactly as
// Xlib's XParseGeometry reads it wherever both take it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/tervohost/hostoptions.h"

// Xlib's own reader, the rule itself; declared here because the fuzz targets
// see no X header (its mask bits are those of <X11/Xutil.h>).
extern "C" int XParseGeometry(const char* text, int* x, int* y, unsigned* width, unsigned* height);

namespace {

constexpr int XValue = 0x1, YValue = 0x2, WidthValue = 0x4, HeightValue = 0x8, XNegative = 0x10, YNegative = 0x20;

// Every run of digits is a number X11 coordinates can hold: Xlib does not
// check for overflow, so longer numbers are no comparison.
bool smallnumbers(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) {
      ++i;
      continue;
    }
    long long v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
      if ((v = v * 10 + (s[i] - '0')) > 32767) return false;
  }
  return true;
}

void checkgeometry(const std::string& text) {
  tgeometry g;
  const bool ours = parsegeometry(text, g);
  if (text.find('\0') != std::string::npos) {
    if (ours) std::abort();
    return;
  }
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  const int mask = XParseGeometry(text.c_str(), &x, &y, &w, &h);
  const int all = WidthValue | HeightValue | XValue | YValue;
  if (ours) {
    // What we take, X takes the same way.
    if ((mask & all) != all || int(w) != g.width || int(h) != g.height || x != g.x || y != g.y ||
        bool(mask & XNegative) != g.fromright || bool(mask & YNegative) != g.frombottom)
      std::abort();
    if (g.width < 1 || g.height < 1 || g.width > 32767 || g.height > 32767) std::abort();
    trect r = g.place(1920, 1080);
    if (r.width() != g.width || r.height() != g.height) std::abort();
    return;
  }
  // What X takes whole, sizes of 1 to 32767 and offsets within 32767, we take too.
  if ((mask & all) == all && smallnumbers(text) && w >= 1 && h >= 1 && w <= 32767 && h <= 32767) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  checkgeometry(all);
  // The arguments, split at each NUL as a command line is.
  std::vector<std::string> args;
  for (std::size_t from = 0;;) {
    std::size_t nul = all.find('\0', from);
    args.push_back(all.substr(from, nul == std::string::npos ? std::string::npos : nul - from));
    if (nul == std::string::npos) break;
    from = nul + 1;
  }
  thostoptions o;
  std::string wrong = parsehostoptions(args, o);
  if (!wrong.empty()) {
    if (wrong.find('\n') != std::string::npos && all.find('\n') == std::string::npos) std::abort();
    return 0;
  }
  if (o.help) return 0;
  if (o.clients.empty() || o.interval < 1 || o.interval > 10000) std::abort();
  for (const auto& [id, name] : o.clients)
    if (name.empty()) std::abort();
  if (o.geometry && (o.place.width < 1 || o.place.height < 1)) std::abort();
  return 0;
}
