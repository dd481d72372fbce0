#pragma once
// Keeps practice targets standing in the compound until the quest is done: places the
// first ones when the level starts, a replacement for each counted kill that does not
// finish the quest, and clears the rest when the level ends.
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
  size_t next_ = 0;
};

// A target dummy on the enemy layer: red body, head, health and death handling. It
// carries a rifle it drops when it falls, and the level's air drop (a supply crate)
// should it be the second enemy to fall.
engine::GameObject* BuildTargetDummy(engine::Vec3 position, float yawDegrees);

// The supply crate of the air drop, registered as this template.
inline constexpr const char* kAirDropPrefab = "AirDrop";
engine::GameObject* BuildSupplyCrate();

}  // namespace outpost
