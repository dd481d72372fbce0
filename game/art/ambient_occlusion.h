#pragma once
// How much of the sky a point of a map's surface sees past the boxes around it,
// worked out once when the map is built (the look of corners, of the foot of a wall
// and of the ground between crates). An estimate, not a ray trace: each nearby box
// darkens a point by how close it is, how squarely it faces the point's normal and how
// far it rises above the point's surface; the flat ground darkens the foot of
// everything standing on it. Smooth by construction: no noise, no banding.
#include <span>

#include "engine/base/types.h"

namespace outpost::art {

// A box in the world: centre, three unit axes and the half size along each.
struct OccluderBox {
  engine::Vec3 center{0};
  engine::Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  engine::Vec3 half{0.5f};

  engine::Vec3 ClosestPoint(engine::Vec3 p) const;
  // Farthest the box reaches along the unit direction `n`, measured from `p`.
  float ReachAlong(engine::Vec3 p, engine::Vec3 n) const;
};

struct OcclusionSettings {
  float radius = 2.0f;     // metres: boxes farther than this do not darken a point
  float darkest = 0.55f;   // the most a point is darkened (0.55: it keeps 45 % of its light)
  float groundY = 0.f;     // the open ground everything stands on
  bool ground = true;      // whether the ground darkens what stands on it
};

// 1 = open sky, lower = occluded; never below 1 - darkest. `skip` is the index of the
// box the point lies on (it does not hide its own faces), or -1. A non-finite point or
// normal reads as open (1).
float AmbientAccess(engine::Vec3 p, engine::Vec3 n, std::span<const OccluderBox> boxes, int skip,
                    const OcclusionSettings& s = {});

}  // namespace outpost::art
