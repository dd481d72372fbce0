/*
 * Finds what the blade touches while it is enabled and reports each object once per enabling.
 * Trigger events, collision events and a sphere sweep, run on enabling and at every fixed step,
 * all feed the same struck list, so whichever notices an object first silences the others. The
 * wielder and the blade's own parts are left out.
 */
#include "weapons/melee/melee_weapon.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "weapons/ammo/reload_system.h"

namespace VarnelFPSRuntime::WeaponModules {

void MeleeWeapon::OnEnable() {
  // Emptied before the sweep, which would otherwise skip objects struck in the previous window.
  struck_.clear();
  SweepOverlaps();
}

void MeleeWeapon::OnDisable() { struck_.clear(); }

void MeleeWeapon::FixedUpdate() { SweepOverlaps(); }

float MeleeWeapon::GetDamage() const {
  // The product is checked as well as the setter's input, since the multiplier can still make it
  // non-finite; such damage counts as 0.
  const float d = damage * WeaponUtilities::DamageMultiplier;
  return std::isfinite(d) ? d : 0.f;
}

void MeleeWeapon::SetDamage(float d) {
  if (std::isfinite(d)) damage = d;
}

void MeleeWeapon::SetImpulse(float i) {
  if (std::isfinite(i)) impulse = i;
}

bool MeleeWeapon::IsWielder(const engine::GameObject* node) const {
  if (!node || !gameObject()) return false;
  // The wielder's body is above the blade (the player, its camera, the weapon holder);
  // the blade's own parts are below it.
  for (const engine::Transform* t = transform(); t; t = t->parent())
    if (t->gameObject() == node) return true;
  for (const engine::Transform* t = node->transform(); t; t = t->parent())
    if (t == transform()) return true;
  return false;
}

void MeleeWeapon::SweepOverlaps() {
  if (!isActiveAndEnabled()) return;
  engine::Vec3 centre = transform()->position();
  float radius = std::isfinite(reach) && reach > 0 ? reach : 0.f;
  if (auto* own = GetComponent<engine::Collider>()) {
    const engine::Bounds b = own->bounds();
    centre = b.center;
    // The largest extent makes the sphere enclose the box along each axis: extents 0.1, 0.5 and
    // 0.05 give radius 0.5, so it also reaches beside a thin blade.
    radius = std::max({b.extents.x, b.extents.y, b.extents.z});
  }
  if (!engine::math::IsFinite(centre) || !(radius > 0)) return;
  for (engine::Collider* c : engine::Physics::OverlapSphere(centre, radius, engine::kAllLayers,
                                                            engine::QueryTriggerInteraction::Ignore))
    Report(c);
}

void MeleeWeapon::OnTriggerEnter(engine::Collider* other) {
  if (isActiveAndEnabled()) Report(other);
}

void MeleeWeapon::OnTriggerStay(engine::Collider* other) {
  if (isActiveAndEnabled()) Report(other);
}

void MeleeWeapon::OnCollisionEnter(const engine::Collision& collision) {
  if (!isActiveAndEnabled()) return;
  engine::GameObject* node = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (!node || IsWielder(node)) return;
  if (std::any_of(struck_.begin(), struck_.end(), [node](const auto& r) { return r.get() == node; })) return;
  struck_.emplace_back(node);
  OnContactCallback.Invoke(collision);
}

void MeleeWeapon::Report(engine::Collider* other) {
  engine::GameObject* node = other ? other->gameObject() : nullptr;
  if (!node || other->isTrigger() || IsWielder(node)) return;
  if (std::any_of(struck_.begin(), struck_.end(), [node](const auto& r) { return r.get() == node; })) return;
  // Recorded before the listeners run, so a report raised from inside one does not repeat this
  // object.
  struck_.emplace_back(node);
  OnTriggerCallback.Invoke(other);
}

}  // namespace VarnelFPSRuntime::WeaponModules
