#pragma once
// Where to hide from a threat: the nearest point of the navigation mesh, within a
// search radius, that a sight line from the threat's eye cannot reach. Candidates are
// laid round the obstacles near the enemy (a margin off each side of their footprint)
// and on rings round the enemy itself, each put on the mesh; nearer ones are tried
// first. A point is cover when the line from the eye to it at standing height is
// blocked, or, when crouching is allowed, at crouched height (behind a crate).
//
// Only still things hide: characters (navigation agents, character controllers),
// bodies the physics moves, the threat and the enemy itself do not count.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/layers.h"

namespace engine {
class Transform;
class World;
}  // namespace engine

namespace VarnelFPSRuntime::AIModules::Awareness {

enum class Shelter : int32_t { None = 0, Crouched = 1, Standing = 2 };

struct CoverPoint {
  engine::Vec3 position{0, 0, 0};
  Shelter shelter = Shelter::None;  // Crouched: it must crouch there to be hidden
  float distance = 0;               // on the ground from where the search started
};

class AICoverFinder {
 public:
  float searchRadius = 15;      // metres on the ground from the enemy
  float spacing = 1;            // metres between candidates (rings, obstacle sides)
  float obstacleMargin = 0.9f;  // metres off an obstacle's side
  float standingHeight = 1.6f;  // of the hidden eyes above the point
  float crouchedHeight = 0.9f;
  bool allowCrouching = true;
  float minThreatDistance = 3;  // never hide right next to the threat
  float navSampleDistance = 1.5f;
  // Metres round a point that must be hidden too, across the line of sight both ways
  // and back towards where the enemy comes from: a body is wider than a point, and an
  // agent stops a little short of its goal. 0: the point alone.
  float clearance = 0;
  uint32_t obstacleLayer = engine::kDefaultRaycastLayers;

  // `threat` and `self` (either may be null) are left out of sight tests and
  // obstacles. Nullopt when no candidate is hidden and reachable, or the world has no
  // navigation mesh.
  std::optional<CoverPoint> FindCover(engine::World& world, engine::Vec3 threatEye, engine::Vec3 from,
                                      const engine::Transform* threat = nullptr,
                                      const engine::Transform* self = nullptr) const;

  // The candidates on the mesh within the search radius, nearest first.
  std::vector<CoverPoint> Candidates(engine::World& world, engine::Vec3 threatEye, engine::Vec3 from,
                                     const engine::Transform* threat = nullptr,
                                     const engine::Transform* self = nullptr) const;

  // How well `point` (on the ground) is hidden from the eye; with a clearance, the
  // worst of the point and its neighbours, the enemy coming from `from`.
  Shelter TestWithClearance(engine::Vec3 threatEye, engine::Vec3 point, engine::Vec3 from,
                            const engine::Transform* threat = nullptr, const engine::Transform* self = nullptr) const;
  // How well `point` (on the ground) is hidden from the eye.
  Shelter Test(engine::Vec3 threatEye, engine::Vec3 point, const engine::Transform* threat = nullptr,
               const engine::Transform* self = nullptr) const;
};

}  // namespace VarnelFPSRuntime::AIModules::Awareness
