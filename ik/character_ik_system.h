#pragma once
// Feet, look-at and both hands in one inverse-kinematics pass, for a humanoid whose
// subclass says where its animator, velocity and capsule are. Standing still on
// uneven ground it also shortens the capsule by the feet's height difference (times
// deltaAmplifier), so the body can sink until the lower foot reaches the ground.
//
// Each frame: the capsule height follows the feet placed in the last pass. In the
// pass: each foot is probed with a line from above it to below it (shorter the faster
// the character goes) and, on ground, its goal is put footOffset above the hit; the
// head looks at lookTarget; both hands go to their targets at once while their common
// weight fades in (only when both targets are set) or out.
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/base/types.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"
#include "ik/ik_pass_link.h"

namespace VarnelFPSRuntime::SystemModules {

class CharacterIKSystem : public engine::Component {
 public:
  CharacterIKSystem();
  ~CharacterIKSystem() override;

  // ---- settings (scene values; defaults in the constructor) ----
  bool ikIsActive;
  engine::Ref<engine::Transform> leftFoot, rightFoot;
  uint32_t groundLayer;
  float footOffset;
  float deltaAmplifier;
  float colliderSmooth;
  bool processFootRotation;
  engine::Ref<engine::Transform> lookTarget;
  float weight, bodyWeight, headWeight, eyesWeight, clampWeight;
  engine::Ref<engine::Transform> leftHandTarget, rightHandTarget;
  float handIKSmooth;

  // ---- state ----
  float leftFootY;
  float rightFootY;
  float storedColliderHeight;
  float handWeight;

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // ---- steps, in the order a frame runs them ----
  virtual void OnIKPass(int layerIndex);
  virtual void FootIKProcessing();
  virtual void UpperBodyIKProcessing();
  virtual void HandsIKProcessing();
  virtual engine::Vec3 GetVelocity() const = 0;
  virtual engine::Animator* GetAnimator() const = 0;
  virtual engine::CapsuleCollider* GetCapsuleCollider() const = 0;
  virtual void HandleColliderOffset();

  // ---- helpers ----
  float GetLegDistance() const;
  float GetHorizontalVelocity() const;
  engine::Quat GetFootRotation(const engine::Transform* foot, engine::Vec3 normal) const;
  engine::Vec3 GetFootPosition(engine::Vec3 point) const;
  engine::Vec3 GetFootOrigin(engine::Vec3 footPosition, float legDistance) const;
  engine::Vec3 GetFootTarget(engine::Vec3 footPosition, float legDistance) const;
  float GetFootDelta() const;
  // Both feet found ground in the last pass: only then is their height difference
  // about the ground under them (a foot that missed keeps an old height).
  bool FeetOnGround() const { return leftFootPlanted_ && rightFootPlanted_; }

  // ---- settings' getters and setters (weights kept inside [0, 1]) ----
  bool IKIsActive() const { return ikIsActive; }
  void IKIsActive(bool value) { ikIsActive = value; }
  bool ProcessFootRotation() const { return processFootRotation; }
  void ProcessFootRotation(bool value) { processFootRotation = value; }
  engine::Transform* GetLeftFoot() const { return leftFoot.get(); }
  void SetLeftFoot(engine::Transform* t) { leftFoot = t; }
  engine::Transform* GetRightFoot() const { return rightFoot.get(); }
  void SetRightFoot(engine::Transform* t) { rightFoot = t; }
  uint32_t GetGroundLayer() const { return groundLayer; }
  void SetGroundLayer(uint32_t mask) { groundLayer = mask; }
  float GetFootOffset() const { return footOffset; }
  void SetFootOffset(float v);
  float GetDeltaAmplifier() const { return deltaAmplifier; }
  void SetDeltaAmplifier(float v);
  float GetColliderSmooth() const { return colliderSmooth; }
  void SetColliderSmooth(float v);
  engine::Transform* GetLookTarget() const { return lookTarget.get(); }
  void SetLookTarget(engine::Transform* t) { lookTarget = t; }
  float GetWeight() const { return weight; }
  void SetWeight(float v);
  float GetBodyWeight() const { return bodyWeight; }
  void SetBodyWeight(float v);
  float GetHeadWeight() const { return headWeight; }
  void SetHeadWeight(float v);
  float GetEyesWeight() const { return eyesWeight; }
  void SetEyesWeight(float v);
  float GetClampWeight() const { return clampWeight; }
  void SetClampWeight(float v);
  engine::Transform* GetLeftHandTarget() const { return leftHandTarget.get(); }
  void SetLeftHandTarget(engine::Transform* t) { leftHandTarget = t; }
  engine::Transform* GetRightHandTarget() const { return rightHandTarget.get(); }
  void SetRightHandTarget(engine::Transform* t) { rightHandTarget = t; }
  float GetHandIKSmooth() const { return handIKSmooth; }
  void SetHandIKSmooth(float v);

 protected:
  // For a pass that places no foot: the capsule then stands at its full height.
  void ForgetFeet() { leftFootPlanted_ = rightFootPlanted_ = false; }

 private:
  void StoreColliderHeight();
  void BindPass();
  IK::IKPassLink pass_;
  bool heightStored_ = false;
  bool leftFootPlanted_ = false, rightFootPlanted_ = false;
  int lastHandFadeFrame_ = -1;
};

}  // namespace VarnelFPSRuntime::SystemModules
