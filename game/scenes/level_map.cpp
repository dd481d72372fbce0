#include "game/scenes/level_map.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/scene/world.h"
#include "game/scenes/compound_map.h"
#include "game/scenes/depot_map.h"
#include "game/scenes/village_map.h"

using engine::Vec3;

namespace outpost {

const std::vector<const LevelMap*>& LevelMaps() {
  static const std::vector<const LevelMap*> maps = {&CompoundMap(), &VillageMap(), &DepotMap()};
  return maps;
}

const LevelMap* MapOfScene(const std::string& scene) {
  for (const LevelMap* m : LevelMaps())
    if (scene == m->scene) return m;
  return nullptr;
}

const LevelMap& MapOfMode(int mode) {
  const auto& maps = LevelMaps();
  if (mode < 0 || static_cast<size_t>(mode) >= maps.size()) return *maps.front();
  return *maps[static_cast<size_t>(mode)];
}

namespace {
Vec3 StartOf(const LevelMap& map, size_t mission) {
  return map.starts[std::min(mission, map.starts.size() - 1)].position;
}
}  // namespace

std::vector<Vec3> PatrolRoute(const LevelMap& map, size_t mission) {
  if (map.starts.empty()) return {};
  const Vec3 start = StartOf(map, mission);
  // The spawn spots nearest the start but not on top of it (enemies are placed no
  // nearer than 12 m): the patrol passes within sight of the player without walking
  // into the player's face.
  std::vector<Vec3> near;
  for (const Vec3& p : map.spawnPoints)
    if (engine::math::Distance(p, start) >= 12.5f) near.push_back(p);
  std::sort(near.begin(), near.end(), [&](const Vec3& a, const Vec3& b) {
    return engine::math::Distance(a, start) < engine::math::Distance(b, start);
  });
  if (near.size() > 4) near.resize(4);
  std::sort(near.begin(), near.end(), [&](const Vec3& a, const Vec3& b) {
    return std::atan2(a.x - start.x, a.z - start.z) < std::atan2(b.x - start.x, b.z - start.z);
  });
  return near;
}

std::vector<SpawnArea> SpawnAreas(const LevelMap& map, size_t mission) {
  if (map.starts.empty()) return {};
  const Vec3 start = StartOf(map, mission);
  std::vector<Vec3> far;
  for (const Vec3& p : map.spawnPoints)
    if (engine::math::Distance(p, start) >= kSpawnDistance + 2.f) far.push_back(p);
  std::sort(far.begin(), far.end(), [&](const Vec3& a, const Vec3& b) {
    return engine::math::Distance(a, start) < engine::math::Distance(b, start);
  });
  if (far.size() < 2) return {};
  // The nearest spot, then the one of the next few that lies farthest from it: the two
  // groups come at the player from different sides without a long walk.
  const Vec3 first = far[0];
  Vec3 second = far[1];
  for (size_t i = 2; i < std::min<size_t>(far.size(), 5); ++i)
    if (engine::math::Distance(far[i], first) > engine::math::Distance(second, first)) second = far[i];
  // The spots are open ground a few metres across; flat boxes, so a sample never
  // lands on a roof or a crate.
  const Vec3 size{3.f, 0.f, 3.f};
  return {SpawnArea{size, first}, SpawnArea{size, second}};
}

const LevelMap* LevelMapInfo::Of(engine::World& world) {
  const auto* info = world.FindObjectOfType<LevelMapInfo>(true);
  return info ? info->map : nullptr;
}

}  // namespace outpost
