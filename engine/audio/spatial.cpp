/*
 * Turns a source's distance settings and the listener's pose into a gain and a position for the
 * mixer. Each entry point cleans its settings through Sanitized first, so NaN or crossed distances
 * don't reach the divisions. ComputeMix either leaves attenuation to the mixer or works it into
 * the gain through SpatialGain, never both.
 */
#include "engine/audio/spatial.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

SpatialSettings Sanitized(const SpatialSettings& in) {
  SpatialSettings s = in;
  // NaN has to be caught first, because std::clamp passes it through.
  s.spatialBlend = std::isnan(s.spatialBlend) ? 0.f : std::clamp(s.spatialBlend, 0.f, 1.f);
  if (std::isnan(s.minDistance)) s.minDistance = 1;
  if (std::isnan(s.maxDistance)) s.maxDistance = 500;
  // Settled before maxDistance, whose lower bound depends on it: 10 and 5 become 10 and 10.01.
  s.minDistance = std::clamp(s.minDistance, kMinDistance, 1e6f);
  // Equal distances would make the linear slope 0/0 in our sum and in OpenAL's.
  s.maxDistance = std::clamp(s.maxDistance, s.minDistance + kMinDistance, 1e7f);
  return s;
}

float DistanceAttenuation(AudioRolloffMode mode, float minDistance, float maxDistance, float distance) {
  SpatialSettings s;
  s.minDistance = minDistance;
  s.maxDistance = maxDistance;
  s = Sanitized(s);
  if (std::isnan(distance)) distance = s.minDistance;
  const float d = std::clamp(distance, s.minDistance, s.maxDistance);
  // With distances 1 to 5 and a source at 3, linear gives 1 - 2/4 = 0.5 and logarithmic gives 1/3.
  if (mode == AudioRolloffMode::Linear)
    return std::clamp(1.f - (d - s.minDistance) / (s.maxDistance - s.minDistance), 0.f, 1.f);
  return std::clamp(s.minDistance / d, 0.f, 1.f);
}

float SpatialGain(const SpatialSettings& in, float distance) {
  const SpatialSettings s = Sanitized(in);
  const float att = DistanceAttenuation(s.rolloff, s.minDistance, s.maxDistance, distance);
  // An attenuation of 0.25 at blend 0.5 gives 1 - 0.75 x 0.5 = 0.625.
  return 1.f + (att - 1.f) * s.spatialBlend;
}

MixParams ComputeMix(const SpatialSettings& in, float baseGain, Vec3 sourcePosition,
                     const ListenerPose& listenerIn, bool perVoiceModel) {
  const SpatialSettings s = Sanitized(in);
  MixParams m;
  if (!std::isfinite(baseGain) || baseGain < 0) baseGain = 0;
  const auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  // A broken position is heard where the listener is rather than poisoning the mixer.
  ListenerPose listener = listenerIn;
  if (!finite(listener.position)) listener.position = Vec3(0);
  if (!finite(sourcePosition)) sourcePosition = listener.position;
  const Vec3 offset = sourcePosition - listener.position;
  const float distance = glm::length(offset);

  constexpr float kFull = 1.f - 1e-4f;
  if (s.spatialBlend >= kFull) {
    m.relative = false;
    m.position = sourcePosition;
    if (perVoiceModel) {
      // No distance in this gain: the mixer's model applies it.
      m.gain = baseGain;
      m.model = s.rolloff == AudioRolloffMode::Linear ? MixerDistanceModel::LinearClamped
                                                      : MixerDistanceModel::InverseClamped;
      m.referenceDistance = s.minDistance;
      m.maxDistance = s.maxDistance;
      m.rolloffFactor = 1;
    } else {
      // The model stays None, so the mixer adds no attenuation of its own.
      m.gain = baseGain * SpatialGain(s, distance);
    }
    return m;
  }

  // Partly or not at all 3-D: our gain, and a direction that swings from straight
  // ahead (2-D) to the true direction (3-D) so a half-blended sound is half panned.
  m.gain = baseGain * SpatialGain(s, distance);
  m.relative = true;
  m.model = MixerDistanceModel::None;
  m.rolloffFactor = 0;
  // With no blend or no distance there is no direction to pan to.
  if (s.spatialBlend <= 1e-4f || distance <= 1e-6f) {
    m.position = Vec3(0);
    return m;
  }
  Quat q = listener.rotation;
  // A zero or NaN rotation can't be normalised.
  if (!std::isfinite(q.w) || glm::length(q) < 1e-6f) q = QuatIdentity();
  const Vec3 local = glm::inverse(glm::normalize(q)) * offset;
  const Vec3 ahead(0, 0, distance);
  // A source 4 units to the right at blend 0.5 lands at (2, 0, 2), halfway between ahead and
  // right.
  m.position = ahead + (local - ahead) * s.spatialBlend;
  return m;
}

}  // namespace engine::audio
