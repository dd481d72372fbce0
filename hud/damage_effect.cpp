/*
 * Turns the character's health into the opacity of a screen image in each late update.
 */
#include "hud/damage_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/ui/image.h"
#include "health/health.h"

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

float DamageEffect::LinearValue() const {
  const SystemModules::HealthModules::ObjectHealth* h = characterHealth.get();
  if (!h) return 0;
  // The range runs downward: with startPoint 50 and a minimum of 0, health 20 gives 30 / 50 = 0.6.
  const float v = engine::math::InverseLerp(startPoint, h->GetMinHealth(), h->health);
  return std::isfinite(v) ? v : 0.f;
}

void DamageEffect::LateUpdate() {
  if (!characterHealth) return;
  if (engine::ui::Image* img = image.get()) CalculateImage(img, LinearValue());
}

void DamageEffect::CalculateImage(engine::ui::Image* img, float v) {
  // std::clamp needs an upper bound no lower than 0, so a negative or non-finite maxAlpha becomes
  // 0.
  const float top = std::isfinite(maxAlpha) ? std::max(maxAlpha, 0.f) : 0.f;
  img->color.a = std::clamp(v, 0.f, top);
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
