#pragma once
// Colour over 0..1 for the "over lifetime" and along-the-length colours of particles,
// lines and trails: colours mixed linearly between neighbouring keys. Values over time
// are engine::AnimationCurve; a gradient stays its own type because its keys hold
// colours and blend channel by channel. Keys need not be sorted; with no keys a
// gradient is white.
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

}  // namespace engine
