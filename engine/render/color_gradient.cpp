#include "engine/render/color_gradient.h"

#include <cmath>

#include "engine/base/mathx.h"

namespace engine {

Color ColorGradient::Evaluate(float t) const {
  if (keys.empty()) return Color::White();
  if (!std::isfinite(t)) t = 0;
  t = math::Clamp01(t);
  // Small key counts: a linear scan over unsorted keys finds the two neighbours.
  const Key* lo = nullptr;
  const Key* hi = nullptr;
  for (const Key& k : keys) {
    if (k.time <= t && (!lo || k.time >= lo->time)) lo = &k;
    if (k.time >= t && (!hi || k.time < hi->time)) hi = &k;
  }
  if (!lo) return hi->color;
  if (!hi) return lo->color;
  const float span = hi->time - lo->time;
  if (!(span > 1e-6f)) return lo->color;
  return math::Lerp(lo->color, hi->color, (t - lo->time) / span);
}

}  // namespace engine
