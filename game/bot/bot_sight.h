#pragma once
// What the bot can see, and where it can stand unseen: rays against the map alone, as
// the soldiers' own sight is blocked by the map and nothing else.
#include <optional>
#include <vector>

#include "engine/base/types.h"

namespace engine {
class World;
}

namespace outpost::bot {

// Eye heights over the feet: the soldiers look from here, the player from about here.
inline constexpr float kEnemyEyeHeight = 1.6f;
inline constexpr float kPlayerEyeHeight = 1.5f;
// Soldiers farther off than this are not minded when looking for cover.
inline constexpr float kThreatRange = 45.f;

// Distances from the bot at which cover is looked for, and directions on each.
inline constexpr float kCoverRings[] = {2.f, 3.5f, 5.f, 7.f, 9.f, 12.f};
inline constexpr int kCoverDirections = 24;
// The longest walk to a cover spot `straight` metres off that is still worth it.
inline constexpr float MaxCoverWalk(float straight) { return straight * 1.5f + 2.f; }

// True when nothing of the map stands between the two points.
bool ClearLine(engine::Vec3 from, engine::Vec3 to);

// How many soldiers of `enemyFeet` within kThreatRange of a player standing at `feet`
// can see his head or chest.
int Watchers(engine::Vec3 feet, const std::vector<engine::Vec3>& enemyFeet);

// True when a player standing at `feet` is out of the sight of every soldier of
// `enemyFeet` within kThreatRange.
bool Hidden(engine::Vec3 feet, const std::vector<engine::Vec3>& enemyFeet);

// The point of the navigation mesh near `from` seen by the fewest soldiers of
// `enemyFeet` (within kThreatRange of it), the shortest walk among equals: `from`
// itself when nobody sees it there; never a point no better hidden than `from`, nor one
// whose walk is a detour longer than MaxCoverWalk; nothing when no such point is found.
std::optional<engine::Vec3> FindCover(engine::World& world, engine::Vec3 from,
                                      const std::vector<engine::Vec3>& enemyFeet);

}  // namespace outpost::bot
