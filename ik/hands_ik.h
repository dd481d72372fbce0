#pragma once
// Hands pulled onto grip points and following them smoothly. A newly set target (or a
// hand whose weight comes back from 0) starts from where the animation has the hand,
// never from a stale or empty pose. The following is done relative to the figure (the
// animator's object), so a hand keeps up with a grip that the figure carries while it
// walks or turns, and only lags the grip's own motion on the body.
#include "engine/base/types.h"
#include "engine/scene/transform.h"
#include "ik/inverse_kinematic.h"

namespace VarnelFPSRuntime::SystemModules {

class HandsIK : public InverseKinematic {
 public:
  HandsIK();

  engine::Ref<engine::Transform> leftHandTarget, rightHandTarget;
  float leftHandWeight, rightHandWeight;
  float leftHandSmooth, rightHandSmooth;
  // The goal poses used last, in world space.
  engine::Vec3 leftHandIKPosition, rightHandIKPosition;
  engine::Quat leftHandIKRotation, rightHandIKRotation;
  // Take the animated hand pose as the start the next time the hand is pulled.
  bool updateLeftIKPosAndRot, updateRightIKPosAndRot;

  void OnCalculateIK(int layerIndex) override;

  engine::Transform* GetLeftHandTarget() const { return leftHandTarget.get(); }
  void SetLeftHandTarget(engine::Transform* t) { leftHandTarget = t; }
  engine::Transform* GetRightHandTarget() const { return rightHandTarget.get(); }
  void SetRightHandTarget(engine::Transform* t) { rightHandTarget = t; }
  float GetLeftHandWeight() const { return leftHandWeight; }
  void SetLeftHandWeight(float w);  // kept inside [0, 1]
  float GetRightHandWeight() const { return rightHandWeight; }
  void SetRightHandWeight(float w);

 private:
  struct Hand;
  void Calculate(Hand& hand);
  // Last goal poses relative to the figure.
  engine::Vec3 leftLocal_{0.f}, rightLocal_{0.f};
  engine::Quat leftLocalRot_ = engine::QuatIdentity(), rightLocalRot_ = engine::QuatIdentity();
};

}  // namespace VarnelFPSRuntime::SystemModules
