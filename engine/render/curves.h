#pragma once
// Piecewise-linear colour and value curves over 0..1, as used for "over lifetime"
// settings of particles, lines and trails. Keys need not be sorted; with no keys a
// gradient is white and a curve is 1.
#include <vector>

#include "engine/base/types.h"

namespace engine {

struct ColorGradient {
  struct Key {
    float time;
    Color color;
  };
  std::vector<Key> keys;

  ColorGradient() = default;
  ColorGradient(Color c) : keys{{0.f, c}} {}
  ColorGradient(Color from, Color to) : keys{{0.f, from}, {1.f, to}} {}
  ColorGradient(std::vector<Key> k) : keys(std::move(k)) {}
  Color Evaluate(float t) const;  // t clamped to 0..1; NaN reads as 0
};

struct FloatCurve {
  struct Key {
    float time;
    float value;
  };
  std::vector<Key> keys;

  FloatCurve() = default;
  FloatCurve(float v) : keys{{0.f, v}} {}
  FloatCurve(float from, float to) : keys{{0.f, from}, {1.f, to}} {}
  FloatCurve(std::vector<Key> k) : keys(std::move(k)) {}
  float Evaluate(float t) const;
};

// A value picked uniformly between min and max for each particle (min == max: fixed).
struct MinMax {
  float min = 0, max = 0;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}
  MinMax(float a, float b) : min(a), max(b) {}
};

}  // namespace engine
