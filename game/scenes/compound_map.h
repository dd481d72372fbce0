#pragma once
// The walled compound every level of the level scene is played in: ground, perimeter
// walls with a gate, buildings, crates, barrels, containers and a watchtower, lit by
// the sun under a sky. Built from primitives with colliders.
#include <cstddef>
#include <vector>

#include "engine/base/types.h"
#include "game/level/instantiate_enemies.h"

namespace engine {
class Transform;
}

namespace outpost {

struct MapPoint {
  engine::Vec3 position;
  float yawDegrees;  // facing
};

// Builds the map under `root` (may be null). Returns nothing; see the point lists.
void BuildCompoundMap(engine::Transform* root);

// Where each mission starts, in mission order (eleven of them).
const std::vector<MapPoint>& CompoundStartPoints();
// Kill quest of each mission, same order.
const std::vector<int>& CompoundKillTargets();
// Places enemies may appear, spread over the compound.
const std::vector<engine::Vec3>& CompoundSpawnPoints();
// The route the enemies of a mission (0-based) patrol: open spots of the compound
// around the mission's start, in walking order round it.
std::vector<engine::Vec3> CompoundPatrolRoute(size_t mission);
// The two boxes a mission's (0-based) enemies appear in: open ground at least
// kCompoundSpawnDistance from the mission's start, on two sides of it.
inline constexpr float kCompoundSpawnDistance = 14.f;
std::vector<SpawnArea> CompoundSpawnAreas(size_t mission);

}  // namespace outpost
