#pragma once
// Ammunition boxes lying about a level map: walking into one (or picking it up from in
// view) tops up the reserve of the gun it is for, with what fits.
#include "engine/base/mathx.h"
#include "inventory/items/items.h"

namespace engine {
class GameObject;
}

namespace outpost {

engine::GameObject* BuildAmmoBox(engine::Vec3 position,
                                 const VarnelFPSRuntime::SystemModules::InventoryModules::EquippablePtr& weapon,
                                 int rounds);

}  // namespace outpost
