/*
 * Holds the display scale and works it out from a setting, an environment text or a dpi value. The
 * setter clamps what it is given, whereas choosescale passes over an unusable setting or
 * environment value and tries the next source.
 */
#include "platform/ui/scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {
int current = 1;

bool inrange(long v) { return v >= 1 && v <= maxdisplayscale; }
}  // namespace

int displayscale() { return current; }

void setdisplayscale(int scale) { current = std::clamp(scale, 1, maxdisplayscale); }

int choosescale(int setting, const char* environment, double resourcedpi) {
  if (inrange(setting)) return setting;
  if (environment && *environment) {
    char* end = nullptr;
    long v = std::strtol(environment, &end, 10);
    // The whole text must be a number: "2x" leaves end at the 'x' and falls through to the dpi.
    if (end && *end == '\0' && inrange(v)) return int(v);
  }
  // 120 dpi gives 1.25 and so 1, while 144 gives 1.5 and so 2. The cap keeps the rounded value
  // within int before it is clamped.
  if (std::isfinite(resourcedpi) && resourcedpi > 0)
    return std::clamp(int(std::lround(std::min(resourcedpi, 1e6) / 96.0)), 1, maxdisplayscale);
  return 1;
}

double xftdpi(const std::string& database) {
  std::istringstream in(database);
  std::string line;
  double dpi = 0;
  while (std::getline(in, line)) {
    // "Xft.dpi:\t192" (also "*dpi"-free forms with blanks around the colon).
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    if (key != "Xft.dpi") continue;
    char* end = nullptr;
    double v = std::strtod(line.c_str() + colon + 1, &end);
    if (end != line.c_str() + colon + 1 && std::isfinite(v) && v > 0) dpi = v;
  }
  return dpi;
}
