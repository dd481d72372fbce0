/*
 * Drives a Rigidbody and its CapsuleCollider in physics steps. The movement layer computes a
 * velocity and Move writes it straight to the body; once that step is done, PhysicsStep picks the
 * capsule's friction material from the ground and input state. Height and center edits go to the
 * collider, while velocity is read from the body.
 */
#include "player/controller_systems/player_rigidbody_controller.h"

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "player/common/controller_rules.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

using ControllerRules::IsZeroInput;
using engine::Vec3;

const char* const PlayerRigidbodyController::kIdleMaterialName = "Idle Physic Material";
const char* const PlayerRigidbodyController::kMoveMaterialName = "Move Physic Material";
const char* const PlayerRigidbodyController::kAirMaterialName = "Air Physic Material";

void PlayerRigidbodyController::Awake() {
  ActorController::Awake();
  rigidbody_ = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  capsule_ = engine::Ref<engine::CapsuleCollider>(GetComponent<engine::CapsuleCollider>());
  // A missing component is only reported; the other methods check their own handle, so a lone
  // capsule can still be resized and a lone body still moved.
  if (!rigidbody_ || !capsule_)
    engine::log::Error("PlayerRigidbodyController on '" + gameObject()->name() +
                       "' needs a Rigidbody and a CapsuleCollider");
  const ControllerRules::GripMaterials grip = ControllerRules::DefaultGripMaterials();
  idlePhysicMaterial = grip.hold;
  movePhysicMaterial = grip.move;
  airPhysicMaterial = grip.slip;
}

void PlayerRigidbodyController::Move(Vec3 velocity) {
  // The body's velocity is in m/s, so no frame time is applied; the physics simulation integrates
  // it.
  if (auto* rb = rigidbody_.get()) rb->SetVelocity(velocity);
}

Vec3 PlayerRigidbodyController::GetVelocity() const {
  const engine::Rigidbody* rb = rigidbody_.get();
  return rb ? rb->velocity() : Vec3(0);
}

void PlayerRigidbodyController::CopyBounds(Vec3& center, float& height) const {
  const engine::CapsuleCollider* c = capsule_.get();
  center = c ? c->center() : Vec3(0);
  height = c ? c->height() : 0.f;
}

void PlayerRigidbodyController::EditBounds(Vec3 center, float height) {
  engine::CapsuleCollider* c = capsule_.get();
  if (!c) return;
  c->SetHeight(height);
  c->SetCenter(center);
}

void PlayerRigidbodyController::PhysicsStep() {
  // The base step runs first, so the grip is chosen after this step's movement has been applied.
  PlayerController::PhysicsStep();
  engine::CapsuleCollider* c = capsule_.get();
  if (!c) return;
  const int want = static_cast<int>(ControllerRules::GripFor(isGrounded, !IsZeroInput(inputVector)));
  // The material is set only when the choice changes. The index starts at -1, which matches no
  // grip, so the first step with a capsule sets one.
  if (want == materialIndex_) return;
  materialIndex_ = want;
  c->SetMaterial(want == 0 ? idlePhysicMaterial : want == 1 ? movePhysicMaterial : airPhysicMaterial);
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
