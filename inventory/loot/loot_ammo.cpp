/*
 * Moves rounds from a box into the ammo component on the looter's view model of one weapon. The
 * prompt and the looting both find that component through AmmoOf and test the same pair of
 * counters, so a prompt of 1 means at least one round would fit. Rounds that don't fit stay in
 * `count`.
 */
#include "inventory/loot/loot_ammo.h"

#include <algorithm>

#include "inventory/inventory_system.h"
#include "inventory/loot/looter.h"
#include "weapons/ammo/reload_system.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

namespace {
using WeaponModules::AmmoSystem;
using WeaponModules::WeaponReloadSystem;

// Null when the looter has no inventory, no weapon is set, or the weapon has no view model yet;
// both callers then leave the box untouched.
AmmoSystem* AmmoOf(engine::Transform* other, const EquippablePtr& item) {
  auto* inv = FindLooterComponent<InventorySystem>(other);
  engine::Transform* weapon = inv && item ? inv->ItemTransform(item.get()) : nullptr;
  return weapon ? weapon->gameObject()->GetComponent<AmmoSystem>() : nullptr;
}
}  // namespace

bool LootAmmo::OnLoot(engine::Transform* other) {
  const int before = count;
  if (AmmoSystem* ammo = AmmoOf(other, weaponItem); ammo && count > 0) {
    // Space is never negative: an over-full store gives nothing back into the box.
    if (auto* reload = dynamic_cast<WeaponReloadSystem*>(ammo)) {
      const int free = std::max(0, reload->GetMaxClipCount() - reload->GetClipCount());
      // With a maximum of 30, 22 stored and 10 in the box, free is 8, so 8 move and 2 remain.
      const int taken = std::min(count, free);
      reload->SetClipCount(reload->GetClipCount() + taken);
      count -= taken;
    } else {
      const int free = std::max(0, ammo->GetMaxAmmoCount() - ammo->GetAmmoCount());
      const int taken = std::min(count, free);
      ammo->SetAmmoCount(ammo->GetAmmoCount() + taken);
      count -= taken;
    }
  }
  // A full weapon yields false with the box intact; an empty box yields true even when nothing
  // moved.
  return count != before || count == 0;
}

void LootAmmo::CalculateMessageCode(engine::Transform* other, int32_t& code) {
  code = 0;
  if (count <= 0) return;
  AmmoSystem* ammo = AmmoOf(other, weaponItem);
  if (!ammo) return;
  if (auto* reload = dynamic_cast<WeaponReloadSystem*>(ammo)) {
    if (reload->GetClipCount() < reload->GetMaxClipCount()) code = 1;
  } else if (ammo->GetAmmoCount() < ammo->GetMaxAmmoCount()) {
    code = 1;
  }
}

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
