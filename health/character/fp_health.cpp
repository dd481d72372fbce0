/*
 * Turns hits and hard impacts into damage and camera kicks. A collision's relative velocity is
 * reduced to a speed, matching `velocityDamages` entries call TakeDamage, and that applies the
 * health loss before matching `damageShakes` entries kick the camera.
 */
#include "health/character/fp_health.h"

#include <cmath>
#include <memory>

#include "camera/shake/camera_shaker.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics_types.h"

namespace VarnelFPSRuntime {

void FPHealth::TakeDamage(float amount) {
  CharacterHealth::TakeDamage(amount);
  if (!std::isfinite(amount)) return;  // refused above: no kick either
  for (const DamageShake& s : damageShakes) {
    if (!s.Contains(amount)) continue;
    SystemModules::ControllerModules::CameraShaker::Shake(
        std::make_shared<SystemModules::KickShake>(s.shakeSettings, s.shakeDirection));
  }
}

void FPHealth::OnCollisionEnter(const engine::Collision& collision) {
  CalculateVelocityDamage(engine::math::Magnitude(collision.relativeVelocity));
}

void FPHealth::CalculateVelocityDamage(float velocity) {
  if (!(velocity > 0.f) || !std::isfinite(velocity) || !enabled()) return;
  // Copied: a hit may run scene code that edits the table.
  const std::vector<VelocityDamage> table = velocityDamages;
  // Overlapping ranges add up as separate hits: at speed 12, entries for 5 to 10 and 10 to 20 give
  // one hit, 5 to 15 and 10 to 20 give two.
  for (const VelocityDamage& v : table)
    if (v.Contains(velocity)) TakeDamage(v.damage);
}

}  // namespace VarnelFPSRuntime
