#pragma once
// Components on a first-person object: which item it belongs to, and how it is drawn
// and put away.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "inventory/items/items.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

class EquippableObjectIdentifier : public engine::Component {
 public:
  EquippablePtr item;
};

// Plays the draw (pull) and holster (push) of a first-person object. The listed
// behaviours (its shooting and reload, say) are off while it moves.
class EquippableObjectAnimationSystem : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Component>> behaviours;

  virtual void PlayPullAnimation() = 0;
  virtual void PlayPushAnimation() = 0;
  void EnableBehaviours() { SetBehaviours(true); }
  void DisableBehaviours() { SetBehaviours(false); }
  const std::vector<engine::Ref<engine::Component>>& GetAllBehaviours() const { return behaviours; }
  void SetBehavioursRange(std::vector<engine::Ref<engine::Component>> b) { behaviours = std::move(b); }

 private:
  void SetBehaviours(bool on) {
    for (auto& b : behaviours)
      if (engine::Component* c = b.get()) c->SetEnabled(on);
  }
};

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
