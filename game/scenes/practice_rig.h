#pragma once
// A plain first-person rig for the level scene: capsule body, mouse/touch look,
// walking, and a practice rifle that fires at what is under the crosshair (by itself
// in auto-shoot mode, or on Fire1).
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

class SimpleFirstPerson : public engine::Component {
 public:
  float walkSpeed = 4.5f;
  float lookSensitivity = 2.0f;
  float gravity = 18;
  float jumpSpeed = 6;
  engine::Ref<engine::Transform> head;

  void Start() override;
  void Update() override;
  void SetLook(float yaw, float pitch);

 private:
  float yaw_ = 0, pitch_ = 0, vertical_ = 0;
};

class PracticeGun : public engine::Component {
 public:
  float damage = 34;
  float headDamage = 100;
  float roundsPerMinute = 360;
  float range = 100;
  int shotsFired = 0;
  // When set, the next shots go at this point instead of down the crosshair (demo bots
  // and tests aim without turning the player's view).
  std::optional<engine::Vec3> aimPoint;

  void Update() override;
  bool Fire();  // one shot down the crosshair; true when it hit a target

 private:
  float cooldown_ = 0;
};

// Builds the rig: a root tagged "Player" with body, health and death handling, and a
// head with the main camera, the listener and the gun.
engine::GameObject* BuildPracticeRig(engine::Vec3 position, float yawDegrees);

// The player's rifle on the camera: a view model with a magazine of 30, a reserve,
// automatic fire down the crosshair and auto-shoot at enemies under it.
engine::GameObject* BuildLevelRifle(engine::Transform* camera);

// The level's player: the layered player controller rig with its first-person camera,
// plus health, death handling, the listener and the practice rifle on its camera.
engine::GameObject* BuildLevelPlayer(engine::Vec3 position, float yawDegrees);

}  // namespace outpost
