#pragma once
// The layered player on a rigid body with a capsule collider: moved each physics step
// by setting the body's velocity, wearing a grippy material at rest, a lighter one
// while walking and a frictionless one in the air.
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "player/controller_systems/player_controller.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

class PlayerRigidbodyController : public PlayerController {
 public:
  engine::PhysicMaterial idlePhysicMaterial;
  engine::PhysicMaterial movePhysicMaterial;
  engine::PhysicMaterial airPhysicMaterial;

  void Awake() override;

  engine::Vec3 GetVelocity() const override;
  UpdateMode GetUpdateMode() const override { return UpdateMode::PerPhysicsStep; }
  void CopyBounds(engine::Vec3& center, float& height) const override;
  void EditBounds(engine::Vec3 center, float height) override;
  engine::Rigidbody* GetRigidbody() const { return rigidbody_.get(); }
  engine::CapsuleCollider* GetCapsule() const { return capsule_.get(); }
  // Which of the three materials the capsule wears now: 0 idle, 1 move, 2 air.
  int CurrentMaterialIndex() const { return materialIndex_; }

  static const char* const kIdleMaterialName;
  static const char* const kMoveMaterialName;
  static const char* const kAirMaterialName;

 protected:
  void Move(engine::Vec3 velocity) override;
  void PhysicsStep() override;
  engine::Ref<engine::Rigidbody> rigidbody_;
  engine::Ref<engine::CapsuleCollider> capsule_;
  int materialIndex_ = -1;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
