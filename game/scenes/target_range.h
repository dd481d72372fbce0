#pragma once
// Keeps the mission's enemies coming until the quest is done: places the first ones
// when the level starts, a replacement for each counted kill that does not finish the
// quest, each on patrol along the mission's route.
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
}

namespace outpost {

class TargetRange : public engine::Component {
 public:
  std::vector<engine::Vec3> spawnPoints;
  // The patrol route; empty: the played mission's (CompoundPatrolRoute).
  std::vector<engine::Vec3> route;
  int maxAlive = 5;
  float minDistanceFromPlayer = 12;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  engine::GameObject* SpawnOne();
  size_t AliveCount() const;

 private:
  std::vector<engine::Ref<engine::GameObject>> alive_;
  engine::CallbackToken onKill_ = 0, onEnd_ = 0;
  size_t next_ = 0, nextOnRoute_ = 0;
};

// The supply crate of the air drop, registered as this template.
inline constexpr const char* kAirDropPrefab = "AirDrop";
engine::GameObject* BuildSupplyCrate();

}  // namespace outpost
