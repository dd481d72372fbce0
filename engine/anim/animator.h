#pragma once
// The Animator: runs an AnimatorController on the figure below its object and writes
// the resulting pose into the transforms, once a frame after Update (AnimationSystem's
// post-update), so LateUpdate sees the animated pose.
//
// One frame of an Animator, per layer: apply a pending Play/CrossFade, advance the
// state times, finish or start transitions; then blend every layer's clips into one
// pose, take the root motion (onAnimatorMove, or applied when applyRootMotion), write
// the transforms, run the IK pass (onAnimatorIK per IK layer, which sees this frame's
// animated pose in the transforms; then look-at, then the limbs, whose joints are
// written again), and last deliver the frame's state-machine behaviour calls and
// animation events, in the order they happened. Callbacks that Play, set parameters or swap the
// controller take effect on the next frame.
//
// Timing: a state entered this frame shows its start pose (time not advanced yet);
// from the next frame on its normalised time grows by speed * dt / length. The whole
// evaluation depends only on the sequence of frame times, never on the wall clock.
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "engine/anim/controller.h"
#include "engine/anim/humanoid.h"
#include "engine/base/callback.h"
#include "engine/base/hash.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/presentation.h"

namespace engine {

class Transform;

struct AnimatorStateInfo {
  int32_t fullPathHash = 0;   // StringHash("Base Layer.Fire")
  int32_t shortNameHash = 0;  // StringHash("Fire")
  int32_t tagHash = 0;
  // Whole part: completed loops; fraction: progress through the current one. Keeps
  // growing past 1 on a clip that does not loop (which then holds its last frame).
  float normalizedTime = 0;
  float length = 0;  // seconds of one cycle at speed 1
  float speed = 1;   // the state's own speed
  float speedMultiplier = 1;  // from its speed parameter
  bool loop = false;
  bool IsName(std::string_view name) const {
    const int32_t h = StringHash(name);
    return h == fullPathHash || h == shortNameHash;
  }
  bool IsTag(std::string_view tag) const { return StringHash(tag) == tagHash; }
};

struct AnimatorTransitionInfo {
  int32_t destinationFullPathHash = 0;
  float normalizedTime = 0;  // 0..1 through the transition
  float duration = 0;
  bool hasFixedDuration = true;
  bool anyState = false;
};

enum class AnimatorUpdateMode : uint8_t { Normal, UnscaledTime };

class Animator : public Component, public INamedAnimation {
 public:
  // As a normalised (or fixed) time argument: keep the state's time when it is the one
  // already playing, otherwise start from 0.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  Animator();
  Animator(const Animator& o);  // settings only; the copy binds to its own figure
  ~Animator() override;
  OUTPOST_CLONEABLE(Animator)

  static int32_t StringToHash(std::string_view name) { return StringHash(name); }

  // ---- assets ----
  // Binds at once (or, from inside one of this animator's callbacks, after them).
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
  void SetAvatar(std::shared_ptr<const Avatar> avatar);
  const std::shared_ptr<const Avatar>& avatar() const { return avatar_; }
  bool isHuman() const;
  bool isInitialized() const;

  // ---- settings ----
  bool applyRootMotion = false;
  bool fireEvents = true;
  bool keepAnimatorStateOnDisable = false;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  float speed() const { return speed_; }
  void SetSpeed(float s);  // non-finite refused; negative counts as 0

  // ---- parameters (unknown names and wrong types: ignored, one log line) ----
  void SetFloat(std::string_view name, float value);
  void SetFloat(int32_t id, float value);
  // Eases towards value with a critically damped spring over dampTime.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  void SetFloat(int32_t id, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  float GetFloat(int32_t id) const;
  void SetInteger(std::string_view name, int32_t value);
  void SetInteger(int32_t id, int32_t value);
  int32_t GetInteger(std::string_view name) const;
  int32_t GetInteger(int32_t id) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int32_t id, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int32_t id) const;
  // A trigger stays set until a transition that tests it is taken (which clears it) or
  // it is reset.
  void SetTrigger(std::string_view name);
  void SetTrigger(int32_t id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int32_t id);
  int parameterCount() const;
  const AnimatorControllerParameter* GetParameter(int index) const;  // null out of range

  // ---- layers ----
  int layerCount() const;
  std::string_view GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;  // -1 when unknown
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);  // clamped to 0..1; NaN refused

  // ---- states ----
  // `state` is a short name, a full path or a hash of either; layer -1 = the first
  // layer that has it. Applied at the start of the next frame.
  void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
  void Play(int32_t stateHash, int layer = -1, float normalizedTime = kKeepTime);
  void PlayInFixedTime(std::string_view state, int layer = -1, float fixedTime = kKeepTime);
  void PlayInFixedTime(int32_t stateHash, int layer = -1, float fixedTime = kKeepTime);
  // Fades from what plays now into `state`; a duration of 0 switches at once.
  // normalizedDuration is in the current state's normalised time.
  void CrossFade(std::string_view state, float normalizedDuration, int layer = -1,
                 float normalizedTimeOffset = kKeepTime, float normalizedTransitionTime = 0.f);
  void CrossFade(int32_t stateHash, float normalizedDuration, int layer = -1,
                 float normalizedTimeOffset = kKeepTime, float normalizedTransitionTime = 0.f);
  void CrossFadeInFixedTime(std::string_view state, float fixedDuration, int layer = -1,
                            float fixedTimeOffset = 0.f, float normalizedTransitionTime = 0.f);
  void CrossFadeInFixedTime(int32_t stateHash, float fixedDuration, int layer = -1,
                            float fixedTimeOffset = 0.f, float normalizedTransitionTime = 0.f);
  bool HasState(int layer, int32_t stateHash) const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;  // zeros when not in transition
  AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
  bool IsInTransition(int layer) const;

  // Finds the figure's joints again, puts the default pose back first, and restarts
  // every layer in its default state with default parameters.
  void Rebind();
  // Writes the pose the figure had when it was bound.
  void WriteDefaultValues();
  // Steps this animator by deltaTime seconds now (AnimationSystem does this each frame
  // for enabled animators; call it yourself for a disabled one, e.g. in a preview).
  void Advance(float deltaTime);

  // ---- root motion (tracks on the empty path; base layer) ----
  bool hasRootMotion() const;
  Vec3 deltaPosition() const;  // world, this frame
  Quat deltaRotation() const;  // this frame, about the object's own axes
  Vec3 velocity() const;       // deltaPosition / frame time; zero for a zero-length frame
  Vec3 angularVelocity() const;  // radians per second, world axes
  // With a handler here the animator does not move itself: the handler applies
  // deltaPosition/deltaRotation (a character controller, a nav agent) or ignores them.
  CallbackList<Animator&> onAnimatorMove;

  // ---- humanoid ----
  Transform* GetBoneTransform(HumanBodyBones bone) const;  // null when unmapped or gone

  // ---- IK (humanoid only, from inside onAnimatorIK) ----
  // Called with the layer index for every layer that has ikPass, after the animation
  // is evaluated. Goals start each pass at the animated pose with weight 0; a goal read
  // after being set in the same pass returns the value just set. Calls outside the pass
  // are ignored (one log line).
  CallbackList<int> onAnimatorIK;
  void SetIKPosition(AvatarIKGoal goal, Vec3 position);
  Vec3 GetIKPosition(AvatarIKGoal goal) const;
  void SetIKRotation(AvatarIKGoal goal, Quat rotation);  // world rotation of the hand/foot
  Quat GetIKRotation(AvatarIKGoal goal) const;
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  void SetIKHintPosition(AvatarIKHint hint, Vec3 position);
  Vec3 GetIKHintPosition(AvatarIKHint hint) const;
  void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
  float GetIKHintPositionWeight(AvatarIKHint hint) const;
  void SetLookAtPosition(Vec3 position);
  void SetLookAtWeight(float weight, float bodyWeight = 0.f, float headWeight = 1.f, float eyesWeight = 0.f,
                       float clampWeight = 0.5f);
  // The animated pose of a goal's joint in the current pass, before any IK.
  Vec3 GetAnimatedIKPosition(AvatarIKGoal goal) const;
  Quat GetAnimatedIKRotation(AvatarIKGoal goal) const;
  bool inIKPass() const;

  // ---- INamedAnimation ----
  void PlayFromStart(std::string_view name) override { Play(name, -1, 0.f); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Internal: the runtime state (animator_runtime.h), opaque to everyone else.
  struct Runtime;

 private:
  void Bind();
  void EnsureBound();
  Runtime* rt() const { return rt_.get(); }

  std::shared_ptr<const AnimatorController> controller_;
  std::shared_ptr<const Avatar> avatar_;
  float speed_ = 1.f;
  std::unique_ptr<Runtime> rt_;
  int32_t systemSlot_ = -1;
  bool resetOnEnable_ = false;
  friend class AnimationSystem;
};

}  // namespace engine
