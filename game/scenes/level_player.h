#pragma once
// The level's player: the layered controller rig with health, footsteps and the rifle.
#include <optional>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
class Camera;
class AudioSource;
}  // namespace engine

namespace outpost {

// The player's rifle on the camera: a view model with a magazine of 30, a reserve,
// automatic fire down the crosshair and auto-shoot at enemies under it.
engine::GameObject* BuildLevelRifle(engine::Transform* camera);

// The level's player: the layered player controller rig with its first-person camera,
// plus health, death handling, footsteps, the listener and the rifle on its camera.
engine::GameObject* BuildLevelPlayer(engine::Vec3 position, float yawDegrees);

}  // namespace outpost
