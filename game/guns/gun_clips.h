#pragma once
// The first-person clips of the four guns, made in code on the view model's "Motion"
// node and the parts below it, and the state machine that plays them: breathing and
// walk and run bobs, the aimed pose, draw and holster exactly as long as the
// inventory's select and hide times, the kick (with the shotgun's pump), the dry
// click, jump and landing dips, and the reloads: a magazine that drops out and comes
// back, or one shell pushed in per round.
#include <memory>

#include "engine/base/types.h"
#include "game/level/game_manager.h"

namespace engine {
class AnimatorController;
class Transform;
}  // namespace engine

namespace outpost {

// The part a reload takes out and puts back ("Model/Magazine"), relative to "Motion";
// null for a gun loaded round by round.
const char* MagazinePath(WeaponKey key);

// The state machine of a gun's view model (cached per gun and times). `motion` is the
// gun's "Motion" node: rest poses of moving parts are read from it.
std::shared_ptr<const engine::AnimatorController> GunController(WeaponKey key, float selectTime, float hideTime,
                                                                const engine::Transform* motion);

// Names of the states the game plays beyond the framework's own.
inline constexpr const char* kReloadState = "Reload";
inline constexpr const char* kReloadStartState = "Reload Start";
inline constexpr const char* kReloadLoopState = "Reload Loop";
inline constexpr const char* kReloadEndState = "Reload End";
inline constexpr const char* kReloadSpeedParameter = "ReloadSpeed";

}  // namespace outpost
