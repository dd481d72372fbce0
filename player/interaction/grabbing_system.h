#pragma once
// The player's hands for loose objects: the grab input picks up what carries a
// GrabJoint in front of the camera (or lets go of what is held), the throw input
// throws it along the view.
#include <cstdint>
#include <memory>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "player/common/input_links.h"

namespace engine {
class Transform;
class GameObject;
class Collider;
class AudioSource;
class AudioClip;
}  // namespace engine

namespace VarnelFPSRuntime {

class GrabJoint;

class GrabbingSystem : public engine::Component {
 public:
  engine::Ref<engine::Transform> playerCamera;
  engine::Ref<engine::Transform> attachBody;
  float throwForce = 20.f;
  std::shared_ptr<engine::AudioClip> throwSound;
  float grabRange = 1.5f;
  uint32_t cullingLayer = 0xFFFFFFFFu;

  engine::CallbackList<engine::GameObject*> OnGrabCallback;
  engine::CallbackList<> OnDropCallback;
  engine::CallbackList<> OnThrowCallback;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // The grab input: picks up what is in front, or lets go of what is held.
  void GrabOrDrop();
  // True when something was picked up.
  bool TryGrab();
  void Grab(GrabJoint* joint);
  // Lets go of the held object; nothing happens when nothing is held.
  void Drop();
  // Throws the held object along the camera; nothing when nothing is held.
  void Throw();

  bool IsGrabbing() const { return isGrabbing_; }
  GrabJoint* GetGrabJoint() const { return storedGrabJoint_.get(); }

 private:
  // Lets go of the joint without an event: the common part of drop and throw.
  GrabJoint* Release();
  engine::Ref<engine::Collider> collider_;
  engine::Ref<engine::AudioSource> audio_;
  engine::Ref<GrabJoint> storedGrabJoint_;
  engine::CallbackToken breakToken_ = 0;
  bool isGrabbing_ = false;
  SystemModules::InputLinks::ActionSubscriptions inputs_;
};

}  // namespace VarnelFPSRuntime
