#pragma once
// Seedable random numbers with the same stream on every platform and standard library
// (xoshiro128** seeded through splitmix64), so replays, tests and seeded level
// generation agree between desktop and Android builds. std::uniform_*_distribution is
// deliberately not used: its output is implementation-defined.
//
// Random instances give independent streams; engine::random:: is the process-wide
// stream for gameplay code that just wants "a random number". Neither is thread-safe:
// use them from the main thread, or give a worker its own Random.
#include <array>
#include <cstdint>

#include "engine/base/types.h"

namespace engine {

class Random {
 public:
  using State = std::array<uint32_t, 4>;

  explicit Random(uint64_t seed = 0) { InitState(seed); }

  // Restarts the stream: the same seed always gives the same sequence.
  void InitState(uint64_t seed);
  // Whole state, for saving and restoring a stream mid-way.
  State GetState() const { return state_; }
  void SetState(const State& state);

  // Raw 32 random bits.
  uint32_t NextU32();
  // Uniform in [0, 1], both ends included.
  float Value();
  // Uniform integer in [min, max): max excluded; min >= max returns min.
  int32_t Range(int32_t min, int32_t max);
  // Uniform float between min and max, both included; the bounds may come in either order.
  float Range(float min, float max);

  Vec3 InsideUnitSphere();  // uniform in the ball, length <= 1
  Vec2 InsideUnitCircle();  // uniform in the disc, length <= 1
  Vec3 OnUnitSphere();      // uniform direction, length 1
  Quat RotationUniform();   // uniform over all orientations, unit length
  // Random colour: hue, saturation, value and alpha each uniform in its [min, max], all in [0, 1].
  Color ColorHSV(float hueMin = 0.f, float hueMax = 1.f, float saturationMin = 0.f, float saturationMax = 1.f,
                 float valueMin = 0.f, float valueMax = 1.f, float alphaMin = 1.f, float alphaMax = 1.f);

 private:
  State state_{};
};

namespace random {
// The process-wide stream. Seeded from the clock and the OS at first use so that
// generated identifiers differ between runs; call InitState for reproducible runs.
Random& Global();
inline void InitState(uint64_t seed) { Global().InitState(seed); }
inline float Value() { return Global().Value(); }
inline int32_t Range(int32_t min, int32_t max) { return Global().Range(min, max); }
inline float Range(float min, float max) { return Global().Range(min, max); }
inline Vec3 InsideUnitSphere() { return Global().InsideUnitSphere(); }
inline Vec2 InsideUnitCircle() { return Global().InsideUnitCircle(); }
inline Vec3 OnUnitSphere() { return Global().OnUnitSphere(); }
inline Quat RotationUniform() { return Global().RotationUniform(); }
inline Color ColorHSV(float hueMin = 0.f, float hueMax = 1.f, float saturationMin = 0.f, float saturationMax = 1.f,
                      float valueMin = 0.f, float valueMax = 1.f, float alphaMin = 1.f, float alphaMax = 1.f) {
  return Global().ColorHSV(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax, alphaMin, alphaMax);
}
}  // namespace random

// Colour from hue, saturation and value, all in [0, 1] (hue wraps).
Color HSVToRGB(float h, float s, float v, float alpha = 1.f);

// Smooth 2-D gradient noise in [0, 1], 0.5 on integer lattice points. The same input
// always gives the same output; non-finite input gives 0.5, and beyond about 2^24 the
// fractional part is lost so the result flattens to 0.5 rather than misbehaving.
float PerlinNoise(float x, float y);

}  // namespace engine
