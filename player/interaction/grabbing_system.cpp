/*
 * Turns the grab and throw inputs into holding one GrabJoint at a time. A camera ray finds the
 * joint, Grab connects it to attachBody or, without one, to the camera, and Release undoes this
 * for both Drop and Throw. The isGrabbing_ flag guards these paths, so a grab with full hands or a
 * drop with empty ones does nothing.
 */
#include "player/interaction/grabbing_system.h"

#include "core/input/input_receiver.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "player/interaction/grab_joint.h"

namespace VarnelFPSRuntime {

namespace {
using CoreModules::InputSystem::InputReceiver;
}  // namespace

void GrabbingSystem::Awake() {
  collider_ = engine::Ref<engine::Collider>(GetComponent<engine::Collider>());
  audio_ = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

void GrabbingSystem::OnEnable() {
  inputs_.Clear();
  inputs_.OnPerformed(InputReceiver::GrabObjectAction(), [this](const auto&) { GrabOrDrop(); });
  inputs_.OnPerformed(InputReceiver::ThrowObjectAction(), [this](const auto&) { Throw(); });
}

void GrabbingSystem::OnDisable() {
  inputs_.Clear();
  Drop();
}

void GrabbingSystem::GrabOrDrop() {
  if (isGrabbing_) Drop();
  else TryGrab();
}

bool GrabbingSystem::TryGrab() {
  engine::Transform* cam = playerCamera.get();
  if (isGrabbing_ || !cam) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->position(), cam->forward(), &hit, grabRange, cullingLayer,
                                engine::QueryTriggerInteraction::Ignore) ||
      !hit.collider)
    return false;
  auto* joint = hit.collider->GetComponentInParent<GrabJoint>();
  if (!joint) return false;
  Grab(joint);
  // Grab can refuse, for example when the joint has no rigidbody, so the flag is the real result.
  return isGrabbing_;
}

void GrabbingSystem::Grab(GrabJoint* joint) {
  if (!joint || isGrabbing_) return;
  engine::Transform* carrier = attachBody.get();
  if (!carrier) carrier = playerCamera.get();
  if (!carrier || !joint->GetRigidbody()) return;
  storedGrabJoint_ = engine::Ref<GrabJoint>(joint);
  joint->ConnectBody(carrier);
  if (auto* mine = collider_.get(); mine && joint->GetCollider())
    engine::Physics::IgnoreCollision(mine, joint->GetCollider(), true);
  // A hold broken by distance or impact arrives here and ends as an ordinary drop, OnDropCallback
  // included.
  breakToken_ = joint->OnBreakCallback.Add([this] { Drop(); });
  isGrabbing_ = true;
  OnGrabCallback.Invoke(joint->gameObject());
}

GrabJoint* GrabbingSystem::Release() {
  GrabJoint* joint = storedGrabJoint_.get();
  if (joint) {
    joint->OnBreakCallback.Remove(breakToken_);
    // After a break the joint has already let go and this call does nothing, but the ignored
    // collision pair below still has to be restored.
    joint->DisconnectBody();
    if (auto* mine = collider_.get(); mine && joint->GetCollider())
      engine::Physics::IgnoreCollision(mine, joint->GetCollider(), false);
  }
  breakToken_ = 0;
  storedGrabJoint_.reset();
  isGrabbing_ = false;
  return joint;
}

void GrabbingSystem::Drop() {
  if (!isGrabbing_) return;
  Release();
  OnDropCallback.Invoke();
}

void GrabbingSystem::Throw() {
  if (!isGrabbing_) return;
  // Releasing comes first because disconnecting zeroes the velocity, which would cancel a throw
  // already under way.
  GrabJoint* joint = Release();
  engine::Transform* cam = playerCamera.get();
  if (joint && cam)
    if (engine::Rigidbody* rb = joint->GetRigidbody())
      rb->AddForce(cam->forward() * throwForce, engine::ForceMode::Impulse);
  // The sound and the throw event do not depend on the impulse: they follow even if the joint or
  // camera is gone.
  if (auto* a = audio_.get(); a && throwSound) a->PlayOneShot(throwSound);
  OnThrowCallback.Invoke();
}

}  // namespace VarnelFPSRuntime
