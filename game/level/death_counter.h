#pragma once
// What happens when a character's health runs out: an enemy's kill counts towards the
// quest, the player's death fails the level, and what the character carried is left
// behind as loot.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
}

namespace outpost {

class DeathCounter : public engine::Component {
 public:
  engine::Ref<engine::GameObject> LootableWeapon;
  std::string AirDrop;  // template name; empty: none
  bool KillCounted = false;
  engine::Ref<engine::GameObject> DeathCam, Playercam, WeaponCam;

  void CountDeath();
};

}  // namespace outpost
