/*
 * Eases an element's anchored position toward a point beside its original one. Awake records that
 * original position, Target derives the point from the reference's current axes, and LateUpdate
 * covers part of the remaining distance each frame.
 */
#include "hud/widgets/rect_transform_placer.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

namespace {
bool Finite(engine::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

void RectTransformPlacer::Awake() {
  if (!elementTransform) elementTransform = engine::Ref<engine::ui::RectTransform>(GetComponent<engine::ui::RectTransform>());
  if (!relativeObject) relativeObject = engine::Ref<engine::Transform>(transform()->root());
  if (auto* rt = elementTransform.get()) originalAnchoredPosition = rt->anchoredPosition;
}

// Each side flips only when the matching axis points backwards by more than `tol`. With 0.2, an
// up.y of -0.1 still puts Top above, and -0.5 puts it below.
engine::Vec2 RectTransformPlacer::Direction(Side s, engine::Vec3 up, engine::Vec3 right, float tol) {
  const engine::Vec3 worldUp{0, 1, 0}, worldRight{1, 0, 0};
  const engine::Vec2 dUp{0, 1}, dDown{0, -1}, dLeft{-1, 0}, dRight{1, 0};
  switch (s) {
    case Side::Top: return engine::math::Dot(up, -worldUp) > tol ? dDown : dUp;
    case Side::Bottom: return engine::math::Dot(up, worldUp) < -tol ? dUp : dDown;
    case Side::Left: return engine::math::Dot(right, worldRight) < -tol ? dLeft : dRight;
    case Side::Right: return engine::math::Dot(right, -worldRight) > tol ? dRight : dLeft;
  }
  return dUp;
}

engine::Vec2 RectTransformPlacer::Target() const {
  const engine::ui::RectTransform* rt = elementTransform.get();
  const engine::Transform* ref = relativeObject.get();
  if (!rt || !ref) return originalAnchoredPosition;
  const engine::Vec2 d = Direction(side, ref->up(), ref->right(), tolerance);
  const engine::Vec2 size = rt->size();
  // The element moves by its own extent along the chosen axis: a height of 2 with an offset of 0.1
  // places a Top label 2.1 above its original position.
  const float s = (side == Side::Top || side == Side::Bottom) ? size.y : size.x;
  return originalAnchoredPosition + d * (s + offset);
}

void RectTransformPlacer::LateUpdate() {
  engine::ui::RectTransform* rt = elementTransform.get();
  if (!rt || !relativeObject) return;
  const engine::Vec2 target = Target();
  // Each step builds on the current position, so a NaN let in once would stay there.
  if (!Finite(target)) return;
  const float step = smooth * engine::Time::deltaTime();
  // At smooth 7.5, a 0.02 s frame covers 0.15 of what remains; a 0.2 s frame would give 1.5, and
  // the clamp stops it from overshooting.
  const float k = std::isfinite(step) ? engine::math::Clamp01(step) : 0.f;
  rt->anchoredPosition += (target - rt->anchoredPosition) * k;
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
