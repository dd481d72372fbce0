/*
 * Finds a place on the navigation mesh where obstacles break the line from a threat's eye.
 * FindCover takes the mesh points that Candidates has sorted by ground distance, rates them in
 * that order with TestWithClearance, and returns the first that is hidden and has a complete,
 * short enough path. TestWithClearance runs Test on the point and its neighbours; Test casts the
 * rays and leaves it to IsShelter which hits count. The methods are const and keep nothing between
 * calls.
 */
#include "ai/awareness/ai_cover_finder.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::AIModules::Awareness {

using engine::Vec3;

namespace {
// Points per ring at most: a wide search stays affordable.
constexpr int kMaxRingPoints = 64;
// Corners per obstacle side at most, for the same reason.
constexpr int kMaxSidePoints = 24;

float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool Positive(float v) { return std::isfinite(v) && v > 0.f; }

// Whether the collider is something that could hide someone.
bool IsShelter(const engine::Collider* c, const engine::Transform* threat, const engine::Transform* self) {
  if (!c || c->isTrigger()) return false;
  const engine::Transform* t = c->transform();
  if ((threat && t->IsChildOf(threat)) || (self && t->IsChildOf(self))) return false;
  if (c->shapeType() == engine::ColliderShape::Controller) return false;
  // A collider with no body or a kinematic one passes; one that physics moves could roll away and
  // leave the point open.
  if (const engine::Rigidbody* b = c->attachedRigidbody(); b && !b->isKinematic()) return false;
  return c->GetComponentInParent<engine::NavMeshAgent>() == nullptr;
}
}  // namespace

Shelter AICoverFinder::Test(Vec3 threatEye, Vec3 point, const engine::Transform* threat,
                            const engine::Transform* self) const {
  if (!engine::math::IsFinite(threatEye) || !engine::math::IsFinite(point)) return Shelter::None;
  auto blocked = [&](float height) {
    const Vec3 end = point + Vec3(0, height, 0);
    const Vec3 line = end - threatEye;
    const float length = engine::math::Magnitude(line);
    // With the eye right at the tested spot there is no direction to cast along, and the division
    // below needs a length; the spot counts as seen.
    if (length < engine::math::kDirectionEpsilon) return false;
    // Every hit on the line is looked at, so a character standing in front of a wall does not hide
    // the wall from the test. The ray ends at the point: what lies beyond it gives no cover.
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(threatEye, line / length, length, obstacleLayer))
      if (IsShelter(hit.collider, threat, self)) return true;
    return false;
  };
  // Standing goes first as the better result; the crouched line is only cast when the standing one
  // is open.
  if (blocked(std::isfinite(standingHeight) ? standingHeight : 0.f)) return Shelter::Standing;
  if (allowCrouching && blocked(std::isfinite(crouchedHeight) ? crouchedHeight : 0.f)) return Shelter::Crouched;
  return Shelter::None;
}

Shelter AICoverFinder::TestWithClearance(Vec3 threatEye, Vec3 point, Vec3 from, const engine::Transform* threat,
                                         const engine::Transform* self) const {
  Shelter worst = Test(threatEye, point, threat, self);
  if (worst == Shelter::None || !Positive(clearance)) return worst;
  Vec3 sight = point - threatEye;
  sight.y = 0;
  Vec3 back = from - point;
  back.y = 0;
  // A quarter turn of the flat sight line: sight (0, 0, 10) gives (1, 0, 0). An eye straight above
  // the point leaves no flat direction, so the right axis stands in.
  const Vec3 across = engine::math::SafeNormalize(Vec3(sight.z, 0, -sight.x), engine::axis::Right);
  Vec3 around[3] = {point + across * clearance, point - across * clearance, point};
  // The step back never goes past where the enemy comes from: with clearance 0.5 and only 0.2 m to
  // go, it is 0.2 m. Without a usable direction the third entry stays the point itself.
  if (engine::math::Magnitude(back) > engine::math::kDirectionEpsilon)
    around[2] = point + engine::math::SafeNormalize(back, across) * std::min(clearance, engine::math::Magnitude(back));
  for (const Vec3& p : around) {
    // std::min gives the worse shelter only because the enum rises from None through Crouched to
    // Standing; keep that order.
    worst = std::min(worst, Test(threatEye, p, threat, self));
    if (worst == Shelter::None) break;
  }
  return worst;
}

std::vector<CoverPoint> AICoverFinder::Candidates(engine::World& world, Vec3 threatEye, Vec3 from,
                                                  const engine::Transform* threat,
                                                  const engine::Transform* self) const {
  std::vector<CoverPoint> out;
  engine::NavMeshSystem* nav = world.GetSystem<engine::NavMeshSystem>();
  if (!nav || !nav->hasNavMesh() || !engine::math::IsFinite(threatEye) || !engine::math::IsFinite(from) ||
      !Positive(searchRadius) || !Positive(spacing))
    return out;
  // The floor bounds the ring loop below: a tiny spacing would otherwise lay a huge number of
  // rings.
  const float step = std::max(spacing, 0.1f);
  const float margin = std::isfinite(obstacleMargin) ? std::max(obstacleMargin, 0.f) : 0.f;
  std::vector<Vec3> raw;

  // Round the obstacles near the enemy: their footprint grown by the margin, walked
  // side by side.
  for (engine::Collider* c : engine::Physics::OverlapSphere(from, searchRadius, obstacleLayer)) {
    if (!IsShelter(c, threat, self)) continue;
    const engine::Bounds b = c->bounds();
    const float hx = b.extents.x + margin, hz = b.extents.z + margin;
    const Vec3 corners[4] = {{b.center.x - hx, from.y, b.center.z - hz}, {b.center.x + hx, from.y, b.center.z - hz},
                             {b.center.x + hx, from.y, b.center.z + hz}, {b.center.x - hx, from.y, b.center.z + hz}};
    for (int side = 0; side < 4; ++side) {
      const Vec3 a = corners[side], e = corners[(side + 1) % 4];
      // A box 2 m wide with a margin of 0.9 has a side of 3.8 m; at step 1 that makes 4 points,
      // 0.95 m apart. The far corner is left out here, since the next side starts on it.
      const int n = std::clamp(static_cast<int>(std::ceil(Flat(a, e) / step)), 1, kMaxSidePoints);
      for (int i = 0; i < n; ++i) raw.push_back(a + (e - a) * (static_cast<float>(i) / static_cast<float>(n)));
    }
  }
  // Rings round the enemy, for walls too large to be told apart from the floor.
  for (float r = step; r <= searchRadius + 1e-3f; r += step) {
    // At step 1 the ring of radius 1 needs 7 points and is raised to 8; the ring of radius 15
    // needs 95 and is cut to 64, so wide rings are sparser than the step.
    const int n = std::clamp(static_cast<int>(std::ceil(2.f * engine::math::kPi * r / step)), 8, kMaxRingPoints);
    for (int i = 0; i < n; ++i) {
      const float a = 2.f * engine::math::kPi * static_cast<float>(i) / static_cast<float>(n);
      raw.push_back(from + Vec3(std::cos(a) * r, 0, std::sin(a) * r));
    }
  }

  const float sample = Positive(navSampleDistance) ? navSampleDistance : step;
  const float nearest = std::isfinite(minThreatDistance) ? minThreatDistance : 0.f;
  for (const Vec3& p : raw) {
    engine::NavMeshHit hit;
    if (!nav->SamplePosition(p, hit, sample) || !hit.hit) continue;
    // Measured again from the mesh position, because sampling may have moved the point out of the
    // radius or too near the threat.
    const float d = Flat(hit.position, from);
    if (d > searchRadius || Flat(hit.position, threatEye) < nearest) continue;
    out.push_back({hit.position, Shelter::None, d});
  }
  // Stable, so at equal distance obstacle points stay ahead of ring points and the same input
  // gives the same order.
  std::stable_sort(out.begin(), out.end(), [](const CoverPoint& a, const CoverPoint& b) { return a.distance < b.distance; });
  return out;
}

std::optional<CoverPoint> AICoverFinder::FindCover(engine::World& world, Vec3 threatEye, Vec3 from,
                                                   const engine::Transform* threat,
                                                   const engine::Transform* self) const {
  engine::NavMeshSystem* nav = world.GetSystem<engine::NavMeshSystem>();
  if (!nav) return std::nullopt;
  for (CoverPoint c : Candidates(world, threatEye, from, threat, self)) {
    c.shelter = TestWithClearance(threatEye, c.position, from, threat, self);
    if (c.shelter == Shelter::None) continue;
    // Hidden but walled off (another room, the far side of a long wall) is no use.
    engine::NavMeshPath path;
    if (!nav->CalculatePath(from, c.position, path) || path.status != engine::NavMeshPathStatus::Complete) continue;
    // Bounds the detour: with a radius of 15 a walk of more than 30 m is refused, however near the
    // point is in a straight line.
    if (path.Length() > 2.f * searchRadius) continue;
    return c;
  }
  return std::nullopt;
}

}  // namespace VarnelFPSRuntime::AIModules::Awareness
