#pragma once
// The hint under the crosshair for the loot in view: "PICK UP RIFLE" for a gun with a
// free slot, "SWAP FOR RIFLE" for one that takes the place of the gun in hand, "TAKE
// AMMO" for a box that has something to give. The loot's own message code picks the
// hint through the HUD's interaction-hint switcher.
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class ITextLabel;
class Transform;
}  // namespace engine
namespace VarnelFPSRuntime::UIModules::UIElements::HUD {
class InteractiveObjectUISwitcher;
}

namespace outpost {

class PickButton;

class InteractionHint : public engine::Component {
 public:
  // The switcher's codes: a gun's own code (free slot, swap) plus 10, a box's plus 20.
  static constexpr int kWeapon = 10, kAmmo = 20;
  engine::Ref<VarnelFPSRuntime::UIModules::UIElements::HUD::InteractiveObjectUISwitcher> switcher;
  engine::Ref<PickButton> pick;
  engine::Ref<engine::ITextLabel> pickUpText, swapText;

  void LateUpdate() override;
};

// The hint's labels under the crosshair, in `root`, following `pick`'s loot in view.
InteractionHint* BuildInteractionHint(engine::Transform* root, PickButton* pick);

}  // namespace outpost
