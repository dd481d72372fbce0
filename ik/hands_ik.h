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
  // A hand pulled anew starts on its target rather than on the animated hand: for a
  // figure that must already hold its grip on its first frame, even with the clock
  // standing still (a weight that fades in still softens the change).
  bool startOnTarget;
  // The goal poses used last, in world space; the next pull follows on from them as
  // they sat on the figure.
  engine::Vec3 leftHandIKPosition, rightHandIKPosition;
  engine::Quat leftHandIKRotation, rightHandIKRotation;
  // Take the animated hand pose (or the target, with startOnTarget) as the start the
  // next time the hand is pulled.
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
  // Where the figure stood when the last goal poses were made: they are followed on
  // from as they sat on it then.
  engine::Vec3 figurePosition_{0.f};
  engine::Quat figureRotation_ = engine::QuatIdentity();
  bool figureKnown_ = false;
};

}  // namespace VarnelFPSRuntime::SystemModules
