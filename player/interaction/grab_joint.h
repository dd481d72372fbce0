#pragma once
// Makes a physical object carriable: while connected to a carrier its body is steered
// towards a point in front of the carrier each physics step; pulled too far away or
// hit too hard, the hold breaks.
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Rigidbody;
class Collider;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime {

class GrabJoint : public engine::Component {
 public:
  engine::Vec3 anchor{-0.35f, -0.5f, 2.f};
  float smooth = 5.f;
  float breakVelocity = 15.f;
  float breakDistance = 2.5f;
  bool freezeRotaion = true;
  engine::Vec3 customRotation{0, 0, 0};

  engine::CallbackList<> OnBreakCallback;
  engine::CallbackList<engine::Transform*> OnConnectBodyCallback;
  engine::CallbackList<> OnDisconectBodyCallback;

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnDisable() override;

  void ConnectBody(engine::Transform* carrier);
  void DisconnectBody();
  bool IsConnected() const { return connected_; }
  engine::Rigidbody* GetRigidbody() const { return body_.get(); }
  engine::Collider* GetCollider() const { return collider_.get(); }

 private:
  void RestoreDefaults();
  void Break();
  engine::Ref<engine::Rigidbody> body_;
  engine::Ref<engine::Collider> collider_;
  engine::Ref<engine::Transform> carrier_;
  bool connected_ = false;
};

}  // namespace VarnelFPSRuntime
