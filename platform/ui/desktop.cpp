/*
 * Chooses a monitor for a rectangle and moves the rectangle onto it. nearestmonitor makes the
 * choice from areas and distances computed in 64 bits; keeponscreen and keepwhollyon work out the
 * target area and leave moving and cutting to fitinside. Without monitors both return the
 * rectangle unchanged.
 */
#include "platform/ui/desktop.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
std::int64_t overlap(const trect& a, const trect& b) {
  trect i = intersectrect(a, b);
  return i.empty() ? 0 : std::int64_t(i.width()) * i.height();
}

// Squared distance between two rectangles (0 when they touch or overlap).
std::int64_t distance2(const trect& a, const trect& b) {
  // The ranges 0 to 10 and 15 to 20 are 5 apart.
  auto gap = [](int lo1, int hi1, int lo2, int hi2) -> std::int64_t {
    if (hi1 <= lo2) return std::int64_t(lo2) - hi1;
    if (hi2 <= lo1) return std::int64_t(lo1) - hi2;
    return 0;
  };
  std::int64_t dx = gap(a.left, a.right, b.left, b.right), dy = gap(a.top, a.bottom, b.top, b.bottom);
  return dx * dx + dy * dy;
}
}  // namespace

tmonitor nearestmonitor(const std::vector<tmonitor>& monitors, const trect& r) {
  if (monitors.empty()) return {};
  const tmonitor* best = &monitors.front();
  std::int64_t bestoverlap = -1, bestdistance = INT64_MAX;
  for (const auto& m : monitors) {
    std::int64_t o = overlap(m.bounds, r), d = distance2(m.bounds, r);
    // Distance counts only while nothing overlaps, and on a tie the earlier monitor stays.
    if (o > bestoverlap || (o == 0 && bestoverlap == 0 && d < bestdistance)) {
      best = &m;
      bestoverlap = o;
      bestdistance = d;
    }
  }
  return *best;
}

trect keeponscreen(const std::vector<tmonitor>& monitors, const trect& r) {
  for (const auto& m : monitors)
    if (overlap(m.bounds, r) > 0) return r;
  if (monitors.empty()) return r;
  tmonitor m = nearestmonitor(monitors, r);
  return fitinside(r, m.workarea.empty() ? m.bounds : m.workarea);
}

trect fitinside(const trect& r, const trect& area) {
  int w = std::min(r.width(), area.width()), h = std::min(r.height(), area.height());
  // w is no wider than the area, which keeps the clamp bounds in order as long as the area itself
  // is not inverted. From 90 to 130 in an area from 0 to 100, left becomes 60.
  int left = std::clamp(r.left, area.left, area.right - w);
  int top = std::clamp(r.top, area.top, area.bottom - h);
  return {left, top, left + w, top + h};
}

trect keepwhollyon(const std::vector<tmonitor>& monitors, const trect& r) {
  if (monitors.empty()) return r;
  tmonitor m = nearestmonitor(monitors, r);
  trect work = m.workarea.empty() ? m.bounds : m.workarea;
  // Leaves at least one pixel each way if the work area ends at the monitor's left or top edge.
  trect area{m.bounds.left, m.bounds.top, std::max(work.right, m.bounds.left + 1), std::max(work.bottom, m.bounds.top + 1)};
  return fitinside(r, area);
}
