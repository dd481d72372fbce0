/*
 * Simulates particles on the CPU and turns them into camera-facing quads. Each frame LateUpdate
 * feeds time to Step, which ages and moves the living particles, then emits new ones through
 * EmitOne; Collect later reads the result to build geometry. Playing, paused and stopped govern
 * emission, and the cycle clock, start delay, rate remainder and burst counts are rewound together
 * by Restart. Settings may change at any time and may hold bad numbers, so they are cleaned where
 * they are read.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/render/draw_collector.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kMinDuration = 0.05f;
constexpr float kMinBurstInterval = 0.01f;

// Stands in for NaN and infinity, which would otherwise spread through positions and timers and
// stay there.
float Finite(float v, float fallback = 0.f) { return std::isfinite(v) ? v : fallback; }
// Equal ends return without drawing a random number, so a constant setting does not advance the
// sequence.
float Pick(Random& r, const MinMax& m) {
  const float a = Finite(m.min), b = Finite(m.max);
  return a == b ? a : r.Range(a, b);
}
Color Mul(Color a, Color b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }
}  // namespace

// The seed comes from the instance id, so systems do not all play the same sequence; the + 1 makes
// it non-zero even for id 0.
ParticleSystem::ParticleSystem() : rng_(GetInstanceID() * 0x9E3779B97F4A7C15ull + 1) {
  SetCastShadows(false);
  SetReceiveShadows(false);
}

// Runs `f` on this system first, then on those below it. The search can return this system as
// well, hence the test that keeps it from being handled twice. Without a game object only this
// system is visited.
template <class F>
void ParticleSystem::ForEachChild(bool withChildren, F f) {
  f(*this);
  if (!withChildren || !gameObject()) return;
  for (ParticleSystem* c : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
    if (c != this) f(*c);
}

// Rewinds emission and draws a fresh start delay. Living particles and state_ are left alone, so
// callers set those themselves.
void ParticleSystem::Restart() {
  time_ = 0;
  delayLeft_ = std::max(0.f, Pick(rng_, main.startDelay));
  rateCarry_ = 0;
  finishedEmitting_ = false;
  burstFired_.assign(emission.bursts.size(), 0);
}

void ParticleSystem::Play(bool withChildren) {
  ForEachChild(withChildren, [](ParticleSystem& p) {
    // Playing again while playing changes nothing. A paused system carries on from where it was; a
    // stopped one is rewound, and particles still in the air stay.
    if (p.state_ == State::Playing) return;
    if (p.state_ == State::Stopped) p.Restart();
    p.state_ = State::Playing;
  });
}

// Stopping ends emission only. Unless they are cleared, living particles keep moving and fade out
// by age, because LateUpdate goes on stepping a stopped system.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior how) {
  ForEachChild(withChildren, [how](ParticleSystem& p) {
    p.state_ = State::Stopped;
    if (how == ParticleStopBehavior::StopEmittingAndClear) p.particles_.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForEachChild(withChildren, [](ParticleSystem& p) { p.state_ = State::Paused; });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEachChild(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

// Also true while the start delay is running.
bool ParticleSystem::isEmitting() const {
  return state_ == State::Playing && !finishedEmitting_ && emission.enabled;
}

// Tells whether anything is left to see or still to come: living particles, or a playing system
// that has not finished its duration.
bool ParticleSystem::IsAlive(bool withChildren) const {
  auto alive = [](const ParticleSystem& p) {
    return !p.particles_.empty() || (p.state_ == State::Playing && !p.finishedEmitting_);
  };
  if (alive(*this)) return true;
  if (!withChildren || !gameObject()) return false;
  for (ParticleSystem* c : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
    if (c != this && alive(*c)) return true;
  return false;
}

// Works in any state, as it does not look at state_. With a limit of 100 and 95 alive, Emit(10)
// adds at most 5; a negative room adds none.
void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  const int room = std::max(0, main.maxParticles) - particleCount();
  for (int i = 0; i < std::min(count, room); ++i) EmitOne(0.f);
}

// Adds one particle born `ageOffset` seconds ago. Nothing is added when the system is full or the
// drawn lifetime is not positive, and Step relies on that when it divides by lifetime.
void ParticleSystem::EmitOne(float ageOffset) {
  if (particleCount() >= std::max(0, main.maxParticles)) return;
  const float lifetime = Pick(rng_, main.startLifetime);
  if (!(lifetime > 0)) return;

  // Box and Point keep this default direction, the emitter's +Z.
  Vec3 pos(0), dir(0, 0, 1);
  const float radius = std::max(0.f, Finite(shape.radius));
  switch (shape.shape) {
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere: {
      pos = rng_.InsideUnitSphere() * radius;
      dir = math::SafeNormalize(pos, Vec3(0));
      // A point at the very centre has no outward direction, so a random one is used.
      if (dir == Vec3(0)) dir = rng_.OnUnitSphere();
      // Flips the lower half up by negating z of both position and direction, so the particle
      // still flies outward.
      if (shape.shape == ParticleShape::Hemisphere && dir.z < 0) {
        dir.z = -dir.z;
        pos.z = -pos.z;
      }
      break;
    }
    case ParticleShape::Cone: {
      const Vec2 d = rng_.InsideUnitCircle();
      // Clamped short of 90 degrees, where the tangent has no finite value.
      const float spread = std::tan(math::Deg2Rad(math::Clamp(Finite(shape.angle), 0.f, 89.f)));
      pos = Vec3(d.x * radius, d.y * radius, 0);
      // The same disc point sets both start and lean, so particles fan out from the axis. At 45
      // degrees the spread is 1: a particle on the rim leans 45 degrees, one halfway out about 27.
      dir = math::SafeNormalize(Vec3(d.x * spread, d.y * spread, 1.f), axis::Forward);
      break;
    }
    case ParticleShape::Box: {
      // The absolute value lets a negative box size act like a positive one and keeps each range
      // in order.
      const Vec3 h = glm::abs(shape.boxSize) * 0.5f;
      pos = Vec3(rng_.Range(-h.x, h.x), rng_.Range(-h.y, h.y), rng_.Range(-h.z, h.z));
      break;
    }
    case ParticleShape::Point: break;
  }
  if (shape.randomDirection) dir = rng_.OnUnitSphere();

  Particle p{};
  p.velocity = dir * Pick(rng_, main.startSpeed);
  p.position = pos;
  // World particles are placed once, at birth, and do not follow the emitter afterwards. Local
  // ones stay in emitter space and are transformed in bounds and Collect. Velocity is rotated but
  // not scaled, so an emitter's scale does not change the speed.
  if (main.simulationSpace == SimulationSpace::World) {
    const Transform* t = transform();
    p.position = t->TransformPoint(pos);
    p.velocity = t->rotation() * p.velocity;
  }
  p.lifetime = lifetime;
  p.startSize = std::max(0.f, Pick(rng_, main.startSize));
  p.size = p.startSize;
  // One random value drives all channels, so the result is a blend of the two colours and not an
  // unrelated hue.
  p.startColor = math::Lerp(main.startColor, main.startColor2, rng_.Value());
  p.color = p.startColor;
  p.rotation = Pick(rng_, main.startRotation);
  p.age = 0;
  particles_.push_back(p);
  // Particles born part-way through a long frame start that far along, so a burst of
  // rate emission does not leave them stacked on the emitter.
  if (ageOffset > 0) {
    Particle& q = particles_.back();
    q.age = ageOffset;
    q.position += q.velocity * ageOffset;
    // A particle whose whole life fits inside the offset is removed at once. `q` refers to that
    // element, so it must not be used after this.
    if (q.age >= q.lifetime) particles_.pop_back();
  }
}

// Existing particles move before new ones are added; newborns already got their share of the step
// through the age offset and would otherwise be advanced twice.
void ParticleSystem::Step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;

  // ---- existing particles ----
  Vec3 g = Vec3(0, -kGravity * Finite(main.gravityModifier), 0);
  // Local particles are rotated by the emitter when drawn, so gravity is turned the opposite way
  // first and ends up pointing down in the world.
  if (main.simulationSpace == SimulationSpace::Local && transform())
    g = math::Inverse(transform()->rotation()) * g;
  // Drag 2 over 0.1 s keeps 0.8 of the velocity. The floor at 0 stops strong drag or a long step
  // from reversing the motion.
  const float dragKeep = std::max(0.f, 1.f - std::max(0.f, Finite(main.drag)) * dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, and `i` stays put so that it is updated too. This makes
      // removal cheap but does not keep the particles in order.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = (p.velocity + g * dt) * dragKeep;
    p.position += p.velocity * dt;
    const float t = p.age / p.lifetime;  // lifetime > 0 by construction
    // Worked out from the starting size each time, so the curve does not compound from step to
    // step. Colour works the same way.
    p.size = overLifetime.sizeEnabled ? p.startSize * std::max(0.f, overLifetime.size.Evaluate(t)) : p.startSize;
    p.color = overLifetime.colorEnabled ? Mul(p.startColor, overLifetime.color.Evaluate(t)) : p.startColor;
    ++i;
  }

  // ---- emission ----
  if (state_ == State::Playing && !finishedEmitting_) {
    float emitDt = dt;
    if (delayLeft_ > 0) {
      delayLeft_ -= dt;
      // Emission gets only the time left after the delay ran out: with 0.02 s of delay and a 0.05
      // s step, 0.03 s is emitted.
      emitDt = delayLeft_ < 0 ? -delayLeft_ : 0.f;
      if (delayLeft_ < 0) delayLeft_ = 0;
    }
    if (emitDt > 0) {
      // The lower bound keeps a zero or negative duration from making cycles that never advance.
      const float duration = std::max(kMinDuration, Finite(main.duration, 5.f));
      // The burst list can be edited while playing; the counters must match it in size before they
      // are indexed below.
      if (burstFired_.size() != emission.bursts.size()) burstFired_.assign(emission.bursts.size(), 0);
      // Bursts whose fire times fall before `end` in this cycle.
      auto fireBursts = [&](float end) {
        if (!emission.enabled) return;
        for (size_t b = 0; b < emission.bursts.size(); ++b) {
          const ParticleBurst& burst = emission.bursts[b];
          const float interval = std::max(kMinBurstInterval, Finite(burst.interval, kMinBurstInterval));
          const float start = std::max(0.f, Finite(burst.time));
          for (int guard = 0; guard < 10000; ++guard) {
            // The number of times this burst has fired in the current cycle, which also gives its
            // next time. Starting at 0 with an interval of 0.5 and 3 cycles, it fires at 0, 0.5
            // and 1.0. A cycle count of 0 or less repeats until the duration ends.
            const int k = burstFired_[b];
            if (burst.cycles > 0 && k >= burst.cycles) break;
            const float at = start + float(k) * interval;
            // A burst due exactly at `end` waits for the next step, so it fires once and not on
            // both sides of the boundary.
            if (at >= end || at >= duration) break;
            ++burstFired_[b];
            for (int n = 0; n < std::max(0, burst.count); ++n) EmitOne(0.f);
          }
        }
      };
      auto rateEmit = [&](float span) {
        if (!emission.enabled || !(span > 0)) return;
        const float rate = std::max(0.f, Finite(emission.rateOverTime));
        // Fractions carry over between steps so that low rates still emit. At 25 per second and
        // 0.1 s, 2.5 are due: 2 are emitted and 0.5 is kept, so the next step emits 3.
        rateCarry_ += rate * span;
        const int n = static_cast<int>(std::floor(rateCarry_));
        if (n <= 0) return;
        rateCarry_ -= float(n);
        // Limits the loop for huge rates. The surplus is dropped, as it has already been taken off
        // the carry.
        const int capped = std::min(n, std::max(0, main.maxParticles));
        // Spreads births evenly over the span, at the middle of equal slices: two particles in 0.1
        // s start 0.075 and 0.025 s old.
        for (int i = 0; i < capped; ++i) EmitOne(span * (1.f - (float(i) + 0.5f) / float(capped)));
      };

      float remaining = emitDt;
      // A step can cross the end of a cycle, so it is cut there. With a duration of 1, the clock
      // at 0.9 and 0.3 s to go, it runs 0.1, wraps, then runs 0.2. The cap bounds the work when
      // many short cycles fit in one step.
      for (int cycle = 0; cycle < 64 && remaining > 0 && !finishedEmitting_; ++cycle) {
        const float step = std::min(remaining, duration - time_);
        time_ += step;
        remaining -= step;
        fireBursts(time_);
        rateEmit(step);
        // The small tolerance catches sums that rounding leaves just short of the duration.
        if (time_ >= duration - 1e-6f) {
          if (main.looping) {
            time_ = 0;
            // Bursts may fire again in the new cycle. The rate remainder is kept, so looping loses
            // no fraction of a particle.
            std::fill(burstFired_.begin(), burstFired_.end(), 0);
          } else {
            time_ = duration;
            finishedEmitting_ = true;
          }
        }
      }
    }
  }

  // A system that is not looping stops itself once its last particle is gone, so the next Play
  // starts it from the beginning.
  if (state_ == State::Playing && finishedEmitting_ && particles_.empty()) state_ = State::Stopped;
}

// Advances by `t` seconds at once and leaves a restarted system playing. A bad or negative time
// counts as 0, but the restart still happens. The main.simulationSpeed setting is not applied
// here.
void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  if (!(t > 0) || !std::isfinite(t)) t = 0;
  ForEachChild(withChildren, [&](ParticleSystem& p) {
    if (restart) {
      p.particles_.clear();
      p.Restart();
      p.state_ = State::Playing;
    } else if (p.state_ == State::Stopped && !p.finishedEmitting_ && p.particles_.empty()) {
      p.Restart();
      p.state_ = State::Playing;
    }
    float left = t;
    for (int guard = 0; guard < 100000 && left > 0; ++guard) {
      // Steps of at most 1/30 s keep the motion close to normal playback; one second takes about
      // 30.
      const float step = std::min(left, 1.f / 30.f);
      p.Step(step);
      left -= step;
    }
  });
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  if (main.playOnAwake) {
    particles_.clear();
    // Set first because Play ignores a system that is already playing, and the rewind would be
    // skipped when it is enabled again.
    state_ = State::Stopped;
    Play(false);
  }
}

void ParticleSystem::LateUpdate() {
  // Only a pause freezes particles; a stopped system is still stepped so that its remaining ones
  // can die out.
  if (state_ == State::Paused) return;
  float dt = main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  dt *= std::max(0.f, Finite(main.simulationSpeed, 1.f));
  // A long stall is simulated in pieces so speeds and gravity stay stable.
  for (int i = 0; i < 8 && dt > 0; ++i) {
    const float step = std::min(dt, 0.1f);
    Step(step);
    dt -= step;
  }
}

Bounds ParticleSystem::bounds() const {
  const Transform* t = transform();
  // With no particles this is a box of zero size at the emitter.
  if (particles_.empty()) return Bounds(t->position(), Vec3(0));
  const bool local = main.simulationSpace == SimulationSpace::Local;
  const Mat4 m = local ? t->localToWorldMatrix() : Mat4(1.f);
  float maxSize = 0;
  Bounds b;
  bool first = true;
  for (const Particle& p : particles_) {
    const Vec3 w = local ? Vec3(m * Vec4(p.position, 1.f)) : p.position;
    if (first) b = Bounds(w, Vec3(0));
    else b.Encapsulate(w);
    first = false;
    maxSize = std::max(maxSize, p.size);
  }
  float stretch = rendering.renderMode == ParticleRenderMode::Stretched ? std::max(0.f, Finite(rendering.lengthScale)) : 1.f;
  // Particle centres alone would cut off the quads, so the box grows by a margin based on the
  // largest current size, plus a fixed amount that remains even when sizes are tiny.
  b.Expand(maxSize * std::max(1.f, stretch) * 2.f + 0.5f);
  return b;
}

void ParticleSystem::Collect(render_detail::DrawCollector& out) const {
  if (particles_.empty()) return;
  const Material& mat = DrawMaterial(Material::DefaultParticle());
  const bool local = main.simulationSpace == SimulationSpace::Local;
  const Transform* t = transform();
  const Mat4 m = local ? t->localToWorldMatrix() : Mat4(1.f);
  const Quat rot = local ? t->rotation() : QuatIdentity();
  const Vec3 camPos = out.cameraPosition(), fwd = out.cameraForward();

  // Alpha-blended particles go far to near; additive ones do not care.
  std::vector<std::pair<float, uint32_t>> order;
  order.reserve(particles_.size());
  for (uint32_t i = 0; i < particles_.size(); ++i) {
    const Vec3 w = local ? Vec3(m * Vec4(particles_[i].position, 1.f)) : particles_[i].position;
    order.push_back({math::Dot(w - camPos, fwd), i});
  }
  if (mat.blendMode() == BlendMode::AlphaBlend)
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });

  out.BeginDynamic(mat, bounds().center, false);
  const Vec3 camR = out.cameraRight(), camU = out.cameraUp();
  const bool stretched = rendering.renderMode == ParticleRenderMode::Stretched;
  for (auto& [depth, i] : order) {
    const Particle& p = particles_[i];
    // Particles just behind the plane are kept up to their own size, since part of the quad may
    // still show.
    if (depth < -p.size) continue;  // behind the camera
    const Vec3 w = local ? Vec3(m * Vec4(p.position, 1.f)) : p.position;
    // A particle exactly at the camera has no direction to it, so the reversed view direction is
    // used.
    const Vec3 toCam = math::SafeNormalize(camPos - w, -fwd);
    const float h = p.size * 0.5f;
    Vec3 a, b, c, d;
    if (stretched) {
      const Vec3 v = rot * p.velocity;
      // The quad lies along the part of the velocity visible on screen. A particle at rest, or
      // flying straight at the camera, has none and falls back to the camera's up.
      Vec3 axisDir = math::SafeNormalize(math::ProjectOnPlane(v, toCam), camU);
      // With size 0.2, length scale 2, speed 3 and velocity scale 0.1, the length is 0.4 + 0.3 =
      // 0.7. The head stays at the particle and the tail trails behind it.
      const float len = p.size * std::max(0.f, Finite(rendering.lengthScale)) +
                        math::Magnitude(v) * std::max(0.f, Finite(rendering.velocityScale));
      const Vec3 side = math::SafeNormalize(math::Cross(axisDir, toCam), camR) * h;
      const Vec3 tail = w - axisDir * len;
      a = tail - side;
      b = w - side;
      c = w + side;
      d = tail + side;
    } else {
      Vec3 r = camR, u = camU;
      if (p.rotation != 0) {
        const float ang = math::Deg2Rad(p.rotation), ca = std::cos(ang), sa = std::sin(ang);
        // Turns the two camera axes within the screen plane, so the quad still faces the camera.
        // At 90 degrees, right becomes up and up becomes left.
        r = camR * ca + camU * sa;
        u = camU * ca - camR * sa;
      }
      a = w - r * h - u * h;
      b = w + r * h - u * h;
      c = w + r * h + u * h;
      d = w - r * h + u * h;
    }
    // Corners run in the same order in both modes to match these UVs. In a stretched quad, the
    // texture's first coordinate goes from tail to head.
    const uint32_t ia = out.AddVertex(a, {0, 0}, p.color, toCam);
    const uint32_t ib = out.AddVertex(b, {1, 0}, p.color, toCam);
    const uint32_t ic = out.AddVertex(c, {1, 1}, p.color, toCam);
    const uint32_t id = out.AddVertex(d, {0, 1}, p.color, toCam);
    out.AddQuad(ia, ib, ic, id);
  }
  out.EndDynamic();
}

}  // namespace engine
