#include "game/bot/bot_sight.h"

#include <cmath>
#include <limits>

#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/physics.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "game/scenes/enemy_soldier.h"

namespace outpost::bot {

bool ClearLine(engine::Vec3 from, engine::Vec3 to) {
  const engine::Vec3 d = to - from;
  const float len = glm::length(d);
  if (!(len > 1e-3f)) return true;
  // What hides the player from a soldier hides a soldier from the bot: the map and the
  // gate's leaves; bodies hide nobody.
  return !engine::Physics::Raycast(from, d / len, nullptr, len, SoldierSightBlockers());
}

int Watchers(engine::Vec3 feet, const std::vector<engine::Vec3>& enemyFeet) {
  const engine::Vec3 eye = feet + engine::Vec3(0, kPlayerEyeHeight, 0);
  // The head and the chest: a half-hidden player is still shot at.
  const engine::Vec3 chest = feet + engine::Vec3(0, 1.0f, 0);
  int n = 0;
  for (const engine::Vec3& e : enemyFeet) {
    if (engine::math::Distance(e, feet) > kThreatRange) continue;
    const engine::Vec3 theirs = e + engine::Vec3(0, kEnemyEyeHeight, 0);
    if (ClearLine(theirs, eye) || ClearLine(theirs, chest)) ++n;
  }
  return n;
}

bool Hidden(engine::Vec3 feet, const std::vector<engine::Vec3>& enemyFeet) { return Watchers(feet, enemyFeet) == 0; }

std::optional<engine::Vec3> FindCover(engine::World& world, engine::Vec3 from,
                                      const std::vector<engine::Vec3>& enemyFeet) {
  auto* nav = world.GetSystem<engine::NavMeshSystem>();
  if (!nav || !nav->hasNavMesh()) return std::nullopt;
  // Only a spot seen by fewer soldiers than where the bot stands is worth the walk;
  // among those, the fewest watchers first, then the shortest walk.
  int bestWatchers = Watchers(from, enemyFeet);
  if (bestWatchers == 0) return from;
  std::optional<engine::Vec3> best;
  float bestWalk = std::numeric_limits<float>::infinity();
  engine::NavMeshPath path;
  // Rings round the bot, the near ones first. A walk much longer than its ring is a
  // detour round a wall (out through the gate to the far side of the perimeter, say),
  // made in the open under fire: such a spot is no cover.
  for (float ring : kCoverRings) {
    if (bestWatchers == 0 && ring > bestWalk) break;  // no farther ring can beat a hidden spot already found
    for (int k = 0; k < kCoverDirections; ++k) {
      const float a = static_cast<float>(k) * (2.f * 3.14159265f / static_cast<float>(kCoverDirections));
      engine::NavMeshHit hit;
      if (!nav->SamplePosition(from + engine::Vec3(std::sin(a) * ring, 0, std::cos(a) * ring), hit, 2.f)) continue;
      // The same floor, not a roof the player cannot climb to.
      if (std::fabs(hit.position.y - from.y) > 0.6f) continue;
      const int watchers = Watchers(hit.position, enemyFeet);
      if (watchers > bestWatchers || (watchers == bestWatchers && !best)) continue;
      if (!nav->CalculatePath(from, hit.position, path) || path.status != engine::NavMeshPathStatus::Complete) continue;
      const float walk = path.Length();
      if (walk > MaxCoverWalk(engine::math::Distance(from, hit.position))) continue;
      const bool better = best ? (watchers < bestWatchers || (watchers == bestWatchers && walk < bestWalk))
                               : watchers < bestWatchers;
      if (better) {
        bestWatchers = watchers;
        bestWalk = walk;
        best = hit.position;
      }
    }
  }
  return best;
}

}  // namespace outpost::bot
