/*
 * Ties body bones to their names, to the joints of each limb and to the transform paths of one
 * figure. The numeric value of a bone is the shared index into both the name table and an Avatar's
 * paths. An Avatar is filled path by path and then asked through isHuman whether it can be used as
 * a humanoid.
 */
#include "engine/anim/humanoid.h"

namespace engine {

namespace {
// Must keep the order of HumanBodyBones, since lookups go by position in both directions.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg",
    "LeftFoot",      "RightFoot",    "Spine",         "Chest",        "UpperChest",
    "Neck",          "Head",         "LeftShoulder",  "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",     "RightHand",
    "LeftToes",      "RightToes",    "LeftEye",       "RightEye",     "Jaw",
};
}  // namespace

std::string_view HumanBoneName(HumanBodyBones bone) {
  const int i = static_cast<int>(bone);
  return (i >= 0 && i < kHumanBoneCount) ? kNames[static_cast<size_t>(i)] : std::string_view{};
}

HumanBodyBones HumanBoneFromName(std::string_view name) {
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return static_cast<HumanBodyBones>(i);
  return HumanBodyBones::LastBone;
}

LimbBones LimbOf(AvatarIKGoal goal) {
  using B = HumanBodyBones;
  switch (goal) {
    case AvatarIKGoal::LeftFoot: return {B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot};
    case AvatarIKGoal::RightFoot: return {B::RightUpperLeg, B::RightLowerLeg, B::RightFoot};
    case AvatarIKGoal::LeftHand: return {B::LeftUpperArm, B::LeftLowerArm, B::LeftHand};
    // Leaves the switch for the return below, so a value outside the enum also gets a defined
    // limb.
    case AvatarIKGoal::RightHand: break;
  }
  return {B::RightUpperArm, B::RightLowerArm, B::RightHand};
}

void Avatar::SetBonePath(HumanBodyBones bone, std::string path) {
  const int i = static_cast<int>(bone);
  if (i < 0 || i >= kHumanBoneCount) return;
  paths_[static_cast<size_t>(i)] = std::move(path);
}

const std::string& Avatar::BonePath(HumanBodyBones bone) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kEmpty;
  const int i = static_cast<int>(bone);
  return (i >= 0 && i < kHumanBoneCount) ? paths_[static_cast<size_t>(i)] : kEmpty;
}

bool Avatar::isHuman() const {
  using B = HumanBodyBones;
  for (B b : {B::Hips, B::Spine, B::Head})
    if (!HasBone(b)) return false;
  for (int g = 0; g < kIKGoalCount; ++g) {
    const LimbBones l = LimbOf(static_cast<AvatarIKGoal>(g));
    if (!HasBone(l.upper) || !HasBone(l.lower) || !HasBone(l.end)) return false;
  }
  return true;
}

}  // namespace engine
