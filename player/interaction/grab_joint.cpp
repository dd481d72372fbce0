/*
 * Carries a rigidbody by steering its velocity and rotation each physics step rather than
 * attaching it to the carrier. ConnectBody frees the body from gravity and stores the carrier, and
 * FixedUpdate then chases the anchor point. The hold ends through Break or DisconnectBody, each
 * with its own event, and both run RestoreDefaults first.
 */
#include "player/interaction/grab_joint.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime {

void GrabJoint::Awake() {
  body_ = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  collider_ = engine::Ref<engine::Collider>(GetComponent<engine::Collider>());
  if (!collider_) collider_ = engine::Ref<engine::Collider>(GetComponentInChildren<engine::Collider>());
}

void GrabJoint::ConnectBody(engine::Transform* carrier) {
  engine::Rigidbody* rb = body_.get();
  if (!rb || !carrier) return;
  // Loot lying still is parked kinematic; carried, it has to move under its velocity.
  rb->SetIsKinematic(false);
  rb->SetUseGravity(false);
  rb->SetConstraints(freezeRotaion ? engine::kFreezeRotation : engine::kFreezeNone);
  rb->WakeUp();
  carrier_ = engine::Ref<engine::Transform>(carrier);
  connected_ = true;
  OnConnectBodyCallback.Invoke(carrier);
}

void GrabJoint::FixedUpdate() {
  if (!connected_) return;
  engine::Rigidbody* rb = body_.get();
  engine::Transform* carrier = carrier_.get();
  if (!rb || !carrier) {
    Break();
    return;
  }
  const engine::Vec3 target = carrier->TransformPoint(anchor);
  const engine::Vec3 pos = rb->position();
  // Speed grows with the gap, so the body slows as it arrives: with smooth at 5, a gap of 0.2
  // gives a speed of 1.
  rb->SetVelocity((target - pos) * smooth);
  const float dt = engine::Time::fixedDeltaTime();
  const engine::Quat want = carrier->rotation() * engine::math::Euler(customRotation);
  rb->SetRotation(engine::math::Slerp(rb->rotation(), want, smooth * dt));
  // Measured from the carrier, not the anchor. With an unscaled carrier the default anchor is
  // already about 2.09 away, so a breakDistance of 2.5 leaves roughly 0.4 of outward lag.
  if (glm::length(pos - carrier->position()) >= breakDistance) Break();
}

void GrabJoint::OnCollisionEnter(const engine::Collision& collision) {
  // Only a held object lets go on a hard knock; one lying about has nothing to let go.
  if (!connected_) return;
  if (glm::length(collision.relativeVelocity) >= breakVelocity) Break();
}

void GrabJoint::OnDisable() {
  if (connected_) Break();
}

// State is reset before listeners run, so one that answers with DisconnectBody finds nothing
// connected and raises no second event.
void GrabJoint::Break() {
  RestoreDefaults();
  OnBreakCallback.Invoke();
}

void GrabJoint::DisconnectBody() {
  if (!connected_) return;
  RestoreDefaults();
  OnDisconectBodyCallback.Invoke();
}

void GrabJoint::RestoreDefaults() {
  connected_ = false;
  carrier_.reset();
  if (engine::Rigidbody* rb = body_.get()) {
    rb->SetVelocity({0, 0, 0});
    rb->SetUseGravity(true);
    rb->SetConstraints(engine::kFreezeNone);
  }
}

}  // namespace VarnelFPSRuntime
