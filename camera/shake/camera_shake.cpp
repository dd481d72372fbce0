/*
 * Computes camera shake offsets, each a position and a set of Euler angles. The three shakes share
 * one cycle: Initialize prepares the first waypoint or the noise seeds, then each Update moves
 * currentDisplacement until isFinished is set. BounceShake and KickShake ease between waypoints,
 * with time running up to 1 on each leg, while PerlinShake sums noise scaled by an Envelope.
 * Attenuator supplies distance falloff, and for kicks the direction, when a shake has a source
 * position.
 */
#include "camera/shake/camera_shake.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/scene/world.h"
#include "player/common/curves.h"

namespace VarnelFPSRuntime::SystemModules {

namespace math = engine::math;
using engine::Vec3;

namespace {
float Attenuate(const std::optional<StrengthAttenuationSettings>& settings, Vec3 source, Vec3 camera) {
  if (settings) return Attenuator::Strength(*settings, source, camera);
  engine::log::Once(engine::LogLevel::Warning, "CameraShake.sourceWithoutAttenuation",
                    "Camera shake: a source position was given without attenuation settings; full strength used");
  return 1.f;
}
float Finite(float v) { return std::isfinite(v) ? v : 0.f; }
}  // namespace

// ---------------------------------------------------------------------------- Displacement

Displacement Displacement::Scale(const Displacement& a, const Displacement& b) {
  return {a.position * b.position, a.eulerAngles * b.eulerAngles};
}
Displacement Displacement::Lerp(const Displacement& a, const Displacement& b, float t) {
  return {math::Lerp(a.position, b.position, t), math::Lerp(a.eulerAngles, b.eulerAngles, t)};
}
Displacement Displacement::ScaledBy(float posScale, float rotScale) const {
  return {position * posScale, eulerAngles * rotScale};
}
Displacement Displacement::Normalized() const {
  // The two parts are normalized separately, so position and rotation strength can each set their
  // own size.
  return {math::SafeNormalize(position), math::SafeNormalize(eulerAngles)};
}
Displacement Displacement::InsideUnitSpheres() {
  const Vec3 p = engine::random::InsideUnitSphere();
  const Vec3 e = engine::random::InsideUnitSphere();
  return {p, e};
}
Displacement Displacement::operator/(float s) const {
  if (s == 0.f || !std::isfinite(s)) return zero();
  return {position / s, eulerAngles / s};
}

// ---------------------------------------------------------------------------- Power, Attenuator

float Power::Evaluate(float v, Degree degree) {
  switch (degree) {
    case Degree::Linear: return v;
    case Degree::Quadratic: return v * v;
    case Degree::Cubic: return v * v * v;
    case Degree::Quadric: return v * v * v * v;
  }
  return v;
}

// Full strength up to clippingDistance, then a linear fall over falloffScale, shaped by the
// degree. With 10 and 50, a distance of 35 gives 1 - 25/50 = 0.5, or 0.25 when Quadratic. A zero
// in axesMultiplier leaves that axis out of the distance.
float Attenuator::Strength(const StrengthAttenuationSettings& s, Vec3 source, Vec3 camera) {
  const float d = math::Magnitude((camera - source) * s.axesMultiplier);
  float k;
  // A zero falloff is a hard edge at the clipping distance, not a division by zero.
  if (!(s.falloffScale > 0.f)) k = d <= s.clippingDistance ? 1.f : 0.f;
  else k = math::Clamp(1.f - (d - s.clippingDistance) / s.falloffScale, 0.f, 1.f);
  return Finite(Power::Evaluate(k, s.falloffDegree));
}

Displacement Attenuator::Direction(Vec3 source, Vec3 camera, engine::Quat cameraRotation) {
  const Vec3 r = math::Inverse(cameraRotation) * math::SafeNormalize(source - camera);
  // r points from the camera to the source in camera space. Its z part drives the x angle, and its
  // x part both the y and z angles.
  return {r, Vec3(r.z, r.x, r.x)};
}

// ---------------------------------------------------------------------------- Envelope

Envelope::Envelope(EnvelopeSettings s, float initialTarget, ControlMode mode) : settings(s), controlMode(mode) {
  SetTarget(initialTarget);
}

void Envelope::SetTarget(float v) {
  targetAmplitude = math::Clamp01(Finite(v));
  state = targetAmplitude > amplitude ? State::Increase : State::Decrease;
}

bool Envelope::IsFinished() const {
  if (finishImmediately) return true;
  // A Manual envelope resting at zero stays alive until Finish, so its target can be raised again;
  // an Auto one ends by itself.
  return (finishWhenAmplitudeZero || controlMode == ControlMode::Auto) && amplitude <= 0.f && targetAmplitude <= 0.f;
}

// Amplitude moves linearly toward the target and snaps to it once past: attack 10 and steps of
// 0.03 s give 0.3, 0.6, 0.9, then 1. An attack or decay of zero or less jumps there in one update.
void Envelope::Update(float dt) {
  if (IsFinished()) return;
  dt = std::isfinite(dt) && dt > 0.f ? dt : 0.f;
  switch (state) {
    case State::Decrease:
      if (settings.decay > 0.f) amplitude -= settings.decay * dt;
      if (amplitude < targetAmplitude || settings.decay <= 0.f) {
        amplitude = targetAmplitude;
        state = State::Sustain;
      }
      break;
    case State::Increase:
      if (settings.attack > 0.f) amplitude += settings.attack * dt;
      if (amplitude > targetAmplitude || settings.attack <= 0.f) {
        amplitude = targetAmplitude;
        state = State::Sustain;
        if (controlMode == ControlMode::Auto) sustainEndTime = engine::Time::time() + settings.sustain;
      }
      break;
    case State::Sustain:
      if (controlMode == ControlMode::Auto && engine::Time::time() > sustainEndTime) SetTarget(0);
      break;
  }
  amplitude = math::Clamp01(amplitude);
  // The amplitude itself stays linear so attack and decay keep their rates; only the output takes
  // the power curve.
  intensity = Power::Evaluate(amplitude, settings.degree);
}

void Envelope::SetTargetAmplitude(float v) {
  // Ignored after Finish, so a late call cannot revive a shake that is fading out.
  if (controlMode == ControlMode::Manual && !finishWhenAmplitudeZero) SetTarget(v);
}
void Envelope::Finish() {
  finishWhenAmplitudeZero = true;
  SetTarget(0);
}
void Envelope::FinishImmediately() { finishImmediately = true; }

// ---------------------------------------------------------------------------- BounceShake

BounceShake::BounceShake(Settings s, std::optional<Vec3> source)
    : BounceShake(s, Displacement::InsideUnitSpheres(), source) {}

BounceShake::BounceShake(Settings s, Displacement initialDirection, std::optional<Vec3> source)
    : settings(std::move(s)), moveCurve(Curves::EaseInOut01()), sourcePosition(source) {
  // Reads settings because s has been moved from. Normalizing after the axis multipliers makes
  // them set the proportions between axes, not the size.
  direction = Displacement::Scale(initialDirection, settings.axesMultiplier).Normalized();
}

void BounceShake::Initialize(Vec3 cameraPosition, engine::Quat) {
  attenuation = sourcePosition ? Attenuate(settings.attenuation, *sourcePosition, cameraPosition) : 1.f;
  currentWaypoint = attenuation * direction.ScaledBy(settings.positionStrength, settings.rotationStrength);
}

void BounceShake::Update(float dt, Vec3, engine::Quat) {
  if (isFinished) return;
  dt = std::isfinite(dt) && dt > 0.f ? dt : 0.f;
  if (time < 1.f) {
    // One leg takes 1/frequency seconds; a frequency of zero or less completes it in this update.
    time = settings.frequency > 0.f ? time + settings.frequency * dt : 1.f;
    currentDisplacement = Displacement::Lerp(previousWaypoint, currentWaypoint, moveCurve.Evaluate(time));
  }
  if (time >= 1.f) {
    currentDisplacement = previousWaypoint = currentWaypoint;
    bounceIndex += 1;
    time = 0;
    // With at least one bounce, the index passes numBounces only after the leg to zero is done, so
    // the shake ends at rest.
    if (bounceIndex > settings.numBounces) {
      isFinished = true;
      return;
    }
    const Displacement rnd = Displacement::Scale(Displacement::InsideUnitSpheres(), settings.axesMultiplier).Normalized();
    // Flips to the opposite side, then bends by the random part; a randomness of 0 swings back and
    // forth along one line.
    direction = (-direction + settings.randomness * rnd).Normalized();
    // bounceIndex is at least 1 and at most numBounces here, so the division is safe.
    const float k = 1.f - static_cast<float>(bounceIndex) / static_cast<float>(settings.numBounces);
    // Strength falls with the square: at index 1 of 5 it is 0.8 * 0.8 = 0.64, at index 5 it is 0.
    currentWaypoint = attenuation * k * k * direction.ScaledBy(settings.positionStrength, settings.rotationStrength);
  }
}

// ---------------------------------------------------------------------------- KickShake

KickShake::Settings::Settings() : attackCurve(Curves::EaseInOut01()), releaseCurve(Curves::EaseInOut01()) {}

KickShake::KickShake(Settings s, Vec3 source, bool attenuate)
    : settings(std::move(s)), sourcePosition(source), attenuateStrength(attenuate) {}

KickShake::KickShake(Settings s, Displacement dir) : settings(std::move(s)), direction(dir.Normalized()) {}

void KickShake::Initialize(Vec3 cameraPosition, engine::Quat cameraRotation) {
  if (sourcePosition) {
    direction = Attenuator::Direction(*sourcePosition, cameraPosition, cameraRotation);
    if (attenuateStrength) direction = direction * Attenuate(settings.attenuation, *sourcePosition, cameraPosition);
  }
  currentWaypoint = Displacement::Scale(direction, settings.strength);
}

void KickShake::Update(float dt, Vec3, engine::Quat) {
  if (isFinished) return;
  dt = std::isfinite(dt) && dt > 0.f ? dt : 0.f;
  if (time < 1.f) {
    const float duration = release ? settings.releaseTime : settings.attackTime;
    const engine::AnimationCurve& curve = release ? settings.releaseCurve : settings.attackCurve;
    time = duration > 0.f ? time + dt / duration : 1.f;
    currentDisplacement = Displacement::Lerp(prevWaypoint, currentWaypoint, curve.Evaluate(time));
  }
  if (time >= 1.f) {
    currentDisplacement = prevWaypoint = currentWaypoint;
    if (release) {
      isFinished = true;
    } else {
      time = 0;
      release = true;
      // prevWaypoint already holds the peak, so the release eases from there back to zero,
      // starting with the next update.
      currentWaypoint = Displacement::zero();
    }
  }
}

// ---------------------------------------------------------------------------- PerlinShake

PerlinShake::PerlinShake(Settings s, float maxAmplitude, std::optional<Vec3> source, bool manual)
    : settings(std::move(s)),
      envelope(settings.envelope.value_or(Envelope::EnvelopeSettings{}), maxAmplitude,
               manual ? Envelope::ControlMode::Manual : Envelope::ControlMode::Auto),
      sourcePosition(source) {}

void PerlinShake::Initialize(Vec3, engine::Quat) {
  seeds.clear();
  norm = 0;
  for (const NoiseMode& m : settings.noiseModes) {
    // A separate random offset per mode keeps modes of equal frequency from tracing the same
    // noise.
    seeds.push_back(engine::random::InsideUnitCircle() * 20.f);
    norm += m.amplitude;
  }
}

void PerlinShake::Update(float dt, Vec3 cameraPosition, engine::Quat) {
  if (isFinished) return;
  // Tested before advancing, so the update that fades the amplitude to zero still writes a zero
  // displacement and the next one finishes.
  if (envelope.IsFinished()) {
    isFinished = true;
    return;
  }
  dt = std::isfinite(dt) && dt > 0.f ? dt : 0.f;
  time += dt;
  envelope.Update(dt);
  Displacement sum;
  // The smaller count covers noiseModes changing size after Initialize; a zero norm skips the
  // loop, which would otherwise divide by it.
  const size_t n = std::min(seeds.size(), settings.noiseModes.size());
  for (size_t i = 0; i < n && norm != 0.f; ++i) {
    const NoiseMode& m = settings.noiseModes[i];
    const float sx = seeds[i].x, sy = seeds[i].y, t = time * m.frequency;
    // Moving along x, along y and along both gives three different tracks, and the mirrored
    // coordinates below give three more for rotation.
    const Vec3 p(engine::PerlinNoise(sx + t, sy) - 0.5f, engine::PerlinNoise(sx, sy + t) - 0.5f,
                 engine::PerlinNoise(sx + t, sy + t) - 0.5f);
    const Vec3 e(engine::PerlinNoise(-sx - t, -sy) - 0.5f, engine::PerlinNoise(-sx, -sy - t) - 0.5f,
                 engine::PerlinNoise(-sx - t, -sy - t) - 0.5f);
    // Amplitudes 3 and 1 weigh 0.75 and 0.25, so adding modes does not raise the total weight.
    sum += Displacement(p, e) * (m.amplitude / norm);
  }
  currentDisplacement = envelope.Intensity() * Displacement::Scale(sum, settings.strength);
  // Recomputed on each update, unlike in the other two shakes, so the strength follows a moving
  // camera.
  if (sourcePosition) currentDisplacement = currentDisplacement * Attenuate(settings.attenuation, *sourcePosition, cameraPosition);
}

}  // namespace VarnelFPSRuntime::SystemModules
