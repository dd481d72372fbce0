#pragma once
// Loot a fallen character leaves behind (the weapon it carried, a supply crate) comes
// down onto the first solid surface below it and stays there. Its bodies turn
// kinematic, so physics never pushes it out of the ground or lets it sink through a
// thin floor; the fall itself is a plain drop in game time.
#include "engine/scene/component.h"

namespace engine {
class GameObject;
}

namespace outpost {

class LootDrop : public engine::Component {
 public:
  // Detaches `loot` from its parent (keeping its world position), levels it and lets it
  // fall onto the ground below. What belongs to `carrier` (may be null), enemies and the
  // player is no ground. Loot with nothing below it stays where it is.
  static LootDrop* Drop(engine::GameObject* loot, const engine::GameObject* carrier);

  // Makes dropped loot takeable: off its carrier's layer (the enemies' layer draws
  // auto-shoot), its loot components switched on, and a trigger around it for the
  // player's view to find.
  static void Arm(engine::GameObject* loot);

  bool resting() const { return resting_; }
  // Height of the object's origin once it rests.
  float restHeight() const { return restY_; }

  void Update() override;

 private:
  float restY_ = 0;
  float fallSpeed_ = 0;
  bool resting_ = true;
};

}  // namespace outpost
