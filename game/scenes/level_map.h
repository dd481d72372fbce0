#pragma once
// What a level map is to the rest of the game: its scene's name, how to build its
// geometry, where each mission starts and what it asks, where soldiers appear and
// patrol, what lies about (first-aid kits, ammunition, loose crates) and how the
// menu's loading screen shows it. One level scene builder reads it for every map.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "game/level/game_manager.h"
#include "game/level/instantiate_enemies.h"
#include "game/ui_kit/plan_picture.h"

namespace engine {
class Transform;
}

namespace outpost {

struct MapPoint {
  engine::Vec3 position;
  float yawDegrees;  // facing
};

struct AmmoSpot {
  engine::Vec3 position;
  WeaponKey gun;
  int rounds;
};

struct LevelMap {
  const char* scene = "";    // the level scene's name
  const char* title = "";    // on the loading screen
  const char* tagline = "";  // under the title
  void (*build)(engine::Transform* root) = nullptr;  // ground, buildings, cover, the sun
  void (*extras)() = nullptr;  // what else the map holds that is not plain geometry (may be null)
  float halfExtent = 30.f;     // the playable square reaches this far each way from the centre
  // One per mission, in mission order. The stored progress wraps to the first mission
  // on reaching the last start, so a map of ten missions holds eleven starts (the
  // eleventh is only played by tests).
  std::vector<MapPoint> starts;
  std::vector<int> killTargets;        // the kill quest of each mission, same order
  // Open ground soldiers may appear on: each the middle of a box 3 m across that holds
  // nothing solid.
  std::vector<engine::Vec3> spawnPoints;
  std::vector<engine::Vec3> aidKits;
  std::vector<AmmoSpot> ammo;
  std::vector<engine::Vec3> looseCrates;
  engine::Color planGround{0.2f, 0.2f, 0.2f, 1};
  std::vector<uikit::PlanShape> plan;  // the loading screen's picture of it
};

// Soldiers of a mission first appear no nearer its start than this.
inline constexpr float kSpawnDistance = 14.f;

// The maps in the order of the modes that play them (mode 0 first).
const std::vector<const LevelMap*>& LevelMaps();
// The map a scene plays; null for a scene that is not a level map.
const LevelMap* MapOfScene(const std::string& scene);
// The map of a mode (0..2); a mode out of range plays the first.
const LevelMap& MapOfMode(int mode);

// The route the soldiers of a mission (0-based) patrol: open spots of the map around
// the mission's start, in walking order round it.
std::vector<engine::Vec3> PatrolRoute(const LevelMap& map, size_t mission);
// The two boxes a mission's (0-based) soldiers appear in: open ground at least
// kSpawnDistance from the mission's start, on two sides of it.
std::vector<SpawnArea> SpawnAreas(const LevelMap& map, size_t mission);

// Sits on an object of its own in the level scene, so that what is made later (a
// soldier's patrol) can ask which map it is on. The map descriptions live for the whole run.
class LevelMapInfo : public engine::Component {
 public:
  const LevelMap* map = nullptr;
  // The map of `world`'s level scene, or null outside one.
  static const LevelMap* Of(engine::World& world);
};

}  // namespace outpost
