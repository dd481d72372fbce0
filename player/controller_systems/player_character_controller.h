/*
 * Binds the pace layer to a character body: the per-frame update mode makes Update do the moving,
 * and the flags stored by each Move answer whether the body rests on the ground.
 */
#pragma once
// The layered player on the engine's capsule character body: moved each frame with
// collide-and-slide, pushing loose rigid bodies it walks into.
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "player/controller_systems/player_controller.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

class PlayerCharacterController : public PlayerController {
 public:
  // Read once in Awake, so changing it later has no effect on the capsule.
  bool autoSetupCenter = true;

  void Awake() override;
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

  engine::Vec3 GetVelocity() const override;
  UpdateMode GetUpdateMode() const override { return UpdateMode::PerFrame; }
  void CopyBounds(engine::Vec3& center, float& height) const override;
  void EditBounds(engine::Vec3 center, float height) override;
  engine::CollisionFlags GetCollisionFlags() const { return collisionFlags; }
  engine::CharacterController* GetBody() const { return body_.get(); }

 protected:
  void Move(engine::Vec3 velocity) override;
  // Reflects the last Move only; before the first one the flags are empty and this is false.
  bool BodyRestsOnGround() const override { return (collisionFlags & engine::kCollisionBelow) != 0; }
  engine::Ref<engine::CharacterController> body_;
  engine::CollisionFlags collisionFlags = engine::kCollisionNone;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
