#include "engine/anim/curve_keys.h"

#include <cmath>
#include <limits>
#include <vector>

namespace engine {

namespace {

float Slope(const Keyframe& a, const Keyframe& b, float period = 0.f) {
  const float dt = b.time - a.time + period;
  return dt > 0.f ? (b.value - a.value) / dt : 0.f;
}

// Catmull-Rom slope at `mid`, zero where the key is a peak or trough: eases in and out of
// extreme poses instead of swinging past them.
float SmoothSlope(const Keyframe& prev, const Keyframe& mid, const Keyframe& next, float dtPrev,
                  float dtNext) {
  const bool peak = (mid.value >= prev.value && mid.value >= next.value) ||
                    (mid.value <= prev.value && mid.value <= next.value);
  if (peak) return 0.f;
  const float dt = dtPrev + dtNext;
  return dt > 0.f ? (next.value - prev.value) / dt : 0.f;
}

}  // namespace

void SetCurveTangents(AnimationCurve& curve, KeyInterpolation mode, bool loop) {
  std::vector<Keyframe> keys = curve.keys();
  const size_t n = keys.size();
  if (n == 0) return;
  if (n == 1) {
    keys[0].inTangent = keys[0].outTangent = 0.f;
    curve.SetKeys(std::move(keys));
    return;
  }
  const float period = keys.back().time - keys.front().time;
  for (size_t i = 0; i < n; ++i) {
    Keyframe& k = keys[i];
    switch (mode) {
      case KeyInterpolation::Constant:
        k.inTangent = k.outTangent = std::numeric_limits<float>::infinity();
        break;
      case KeyInterpolation::Linear:
        k.inTangent = i > 0 ? Slope(keys[i - 1], k) : 0.f;
        k.outTangent = i + 1 < n ? Slope(k, keys[i + 1]) : 0.f;
        if (loop && n > 2) {
          // Across the seam the first and last keys stand for the same instant.
          if (i == 0) k.inTangent = Slope(keys[n - 2], keys[n - 1]);
          if (i + 1 == n) k.outTangent = Slope(keys[0], keys[1]);
        }
        break;
      case KeyInterpolation::Smooth: {
        float s = 0.f;
        if (i > 0 && i + 1 < n) {
          s = SmoothSlope(keys[i - 1], k, keys[i + 1], k.time - keys[i - 1].time, keys[i + 1].time - k.time);
        } else if (loop && n > 2 && period > 0.f) {
          // The seam key's neighbours are the second key and the last-but-one.
          const Keyframe& prev = keys[n - 2];
          const Keyframe& next = keys[1];
          const Keyframe& seam = keys[0];
          s = SmoothSlope(prev, seam, next, keys[n - 1].time - prev.time, next.time - seam.time);
        }
        k.inTangent = k.outTangent = s;
        break;
      }
    }
  }
  curve.SetKeys(std::move(keys));
}

AnimationCurve MakeCurve(std::span<const CurvePoint> points, KeyInterpolation mode, bool loop) {
  std::vector<Keyframe> keys;
  keys.reserve(points.size());
  for (const CurvePoint& p : points) keys.emplace_back(p.time, p.value);
  AnimationCurve c(std::move(keys));
  SetCurveTangents(c, mode, loop);
  if (loop) c.preWrapMode = c.postWrapMode = CurveWrapMode::Loop;
  return c;
}

}  // namespace engine
