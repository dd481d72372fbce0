/*
 * Builds the default easing curves: two fixed ones, and one whose tangents come from the keys
 * around each key.
 */
#include "player/common/curves.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace VarnelFPSRuntime::SystemModules::Curves {

engine::AnimationCurve EaseInOut01() { return engine::AnimationCurve::EaseInOut(0, 0, 1, 1); }
engine::AnimationCurve Linear01() { return engine::AnimationCurve::Linear(0, 0, 1, 1); }

engine::AnimationCurve Smooth(std::initializer_list<std::pair<float, float>> keys) {
  std::vector<std::pair<float, float>> k(keys);
  std::vector<engine::Keyframe> out;
  const std::size_t n = k.size();
  for (std::size_t i = 0; i < n; ++i) {
    // An end key stands in for its missing neighbour, so its slope is one-sided: (0,0), (1,1),
    // (2,4) get slopes 1, 2 and 3.
    const std::size_t a = i == 0 ? i : i - 1;
    const std::size_t b = i + 1 < n ? i + 1 : i;
    const float dt = k[b].first - k[a].first;
    // A lone key, or neighbours sharing one time, gets a flat tangent instead of a division by
    // zero.
    const float slope = dt != 0.f ? (k[b].second - k[a].second) / dt : 0.f;
    out.emplace_back(k[i].first, k[i].second, slope, slope);
  }
  return engine::AnimationCurve(std::move(out));
}

}  // namespace VarnelFPSRuntime::SystemModules::Curves
