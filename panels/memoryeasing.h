// Easing of the free and allocated memory panels: a 1/divisor share of the
// distance to the target per paint, at least 1 KB. An unknown figure is shown
// at once, and the first known figure after it is jumped to.
#pragma once
#include <cstdint>
#include <cstdlib>

inline std::int32_t easetoward(std::int32_t position, std::int32_t target, std::int32_t divisor) {
  if (target < 0 || position < 0) return target;
  if (divisor == 0) divisor = 1;
  std::int32_t step = std::abs((target - position) / divisor);
  if (step == 0) step = 1;
  if (target > position) return position + step;
  if (target < position) return position - step;
  return position;
}
