#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animation_curve.h"

using engine::AnimationCurve;
using engine::CurveWrapMode;
using engine::Keyframe;

namespace {

TEST(AnimationCurve, DegenerateCurves) {
  EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.f);
  EXPECT_EQ(AnimationCurve({Keyframe(2, 7)}).Evaluate(-100.f), 7.f);
  EXPECT_EQ(AnimationCurve({Keyframe(2, 7)}).Evaluate(100.f), 7.f);
  // A zero-length span is one key, not a division by zero.
  EXPECT_EQ(AnimationCurve::Linear(1, 0, 1, 5).Evaluate(1.f), 5.f);
  EXPECT_EQ(AnimationCurve::EaseInOut(0, 0, 0, 1).length(), 1);
  // NaN time reads as the start; NaN keys are dropped; NaN tangents are flattened.
  AnimationCurve c({Keyframe(0, 0, 0, NAN), Keyframe(NAN, 3), Keyframe(1, 1, NAN, 0)});
  EXPECT_EQ(c.length(), 2);
  EXPECT_EQ(c.Evaluate(NAN), 0.f);
  EXPECT_TRUE(std::isfinite(c.Evaluate(0.5f)));
}

struct Sample {
  float t, v;
};

TEST(AnimationCurve, LinearEaseAndConstantShapes) {
  const AnimationCurve lin = AnimationCurve::Linear(0, 0, 2, 10);
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  const AnimationCurve flat = AnimationCurve::Constant(0, 5, 3);
  for (Sample s : {Sample{0, 0}, Sample{0.5f, 2.5f}, Sample{1, 5}, Sample{2, 10}, Sample{3, 10}, Sample{-1, 0}})
    EXPECT_NEAR(lin.Evaluate(s.t), s.v, 1e-5f) << s.t;
  // Flat ends: 3u^2 - 2u^3.
  for (Sample s : {Sample{0, 0}, Sample{0.25f, 0.15625f}, Sample{0.5f, 0.5f}, Sample{0.75f, 0.84375f}, Sample{1, 1}})
    EXPECT_NEAR(ease.Evaluate(s.t), s.v, 1e-5f) << s.t;
  for (float t : {-1.f, 0.f, 2.5f, 9.f}) EXPECT_EQ(flat.Evaluate(t), 3.f);
}

TEST(AnimationCurve, HermiteUsesTheTangentsAndInfiniteTangentsStep) {
  // Slopes of 2 at both ends of [0, 1] from 0 to 1: the cubic overshoots in between.
  AnimationCurve c({Keyframe(0, 0, 0, 2), Keyframe(1, 1, 2, 0)});
  // h10 * 2 + h01 + h11 * 2 at u = 0.25: 0.28125 + 0.15625 - 0.09375 = 0.34375
  EXPECT_NEAR(c.Evaluate(0.25f), 0.34375f, 1e-5f);
  EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-5f);
  AnimationCurve step({Keyframe(0, 1, 0, INFINITY), Keyframe(1, 5)});
  EXPECT_EQ(step.Evaluate(0.99f), 1.f);
  EXPECT_EQ(step.Evaluate(1.f), 5.f);
  // Three keys: the right segment is used.
  AnimationCurve three({Keyframe(0, 0), Keyframe(1, 10), Keyframe(3, 0)});
  EXPECT_NEAR(three.Evaluate(2.f), 5.f, 1e-5f);
}

TEST(AnimationCurve, WrapModesBeforeAndAfter) {
  AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 2);  // length 2
  c.postWrapMode = CurveWrapMode::Loop;
  c.preWrapMode = CurveWrapMode::PingPong;
  EXPECT_NEAR(c.Evaluate(3.5f), 0.5f, 1e-5f);  // loop: 3.5 -> 1.5
  EXPECT_NEAR(c.Evaluate(6.f), 1.f, 1e-5f);    // 6 -> 2
  EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-5f);  // ping-pong mirrors: 0.5 -> 1.5
  EXPECT_NEAR(c.Evaluate(-1.5f), 1.5f, 1e-5f); // -1.5 -> 2.5
  c.postWrapMode = CurveWrapMode::PingPong;
  EXPECT_NEAR(c.Evaluate(4.f), 1.f, 1e-5f);    // 4 -> 2 (bounced back from 3)
  EXPECT_NEAR(c.Evaluate(1e7f), c.Evaluate(1e7f), 0.f);
  EXPECT_TRUE(std::isfinite(c.Evaluate(1e30f)));
}

TEST(AnimationCurve, AddAndRemoveKeysStaySorted) {
  AnimationCurve c;
  EXPECT_EQ(c.AddKey(1, 10), 0);
  EXPECT_EQ(c.AddKey(0, 0), 0);
  EXPECT_EQ(c.AddKey(0.5f, 5), 1);
  EXPECT_EQ(c.AddKey(0.5f, 99), -1);  // a key already sits there
  EXPECT_EQ(c.AddKey(NAN, 1), -1);
  EXPECT_NEAR(c.duration(), 1.f, 0.f);
  EXPECT_TRUE(c.RemoveKey(1));
  EXPECT_FALSE(c.RemoveKey(7));
  EXPECT_EQ(c.keys()[1].value, 10.f);
}

}  // namespace
