#pragma once
// On a character: turns a blast into damage. A blast reaches every body part in its
// sphere, but the character is one victim: it takes the blast once, through the body
// part nearest its centre (so that part's armour and bonus apply, once).
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/sniper/hit_registry.h"

namespace VarnelFPSRuntime::SystemModules::HealthModules {
class Hitbox;
}

namespace outpost {

class HitBoxesContainer : public engine::Component {
 public:
  // The character's body parts, gathered on its first frame (or at the first blast).
  std::vector<engine::Ref<VarnelFPSRuntime::SystemModules::HealthModules::Hitbox>> list;

  void Awake() override;
  void Start() override;

  void Collect();
  // One blast's damage, taken once whatever the number of parts it reached. Returns
  // false for a refused blast (no damage, not finite) or a character with nothing to hurt.
  bool TakeBlast(const HitMessage& blast);

 private:
  bool collected_ = false;
};

// "OnBlast" to a character's container; safe to call again.
void RegisterBlastReceivers();

}  // namespace outpost
