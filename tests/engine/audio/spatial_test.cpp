/*
 * Checks distance gain and panning from the settings up to the parameters handed to the mixer.
 * Known gains pin down DistanceAttenuation first. OpenAlGain then replays the mixer's formula on
 * the MixParams from ComputeMix, and the result has to equal the volume times SpatialGain. The
 * other tests look at the parameters themselves: a world position at full blend, a
 * listener-relative one at part blend, and finite values out of NaN or negative settings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/spatial.h"
#include "engine/base/mathx.h"

using namespace engine;
using namespace engine::audio;

namespace {

// OpenAL 1.1's clamped distance models, as OpenAL applies them to what we hand it.
float OpenAlGain(const MixParams& p, Vec3 listenerPos) {
  // A relative position is already measured from the listener, so subtracting listenerPos as well
  // would count the offset twice.
  const float dist = p.relative ? glm::length(p.position) : glm::length(p.position - listenerPos);
  float g = 1;
  // std::clamp needs referenceDistance <= maxDistance. At or inside the reference distance both
  // formulas below come to 1.
  const float d = std::clamp(dist, p.referenceDistance, p.maxDistance);
  switch (p.model) {
    case MixerDistanceModel::None: break;
    case MixerDistanceModel::InverseClamped:
      // With reference 2, rolloff 1 and d 8 this is 2 / (2 + 6) = 0.25.
      g = p.referenceDistance / (p.referenceDistance + p.rolloffFactor * (d - p.referenceDistance));
      break;
    case MixerDistanceModel::LinearClamped:
      // From 2 to 12 with rolloff 1, d 7 gives 1 - 5 / 10 = 0.5. The two distances must differ, or
      // this divides by zero.
      g = 1 - p.rolloffFactor * (d - p.referenceDistance) / (p.maxDistance - p.referenceDistance);
      break;
  }
  return p.gain * std::max(g, 0.f);
}

TEST(Attenuation, KnownValues) {
  struct Case {
    AudioRolloffMode mode;
    float min, max, distance, expect;
  };
  const auto L = AudioRolloffMode::Logarithmic;
  const auto Lin = AudioRolloffMode::Linear;
  const Case cases[] = {
      {L, 1, 500, 0.5f, 1},      // inside min: full
      {L, 1, 500, 10, 0.1f},     // min / d
      {L, 2, 500, 8, 0.25f},
      {L, 1, 20, 100, 0.05f},    // held at max
      {Lin, 0, 10, 5, 0.5f},     // min is raised to 1 cm: nearly half
      {Lin, 2, 12, 7, 0.5f},
      {Lin, 2, 12, 12, 0},
      {Lin, 2, 12, 50, 0},
      {Lin, 5, 5, 5, 1},         // equal distances: no 0/0
      {L, 1, 500, NAN, 1},
      {L, 1, 500, INFINITY, 1.f / 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << " min " << c.min << " max " << c.max << " d " << c.distance);
    const float g = DistanceAttenuation(c.mode, c.min, c.max, c.distance);
    EXPECT_TRUE(std::isfinite(g));
    // The tolerance has to admit the raised minimum: 0 to 10 at distance 5 comes to 5 / 9.99,
    // about 0.5005.
    EXPECT_NEAR(g, c.expect, 2e-3f);
  }
}

// What the silent backend computes must be what OpenAL will compute from the
// parameters we give it, for every blend and model, wherever the listener faces.
TEST(Attenuation, OurGainMatchesWhatOpenAlIsHanded) {
  const Quat facings[] = {QuatIdentity(), math::Euler(Vec3(0, 90, 0)), math::Euler(Vec3(20, -135, 10))};
  const Vec3 listenerPositions[] = {{0, 0, 0}, {3, 1, -4}};
  const float blends[] = {0, 0.25f, 0.5f, 0.999f, 1};
  // Two distances lie inside minDistance, three between the limits and one far past maxDistance,
  // so both ends of the clamp are exercised.
  const float distances[] = {0.1f, 1, 3, 7.5f, 40, 1000};
  int checked = 0;
  for (auto mode : {AudioRolloffMode::Logarithmic, AudioRolloffMode::Linear}) {
    for (float blend : blends) {
      SpatialSettings s;
      s.spatialBlend = blend;
      s.minDistance = 2;
      s.maxDistance = 50;
      s.rolloff = mode;
      for (const Quat& q : facings) {
        for (Vec3 lp : listenerPositions) {
          for (float d : distances) {
            // Unit length keeps the source exactly d from the listener, which is why SpatialGain
            // can be given d directly below.
            const Vec3 dir = glm::normalize(Vec3(0.3f, -0.2f, 0.9f));
            const Vec3 src = lp + dir * d;
            ListenerPose pose{lp, q};
            for (bool perVoice : {true, false}) {
              const MixParams p = ComputeMix(s, 0.8f, src, pose, perVoice);
              // SpatialGain leaves the volume out, while ComputeMix takes it as an argument, so it
              // is multiplied in here.
              const float ours = 0.8f * SpatialGain(s, d);
              EXPECT_NEAR(OpenAlGain(p, lp), ours, 1e-4f)
                  << "mode " << int(mode) << " blend " << blend << " d " << d << " perVoice " << perVoice;
              ++checked;
            }
          }
        }
      }
    }
  }
  // Guards against a list above being emptied and the test passing without a comparison; as
  // written there are 720.
  EXPECT_GT(checked, 0);
}

TEST(Attenuation, FullyThreeDLetsTheMixerAttenuate) {
  SpatialSettings s{1, 2, 30, AudioRolloffMode::Linear};
  const MixParams p = ComputeMix(s, 0.5f, Vec3(1, 2, 3), {}, true);
  EXPECT_FALSE(p.relative);
  EXPECT_EQ(p.model, MixerDistanceModel::LinearClamped);
  EXPECT_EQ(p.position, Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(p.referenceDistance, 2);
  EXPECT_FLOAT_EQ(p.maxDistance, 30);
  EXPECT_FLOAT_EQ(p.rolloffFactor, 1);
  EXPECT_FLOAT_EQ(p.gain, 0.5f);
}

// A half-blended sound on the listener's right must pan right, whichever way the
// listener faces; a 2-D one sits in the middle.
TEST(Attenuation, PartBlendPansTowardsTheSourceInTheListenersFrame) {
  SpatialSettings s{0.5f, 1, 100, AudioRolloffMode::Logarithmic};
  const ListenerPose facingZ{{0, 0, 0}, QuatIdentity()};
  const ListenerPose facingBack{{0, 0, 0}, math::Euler(Vec3(0, 180, 0))};
  const Vec3 worldRight(10, 0, 0);
  const MixParams a = ComputeMix(s, 1, worldRight, facingZ);
  // The signs checked next mean left and right only if the position is in the listener's frame.
  ASSERT_TRUE(a.relative);
  EXPECT_GT(a.position.x, 0);
  EXPECT_GT(a.position.z, 0);  // half way between straight ahead and hard right
  const MixParams b = ComputeMix(s, 1, worldRight, facingBack);
  // Turned by 180 degrees, the listener has world +x on the left, so the same source must change
  // sides.
  EXPECT_LT(b.position.x, 0);
  s.spatialBlend = 0;
  const MixParams c = ComputeMix(s, 1, worldRight, facingZ);
  // Zero offset from the listener means no direction, and the gain stays 1 although the source is
  // 10 away.
  EXPECT_EQ(c.position, Vec3(0));
  EXPECT_FLOAT_EQ(c.gain, 1);
}

TEST(Attenuation, NonsenseSettingsStayFinite) {
  SpatialSettings s{NAN, -5, NAN, AudioRolloffMode::Linear};
  const SpatialSettings k = Sanitized(s);
  EXPECT_EQ(k.spatialBlend, 0);
  EXPECT_GE(k.minDistance, kMinDistance);
  // Strictly greater, because the linear model divides by the difference of the two.
  EXPECT_GT(k.maxDistance, k.minDistance);
  s.spatialBlend = 1;
  s.maxDistance = -1;
  const MixParams p = ComputeMix(s, NAN, Vec3(NAN, 0, 0), {});
  EXPECT_TRUE(std::isfinite(p.gain));
  // A NaN distance passes through std::clamp and std::max unchanged, so a NaN left in the position
  // would surface here.
  EXPECT_TRUE(std::isfinite(OpenAlGain(p, Vec3(0))));
  EXPECT_GT(p.maxDistance, p.referenceDistance);
}

}  // namespace
