/*
 * Guards the light's settings and keeps it listed in its world's RenderRegistry between OnEnable
 * and OnDisable, which is where Sun looks it up.
 */
#include "engine/render/light.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/render/render_registry.h"
#include "engine/scene/game_object.h"

namespace engine {

using render_detail::RenderRegistry;

void Light::SetColor(Color c) {
  if (math::IsFinite(c.r) && math::IsFinite(c.g) && math::IsFinite(c.b)) color_ = c;
}
void Light::SetIntensity(float i) {
  if (std::isfinite(i) && i >= 0) intensity_ = i;
}
void Light::SetRange(float r) {
  if (std::isfinite(r) && r >= 0.01f) range_ = r;
}
void Light::SetShadowStrength(float s) {
  // NaN keeps the old strength, while a finite 1.5 is stored as 1.
  if (std::isfinite(s)) shadowStrength_ = math::Clamp01(s);
}
void Light::SetShadowBias(float b) {
  if (std::isfinite(b)) shadowBias_ = math::Clamp(b, 0.f, 10.f);
}
Vec3 Light::direction() const { return transform()->forward(); }

Light* Light::Sun() {
  // The current world may have no registry; callers must handle null, also when no listed light is
  // directional.
  auto* reg = RenderRegistry::Find(World::Current());
  if (!reg) return nullptr;
  for (Light* l : reg->lights())
    if (l->type() == LightType::Directional) return l;
  return nullptr;
}

void Light::OnEnable() { RenderRegistry::Of(world())->Add(this); }
void Light::OnDisable() { RenderRegistry::Of(world())->Remove(this); }

}  // namespace engine
