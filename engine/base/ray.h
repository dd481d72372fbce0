#pragma once
// A half-line in world space. Cameras make most rays (screen point to world) and
// physics queries take them.
#include "engine/base/types.h"

namespace engine {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length when made by the engine
  constexpr Ray() = default;
  constexpr Ray(Vec3 o, Vec3 d) : origin(o), direction(d) {}
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
