#pragma once
// The soldier figure: a joint hierarchy of empty objects whose children carry
// low-poly meshes (a painted face under a helmet, shirt and vest with pouches, belt,
// gloves, trousers and boots; soldier_shapes.h) and a rifle carried on the chest.
// Poses are transforms, so everything here also runs headless.
//
// The clips pose the body and the rifle; the hands find the rifle's grips by IK every
// frame (RifleHold), except in states tagged "NoHands" (falls, get-ups) where the
// clips move the arms themselves.
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/anim/controller.h"
#include "engine/anim/humanoid.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/art/figure_style.h"
#include "ik/hands_ik.h"

namespace engine {
class World;
class Transform;
class GameObject;
}  // namespace engine

namespace outpost::figures {

// The uniform's colours (skin, boots, gloves and webbing are the atlas's own), the
// kind of soldier (its gear on the head and shoulders) and the skin tone.
struct SoldierLook {
  engine::Color shirt{0.40f, 0.43f, 0.30f};
  engine::Color trousers{0.33f, 0.35f, 0.25f};
  engine::Color vest{0.22f, 0.24f, 0.17f};
  engine::Color helmet{0.28f, 0.31f, 0.21f};
  art::SoldierKind kind = art::SoldierKind::Rifleman;
  int face = 0;
};
// An enemy of kind `kind` (0 riflemen, 1 scouts, 2 the elite) in its uniform number
// `variant`; both wrap into range. The skin tone follows the variant too.
SoldierLook EnemyLook(int kind, int variant);

// Paths of the joints the clips use, below the soldier's root.
namespace soldier_paths {
inline constexpr const char* kHips = "Hips";
inline constexpr const char* kSpine = "Hips/Spine";
inline constexpr const char* kChest = "Hips/Spine/Chest";
inline constexpr const char* kNeck = "Hips/Spine/Chest/Neck";
inline constexpr const char* kHead = "Hips/Spine/Chest/Neck/Head";
inline constexpr const char* kLShoulder = "Hips/Spine/Chest/LeftShoulder";
inline constexpr const char* kLUpperArm = "Hips/Spine/Chest/LeftShoulder/LeftUpperArm";
inline constexpr const char* kLLowerArm = "Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm";
inline constexpr const char* kLHand = "Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand";
inline constexpr const char* kRShoulder = "Hips/Spine/Chest/RightShoulder";
inline constexpr const char* kRUpperArm = "Hips/Spine/Chest/RightShoulder/RightUpperArm";
inline constexpr const char* kRLowerArm = "Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm";
inline constexpr const char* kRHand = "Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm/RightHand";
inline constexpr const char* kLUpperLeg = "Hips/LeftUpperLeg";
inline constexpr const char* kLLowerLeg = "Hips/LeftUpperLeg/LeftLowerLeg";
inline constexpr const char* kLFoot = "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot";
inline constexpr const char* kRUpperLeg = "Hips/RightUpperLeg";
inline constexpr const char* kRLowerLeg = "Hips/RightUpperLeg/RightLowerLeg";
inline constexpr const char* kRFoot = "Hips/RightUpperLeg/RightLowerLeg/RightFoot";
inline constexpr const char* kRifle = "Hips/Spine/Chest/Rifle";
inline constexpr const char* kRifleGrip = "Hips/Spine/Chest/Rifle/Grip";
inline constexpr const char* kRifleSupport = "Hips/Spine/Chest/Rifle/Support";
inline constexpr const char* kMagazine = "Hips/Spine/Chest/Rifle/Magazine";
}  // namespace soldier_paths

// Every soldier clip, built once per process.
struct SoldierClips {
  std::shared_ptr<engine::AnimationClip> idle, walk, run, strafeLeft, strafeRight, aim, shoot, reload, hit, die,
      getUpFromBelly, getUpFromBack, lieOnBelly;
};
const SoldierClips& GetSoldierClips();

// Parameters: Speed (0 idle, 1 walk, 2 run; forward m/s about 1.4 and 3.6), Strafe
// (-1 left .. 1 right), Aiming (bool), Fire, Reload, Hit, GetUp (triggers), Dead and
// OnBelly (bools). States: Base Layer.Locomotion (2-D blend), Aim, Shoot, Reload, Hit,
// Die, LieOnBelly, GetUpFromBack, GetUpFromBelly. The base layer has the IK pass.
std::shared_ptr<const engine::AnimatorController> SoldierController();
std::shared_ptr<const engine::Avatar> SoldierAvatar();

// Keeps both hands on the rifle through the animator's IK pass, and optionally turns
// the head (and a little of the body) towards a point.
class RifleHold final : public engine::Component {
 public:
  void Start() override;
  void OnDestroy() override;

  bool lookAtTarget = false;
  engine::Vec3 lookTarget{0.f};
  float lookWeight = 1.f;
  // How fast the hands let go of and take back the rifle (weight per second).
  float blendSpeed = 5.f;
  // With a hand IK here the off (left) hand is its work: this only tells it how much
  // to hold on (letting go in falls as the grip hand does) and still points the elbow.
  engine::Ref<VarnelFPSRuntime::SystemModules::HandsIK> offHand;
  float handWeight() const { return weight_; }

 private:
  void OnIK(int layer);
  engine::Ref<engine::Animator> animator_;
  engine::Ref<engine::Transform> grip_, support_;
  engine::CallbackToken token_ = 0;
  float weight_ = 1.f;
};

// Builds a soldier standing at the origin of `parent` (or the world), facing +Z, with
// an Animator running SoldierController() and a RifleHold.
engine::GameObject* BuildSoldier(engine::World& world, std::string name = "Soldier", const SoldierLook& look = {},
                                 engine::Transform* parent = nullptr);

// The rifle model (the soldiers' and the player's), barrel along +Z with its origin at
// the top of the pistol grip; `Grip`, `Support` and `Magazine` children mark where the
// hands and the magazine go. Its meshes are built once and shared by every rifle.
engine::GameObject* BuildRifle(engine::World& world, engine::Transform* parent, const char* name = "Rifle");

}  // namespace outpost::figures
