#pragma once
// Keeps a level populated: the first wave on the first frame, one replacement after
// each counted kill that leaves the quest open, and at the level's end every enemy it
// made stops, leaves the enemy layer and is removed shortly after. Each spawner looks
// after the enemies it made and no others.
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
}

namespace outpost {

// A box enemies appear in: extents along x, y and z (metres), centre in world space.
struct SpawnArea {
  engine::Vec3 size{0.f};
  engine::Vec3 center{0.f};
};

class InstantiateEnemies : public engine::Component {
 public:
  // Enemies on the level at once: the first wave, and what the replacements keep.
  static constexpr int kPopulation = 5;
  // A cleared enemy stays in view this long before it goes.
  static constexpr float kRemovalDelay = 2.f;

  std::vector<std::string> Enemies;  // template names, each an enemy character
  // Everything this spawner made, also what is gone since; handles read empty then.
  std::vector<engine::Ref<engine::GameObject>> enemyList;
  int Counter = 0;  // made by the first wave
  std::vector<SpawnArea> spawnAreas;  // areas 0 and 1 are used

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;  // the first wave

  // A random world point inside area n (its centre plus up to half its size each way).
  engine::Vec3 SpawnObject(int n);
  // After a counted kill: one enemy more while fewer than kPopulation are alive, in the
  // area whose sample point lies farther from the player.
  void SpawnEnemies();
  // At the level's end.
  void DisableAllEnemies();

  // The enemies of this spawner still in the fight: there, not dying, not going.
  int LiveCount() const;

 private:
  // False (logged once) when nothing can be spawned: too few areas or no templates.
  bool CanSpawn();
  // One random template in area n, on the navigation mesh; null when it failed.
  engine::GameObject* SpawnIn(int area);
  // The nearest point of the navigation mesh; `p` itself when there is no mesh.
  engine::Vec3 OnNavMesh(engine::Vec3 p);

  engine::CallbackToken deathToken_ = 0, endToken_ = 0;
  bool levelEnded_ = false;
  bool warned_ = false;
};

}  // namespace outpost
