/*
 * Works out what a shot does and whom it counts against: damage is scaled when it is read, shotgun
 * offsets are added to an aim direction, and kills are keyed by the ID of the target that TargetID
 * resolves.
 */
#include "weapons/projectiles/bullet_item.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "health/health.h"
#include "weapons/ammo/reload_system.h"

namespace VarnelFPSRuntime::WeaponModules {

using SystemModules::HealthModules::IHealth;

float BulletItem::GetDamage() const {
  const float d = damage * WeaponUtilities::DamageMultiplier;
  return std::isfinite(d) ? d : 0.f;
}

engine::Vec3 ShotgunBulletItem::GenerateVariance(engine::Vec3 target) {
  const float mn = ballVariance.x, mx = ballVariance.y;
  const float gx = gaussianDistribution.Next(0.f, 1.f, mn, mx);
  const float gy = gaussianDistribution.Next(0.f, 1.f, mn, mx);
  const float gz = gaussianDistribution.Next(0.f, 1.f, mn, mx);
  const engine::Vec3 r = target + engine::Vec3(gx, gy, gz);
  return (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)) ? r : target;
}

uint64_t KillLedger::TargetID(engine::GameObject* node) {
  if (!node) return 0;
  engine::GameObject* target = node;
  for (engine::Transform* t = node->transform(); t; t = t->parent()) {
    engine::GameObject* g = t->gameObject();
    // Keeps overwriting while climbing, so the outermost health wins: a head and its soldier root
    // both carrying one give the root's ID. With none found, the node's own ID stands.
    if (g && g->GetComponent<IHealth>()) target = g;
  }
  return target->GetInstanceID();
}

void KillLedger::MarkAlive(engine::GameObject* node) { killedInstanceIDs.erase(TargetID(node)); }

bool KillLedger::MarkDead(engine::GameObject* node) { return killedInstanceIDs.insert(TargetID(node)).second; }

}  // namespace VarnelFPSRuntime::WeaponModules
