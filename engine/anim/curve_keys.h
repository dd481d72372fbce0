#pragma once
// Building AnimationCurves from plain (time, value) points: the tangents follow from
// how the points are meant to be joined, so hand-written clips only list poses.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "engine/anim/animation_curve.h"

namespace engine {

enum class KeyInterpolation : uint8_t {
  Constant,  // hold each value until the next key
  Linear,    // straight lines between keys
  Smooth,    // Catmull-Rom slopes, flattened at peaks and troughs so nothing overshoots
};

struct CurvePoint {
  float time = 0;
  float value = 0;
};

// `loop`: the curve repeats with period (last time - first time); smooth slopes at the
// two ends are taken across the seam so a cycle joins without a kink. The first and
// last values should then be equal.
AnimationCurve MakeCurve(std::span<const CurvePoint> points, KeyInterpolation mode, bool loop = false);
inline AnimationCurve MakeCurve(std::initializer_list<CurvePoint> points, KeyInterpolation mode,
                                bool loop = false) {
  return MakeCurve(std::span<const CurvePoint>(points.begin(), points.size()), mode, loop);
}

// Recomputes every tangent of `curve` for `mode`, keeping its keys' times and values.
void SetCurveTangents(AnimationCurve& curve, KeyInterpolation mode, bool loop = false);

}  // namespace engine
