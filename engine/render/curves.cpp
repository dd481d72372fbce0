/*
 * Samples piecewise-linear colour and number keys at a time in 0..1, with both Evaluate methods
 * passing their keys, empty-case default and mixing function to EvalKeys, which does the search
 * and the blend.
 */
#include "engine/render/curves.h"

#include <cmath>

#include "engine/base/mathx.h"

namespace engine {

namespace {
template <class K, class V, class Mix>
V EvalKeys(const std::vector<K>& keys, float t, V fallback, V (K::*field), Mix mix) {
  if (keys.empty()) return fallback;
  if (!std::isfinite(t)) t = 0;
  t = math::Clamp01(t);
  // Small key counts: a linear scan over unsorted keys finds the two neighbours.
  const K* lo = nullptr;
  const K* hi = nullptr;
  for (const K& k : keys) {
    // On equal times lo ends on the last key and hi on the first: with two keys at 0.5, sampling
    // exactly 0.5 returns the later one.
    if (k.time <= t && (!lo || k.time >= lo->time)) lo = &k;
    if (k.time >= t && (!hi || k.time < hi->time)) hi = &k;
  }
  if (!lo) return (*hi).*field;
  if (!hi) return (*lo).*field;
  const float span = hi->time - lo->time;
  if (!(span > 1e-6f)) return (*lo).*field;
  return mix((*lo).*field, (*hi).*field, (t - lo->time) / span);
}
}  // namespace

Color ColorGradient::Evaluate(float t) const {
  return EvalKeys(keys, t, Color::White(), &Key::color,
                  [](Color a, Color b, float f) { return math::Lerp(a, b, f); });
}

float FloatCurve::Evaluate(float t) const {
  return EvalKeys(keys, t, 1.f, &Key::value, [](float a, float b, float f) { return math::Lerp(a, b, f); });
}

}  // namespace engine
