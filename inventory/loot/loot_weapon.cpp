/*
 * Decides what a weapon pickup offers and carries that offer out. CodeFor makes the decision for
 * both the prompt and the looting, and OnLoot asks it afresh, so an inventory that changed since
 * the prompt is judged as it is now.
 */
#include "inventory/loot/loot_weapon.h"

#include "inventory/group/weapon_inventory_system.h"
#include "inventory/loot/looter.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

namespace {
int32_t CodeFor(const WeaponInventorySystem* inv, const EquippablePtr& item) {
  if (!inv || !item) return LootWeapon::kNothing;
  // A weapon already carried is not offered again: a swap would put it in two slots.
  if ((inv->GetOptions() & WeaponInventorySystem::OnlyUniqueItem) && inv->ContainsItem(item))
    return LootWeapon::kNothing;
  // Must precede the space test, which would otherwise turn an item type without a group into a
  // free slot or a swap.
  if (!inv->ContainsGroup(item->itemType)) return LootWeapon::kNothing;
  return inv->HasSpace(item->itemType) ? LootWeapon::kFreeSlot : LootWeapon::kSwap;
}
}  // namespace

void LootWeapon::CalculateMessageCode(engine::Transform* other, int32_t& code) {
  code = CodeFor(FindLooterComponent<WeaponInventorySystem>(other), item);
}

bool LootWeapon::OnLoot(engine::Transform* other) {
  auto* inv = FindLooterComponent<WeaponInventorySystem>(other);
  if (!inv) return false;
  switch (CodeFor(inv, item)) {
    case kSwap: return inv->SwapItem(item);
    case kFreeSlot:
      // The weapon is used only once the inventory has accepted it; a refusal ends the looting
      // with nothing drawn.
      if (!inv->AddItem(item)) return false;
      inv->UseItem(item);
      return true;
    default: return false;
  }
}

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
