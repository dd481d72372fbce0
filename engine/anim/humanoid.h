#pragma once
// The humanoid bone map: which transform of a figure plays which body part, so that
// IK, look-at, ragdolls and hit boxes can talk about "the left hand" without knowing
// how a particular figure names its joints. Paths are relative to the object that
// carries the Animator ("Hips/Spine/Chest/Neck/Head").
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class HumanBodyBones : uint8_t {
  Hips,
  LeftUpperLeg,
  RightUpperLeg,
  LeftLowerLeg,
  RightLowerLeg,
  LeftFoot,
  RightFoot,
  Spine,
  Chest,
  UpperChest,
  Neck,
  Head,
  LeftShoulder,
  RightShoulder,
  LeftUpperArm,
  RightUpperArm,
  LeftLowerArm,
  RightLowerArm,
  LeftHand,
  RightHand,
  LeftToes,
  RightToes,
  LeftEye,
  RightEye,
  Jaw,
  LastBone  // count, not a bone
};
inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

// Goals of the limb solvers, and the joints that say which way each limb bends.
enum class AvatarIKGoal : uint8_t { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AvatarIKHint : uint8_t { LeftKnee, RightKnee, LeftElbow, RightElbow };
inline constexpr int kIKGoalCount = 4;

// "LeftUpperArm" for HumanBodyBones::LeftUpperArm; "" for LastBone.
std::string_view HumanBoneName(HumanBodyBones bone);
// The bone called `name` (as HumanBoneName spells it), or LastBone.
HumanBodyBones HumanBoneFromName(std::string_view name);

// The three joints of each limb, from the body outwards.
struct LimbBones {
  HumanBodyBones upper, lower, end;
};
LimbBones LimbOf(AvatarIKGoal goal);

class Avatar {
 public:
  void SetBonePath(HumanBodyBones bone, std::string path);
  // "" when the bone is not mapped.
  const std::string& BonePath(HumanBodyBones bone) const;
  bool HasBone(HumanBodyBones bone) const { return !BonePath(bone).empty(); }

  // A humanoid has at least hips, spine, head and all four limbs (upper, lower, end);
  // the rest (chest, neck, shoulders, toes, eyes, jaw) is optional.
  bool isHuman() const;
  bool isValid() const { return isHuman(); }

 private:
  std::array<std::string, kHumanBoneCount> paths_;
};

}  // namespace engine
