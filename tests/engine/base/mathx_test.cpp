/*
 * Tests the math helpers in three groups: scalars and angles, vectors, and quaternions. Most tests
 * run a table of inputs with results worked out by hand, and each group also feeds in zero, NaN or
 * overly large values that a plain formula would turn into NaN or infinity. QuatNear, VecNear and
 * IsUnit do the comparing, and Euler serves as the yardstick for the other rotation functions once
 * its own axis table has fixed the convention.
 */
#include "engine/base/mathx.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace m = engine::math;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
namespace axis = engine::axis;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// q and -q are the same rotation.
::testing::AssertionResult QuatNear(const Quat& a, const Quat& b, float eps = 1e-4f) {
  // The dot product of unit quaternions is the cosine of half the angle between them, and fabs
  // folds q and -q together. With eps 1e-4, rotations up to about 1.6 degrees apart count as
  // equal.
  const float d = std::fabs(m::Dot(m::Normalize(a), m::Normalize(b)));
  if (d > 1.f - eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << "," << a.y << "," << a.z << "," << a.w << ") vs (" << b.x
                                       << "," << b.y << "," << b.z << "," << b.w << ")";
}

::testing::AssertionResult VecNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  // Compares each component by itself. A NaN makes its comparison false, so it fails the check.
  if (std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << "," << b.y
                                       << "," << b.z << ")";
}

// Tests the squared length. It's needed beside QuatNear, which normalises its inputs and so can't
// notice a quaternion of the wrong length.
bool IsUnit(const Quat& q) { return m::IsFinite(q) && std::fabs(m::Dot(q, q) - 1.f) < 1e-4f; }

}  // namespace

// ------------------------------------------------------------------------- scalar

TEST(MathxScalar, AngleHelpersWrapTheShortWay) {
  // delta is the signed short way round: 350 to 10 is +20, and 0 to 540 is one full turn plus 180.
  struct Case {
    float current, target, delta;
  } cases[] = {
      {0, 90, 90},   {0, 270, -90}, {350, 10, 20}, {10, 350, -20},
      {0, 180, 180}, {180, 0, 180}, {0, 540, 180}, {-720, 45, 45},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(m::DeltaAngle(c.current, c.target), c.delta, 1e-3f) << c.current << " -> " << c.target;
    const float d = m::DeltaAngle(c.current, c.target);
    // The range is half open, so a half turn comes out as +180 in both directions, never -180.
    EXPECT_TRUE(d > -180.f && d <= 180.f);
  }
  // MoveTowardsAngle: goes through 0/360, stops exactly at the target, never overshoots.
  EXPECT_NEAR(m::MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
  // Only 20 degrees remain and the step is 30, so the result is the target as given, 10, and not
  // 370.
  EXPECT_FLOAT_EQ(m::MoveTowardsAngle(350, 10, 30), 10);
  EXPECT_FLOAT_EQ(m::MoveTowardsAngle(0, 90, 0), 0);
  // The result is not wrapped: 350 plus half of 20 is 360, not 0.
  EXPECT_NEAR(m::LerpAngle(350, 10, 0.5f), 360, 1e-3f);
}

TEST(MathxScalar, TotalOnDegenerateInput) {
  // Equal end points would divide by zero; the answer is 0 whatever the value.
  EXPECT_EQ(m::InverseLerp(3, 3, 3), 0.f);
  EXPECT_EQ(m::InverseLerp(3, 3, 10), 0.f);
  EXPECT_FLOAT_EQ(m::InverseLerp(0, 10, 2.5f), 0.25f);
  // A reversed range still works: (2.5 - 10) / (0 - 10) = 0.75.
  EXPECT_FLOAT_EQ(m::InverseLerp(10, 0, 2.5f), 0.75f);
  EXPECT_EQ(m::Repeat(5, 0), 0.f);
  EXPECT_EQ(m::PingPong(5, 0), 0.f);
  // Negative input wraps upwards into the range, -1 + 3 = 2, where fmod would keep the sign.
  EXPECT_FLOAT_EQ(m::Repeat(-1, 3), 2);
  EXPECT_FLOAT_EQ(m::Repeat(7.5f, 3), 1.5f);
  // PingPong(t, 2) has a period of 4: 3 is on the way back, 4 - 3 = 1, and 5 is on the way out
  // again, 5 - 4 = 1.
  EXPECT_FLOAT_EQ(m::PingPong(3, 2), 1);
  EXPECT_FLOAT_EQ(m::PingPong(5, 2), 1);
  // Zero counts as positive, so Sign never returns 0 for it.
  EXPECT_EQ(m::Sign(0.f), 1.f);
  EXPECT_EQ(m::Sign(-0.5f), -1.f);
  // NaN comes out as the lower bound and goes no further.
  EXPECT_EQ(m::Clamp(kNaN, 0.f, 1.f), 0.f);
  EXPECT_FLOAT_EQ(m::SmoothStep(0, 10, 0.5f), 5);
  EXPECT_FLOAT_EQ(m::SmoothStep(0, 10, 2), 10);
  EXPECT_TRUE(m::Approximately(1.f, 1.f + 1e-7f));
  EXPECT_FALSE(m::Approximately(1.f, 1.001f));
  EXPECT_TRUE(m::Approximately(0.f, 0.f));
  EXPECT_FALSE(m::IsFinite(kInf));
  EXPECT_FALSE(m::IsFinite(Vec3(0, kNaN, 0)));
  EXPECT_FALSE(m::IsFinite(engine::QuatXYZW(0, 0, 0, kNaN)));
}

TEST(MathxScalar, SmoothDampStaysFinite) {
  struct Case {
    float current, target, velocity, smoothTime, dt;
  } cases[] = {
      {5, 5, 0, 0.3f, 0},      // at target on a paused frame: used to be 0/0
      {0, 10, 2, 0.3f, 0},     // paused frame mid-move
      {0, 10, 0, 0, 0.016f},   // zero smooth time
      {0, 10, 0, -1, 0.016f},  // negative smooth time
      {0, 10, kNaN, 0.3f, 0.016f},
      {0, 10, 0, 0.3f, kInf},
      {0, 10, 0, 0.3f, -0.016f},
  };
  for (const auto& c : cases) {
    // SmoothDamp updates the velocity through a reference. It is checked as well, because a NaN
    // kept there would spoil the next frame.
    float v = c.velocity;
    const float out = m::SmoothDamp(c.current, c.target, v, c.smoothTime, c.dt);
    EXPECT_TRUE(std::isfinite(out)) << c.current << " " << c.dt;
    EXPECT_TRUE(std::isfinite(v)) << c.current << " " << c.dt;
  }
  float v = 3;
  EXPECT_EQ(m::SmoothDamp(2, 10, v, 0.3f, 0.f), 2.f);
  EXPECT_EQ(v, 3.f) << "a paused frame leaves the spring alone";

  Vec3 vv(0);
  // The vector form at its target with no time passing, where both the distance and dt are zero.
  EXPECT_TRUE(VecNear(m::SmoothDamp(Vec3(1), Vec3(1), vv, 0.3f, 0.f), Vec3(1)));
  EXPECT_TRUE(m::IsFinite(vv));
}

TEST(MathxScalar, SmoothDampConvergesWithoutOvershoot) {
  float x = 0, v = 0;
  Vec3 p(0), pv(0);
  // 300 steps of 1/60 s are 5 s, or 25 smooth times, ample for settling to within 0.01. The upper
  // bound is checked at every step, since an overshoot could be gone by the end.
  for (int i = 0; i < 300; ++i) {
    x = m::SmoothDamp(x, 10, v, 0.2f, 1.f / 60.f);
    p = m::SmoothDamp(p, Vec3(10, 0, -10), pv, 0.2f, 1.f / 60.f);
    ASSERT_LE(x, 10.f);
    ASSERT_LE(p.x, 10.f);
  }
  EXPECT_NEAR(x, 10, 1e-2f);
  EXPECT_TRUE(VecNear(p, Vec3(10, 0, -10), 1e-2f));
  // maxSpeed caps the step.
  x = 0;
  // Leftover velocity from the first run would carry into this one.
  v = 0;
  // One second at a top speed of 5 covers about 5 units. Without the cap, a smooth time of 0.1 s
  // would bring x close to 100.
  for (int i = 0; i < 60; ++i) x = m::SmoothDamp(x, 100, v, 0.1f, 5.f, 1.f / 60.f);
  EXPECT_LT(x, 5.5f);
}

// ------------------------------------------------------------------------- vector

TEST(MathxVector, DegenerateVectors) {
  EXPECT_EQ(m::SafeNormalize(Vec3(0)), Vec3(0));
  // Too short to have a reliable direction, so the fallback comes back; without one, as above, the
  // result is the zero vector.
  EXPECT_EQ(m::SafeNormalize(Vec3(1e-9f, 0, 0), axis::Up), axis::Up);
  EXPECT_EQ(m::SafeNormalize(Vec3(kNaN, 1, 0), axis::Up), axis::Up);
  EXPECT_EQ(m::SafeNormalize(Vec2(0)), Vec2(0));
  // 1e20 squared is beyond the float range, so a plain length would be infinite and the result
  // zero.
  EXPECT_TRUE(VecNear(m::SafeNormalize(Vec3(1e20f, 0, 1e20f)), Vec3(0.70710678f, 0, 0.70710678f)));
  EXPECT_EQ(m::Angle(Vec3(0), axis::Forward), 0.f);
  // With a zero normal the whole vector stays in the plane and Project gives zero, so the two
  // parts still add up to the input.
  EXPECT_EQ(m::ProjectOnPlane(Vec3(1, 2, 3), Vec3(0)), Vec3(1, 2, 3));
  EXPECT_EQ(m::Project(Vec3(1, 2, 3), Vec3(0)), Vec3(0));
  // A negative limit acts as 0 and must not flip the vector.
  EXPECT_EQ(m::ClampMagnitude(Vec3(3, 4, 0), -1), Vec3(0));
  // Already at the target, so there is no direction to divide out.
  EXPECT_EQ(m::MoveTowards(Vec3(1), Vec3(1), 0.5f), Vec3(1));
}

TEST(MathxVector, Geometry) {
  EXPECT_NEAR(m::Angle(axis::Forward, axis::Right), 90, 1e-4f);
  // The cosine of this angle is about 1 - 5e-7, a few float steps below 1, so an acos of the dot
  // product would be coarse here.
  EXPECT_NEAR(m::Angle(axis::Forward, Vec3(0.001f, 0, 1)), 0.0573f, 1e-3f) << "small angles are not rounded to 0";
  EXPECT_NEAR(m::SignedAngle(axis::Forward, axis::Right, axis::Up), 90, 1e-4f);
  EXPECT_NEAR(m::SignedAngle(axis::Forward, axis::Left, axis::Up), -90, 1e-4f);
  EXPECT_TRUE(VecNear(m::Cross(axis::Up, axis::Forward), axis::Right));
  // The axis need not be unit length: 8 / 4 = 2, times (0, 2, 0), gives (0, 4, 0).
  EXPECT_TRUE(VecNear(m::Project(Vec3(3, 4, 5), Vec3(0, 2, 0)), Vec3(0, 4, 0)));
  EXPECT_TRUE(VecNear(m::ProjectOnPlane(Vec3(3, 4, 5), Vec3(0, 2, 0)), Vec3(3, 0, 5)));
  EXPECT_TRUE(VecNear(m::Reflect(Vec3(1, -1, 0), axis::Up), Vec3(1, 1, 0)));
  // Length 5 is cut to 2.5, which halves each component and keeps the direction.
  EXPECT_TRUE(VecNear(m::ClampMagnitude(Vec3(3, 4, 0), 2.5f), Vec3(1.5f, 2, 0)));
  EXPECT_TRUE(VecNear(m::MoveTowards(Vec3(0), Vec3(10, 0, 0), 3), Vec3(3, 0, 0)));
  EXPECT_TRUE(VecNear(m::MoveTowards(Vec3(0), Vec3(10, 0, 0), 30), Vec3(10, 0, 0)));
  EXPECT_TRUE(VecNear(m::Lerp(Vec3(0), Vec3(10), 2.f), Vec3(10)));
  EXPECT_TRUE(VecNear(m::LerpUnclamped(Vec3(0), Vec3(10), 2.f), Vec3(20)));
  EXPECT_EQ(m::Min(Vec3(1, 5, 3), Vec3(4, 2, 6)), Vec3(1, 2, 3));
  EXPECT_EQ(m::Max(Vec3(1, 5, 3), Vec3(4, 2, 6)), Vec3(4, 5, 6));
  EXPECT_EQ(m::Scale(Vec3(1, 2, 3), Vec3(2)), Vec3(2, 4, 6));
}

// ------------------------------------------------------------------------- quaternion

// Where Euler angles send the basis vectors, worked out by hand in the world convention
// (+90 yaw turns forward to right, +90 pitch turns forward down, +90 roll turns right
// up, and the order is roll, then pitch, then yaw).
TEST(MathxQuaternion, EulerMapsAxesAsTheWorldConventionSays) {
  // Rows with two angles fix the order. For (90, 90, 0), pitch leaves right alone and yaw then
  // takes it to back; yaw first would take it to back and pitch would then lift it to up.
  struct Case {
    Vec3 euler, in, out;
  } cases[] = {
      {{0, 90, 0}, axis::Forward, axis::Right},
      {{0, -90, 0}, axis::Forward, axis::Left},
      {{0, 180, 0}, axis::Forward, axis::Back},
      {{90, 0, 0}, axis::Forward, axis::Down},
      {{-90, 0, 0}, axis::Forward, axis::Up},
      {{0, 0, 90}, axis::Right, axis::Up},
      {{90, 90, 0}, axis::Right, axis::Back},  // pitch before yaw
      {{90, 90, 0}, axis::Forward, axis::Down},
      {{0, 90, 90}, axis::Right, axis::Up},       // roll before yaw
      {{90, 0, 90}, axis::Right, axis::Forward},  // roll takes right up, then pitch takes up forward
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(VecNear(m::Euler(c.euler) * c.in, c.out))
        << "Euler(" << c.euler.x << "," << c.euler.y << "," << c.euler.z << ")";
  }
  const Quat yaw90 = m::Euler(0, 90, 0);  // (x, y, z, w) = (0, sin 45, 0, cos 45)
  EXPECT_NEAR(yaw90.y, 0.70710678f, 1e-6f);
  EXPECT_NEAR(yaw90.w, 0.70710678f, 1e-6f);
  EXPECT_TRUE(VecNear(m::Forward(m::Euler(0, 45, 0)), Vec3(0.70710678f, 0, 0.70710678f)));
}

TEST(MathxQuaternion, EulerAnglesRoundTrip) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},          {{30, 45, 60}, {30, 45, 60}},     {{-30, 0, 0}, {330, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},      {{10, 370, -5}, {10, 10, 355}},   {{45, 180, 0}, {45, 180, 0}},
      {{80, 200, 300}, {80, 200, 300}}, {{0, 0, 180}, {0, 0, 180}},
  };
  for (const auto& c : cases) {
    const Vec3 e = m::EulerAngles(m::Euler(c.in));
    for (int i = 0; i < 3; ++i) {
      // Angles are reported in [0, 360), so -30 becomes 330 and 370 becomes 10.
      EXPECT_GE(e[i], 0.f);
      EXPECT_LT(e[i], 360.f);
    }
    // Same rotation, and the same numbers where the angles are unambiguous.
    EXPECT_TRUE(QuatNear(m::Euler(e), m::Euler(c.in)));
    // VecNear does not wrap, so 359.999 where 0 is expected fails here although the rotation is
    // nearly the same.
    EXPECT_TRUE(VecNear(e, c.out, 2e-3f)) << c.in.x << "," << c.in.y << "," << c.in.z << " -> " << e.x << ","
                                          << e.y << "," << e.z;
  }
  // Poles: looking straight down or up, roll folds into yaw and still means the same.
  for (const Vec3 pole : {Vec3(90, 30, 0), Vec3(90, 0, 30), Vec3(-90, 20, 40), Vec3(90, 10, 20)}) {
    // At a pitch of 90 or -90, yaw and roll turn about the same vertical axis, so one angle can
    // carry both. (90, 10, 20) equals (90, -10, 0), reported with yaw 350; at -90 they add
    // instead, so (-90, 20, 40) has yaw 60.
    const Vec3 e = m::EulerAngles(m::Euler(pole));
    // The tighter eps allows about half a degree, against 1.6 by default.
    EXPECT_TRUE(QuatNear(m::Euler(e), m::Euler(pole), 1e-5f)) << pole.x << "," << pole.y << "," << pole.z;
    // Exactly zero, because the roll is set at a pole, not computed.
    EXPECT_EQ(e.z, 0.f);
  }
  EXPECT_TRUE(VecNear(m::EulerAngles(m::Euler(90, 30, 0)), Vec3(90, 30, 0), 2e-3f));
}

TEST(MathxQuaternion, LookRotation) {
  struct Case {
    Vec3 forward, up, expectedEuler;
  } cases[] = {
      {axis::Forward, axis::Up, {0, 0, 0}},
      {axis::Right, axis::Up, {0, 90, 0}},
      {axis::Back, axis::Up, {0, 180, 0}},
      {Vec3(1, 0, 1), axis::Up, {0, 45, 0}},
      {Vec3(0, -1, 1), axis::Up, {45, 0, 0}},  // looking down is positive pitch
      {axis::Forward, axis::Right, {0, 0, 270}},
      {axis::Forward, Vec3(0, 1, 1), {0, 0, 0}},  // up need not be perpendicular
      {Vec3(0, 0, 5), Vec3(0, 3, 0), {0, 0, 0}},  // lengths do not matter
  };
  for (const auto& c : cases) {
    const Quat q = m::LookRotation(c.forward, c.up);
    // The full rotation is compared as well as the forward direction below, since forward alone
    // says nothing about roll.
    EXPECT_TRUE(QuatNear(q, m::Euler(c.expectedEuler)))
        << c.forward.x << "," << c.forward.y << "," << c.forward.z;
    EXPECT_TRUE(VecNear(m::Forward(q), m::SafeNormalize(c.forward)));
  }
  // A zero forward gives no direction to face, so the result is identity.
  EXPECT_TRUE(QuatNear(m::LookRotation(Vec3(0)), engine::QuatIdentity()));
  // Forward parallel to up: still a unit rotation that faces forward.
  for (const Vec3 f : {axis::Up, axis::Down, Vec3(0, 7, 0)}) {
    // The cross product of up and forward vanishes here and leaves roll undetermined, so the test
    // asks just for unit length and the right direction.
    const Quat q = m::LookRotation(f, axis::Up);
    EXPECT_TRUE(IsUnit(q));
    EXPECT_TRUE(VecNear(m::Forward(q), m::SafeNormalize(f)));
  }
  EXPECT_TRUE(VecNear(m::Forward(m::LookRotation(axis::Right, Vec3(0))), axis::Right));
}

TEST(MathxQuaternion, FromToRotation) {
  // The last four pairs are opposites, where the cross product is zero and a turning axis has to
  // be chosen.
  const Vec3 pairs[][2] = {
      {axis::Forward, axis::Right}, {axis::Up, axis::Forward}, {Vec3(1, 2, 3), Vec3(-3, 0, 1)},
      {axis::Forward, axis::Back},  {axis::Right, axis::Left}, {axis::Up, axis::Down},
      {Vec3(1, 1, 0), Vec3(-1, -1, 0)},
  };
  for (const auto& p : pairs) {
    const Quat q = m::FromToRotation(p[0], p[1]);
    EXPECT_TRUE(IsUnit(q));
    // A rotation keeps length, so both vectors are normalised before comparing; (1, 2, 3) and (-3,
    // 0, 1) differ in length.
    EXPECT_TRUE(VecNear(q * m::SafeNormalize(p[0]), m::SafeNormalize(p[1])));
  }
  EXPECT_TRUE(QuatNear(m::FromToRotation(axis::Forward, axis::Right), m::Euler(0, 90, 0)));
  EXPECT_TRUE(QuatNear(m::FromToRotation(axis::Up, axis::Forward), m::Euler(90, 0, 0)));
  EXPECT_TRUE(QuatNear(m::FromToRotation(axis::Forward, axis::Back), m::Euler(0, 180, 0)))
      << "turning around is about up";
  EXPECT_TRUE(QuatNear(m::FromToRotation(Vec3(0), axis::Up), engine::QuatIdentity()));
  EXPECT_TRUE(QuatNear(m::FromToRotation(axis::Up, axis::Up), engine::QuatIdentity()));
}

TEST(MathxQuaternion, InterpolationAndAngles) {
  const Quat id = engine::QuatIdentity();
  const Quat yaw90 = m::Euler(0, 90, 0);
  EXPECT_TRUE(QuatNear(m::Slerp(id, yaw90, 0.5f), m::Euler(0, 45, 0)));
  EXPECT_TRUE(QuatNear(m::Slerp(id, yaw90, 2.f), yaw90)) << "t is clamped";
  EXPECT_TRUE(QuatNear(m::Slerp(id, yaw90, -1.f), id));
  // Unclamped, t = 2 carries on past the end: twice 90 degrees of yaw is 180.
  EXPECT_TRUE(QuatNear(m::SlerpUnclamped(id, yaw90, 2.f), m::Euler(0, 180, 0)));
  EXPECT_TRUE(QuatNear(m::Slerp(id, -yaw90, 0.5f), m::Euler(0, 45, 0))) << "shorter arc for -q";
  EXPECT_TRUE(QuatNear(m::Lerp(id, -yaw90, 0.5f), m::Euler(0, 45, 0)));
  // For nearly equal rotations the sine that slerp divides by is almost zero, yet the result must
  // keep unit length.
  EXPECT_TRUE(IsUnit(m::Slerp(id, m::Euler(0, 0.01f, 0), 0.3f)));
  // A plain blend at 0.3 would have a length of about 0.94, so Lerp has to normalise.
  EXPECT_TRUE(IsUnit(m::Lerp(id, yaw90, 0.3f)));

  EXPECT_NEAR(m::Angle(id, yaw90), 90, 1e-3f);
  EXPECT_NEAR(m::Angle(yaw90, -yaw90), 0, 1e-3f);
  // The cosine of half this angle is about 1 - 1e-7, too close to 1 for acos in float to give 0.05
  // to this precision.
  EXPECT_NEAR(m::Angle(id, m::Euler(0, 0.05f, 0)), 0.05f, 1e-3f);
  // -170 is the same heading as 190, so the short way is 20 degrees, not 340.
  EXPECT_NEAR(m::Angle(m::Euler(0, 170, 0), m::Euler(0, -170, 0)), 20, 1e-3f);

  EXPECT_TRUE(QuatNear(m::RotateTowards(id, yaw90, 30), m::Euler(0, 30, 0)));
  // A step larger than the remaining 90 degrees stops at the target.
  EXPECT_TRUE(QuatNear(m::RotateTowards(id, yaw90, 200), yaw90));
  // Zero angle between the two must not lead to dividing the step by it.
  EXPECT_TRUE(QuatNear(m::RotateTowards(yaw90, yaw90, 5), yaw90));
}

TEST(MathxQuaternion, DegenerateQuaternions) {
  // All zeros is no rotation at all and can't be normalised by division. The functions below treat
  // it as identity or at least keep their result finite.
  const Quat zero(0, 0, 0, 0);
  EXPECT_TRUE(QuatNear(m::Normalize(zero), engine::QuatIdentity()));
  EXPECT_TRUE(QuatNear(m::Inverse(zero), engine::QuatIdentity()));
  EXPECT_TRUE(QuatNear(m::Normalize(engine::QuatXYZW(kNaN, 0, 0, 1)), engine::QuatIdentity()));
  EXPECT_TRUE(QuatNear(m::AngleAxis(45, Vec3(0)), engine::QuatIdentity()));
  // The axis is normalised inside, so its length of 5 does not alter the angle.
  EXPECT_TRUE(QuatNear(m::AngleAxis(90, Vec3(0, 5, 0)), m::Euler(0, 90, 0)));
  const Quat q = m::Euler(10, 20, 30);
  EXPECT_TRUE(QuatNear(m::Inverse(q) * q, engine::QuatIdentity()));
  EXPECT_TRUE(m::IsFinite(m::EulerAngles(zero)));
  // IsUnit instead of QuatNear, as only a usable result is required when one end has no rotation
  // of its own.
  EXPECT_TRUE(IsUnit(m::Slerp(zero, q, 0.5f)));
}
