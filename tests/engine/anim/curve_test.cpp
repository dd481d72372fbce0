// Curve evaluation as clips use it: keys built from points with smooth, linear and
// constant joins, and the three wrap modes on both sides.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/curve_keys.h"

using namespace engine;

namespace {

struct CurveCase {
  const char* what;
  AnimationCurve curve;
  float time;
  float expected;
};

AnimationCurve Wrapped(AnimationCurve c, CurveWrapMode pre, CurveWrapMode post) {
  c.preWrapMode = pre;
  c.postWrapMode = post;
  return c;
}

const AnimationCurve kLinear = MakeCurve({{0, 0}, {1, 10}, {3, 0}}, KeyInterpolation::Linear);
const AnimationCurve kStep = MakeCurve({{0, 1}, {1, 5}, {2, 3}}, KeyInterpolation::Constant);
// Smooth through a rising middle key: Catmull-Rom slope (4-0)/(2-0) = 2 at t=1, flat
// at the open ends: at 0.5, h01 * 2 + h11 * 2 = 1 - 0.25.
const AnimationCurve kSmooth = MakeCurve({{0, 0}, {1, 2}, {2, 4}}, KeyInterpolation::Smooth);
// A peak gets a flat slope, so the curve never swings above it.
const AnimationCurve kPeak = MakeCurve({{0, 0}, {1, 1}, {2, 0}}, KeyInterpolation::Smooth);
// 0 -> 1 -> 0 over [0, 2], repeated.
const AnimationCurve kRamp = MakeCurve({{0, 0}, {1, 1}, {2, 0}}, KeyInterpolation::Linear);

std::vector<CurveCase> Cases() {
  using W = CurveWrapMode;
  return {
      {"linear between keys", kLinear, 0.5f, 5.f},
      {"linear on a key", kLinear, 1.f, 10.f},
      {"linear second segment", kLinear, 2.f, 5.f},
      {"clamp before", kLinear, -4.f, 0.f},
      {"clamp after", kLinear, 9.f, 0.f},
      {"constant holds the left key", kStep, 0.99f, 1.f},
      {"constant switches on the key", kStep, 1.f, 5.f},
      {"constant last segment", kStep, 1.5f, 5.f},
      {"smooth leaves an end key flat", kSmooth, 0.5f, 0.75f},
      {"smooth keeps the key value", kSmooth, 1.f, 2.f},
      // Segment [0,1]: p0=0 m0=0 (end), p1=1 m1=0 (peak) -> 3u^2-2u^3 at u=0.5.
      {"smooth peak eases", kPeak, 0.5f, 0.5f},
      {"smooth peak does not overshoot", kPeak, 1.f, 1.f},
      {"loop after", Wrapped(kRamp, W::Clamp, W::Loop), 2.5f, 0.5f},
      {"loop many cycles after", Wrapped(kRamp, W::Clamp, W::Loop), 20.75f, 0.75f},
      {"loop before", Wrapped(kRamp, W::Loop, W::Clamp), -1.5f, 0.5f},
      {"ping-pong after mirrors", Wrapped(kRamp, W::Clamp, W::PingPong), 2.5f, 0.5f},
      {"ping-pong after comes back", Wrapped(kRamp, W::Clamp, W::PingPong), 3.f, 1.f},
      {"ping-pong before", Wrapped(MakeCurve({{0, 0}, {2, 2}}, KeyInterpolation::Linear), W::PingPong, W::Clamp),
       -0.5f, 0.5f},
      {"pre-wrap leaves the other side clamped", Wrapped(kRamp, W::Loop, W::Clamp), 5.f, 0.f},
  };
}

TEST(CurveKeys, EvaluationTable) {
  for (const CurveCase& c : Cases()) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-4f) << c.what;
}

TEST(CurveKeys, TangentsFollowTheInterpolation) {
  const auto& lin = kLinear.keys();
  ASSERT_EQ(lin.size(), 3u);
  EXPECT_FLOAT_EQ(lin[1].inTangent, 10.f);
  EXPECT_FLOAT_EQ(lin[1].outTangent, -5.f);
  EXPECT_TRUE(std::isinf(kStep.keys()[0].outTangent));
  EXPECT_FLOAT_EQ(kSmooth.keys()[1].inTangent, 2.f);
  EXPECT_FLOAT_EQ(kPeak.keys()[1].outTangent, 0.f);
}

TEST(CurveKeys, LoopingSmoothCurveJoinsWithoutAKink) {
  // A sine-like cycle: the slope at the seam is taken across it, so both ends agree.
  const AnimationCurve c = MakeCurve({{0, 0}, {0.25f, 1}, {0.5f, 0}, {0.75f, -1}, {1, 0}}, KeyInterpolation::Smooth, true);
  EXPECT_EQ(c.postWrapMode, CurveWrapMode::Loop);
  EXPECT_FLOAT_EQ(c.keys().front().outTangent, c.keys().back().inTangent);
  EXPECT_NE(c.keys().front().outTangent, 0.f);
  const float eps = 1e-3f;
  const float before = (c.Evaluate(1.f) - c.Evaluate(1.f - eps)) / eps;
  const float after = (c.Evaluate(1.f + eps) - c.Evaluate(1.f)) / eps;
  EXPECT_NEAR(before, after, 0.05f);
  EXPECT_NEAR(c.Evaluate(1.25f), 1.f, 1e-5f);
}

TEST(CurveKeys, DegeneratePointLists) {
  EXPECT_EQ(MakeCurve({}, KeyInterpolation::Smooth).Evaluate(3.f), 0.f);
  EXPECT_EQ(MakeCurve({{2, 7}}, KeyInterpolation::Linear).Evaluate(-1.f), 7.f);
  // Duplicate times and NaN values do not make NaN slopes.
  const AnimationCurve c = MakeCurve({{0, 0}, {0, 5}, {1, NAN}, {2, 2}}, KeyInterpolation::Smooth, true);
  for (float t : {-1.f, 0.f, 0.5f, 1.5f, 7.f}) EXPECT_TRUE(std::isfinite(c.Evaluate(t))) << t;
}

}  // namespace
