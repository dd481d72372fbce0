#pragma once
// The templates of the game's rockets, bomblets, atom bomb and blasts, by name.
#include "engine/base/types.h"

namespace engine {
class GameObject;
}

namespace outpost {

inline constexpr const char* kRocketPrefab = "Rocket";             // straight, hurts what it hits
inline constexpr const char* kSeekerRocketPrefab = "SeekerRocket";  // chases soldiers, blast damage
inline constexpr const char* kClusterRocketPrefab = "ClusterRocket";  // bursts into bomblets
inline constexpr const char* kBombletPrefab = "Bomblet";
inline constexpr const char* kAtomBombPrefab = "AtomBomb";
inline constexpr const char* kRocketBlastPrefab = "RocketBlast";   // hurts what stands round it
inline constexpr const char* kRocketPuffPrefab = "RocketPuff";     // fire and smoke only
inline constexpr const char* kBombletBlastPrefab = "BombletBlast";

// Registers every template above and the barrel's blast; safe to call again.
void RegisterBlastTemplates();

// A template placed at `at` facing `rotation`; null for a name not registered.
engine::GameObject* Launch(const char* prefab, engine::Vec3 at, engine::Quat rotation);

}  // namespace outpost
