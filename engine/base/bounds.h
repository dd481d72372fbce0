#pragma once
// Axis-aligned box in world or mesh space: culling, sorting, collider bounds.
#include <cmath>

#include "engine/base/types.h"

namespace engine {

struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};  // half size

  Bounds() = default;
  Bounds(Vec3 c, Vec3 size) : center(c), extents(size * 0.5f) {}
  static Bounds FromMinMax(Vec3 mn, Vec3 mx) {
    Bounds b;
    b.center = (mn + mx) * 0.5f;
    b.extents = (mx - mn) * 0.5f;
    return b;
  }
  Vec3 size() const { return extents * 2.f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  void Encapsulate(Vec3 p) {
    Vec3 mn = glm::min(min(), p), mx = glm::max(max(), p);
    *this = FromMinMax(mn, mx);
  }
  void Encapsulate(const Bounds& b) {
    Vec3 mn = glm::min(min(), b.min()), mx = glm::max(max(), b.max());
    *this = FromMinMax(mn, mx);
  }
  void Expand(float amount) { extents += Vec3(amount * 0.5f); }
  bool Contains(Vec3 p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  bool Intersects(const Bounds& b) const {
    Vec3 d = glm::abs(b.center - center), e = extents + b.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
  }
  // The box around this one after an affine transform (exact for the transformed
  // corners' hull's bounding box).
  Bounds Transformed(const Mat4& m) const {
    Vec3 c = Vec3(m * Vec4(center, 1.f));
    Vec3 e{0};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * extents[j];
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
  }
};

}  // namespace engine
