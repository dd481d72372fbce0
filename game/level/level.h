#pragma once
// One mission of a level scene: where the player starts, its kill quest and the kills
// counted towards it. Kept inactive in the scene until the game manager picks it.
#include <string>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
}

namespace outpost {

struct NPC_Names {
  enum class Name { Enemy = 0, Soldier = 1, BigSoldier = 2, MrBen = 3, Karla = 4, Justin = 5, Pablo = 6 };
  static const char* ToString(Name n);
};

class Level : public engine::Component {
 public:
  // Every counted kill that leaves the quest open (spawners replace the fallen enemy).
  static engine::CallbackList<>& OnDeathOfEnemy();

  bool isSingleTarget = true;
  NPC_Names::Name name = NPC_Names::Name::Enemy;
  int killTarget = 1;
  int killCount = 0;
  std::string instructions;
  engine::Ref<engine::Transform> playerPosition;

  void Start() override;
  void SetPlayerData();
  void UpdateQuest();
  bool IfTargetAchived(const std::string& npcName);
};

}  // namespace outpost
