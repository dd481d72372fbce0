#pragma once
// A box of rounds for one weapon: looting it tops up that weapon's reserve (or its
// magazine when it has no reserve) with what fits.
#include <cstdint>

#include "inventory/items/items.h"
#include "player/interaction/loot_object.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

class LootAmmo : public LootObject {
 public:
  EquippablePtr weaponItem;
  int count = 1;
  bool leaveUnusedPart = false;

  bool OnLoot(engine::Transform* other) override;
  void CalculateMessageCode(engine::Transform* other, int32_t& code) override;
};

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
