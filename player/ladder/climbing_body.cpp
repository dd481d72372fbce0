/*
 * Adapts two kinds of player controller to one climbing interface, so ladder code need not know
 * which of them moves the player. A shared base finds the capsule and the rigid body and stills or
 * frees the latter, while each derived body adds its own controller's hand-over. Find picks the
 * match for an object. TakeOver comes before Move and GiveBack after it, and what was saved on the
 * way in is put back on the way out.
 */
#include "player/ladder/climbing_body.h"

#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "player/controller_modules/fp_character_controller.h"
#include "player/controller_systems/movable_controller.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

using engine::Vec2;
using engine::Vec3;

namespace {

// The capsule and the rigid body (if any) both families' bodies are made of.
class CapsuleBody : public ClimbingBody {
 public:
  // A character controller wins over a capsule collider when the object has both, so at most one
  // of the two refs is set.
  explicit CapsuleBody(engine::GameObject* go) {
    if (auto* cc = go->GetComponent<engine::CharacterController>()) character_ = engine::Ref<engine::CharacterController>(cc);
    else if (auto* c = go->GetComponent<engine::CapsuleCollider>()) capsule_ = engine::Ref<engine::CapsuleCollider>(c);
    rigidbody_ = engine::Ref<engine::Rigidbody>(go->GetComponent<engine::Rigidbody>());
  }
  bool HasShape() const { return character_ || capsule_; }
  float Radius() const override {
    if (auto* cc = character_.get()) return cc->radius();
    if (auto* c = capsule_.get()) return c->radius();
    return 0.f;
  }
  Vec3 Center() const override {
    if (auto* cc = character_.get()) return cc->WorldCenter();
    // The collider's centre is in its local space, so the transform turns it into a world
    // position.
    if (auto* c = capsule_.get()) return c->transform()->TransformPoint(c->center());
    return Vec3(0);
  }

 protected:
  void HoldStill() {
    auto* rb = rigidbody_.get();
    if (!rb) return;
    // Saved on the first call only: a second HoldStill before Release would otherwise record the
    // false set below, and gravity would stay off after the climb.
    if (!gravitySaved_) {
      savedGravity_ = rb->useGravity();
      gravitySaved_ = true;
    }
    rb->SetUseGravity(false);
    rb->SetVelocity(Vec3(0));
  }
  void Release() {
    auto* rb = rigidbody_.get();
    if (!rb) return;
    // With nothing saved, gravity is left alone, so a Release without a HoldStill changes only the
    // velocity.
    if (gravitySaved_) rb->SetUseGravity(savedGravity_);
    gravitySaved_ = false;
    rb->SetVelocity(Vec3(0));
  }
  bool ShapeAlive() const { return HasShape(); }

 private:
  engine::Ref<engine::CharacterController> character_;
  engine::Ref<engine::CapsuleCollider> capsule_;
  engine::Ref<engine::Rigidbody> rigidbody_;
  bool savedGravity_ = true;
  bool gravitySaved_ = false;
};

// The first-person family: the controller stops in Custom locomotion and its camera
// control takes the climbing look.
class FirstPersonBody final : public CapsuleBody {
 public:
  FirstPersonBody(engine::GameObject* go, FPCharacterController* c) : CapsuleBody(go), controller_(c) {}
  bool Alive() const override { return controller_ && ShapeAlive(); }
  engine::Transform* Root() const override { return controller_ ? controller_->transform() : nullptr; }
  Vec2 Input() const override { return controller_ ? controller_->GetMovementInput() : Vec2(0); }
  bool Grounded() const override { return controller_ && controller_->IsGrounded(); }
  void TakeOver() override {
    if (auto* c = controller_.get()) {
      c->Crouch(false);
      c->SetLocomotionType(Controller::LocomotionType::Custom);
    }
    HoldStill();
  }
  void GiveBack() override {
    // The rigid body gets its gravity back and comes to rest before the controller resumes, so no
    // climbing speed carries over into normal movement.
    Release();
    if (auto* c = controller_.get()) c->SetLocomotionType(Controller::LocomotionType::Movement);
  }
  void Move(Vec3 velocity) override {
    if (auto* c = controller_.get()) c->MoveBody(velocity);
  }
  void NarrowCamera(Vec2 sensitivity, Vec2 pitchLimits) override {
    FPCameraControl* cam = controller_ ? controller_->GetFPCameraControl() : nullptr;
    if (!cam) return;
    // Repeated calls keep the settings found the first time; saving again would store the climbing
    // values as if they were the player's own.
    if (!saved_) {
      savedSensitivity_ = cam->sensitivity;
      savedLimits_ = cam->verticalRotationLimits;
      saved_ = true;
    }
    cam->sensitivity = sensitivity;
    cam->verticalRotationLimits = pitchLimits;
  }
  void RestoreCamera() override {
    FPCameraControl* cam = controller_ ? controller_->GetFPCameraControl() : nullptr;
    if (cam && saved_) {
      cam->sensitivity = savedSensitivity_;
      cam->verticalRotationLimits = savedLimits_;
    }
    // Cleared even when the camera is gone, so the next narrowing saves afresh instead of reusing
    // old values.
    saved_ = false;
  }

 private:
  engine::Ref<FPCharacterController> controller_;
  Vec2 savedSensitivity_{0, 0}, savedLimits_{0, 0};
  bool saved_ = false;
};

// The layered family: the controller goes kinematic (it still reads input and probes
// the ground) and stands up.
class LayeredBody final : public CapsuleBody {
 public:
  LayeredBody(engine::GameObject* go, ControllerSystems::MovableController* c) : CapsuleBody(go), controller_(c) {}
  bool Alive() const override { return controller_ && ShapeAlive(); }
  engine::Transform* Root() const override { return controller_ ? controller_->transform() : nullptr; }
  Vec2 Input() const override { return controller_ ? controller_->GetControlInput() : Vec2(0); }
  bool Grounded() const override { return controller_ && controller_->IsGrounded(); }
  void TakeOver() override {
    if (auto* c = controller_.get()) {
      c->IsKinematic(true);
      c->Restore();
    }
    HoldStill();
  }
  void GiveBack() override {
    // Kinematic mode is lifted last, once the rigid body is at rest and the controller restored.
    Release();
    if (auto* c = controller_.get()) {
      c->Restore();
      c->IsKinematic(false);
    }
  }
  void Move(Vec3 velocity) override {
    if (auto* c = controller_.get()) c->MoveBody(velocity);
  }

 private:
  engine::Ref<ControllerSystems::MovableController> controller_;
};

}  // namespace

std::unique_ptr<ClimbingBody> ClimbingBody::Find(engine::GameObject* go) {
  if (!go) return nullptr;
  std::unique_ptr<CapsuleBody> body;
  // The first-person controller is looked for first, so an object carrying both kinds gets a
  // FirstPersonBody.
  if (auto* fp = go->GetComponent<FPCharacterController>()) body = std::make_unique<FirstPersonBody>(go, fp);
  else if (auto* mc = go->GetComponent<ControllerSystems::MovableController>()) body = std::make_unique<LayeredBody>(go, mc);
  // A controller without either capsule kind counts as no body, since its radius and centre would
  // both read as zero.
  if (!body || !body->HasShape()) return nullptr;
  return body;
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
