/*
 * Drives an engine CharacterController found on the same object in Awake. The movement layer
 * supplies a velocity, Move turns it into a displacement, and the collision flags that come back
 * feed the ground test and the pushing of touched bodies. Without a body, moves and edits do
 * nothing and reads return zero.
 */
#include "player/controller_systems/player_character_controller.h"

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "player/common/controller_rules.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

using engine::Vec3;

void PlayerCharacterController::Awake() {
  ActorController::Awake();
  body_ = engine::Ref<engine::CharacterController>(GetComponent<engine::CharacterController>());
  engine::CharacterController* body = body_.get();
  if (!body) {
    engine::log::Error("PlayerCharacterController on '" + gameObject()->name() + "' has no CharacterController");
    return;
  }
  // Lifts the capsule so its bottom sits one skin width above the object's origin: height 2 and
  // skin 0.08 give a center at y = 1.08.
  if (autoSetupCenter) body->SetCenter(Vec3(0, body->height() / 2.f + body->skinWidth(), 0));
}

void PlayerCharacterController::Move(Vec3 velocity) {
  engine::CharacterController* body = body_.get();
  if (!body) return;
  // The body takes a displacement, so m/s is scaled by the frame time here.
  collisionFlags = body->Move(velocity * ControllerRules::FrameTime());
}

Vec3 PlayerCharacterController::GetVelocity() const {
  const engine::CharacterController* body = body_.get();
  return body ? body->velocity() : Vec3(0);
}

void PlayerCharacterController::CopyBounds(Vec3& center, float& height) const {
  const engine::CharacterController* body = body_.get();
  center = body ? body->center() : Vec3(0);
  height = body ? body->height() : 0.f;
}

void PlayerCharacterController::EditBounds(Vec3 center, float height) {
  engine::CharacterController* body = body_.get();
  if (!body) return;
  body->SetHeight(height);
  body->SetCenter(center);
}

void PlayerCharacterController::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  ControllerRules::PushTouchedBody(hit, GetVelocity(), collisionFlags);
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
