#pragma once
// Ragdolls: switch a jointed figure from its animation to physics when it goes limp,
// and blend the bones from the fallen pose back into a get-up animation.
//
// The bodies, colliders and joints must be on the figure before the ragdoll component
// is added: it collects them when it is created.
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Animator;
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::SystemModules {

class IDynamicRagdoll {
 public:
  virtual ~IDynamicRagdoll() = default;
  virtual void SimulateRagdoll() = 0;
  virtual void PlayAnimator() = 0;
};

class DynamicRagdoll : public engine::Component, public IDynamicRagdoll {
 public:
  enum class RagdollState { Animated = 0, Radolled = 1, BlendingToAnimation = 2, BlendingToRagdoll = 3 };
  enum class LieSide { Front = 0, Back = 1 };

  class BoneTransform {
   public:
    BoneTransform() = default;
    explicit BoneTransform(engine::Transform* t) : transform_(t) {}
    engine::Transform* transform() const { return transform_.get(); }
    void SetTransform(engine::Transform* t) { transform_ = t; }
    engine::Vec3 position() const { return position_; }
    void SetPosition(engine::Vec3 p) { position_ = p; }
    engine::Quat rotation() const { return rotation_; }
    void SetRotation(engine::Quat q) { rotation_ = q; }
    engine::Vec3 storedPosition() const { return storedPosition_; }
    void SetStoredPosition(engine::Vec3 p) { storedPosition_ = p; }
    engine::Quat storedRotation() const { return storedRotation_; }
    void SetStoredRotation(engine::Quat q) { storedRotation_ = q; }

   private:
    engine::Ref<engine::Transform> transform_;
    engine::Vec3 position_{0.f};
    engine::Quat rotation_{1.f, 0.f, 0.f, 0.f};
    engine::Vec3 storedPosition_{0.f};
    engine::Quat storedRotation_{1.f, 0.f, 0.f, 0.f};
  };

  // ---- tunables (set per scene object) ----
  bool simulateOnStart = true;
  // Get-up states of the animator; with either name empty no get-up is started.
  std::string getUpFromBelly = "FromBelly";
  std::string getUpFromBack = "FromBack";
  float ragdollToAnimBlendTime = 0.25f;  // seconds; 0 or less snaps on the next frame
  // The hips bone's local axis that points to the sky when the figure lies on its back;
  // it tells the lying side. Rigs differ in which axis that is.
  engine::Vec3 hipsLieAxis{0.f, 1.f, 0.f};

  engine::CallbackList<> OnSimulateRagdollCallback;
  engine::CallbackList<> OnPlayAnimatorCallback;
  engine::CallbackList<> OnBlendCompleteCallback;

  // ---- IDynamicRagdoll ----
  // Goes limp; only from Animated, otherwise ignored.
  void SimulateRagdoll() override;
  // Starts blending back to the animation from whatever pose the bones are in now.
  void PlayAnimator() override;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  // Horizontal, unit length; the root's forward when the body gives no direction.
  virtual engine::Vec3 CalculateBodyDirection();

  // PlayAnimator, then finish the blend on the next frame and restart the animator.
  void StartAnimatorForce();
  // Height of the floor under the hips above the root; currentY when there is none.
  float GetDistanceToFloor(float currentY);
  LieSide GetCharacterLieSide();
  bool StateIs(RagdollState s) const { return state == s; }
  RagdollState GetState() const { return state; }
  // The hips body moves no faster than 0.1 m/s (all bodies, without a hips body).
  bool RagdollStabilized() const;
  void AddVelocity(engine::Vec3 velocity);
  void MoveNodeWithoutChildren(engine::Vec3 shiftPos);
  void BlendingToAnimationProcessing();

  engine::CallbackToken AddOnSimulateRagdollCallback(std::function<void()> f) { return OnSimulateRagdollCallback.Add(std::move(f)); }
  void RemoveOnSimulateRagdollCallback(engine::CallbackToken t) { OnSimulateRagdollCallback.Remove(t); }
  engine::CallbackToken AddOnPlayAnimatorCallback(std::function<void()> f) { return OnPlayAnimatorCallback.Add(std::move(f)); }
  void RemoveOnPlayAnimatorCallback(engine::CallbackToken t) { OnPlayAnimatorCallback.Remove(t); }
  engine::CallbackToken AddOnBlendCompleteCallback(std::function<void()> f) { return OnBlendCompleteCallback.Add(std::move(f)); }
  void RemoveOnBlendCompleteCallback(engine::CallbackToken t) { OnBlendCompleteCallback.Remove(t); }

  float GetRagdollToAnimBlendTime() const { return ragdollToAnimBlendTime; }
  void SetRagdollToAnimBlendTime(float seconds);  // non-finite refused; negative counts as 0
  const std::string& GetUpFromBelly() const { return getUpFromBelly; }
  void SetGetUpFromBelly(std::string s) { getUpFromBelly = std::move(s); }
  const std::string& GetUpFromBack() const { return getUpFromBack; }
  void SetGetUpFromBack(std::string s) { getUpFromBack = std::move(s); }
  engine::Animator* GetAnimator() const { return animator.get(); }

  engine::Transform* GetRagdollTransform() const { return ragdollTransfrom.get(); }
  engine::Transform* GetHipsTransform() const { return hipsTransform.get(); }
  engine::Rigidbody* GetHipsRigidbodyRef() const { return hipsRigidbody.get(); }
  engine::Collider* GetRootCollider() const { return collider.get(); }
  const std::vector<engine::Ref<engine::Rigidbody>>& GetRigidbodies() const { return rigidbodies; }
  const std::vector<BoneTransform>& GetBonesTransform() const { return bonesTransform; }

 protected:
  virtual void CopyAnimator(engine::Ref<engine::Animator>& target) = 0;
  virtual void CopyRagdollTransform(engine::Ref<engine::Transform>& target);
  virtual void CopyRootCollider(engine::Ref<engine::Collider>& target);
  virtual void DependentComponents(bool enabled);
  virtual void BonesKinematic(bool enabled);

  void CopyRigidbodies();
  void CopyBonesTransform();
  void GetHipsRigidbody();

  engine::Ref<engine::Transform> ragdollTransfrom;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Collider> collider;
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;
  engine::Ref<engine::Transform> hipsTransform;
  engine::Ref<engine::Rigidbody> hipsRigidbody;
  RagdollState state = RagdollState::Animated;
  std::vector<BoneTransform> bonesTransform;
  engine::Vec3 storedHipsPosition{0.f};
  engine::Vec3 storedHipsPositionPrivAnim{0.f};
  engine::Vec3 storedHipsPositionPrivBlend{0.f};
  double ragdollTime = 0;

 private:
  bool forceComplete_ = false;
};

}  // namespace VarnelFPSRuntime::SystemModules

namespace VarnelFPSRuntime::AIModules {

// An enemy's ragdoll: the animator sits on the ragdoll's own object.
class AIDynamicRagdoll : public SystemModules::DynamicRagdoll {
 protected:
  void CopyAnimator(engine::Ref<engine::Animator>& target) override;
};

}  // namespace VarnelFPSRuntime::AIModules

namespace VarnelFPSRuntime {

// The player's full-body model: faces where the player faces, and after getting up
// snaps back onto the root of its hierarchy.
class RemoteBodyRagdoll : public SystemModules::DynamicRagdoll {
 public:
  void Awake() override;
  void OnDestroy() override;
  engine::Vec3 CalculateBodyDirection() override;

 protected:
  void CopyAnimator(engine::Ref<engine::Animator>& target) override;

 private:
  void FixCharacterPosition();
  engine::CallbackToken fixToken_ = 0;
};

}  // namespace VarnelFPSRuntime
