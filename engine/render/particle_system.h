#pragma once
// Particle effects simulated on the CPU in LateUpdate, with or without a GPU (counts,
// lifetimes and isPlaying behave the same headless). Settings are plain structs read
// every step; bad values (NaN, negative lifetimes or rates) are treated as zero.
//
// States: Play() starts (or resumes) emitting; Stop() stops emitting and lets live
// particles finish (or clears them with StopEmittingAndClear); Pause() freezes the
// whole system. isPlaying is true from Play() until Stop(), or for a system that does
// not loop, until its duration is over and its last particle has died. Play, Stop,
// Pause, Clear and IsAlive act on child systems as well unless told not to.
#include <cstdint>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/base/random.h"
#include "engine/render/color_gradient.h"
#include "engine/render/renderer.h"

namespace engine {

enum class SimulationSpace : uint8_t { Local, World };
enum class ParticleStopBehavior : uint8_t { StopEmitting, StopEmittingAndClear };
enum class ParticleShape : uint8_t { Sphere, Hemisphere, Cone, Box, Point };
enum class ParticleRenderMode : uint8_t { Billboard, Stretched };

// A value picked uniformly between min and max for each particle (min == max: fixed).
struct MinMax {
  float min = 0, max = 0;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}
  MinMax(float a, float b) : min(a), max(b) {}
};

struct ParticleBurst {
  float time = 0;       // seconds into the cycle
  int count = 10;
  int cycles = 1;       // how many times it fires per cycle; 0 = every interval while playing
  float interval = 0.1f;
};

struct ParticleMainModule {
  float duration = 5.f;
  bool looping = true;
  MinMax startDelay = 0.f;
  MinMax startLifetime = 5.f;
  MinMax startSpeed = 5.f;
  MinMax startSize = 1.f;
  MinMax startRotation = 0.f;  // degrees
  Color startColor = Color::White();
  Color startColor2 = Color::White();  // each particle picks between the two
  float gravityModifier = 0.f;  // times 9.81 m/s^2 down
  float drag = 0.f;  // fraction of speed lost per second
  SimulationSpace simulationSpace = SimulationSpace::Local;
  float simulationSpeed = 1.f;
  bool useUnscaledTime = false;
  bool playOnAwake = true;
  int maxParticles = 1000;
};

struct ParticleEmissionModule {
  bool enabled = true;
  float rateOverTime = 10.f;  // particles per second
  std::vector<ParticleBurst> bursts;
};

struct ParticleShapeModule {
  ParticleShape shape = ParticleShape::Cone;
  float angle = 25.f;  // cone half angle, degrees
  float radius = 1.f;
  Vec3 boxSize{1, 1, 1};
  bool randomDirection = false;
};

struct ParticleOverLifetime {
  bool sizeEnabled = false;
  // Over the particle's life, 0 at birth to 1 at death.
  AnimationCurve size = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);  // multiplies the start size
  bool colorEnabled = false;
  ColorGradient color{Color(1, 1, 1, 1), Color(1, 1, 1, 0)};  // multiplies the start colour
};

struct ParticleRendererModule {
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  float lengthScale = 2.f;  // stretched: length = size * lengthScale + speed * velocityScale
  float velocityScale = 0.05f;
};

class ParticleSystem final : public Renderer {
 public:
  struct Particle {
    Vec3 position;  // in world space or this object's space, per simulationSpace
    Vec3 velocity;
    float age;
    float lifetime;
    float startSize;
    float size;
    Color startColor;
    Color color;
    float rotation;
  };

  ParticleSystem();

  ParticleMainModule main;
  ParticleEmissionModule emission;
  ParticleShapeModule shape;
  ParticleOverLifetime overLifetime;
  ParticleRendererModule rendering;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStopBehavior how = ParticleStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Emits now, whatever the state (not beyond maxParticles).
  void Emit(int count);
  // Advances by t seconds as if that much time had passed (tests, warm-up).
  void Simulate(float t, bool withChildren = true, bool restart = false);
  // Emitting or with live particles (optionally counting children).
  bool IsAlive(bool withChildren = true) const;

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped; }
  bool isEmitting() const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }  // seconds into the current cycle
  const std::vector<Particle>& particles() const { return particles_; }

  // Same seed, same effect. Set before Play.
  void SetRandomSeed(uint64_t seed) { rng_.InitState(seed); }

  Bounds bounds() const override;
  void Collect(render_detail::DrawCollector& out) const override;
  void OnEnable() override;
  void LateUpdate() override;
  OUTPOST_CLONEABLE(ParticleSystem)

 private:
  enum class State : uint8_t { Stopped, Playing, Paused };
  void Step(float dt);
  void EmitOne(float ageOffset);
  void Restart();
  template <class F>
  void ForEachChild(bool withChildren, F f);

  std::vector<Particle> particles_;
  State state_ = State::Stopped;
  float time_ = 0;          // within the cycle
  float delayLeft_ = 0;
  float rateCarry_ = 0;
  bool finishedEmitting_ = false;  // a non-looping system past its duration
  bool firstStep_ = true;
  std::vector<int> burstFired_;  // per burst: how many times it fired this cycle
  Random rng_;
};

}  // namespace engine
