/*
 * Generates repeatable pseudo-random numbers and builds ranges, directions, rotations, colours and
 * a 2D noise field from them. A 64-bit seed is expanded into four 32-bit state words, NextU32
 * advances them, and the other draws go through it, mostly by way of Value. The same state
 * therefore gives the same results only while the number and order of draws stay the same. The
 * noise takes its lattice from a separate, fixed-seed generator, so drawing from other instances
 * does not affect it.
 */
#include "engine/base/random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "engine/base/mathx.h"

namespace engine {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// Advances x in place, so successive calls on one variable yield different words; the shifts and
// multiplications then spread every input bit across the result.
uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// k must be 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit value.
constexpr uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

bool AllZero(const Random::State& s) { return (s[0] | s[1] | s[2] | s[3]) == 0; }

// xoshiro must never sit in the all-zero state (it would output zeros forever).
constexpr Random::State kNonZeroState{0x9e3779b9u, 0x243f6a88u, 0xb7e15162u, 0x85a308d3u};

}  // namespace

void Random::InitState(uint64_t seed) {
  uint64_t sm = seed;
  const uint64_t a = SplitMix64(sm);
  const uint64_t b = SplitMix64(sm);
  state_ = {uint32_t(a), uint32_t(a >> 32), uint32_t(b), uint32_t(b >> 32)};
  if (AllZero(state_)) state_ = kNonZeroState;
}

void Random::SetState(const State& state) { state_ = AllZero(state) ? kNonZeroState : state; }

// One xoshiro128** step. The result and t are both taken from state_[1] before it changes, and
// each XOR uses words already updated above it, so reordering these lines gives a different
// sequence.
uint32_t Random::NextU32() {
  const uint32_t result = Rotl(state_[1] * 5u, 7) * 9u;
  const uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 11);
  return result;
}

float Random::Value() {
  // 24 bits fit a float exactly; dividing by 2^24 - 1 makes both 0 and 1 reachable.
  return static_cast<float>(NextU32() >> 8) * (1.f / 16777215.f);
}

// Half-open: max is not returned, and an empty or reversed range gives min without consuming a
// draw. For a span of 6 the threshold is 2^32 mod 6 = 4, so values 0 to 3 are redrawn and the
// remaining 4294967292 divide evenly into six groups.
int32_t Random::Range(int32_t min, int32_t max) {
  if (min >= max) return min;
  const uint32_t span = static_cast<uint32_t>(int64_t(max) - int64_t(min));
  // Rejecting the low (2^32 mod span) values removes the modulo bias. Each try succeeds
  // with probability above 1/2; the bound only guards against a broken state.
  const uint32_t threshold = (0u - span) % span;
  uint32_t r = NextU32();
  for (int tries = 0; r < threshold && tries < 64; ++tries) r = NextU32();
  return static_cast<int32_t>(int64_t(min) + int64_t(r % span));
}

float Random::Range(float min, float max) {
  const bool minOk = std::isfinite(min), maxOk = std::isfinite(max);
  if (!minOk || !maxOk) {
    Value();  // keep the stream advancing the same way whatever the bounds
    return minOk ? min : (maxOk ? max : 0.f);
  }
  const float lo = min < max ? min : max;
  const float hi = min < max ? max : min;
  // In double so that a span like [-FLT_MAX, FLT_MAX] does not overflow.
  const double v = Value();
  const float r = static_cast<float>(double(min) + (double(max) - double(min)) * v);
  // Narrowing to float may round past a bound. The bounds may come in either order, hence lo and
  // hi; unlike the integer overload, both ends can be returned.
  return math::Clamp(r, lo, hi);
}

// A uniform height z and a uniform angle give equal density over the sphere's surface, because
// slices of equal height have equal area.
Vec3 Random::OnUnitSphere() {
  const double z = 2.0 * Value() - 1.0;
  const double phi = kTwoPi * Value();
  const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
  return math::SafeNormalize(Vec3(float(r * std::cos(phi)), float(r * std::sin(phi)), float(z)), axis::Forward);
}

Vec3 Random::InsideUnitSphere() {
  const Vec3 dir = OnUnitSphere();
  // Volume grows with the cube of the radius, so the cube root evens out the density: a draw of
  // 0.125 gives radius 0.5.
  return dir * std::min(1.f, std::cbrt(Value()));
}

Vec2 Random::InsideUnitCircle() {
  const double phi = kTwoPi * Value();
  // Area grows with the square of the radius, hence the square root: a draw of 0.25 gives radius
  // 0.5.
  const double r = std::min(1.0, std::sqrt(double(Value())));
  return {float(r * std::cos(phi)), float(r * std::sin(phi))};
}

Quat Random::RotationUniform() {
  // Shoemake's subgroup method: uniform over SO(3) from three uniforms, no rejection.
  const double u1 = Value(), u2 = Value(), u3 = Value();
  const double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
  return math::Normalize(QuatXYZW(float(a * std::sin(kTwoPi * u2)), float(a * std::cos(kTwoPi * u2)),
                                  float(b * std::sin(kTwoPi * u3)), float(b * std::cos(kTwoPi * u3))));
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
  // Separate statements fix the draw order; as arguments of a single call they could be evaluated
  // in any order.
  const float h = math::Lerp(hueMin, hueMax, Value());
  const float s = math::Lerp(saturationMin, saturationMax, Value());
  const float v = math::Lerp(valueMin, valueMax, Value());
  const float a = math::Lerp(alphaMin, alphaMax, Value());
  return HSVToRGB(h, s, v, a);
}

Color HSVToRGB(float h, float s, float v, float alpha) {
  s = math::Clamp01(s);
  v = math::Clamp01(v);
  alpha = math::Clamp01(alpha);
  const float hue = math::Repeat(h, 1.f) * 6.f;  // [0, 6]
  // Rounding can make hue exactly 6, which the modulo folds back to sector 0. With h = 0.5 and s =
  // v = 1, hue is 3, f and p are 0 and q is 1, giving cyan (0, 1, 1).
  const int sector = static_cast<int>(std::floor(hue)) % 6;
  const float f = hue - std::floor(hue);
  const float p = v * (1.f - s), q = v * (1.f - s * f), t = v * (1.f - s * (1.f - f));
  switch (sector) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
  }
}

namespace random {

Random& Global() {
  static Random instance([] {
    uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) << 17;
    try {
      std::random_device device;
      // Two 32-bit draws cover the whole seed. If the device throws, seed still holds the clock
      // mix.
      seed ^= (uint64_t(device()) << 32) | device();
    } catch (...) {
      // No entropy source on this platform: the clocks alone are enough for gameplay.
    }
    return seed;
  }());
  return instance;
}

}  // namespace random

// ---------------------------------------------------------------------------- noise

namespace {

struct PermutationTable {
  uint8_t p[512];
  PermutationTable() {
    // A fixed shuffle from our own generator, so the noise field is the same everywhere.
    uint8_t base[256];
    for (int i = 0; i < 256; ++i) base[i] = static_cast<uint8_t>(i);
    // Changing this seed, NextU32 or the integer Range would change the whole noise field.
    Random shuffle(0x5eed'0f'9e7a11ull);
    for (int i = 255; i > 0; --i) {
      // The upper bound is i + 1 because Range excludes it; an element must be able to stay in
      // place for the shuffle to be even.
      const int j = shuffle.Range(0, i + 1);
      const uint8_t tmp = base[i];
      base[i] = base[j];
      base[j] = tmp;
    }
    // Storing the table twice spares PerlinNoise a wrap: its largest index is 255 + 255 + 1 = 511.
    for (int i = 0; i < 512; ++i) p[i] = base[i & 255];
  }
};

const PermutationTable& Permutation() {
  static const PermutationTable table;
  return table;
}

// Maps 0 to 0 and 1 to 1 with zero first and second derivatives at both ends, so neighbouring
// cells join without visible creases.
double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Dot product of the offset from a lattice corner with one of eight directions picked by the low
// three hash bits; it is zero at the corner itself.
double Gradient(uint8_t hash, double x, double y) {
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

// Lattice cell index in [0, 255] for any finite coordinate, without int overflow.
int CellIndex(double floored) {
  double m = std::fmod(floored, 256.0);
  // fmod keeps the sign, so cell -1 becomes 255 and the pattern repeats every 256 units across
  // zero too.
  if (m < 0) m += 256.0;
  return static_cast<int>(m) & 255;
}

}  // namespace

// Blends the gradients of the four surrounding corners, first along x, then along y. At
// whole-number coordinates the offsets and weights are zero, so the result is exactly 0.5.
float PerlinNoise(float xIn, float yIn) {
  if (!std::isfinite(xIn) || !std::isfinite(yIn)) return 0.5f;
  const double x = xIn, y = yIn;
  const double fx = std::floor(x), fy = std::floor(y);
  const double dx = x - fx, dy = y - fy;
  const int xi = CellIndex(fx), yi = CellIndex(fy);
  const uint8_t* p = Permutation().p;
  const uint8_t aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
  const uint8_t ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
  const double u = Fade(dx), v = Fade(dy);
  const double bottom = Gradient(aa, dx, dy) + u * (Gradient(ba, dx - 1, dy) - Gradient(aa, dx, dy));
  const double top = Gradient(ab, dx, dy - 1) + u * (Gradient(bb, dx - 1, dy - 1) - Gradient(ab, dx, dy - 1));
  const double n = bottom + v * (top - bottom);  // about [-1, 1]
  return math::Clamp01(static_cast<float>(0.5 + 0.5 * n));
}

}  // namespace engine
