#include "game/art/ambient_occlusion.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"

namespace outpost::art {

using engine::Vec3;

Vec3 OccluderBox::ClosestPoint(Vec3 p) const {
  const Vec3 d = p - center;
  Vec3 q = center;
  for (int i = 0; i < 3; ++i) q += axes[i] * std::clamp(engine::math::Dot(d, axes[i]), -half[i], half[i]);
  return q;
}

float OccluderBox::ReachAlong(Vec3 p, Vec3 n) const {
  float r = engine::math::Dot(center - p, n);
  for (int i = 0; i < 3; ++i) r += std::abs(engine::math::Dot(axes[i], n)) * half[i];
  return r;
}

float AmbientAccess(Vec3 p, Vec3 n, std::span<const OccluderBox> boxes, int skip, const OcclusionSettings& s) {
  if (!engine::math::IsFinite(p) || !engine::math::IsFinite(n)) return 1.f;
  const float len = engine::math::Magnitude(n);
  if (!(len > 1e-6f)) return 1.f;
  n /= len;
  const float radius = std::isfinite(s.radius) && s.radius > 0.01f ? s.radius : 2.f;
  const float darkest = std::isfinite(s.darkest) ? std::clamp(s.darkest, 0.f, 1.f) : 0.55f;
  // Looked up a hair off the surface, so boxes the point merely touches (a wall on
  // the ground, a crate against a wall) count as beside it rather than over it.
  const Vec3 at = p + n * 0.02f;
  float occ = 0;
  auto add = [&](float dist, Vec3 dir, float reach) {
    if (dist >= radius || reach <= 0) return;
    const float falloff = (1.f - dist / radius) * (1.f - dist / radius);
    // Straight ahead of the normal hides most sky; beside it, about a third as much.
    const float facing = std::clamp((engine::math::Dot(n, dir) + 0.6f) / 1.6f, 0.f, 1.f);
    occ += falloff * facing * std::min(reach / radius, 1.f);
  };
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (int(i) == skip) continue;
    const OccluderBox& b = boxes[i];
    const Vec3 q = b.ClosestPoint(at);
    const Vec3 v = q - at;
    const float dist = engine::math::Magnitude(v);
    if (dist < 1e-4f) {
      occ += 2.f;  // buried in another box: never seen, but its neighbours blend toward it
      continue;
    }
    add(dist, v / dist, b.ReachAlong(p, n));
  }
  if (s.ground && std::isfinite(s.groundY)) {
    const float h = p.y - s.groundY;
    // Only what stands above the ground, and not the ground's own top.
    if (h >= -0.05f && n.y < 0.9f) add(std::max(h, 0.f), Vec3(0, -1, 0), radius);
  }
  return 1.f - darkest * (1.f - std::exp(-2.5f * occ));
}

}  // namespace outpost::art
