#pragma once
// The player's hands in a level: the viewer on the camera that finds loot in view, and
// the grabbing of loose crates (F or the touch kit's "Grab" picks up and lets go, T,
// the middle mouse button or "Grab" again throws). Holding a crate puts the gun away;
// letting go brings it back; drawing a gun drops the crate; dying drops it too.
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime {
class GrabbingSystem;
}
namespace VarnelFPSRuntime::SystemModules::InventoryModules {
class InventorySystem;
}

namespace outpost {

// The touch kit's "Grab": picks up what is in front, throws what is held.
class GrabTouchButton : public engine::Component {
 public:
  void Update() override;
};

// Hides the held item while something is carried and shows it after; drops what is
// carried when an item is drawn.
void LinkHandsToInventory(VarnelFPSRuntime::GrabbingSystem* hands,
                          VarnelFPSRuntime::SystemModules::InventoryModules::InventorySystem* inventory);

// Viewer on `camera`, hands on `root` reaching from `camera`, linked to `inventory`
// (may be null) and to the root's health.
VarnelFPSRuntime::GrabbingSystem* BuildPlayerHands(
    engine::GameObject* root, engine::Transform* camera,
    VarnelFPSRuntime::SystemModules::InventoryModules::InventorySystem* inventory);

}  // namespace outpost
