/*
 * Builds one flat quad per Collect call from the object's position, its largest axis scale and the
 * camera held by the collector. Orientation is settled first, then the roll, then the size, and
 * the four corners follow.
 */
#include "engine/render/billboard.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/render/draw_collector.h"
#include "engine/scene/game_object.h"

namespace engine {

Billboard::Billboard() { SetCastShadows(false); }

namespace {
float MaxScale(const Transform* t) {
  Vec3 s = glm::abs(t->lossyScale());
  return std::max(s.x, std::max(s.y, s.z));
}
}  // namespace

Bounds Billboard::bounds() const {
  const float r = std::max(std::abs(size.x), std::abs(size.y)) * MaxScale(transform());
  return Bounds(transform()->position(), Vec3(std::isfinite(r) ? r : 0.f));
}

void Billboard::Collect(render_detail::DrawCollector& out) const {
  if (!math::IsFinite(size)) return;
  const Vec3 c = transform()->position();
  const float s = MaxScale(transform());
  Vec3 right, up;
  // Up stays fixed, so right comes from the line to the card: looking along +Z gives +X. Straight
  // above or below, the cross product vanishes and the camera's right stands in.
  if (mode == BillboardMode::Vertical) {
    up = axis::Up;
    right = math::SafeNormalize(math::Cross(up, c - out.cameraPosition()), out.cameraRight());
  } else {
    right = out.cameraRight();
    up = out.cameraUp();
  }
  // Rolls while both axes are still unit length; after scaling, a non-square card would skew.
  if (rotation != 0 && std::isfinite(rotation)) {
    const float a = math::Deg2Rad(rotation), ca = std::cos(a), sa = std::sin(a);
    const Vec3 r2 = right * ca + up * sa, u2 = up * ca - right * sa;
    right = r2;
    up = u2;
  }
  // Half extents: size.x 2 at scale 3 gives 3 each way.
  right *= size.x * 0.5f * s;
  up *= size.y * 0.5f * s;
  const Vec3 n = math::SafeNormalize(out.cameraPosition() - c, -out.cameraForward());
  out.BeginDynamic(DrawMaterial(Material::DefaultUnlit()), c, receiveShadows());
  const uint32_t a = out.AddVertex(c - right - up, {0, 0}, color, n);
  const uint32_t b = out.AddVertex(c + right - up, {1, 0}, color, n);
  const uint32_t d = out.AddVertex(c + right + up, {1, 1}, color, n);
  const uint32_t e = out.AddVertex(c - right + up, {0, 1}, color, n);
  out.AddQuad(a, b, d, e);
  out.EndDynamic();
}

}  // namespace engine
