#pragma once
#include <cstdint>
// The compound's enemy: a soldier who patrols a route, notices the player, closes in,
// fires bursts from its rifle, searches where the player was last seen, and runs when
// badly hurt. Its kill counts on the level through its DeathCounter (and drops its
// rifle, and the air drop on the level's second kill); dead, it stands still until it
// is removed. How hard it fights follows the stored game mode.
//
// Behaviours: "Idle" -> "Patrol" -> "Follow" (player in sight) -> "Shoot" (in range,
// after the mode's reaction time) -> back to "Follow" when the player gets away, or
// "Patrol" when the search finds nothing; "RunAway" when hit at low health, then
// "Shoot" again. It hears: a shot within 35 m, a friend's death within 15 m or a hit
// from someone it cannot see sends it from "Idle" or "Patrol" to "Search" there
// ("Follow" when it finds the player, "Patrol" when not). Reloading or below half
// health, a soldier in "Shoot" goes to "TakeCover" out of the player's sight for a
// while and comes back out to "Shoot".
#include <vector>

#include "engine/base/types.h"
#include "game/level/enemy_modes.h"

namespace engine {
class GameObject;
}

namespace outpost {

// The enemy template's template name.
inline constexpr const char* kEnemyPrefab = "EnemySoldier";

struct EnemySetup {
  engine::Vec3 position{0, 0, 0};
  float yawDegrees = 0;
  // Way points of the patrol, walked in order and round again; empty: stands guard.
  std::vector<engine::Vec3> route;
  EnemyModeTuning tuning = EnemyTuningForMode(0);
  float health = 100;
};

// Behaviour names of the graph.
namespace enemy_states {
inline constexpr const char* kIdle = "Idle";
inline constexpr const char* kPatrol = "Patrol";
inline constexpr const char* kFollow = "Follow";
inline constexpr const char* kShoot = "Shoot";
inline constexpr const char* kRunAway = "RunAway";
inline constexpr const char* kSearch = "Search";
inline constexpr const char* kTakeCover = "TakeCover";
}  // namespace enemy_states

// Metres within which a soldier that has the player in sight opens fire.
inline constexpr float kEnemyShootRange = 18.f;
// Health under which a hit sends it running.
inline constexpr int kEnemyLowHealth = 30;

// Builds one live enemy in the current world (the route's way points hang under it in
// a route object of their own).
engine::GameObject* BuildEnemyTemplate(const EnemySetup& setup);

// Registers BuildEnemyTemplate as the template kEnemyPrefab: the stored mode's tuning,
// and the played mission's patrol route (none outside a mission), taken up at the way
// point nearest to where the copy is placed.
void RegisterEnemyPrefab();

// The layers that stop a soldier's sight lines: the map's fixed geometry and what moves
// in it (the gate's leaves), so that a shut gate hides the player.
uint32_t SoldierSightBlockers();
// The layers a soldier's shot can hit: whatever blocks its sight, and the player.
uint32_t SoldierShotLayers();

}  // namespace outpost
