/*
 * Defines the displacement type, the helpers that shape one, and the bounce, kick and noise shakes
 * behind one interface. A shake is built from its settings, given the camera pose through
 * Initialize, then driven by Update each frame; GetCurrentDisplacement reads what the last update
 * left until IsFinished turns true. PerlinShake also owns an Envelope and exposes it as an
 * amplitude controller, so code outside can steer its strength while it runs.
 */
#pragma once
// Procedural camera shakes: each produces, frame by frame, a displacement (a position
// offset and Euler-angle offset) that a shaker sums and applies to a camera pivot.
//   BounceShake  a few decaying random swings (a shot)
//   KickShake    one move out and back (taking damage)
//   PerlinShake  a noise tremble shaped by an attack-sustain-decay envelope (a blast)
// Shakes may be attenuated by the distance of their source from the camera.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/base/types.h"

namespace VarnelFPSRuntime::SystemModules {

// Position and angles travel as one value, and the sums work on both parts alike, so overlapping
// shakes can simply be added. The angles stay Euler offsets while they are summed and become a
// rotation when the total is applied to a pivot.
struct Displacement {
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 eulerAngles{0, 0, 0};

  constexpr Displacement() = default;
  constexpr Displacement(engine::Vec3 p, engine::Vec3 e) : position(p), eulerAngles(e) {}
  static constexpr Displacement zero() { return {}; }

  static Displacement Scale(const Displacement& a, const Displacement& b);
  static Displacement Lerp(const Displacement& a, const Displacement& b, float t);  // t clamped to 0..1
  // Takes a separate factor for each half, where operator* applies one factor to both; offsets in
  // units and angles rarely want the same scale.
  Displacement ScaledBy(float posScale, float rotScale) const;
  // Both vectors normalised separately; a zero vector stays zero.
  Displacement Normalized() const;
  // Two independent random points inside the unit sphere.
  static Displacement InsideUnitSpheres();

  engine::Vec3 GetPosition() const { return position; }
  void SetPosition(engine::Vec3 p) { position = p; }
  engine::Vec3 GetEulerAngles() const { return eulerAngles; }
  void SetEulerAngles(engine::Vec3 e) { eulerAngles = e; }

  Displacement operator+(const Displacement& o) const { return {position + o.position, eulerAngles + o.eulerAngles}; }
  Displacement operator-(const Displacement& o) const { return {position - o.position, eulerAngles - o.eulerAngles}; }
  Displacement operator-() const { return {-position, -eulerAngles}; }
  Displacement operator*(float s) const { return {position * s, eulerAngles * s}; }
  // Division by zero gives the zero displacement.
  Displacement operator/(float s) const;
  Displacement& operator+=(const Displacement& o) { return *this = *this + o; }
  // Relies on the equality of Vec3 for both members, so any tolerance in the comparison is the one
  // Vec3 has.
  bool operator==(const Displacement&) const = default;
};
inline Displacement operator*(float s, const Displacement& d) { return d * s; }

// The values count from 0, so a degree is not its own exponent: Quadratic is 1, not 2. Do not cast
// one to a power.
enum class Degree : int32_t { Linear = 0, Quadratic = 1, Cubic = 2, Quadric = 3 };

struct Power {
  static float Evaluate(float value, Degree degree);
};

// falloffScale is a length added to clippingDistance, not the distance at which the effect ends.
// With the defaults a source is at full strength up to 10 units from the camera and has none
// beyond 10 + 50 = 60.
struct Attenuator {
  struct StrengthAttenuationSettings {
    float clippingDistance = 10.f;
    float falloffScale = 50.f;
    Degree falloffDegree = Degree::Quadratic;
    engine::Vec3 axesMultiplier{1, 1, 1};
  };
  // Full strength up to the clipping distance, none beyond clipping + falloff scale.
  static float Strength(const StrengthAttenuationSettings& settings, engine::Vec3 sourcePosition,
                        engine::Vec3 cameraPosition);
  // The source's direction in camera space as a displacement: position r, angles
  // (r.z, r.x, r.x). Zero when the source is at the camera.
  static Displacement Direction(engine::Vec3 sourcePosition, engine::Vec3 cameraPosition, engine::Quat cameraRotation);
};
using StrengthAttenuationSettings = Attenuator::StrengthAttenuationSettings;

// The contract between a shake and whatever runs it: Initialize comes before the first Update, and
// a finished shake is dropped by its runner. The pose is handed in on each call, so the interface
// needs no pointer to a camera that might go away.
class ICameraShake {
 public:
  virtual ~ICameraShake() = default;
  virtual void Initialize(engine::Vec3 cameraPosition, engine::Quat cameraRotation) = 0;
  virtual void Update(float deltaTime, engine::Vec3 cameraPosition, engine::Quat cameraRotation) = 0;
  virtual bool IsFinished() const = 0;
  // Reading is apart from Update, so it can be repeated within a frame without advancing the
  // shake; the shakes here return a stored value.
  virtual Displacement GetCurrentDisplacement() const = 0;
};

// The narrow view of an envelope given to outside code: it can change the target or end the
// effect, but cannot reach Update and advance the time twice in a frame.
class IAmplitudeController {
 public:
  virtual ~IAmplitudeController() = default;
  virtual void SetTargetAmplitude(float value) = 0;
  virtual void Finish() = 0;
  virtual void FinishImmediately() = 0;
};

// ------------------------------------------------------------------ Envelope
class Envelope : public IAmplitudeController {
 public:
  // attack and decay are speeds, not durations. With the defaults, rising from 0 to 1 takes 1 / 10
  // = 0.1 s and falling back takes 1 / 1 = 1 s; a higher target takes longer at the same speeds.
  struct EnvelopeSettings {
    float attack = 10.f;  // amplitude per second while rising
    float sustain = 0.f;  // seconds held at the target (automatic mode)
    float decay = 1.f;    // amplitude per second while falling
    Degree degree = Degree::Cubic;
  };
  enum class ControlMode : int32_t { Auto = 0, Manual = 1 };
  enum class State : int32_t { Sustain = 0, Increase = 1, Decrease = 2 };

  Envelope(EnvelopeSettings settings, float initialTargetAmplitude, ControlMode controlMode);

  void Update(float deltaTime);
  bool IsFinished() const;
  float Amplitude() const { return amplitude; }
  float Intensity() const { return intensity; }
  State GetState() const { return state; }

  void SetTargetAmplitude(float value) override;  // Manual mode only, before Finish
  void Finish() override;
  void FinishImmediately() override;

 private:
  void SetTarget(float value);
  EnvelopeSettings settings;
  ControlMode controlMode;
  float amplitude = 0, intensity = 0, targetAmplitude = 0;
  // Kept as a double because a float loses fine steps as times grow: past 16384 seconds it moves
  // in steps of about 2 ms.
  double sustainEndTime = 0;
  bool finishWhenAmplitudeZero = false, finishImmediately = false;
  State state = State::Sustain;
};

// ------------------------------------------------------------------ BounceShake
class BounceShake : public ICameraShake {
 public:
  struct Settings {
    float positionStrength = 0.05f;
    float rotationStrength = 0.1f;
    // Factors per axis: the default keeps x and y of the position and z of the angles, and zeroes
    // the rest.
    Displacement axesMultiplier{{1, 1, 0}, {0, 0, 1}};
    // One swing lasts 1 / 25 = 0.04 s at the default, so this and numBounces together set how long
    // the shake runs.
    float frequency = 25.f;  // swings per second
    int32_t numBounces = 5;
    float randomness = 0.5f;
    // Distance can be measured only from a source position, which the constructors take
    // separately; a shake built from settings alone has no such point.
    std::optional<StrengthAttenuationSettings> attenuation;
    // Must be spelled out, because the constructors below suppress the implicit one and the
    // builder's Build default-constructs its settings.
    Settings() = default;
    // Leaves the axes, randomness and attenuation at their member defaults.
    Settings(float posStrength, float rotStrength, float freq = 25.f, int32_t bounces = 5)
        : positionStrength(posStrength), rotationStrength(rotStrength), frequency(freq), numBounces(bounces) {}
    Settings(float posStrength, float rotStrength, Displacement axes, float freq, int32_t bounces, float random,
             std::optional<StrengthAttenuationSettings> atten)
        : positionStrength(posStrength), rotationStrength(rotStrength), axesMultiplier(axes), frequency(freq),
          numBounces(bounces), randomness(random), attenuation(atten) {}
  };

  explicit BounceShake(Settings settings, std::optional<engine::Vec3> sourcePosition = std::nullopt);
  BounceShake(Settings settings, Displacement initialDirection, std::optional<engine::Vec3> sourcePosition = std::nullopt);

  void Initialize(engine::Vec3 cameraPosition, engine::Quat cameraRotation) override;
  void Update(float deltaTime, engine::Vec3 cameraPosition, engine::Quat cameraRotation) override;
  bool IsFinished() const override { return isFinished; }
  Displacement GetCurrentDisplacement() const override { return currentDisplacement; }
  Displacement CurrentWaypoint() const { return currentWaypoint; }
  int32_t BounceIndex() const { return bounceIndex; }
  float Attenuation() const { return attenuation; }

 private:
  Settings settings;
  engine::AnimationCurve moveCurve;
  std::optional<engine::Vec3> sourcePosition;
  float attenuation = 1.f;
  Displacement direction, previousWaypoint, currentWaypoint, currentDisplacement;
  int32_t bounceIndex = 0;
  float time = 0;
  bool isFinished = false;
};

// ------------------------------------------------------------------ KickShake
class KickShake : public ICameraShake {
 public:
  struct Settings {
    // The zero position part makes the default kick a pure rotation; set it as well to push the
    // camera.
    Displacement strength{{0, 0, 0}, {1, 1, 1}};
    // With releaseTime this sets the length of the kick: 0.05 + 0.2 = 0.25 s by default.
    float attackTime = 0.05f;
    engine::AnimationCurve attackCurve;
    float releaseTime = 0.2f;
    engine::AnimationCurve releaseCurve;
    std::optional<StrengthAttenuationSettings> attenuation;
    Settings();
  };

  // Here the direction depends on where the source lies, and a source at the camera gives none.
  // The other constructor takes the direction as given and has no source.
  KickShake(Settings settings, engine::Vec3 sourcePosition, bool attenuateStrength);
  KickShake(Settings settings, Displacement direction);

  void Initialize(engine::Vec3 cameraPosition, engine::Quat cameraRotation) override;
  void Update(float deltaTime, engine::Vec3 cameraPosition, engine::Quat cameraRotation) override;
  bool IsFinished() const override { return isFinished; }
  Displacement GetCurrentDisplacement() const override { return currentDisplacement; }
  bool IsReleasing() const { return release; }

 private:
  Settings settings;
  std::optional<engine::Vec3> sourcePosition;
  bool attenuateStrength = false;
  Displacement direction, prevWaypoint, currentWaypoint, currentDisplacement;
  bool release = false;
  float time = 0;
  bool isFinished = false;
};

// ------------------------------------------------------------------ PerlinShake
class PerlinShake : public ICameraShake {
 public:
  struct NoiseMode {
    float frequency = 12.f;
    float amplitude = 1.f;
  };
  struct Settings {
    Displacement strength{{0, 0, 0}, {2, 2, 0.8f}};
    // Starts with one default mode, so untouched settings still have noise to play.
    std::vector<NoiseMode> noiseModes{NoiseMode{}};
    std::optional<Envelope::EnvelopeSettings> envelope;  // none: the envelope defaults
    std::optional<StrengthAttenuationSettings> attenuation;
  };

  explicit PerlinShake(Settings settings, float maxAmplitude = 1.f,
                       std::optional<engine::Vec3> sourcePosition = std::nullopt, bool manualStrengthControl = false);

  void Initialize(engine::Vec3 cameraPosition, engine::Quat cameraRotation) override;
  void Update(float deltaTime, engine::Vec3 cameraPosition, engine::Quat cameraRotation) override;
  bool IsFinished() const override { return isFinished; }
  Displacement GetCurrentDisplacement() const override { return currentDisplacement; }
  // Points into this shake, so it is valid only while the shake lives. Runners release their
  // shared pointer once a shake has finished; a caller who keeps this must keep the shake's shared
  // pointer too.
  IAmplitudeController* AmplitudeController() { return &envelope; }
  const Envelope& GetEnvelope() const { return envelope; }

 private:
  Settings settings;
  // Has no default constructor, so it is built in the constructor's initialiser list. Members
  // initialise in declaration order: keep settings above it if it is built from them.
  Envelope envelope;
  Displacement currentDisplacement;
  std::vector<engine::Vec2> seeds;
  float time = 0;
  std::optional<engine::Vec3> sourcePosition;
  float norm = 0;
  bool isFinished = false;
};

}  // namespace VarnelFPSRuntime::SystemModules
