#pragma once
// The level's player: the layered controller rig with health, footsteps and the guns.
#include "engine/base/types.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace outpost {

// The level's player: the layered player controller rig with its first-person camera,
// plus health, death handling, footsteps, the listener and the gun rack on its camera.
engine::GameObject* BuildLevelPlayer(engine::Vec3 position, float yawDegrees);

}  // namespace outpost
