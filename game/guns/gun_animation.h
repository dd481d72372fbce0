#pragma once
// The view models' motion: the rig of hinges a gun is built on, and the clips, state
// machine, sway, per-state poses, ejected shells and reload sounds that make it move.
// Draw and holster take exactly the inventory's select and hide times; a reload's
// clip is stretched over the reload's own duration.
#include <memory>

#include "engine/base/types.h"
#include "game/level/game_manager.h"

namespace engine {
class AnimatorController;
class GameObject;
class Transform;
}  // namespace engine

namespace outpost {

// Below the gun's own object: "Sway" (look sway) / "Pose" (per-state pose) / "Anim"
// (the animator and what its events call) / "Motion" (moved by the clips), which holds
// the model and the muzzle.
inline constexpr const char* kSwayHinge = "Sway";
inline constexpr const char* kPoseHinge = "Sway/Pose";
inline constexpr const char* kAnimNode = "Sway/Pose/Anim";
inline constexpr const char* kMotionNode = "Sway/Pose/Anim/Motion";
// The shotgun's round on its way into the tube, hidden at rest.
inline constexpr const char* kLoadingShellName = "LoadShell";
inline constexpr engine::Vec3 kLoadingShellRest{0.f, -0.01f, 0.12f};

// Makes the hinges under `weapon` and returns "Motion".
engine::Transform* BuildViewModelRig(engine::Transform* weapon);

// The part a reload takes out and puts back ("Model/Magazine"), relative to "Motion";
// null for a gun loaded round by round.
const char* MagazinePath(WeaponKey key);

// The state machine of a gun's view model (cached per gun and times). `motion` is the
// gun's "Motion" node: rest poses of moving parts are read from it.
std::shared_ptr<const engine::AnimatorController> GunController(WeaponKey key, float selectTime, float hideTime,
                                                                const engine::Transform* motion);

// Gives a view model made by BuildGun its animator, sway, poses, shell ejection and
// reload motion. The draw and holster last `selectTime` and `hideTime` seconds.
void AnimateViewModel(engine::GameObject* gun, WeaponKey key, float selectTime, float hideTime);

// Names of the states the game plays beyond the framework's own.
inline constexpr const char* kReloadState = "Reload";
inline constexpr const char* kReloadStartState = "Reload Start";
inline constexpr const char* kReloadLoopState = "Reload Loop";
inline constexpr const char* kReloadEndState = "Reload End";
inline constexpr const char* kReloadSpeedParameter = "ReloadSpeed";

}  // namespace outpost
