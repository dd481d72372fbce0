#pragma once
// A weapon lying in the level: looting it adds it to a free slot of its group and draws
// it, or, with the group full, swaps it for the weapon held.
#include <cstdint>

#include "inventory/items/items.h"
#include "player/interaction/loot_object.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

class LootWeapon : public LootObject {
 public:
  // What the pickup offers: nothing, a free slot, or a swap.
  enum Code : int32_t { kNothing = 0, kFreeSlot = 1, kSwap = 2 };

  EquippablePtr item;

  bool OnLoot(engine::Transform* other) override;
  void CalculateMessageCode(engine::Transform* other, int32_t& code) override;
};

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
