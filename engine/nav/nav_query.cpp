// Detour queries behind NavMesh:: and NavMeshSystem, and the crowd setup.
#include <DetourCommon.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/nav/nav_internal.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/scene/world.h"

namespace engine {
namespace nav {

// Queries call this before Detour sees the position. The log key holds only the caller's name and
// is shared with the float overload, so one query's bad positions and bad values count as the same
// message.
bool Finite(const Vec3& v, std::string_view where) {
  if (math::IsFinite(v)) return true;
  log::Once(LogLevel::Warning, std::string("nav-nonfinite-") + std::string(where),
            std::string("nav: ") + std::string(where) + " refused a non-finite position");
  return false;
}

bool Finite(float v, std::string_view where) {
  if (std::isfinite(v)) return true;
  log::Once(LogLevel::Warning, std::string("nav-nonfinite-") + std::string(where),
            std::string("nav: ") + std::string(where) + " refused a non-finite value");
  return false;
}

namespace {

constexpr int kQueryNodes = 2048;
// Room for the polygon chain of one path or ray. Detour keeps the front of a longer path, so its
// last polygon is not the goal and CalculatePath reports Partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// Far enough for any level, small enough that Detour's tile arithmetic stays exact.
constexpr float kSearchLimit = 1e5f;

float HorizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Detour takes its random source as a plain function with no user pointer, so the caller's
// generator reaches RandomUnit through here. It is per thread so that queries on different threads
// do not swap generators; null means the global one.
thread_local Random* tRandom = nullptr;
float RandomUnit() {
  const float v = (tRandom ? *tRandom : random::Global()).Value();
  // The fallback is the largest float below 1.
  return v < 1.f ? v : 0.99999994f;  // Detour wants [0, 1)
}

}  // namespace

Query::Query() = default;
Query::~Query() { Reset(); }

// The query goes before the mesh is released because it points into that mesh. Freeing a null
// query does nothing, so this also works on an empty or half-built Query.
void Query::Reset() {
  dtFreeNavMeshQuery(query_);
  query_ = nullptr;
  mesh_.reset();
}

// The old mesh is dropped first, so after any failure the Query is empty rather than still serving
// the previous mesh. A non-null query_ therefore implies a non-null mesh_, which is why the other
// methods test query_ alone before using mesh_.
bool Query::Init(NavMeshDataPtr mesh) {
  Reset();
  if (!mesh) return false;
  query_ = dtAllocNavMeshQuery();
  if (!query_ || dtStatusFailed(query_->init(mesh->impl().mesh, kQueryNodes))) {
    log::Error("nav: cannot set up mesh queries");
    Reset();
    return false;
  }
  filter_ = dtQueryFilter();
  filter_.setIncludeFlags(kWalkFlag);
  // Held until Reset, since query_ keeps a raw pointer into this mesh.
  mesh_ = std::move(mesh);
  return true;
}

// Half sizes of the box in which a position still counts as standing on the mesh. With radius 0.5,
// height 2 and cell size 0.2 this gives max(1.0, 0.8) = 1 sideways and 2 up and down; the
// four-cell floor matters for thin agents.
Vec3 Query::PlacementExtents(float radius, float height) const {
  const float cs = mesh_ ? mesh_->settings().cellSize : 0.2f;
  const float h = std::max(radius * 2.f, 4.f * cs);
  return {h, std::max(height, 1.f), h};
}

// Finds the walkable polygon closest to p within the box, and the point on it. Use ref and onMesh
// only when this returns true.
bool Query::Nearest(Vec3 p, Vec3 halfExtents, dtPolyRef& ref, Vec3& onMesh) {
  ref = 0;
  if (!query_) return false;
  // Detour visits every tile slot a query box spans, so a box reaching far past the
  // mesh costs time for nothing: search only the part of it over the mesh.
  const Vec3 meshMin = mesh_->boundsMin() - Vec3(1.f), meshMax = mesh_->boundsMax() + Vec3(1.f);
  // The mesh bounds are grown by 1 m before clipping. For a mesh spanning x 0 to 100, p.x = -3
  // with half size 5 gives -8..2, clipped to -1..2.
  const Vec3 lo = math::Max(p - halfExtents, meshMin), hi = math::Min(p + halfExtents, meshMax);
  // An inverted range on any axis means the box misses the grown bounds, so there is nothing to
  // search.
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
  // An unclipped box is still centred on p, so Detour's own nearest search fits. A clipped box has
  // another centre, and that search would measure from there; the path below gathers the polygons
  // and measures from p itself.
  if (lo == p - halfExtents && hi == p + halfExtents) {
    const dtStatus s = query_->findNearestPoly(F(p), F(halfExtents), &filter_, &ref, F(onMesh));
    return dtStatusSucceed(s) && ref != 0;
  }
  const Vec3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
  // Sized for the whole mesh so that no candidate is cut off, and never zero.
  std::vector<dtPolyRef> polys(static_cast<size_t>(std::max(mesh_->polygonCount(), 1)));
  int n = 0;
  if (dtStatusFailed(query_->queryPolygons(F(c), F(e), &filter_, polys.data(), &n, static_cast<int>(polys.size()))))
    return false;
  float best = INFINITY;
  for (int i = 0; i < n; ++i) {
    Vec3 q;
    if (dtStatusFailed(query_->closestPointOnPoly(polys[static_cast<size_t>(i)], F(p), F(q), nullptr))) continue;
    const float d = math::SqrMagnitude(q - p);
    if (d < best) {
      best = d;
      ref = polys[static_cast<size_t>(i)];
      onMesh = q;
    }
  }
  return ref != 0;
}

// Unlike a start point, a destination may lie far from the mesh. offMesh tells the caller that it
// had to be moved beyond the normal tolerance, 0.5 + 2 x 0.2 = 0.9 m sideways with default
// settings.
bool Query::NearestForDestination(Vec3 p, float verticalTolerance, dtPolyRef& ref, Vec3& onMesh, bool& offMesh) {
  offMesh = false;
  if (!query_) return false;
  const NavBuildSettings& s = mesh_->settings();
  // A point beside a wall lies in the band the bake keeps clear of the agent's
  // radius: that still counts as on the mesh.
  const float near = s.agentRadius + 2.f * s.cellSize;
  const float up = std::max(verticalTolerance, s.agentHeight);
  if (Nearest(p, {near, up, near}, ref, onMesh)) return true;
  offMesh = true;
  // Boxes grow in steps so that a near miss stays cheap; the first one that finds a polygon ends
  // the search.
  for (float reach : {4.f, 16.f, 64.f}) {
    if (Nearest(p, {reach, std::max(reach, up), reach}, ref, onMesh)) return true;
  }
  return Nearest(p, Vec3(kSearchLimit), ref, onMesh);  // the whole mesh
}

// Works in three stages: snap both ends to the mesh, find the chain of polygons between them, then
// pull a straight line through it to get corners. The path is cleared first, so every false return
// leaves it empty and Invalid.
bool Query::CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path) {
  path.Clear();
  if (!Finite(from, "CalculatePath") || !Finite(to, "CalculatePath")) return false;
  if (!query_) return false;
  const NavBuildSettings& s = mesh_->settings();
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 start, end;
  bool offMesh = false;
  if (!Nearest(from, PlacementExtents(s.agentRadius, s.agentHeight), startRef, start)) return false;
  if (!NearestForDestination(to, s.agentHeight, endRef, end, offMesh)) return false;

  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  const dtStatus st = query_->findPath(startRef, endRef, F(start), F(end), &filter_, polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  // Partial covers three cases: the destination was moved onto the mesh, the search could not
  // reach it, or the polygon chain did not fit the buffer.
  const bool partial = offMesh || dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;

  float corners[kMaxCorners * 3];
  int ncorners = 0;
  // Detour clamps the end to the last polygon of the chain, so a partial path stops there instead
  // of running on to the unreached goal.
  if (dtStatusFailed(query_->findStraightPath(F(start), F(end), polys, npolys, corners, nullptr, nullptr, &ncorners,
                                              kMaxCorners)) ||
      ncorners == 0)
    return false;
  path.corners.reserve(static_cast<size_t>(ncorners));
  for (int i = 0; i < ncorners; ++i) path.corners.push_back(V(&corners[i * 3]));
  path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
  return true;
}

bool Query::SamplePosition(Vec3 position, NavMeshHit& hit, float maxDistance) {
  hit = NavMeshHit{};
  if (!Finite(position, "SamplePosition")) return false;
  // An unlimited search is fine (the whole mesh); NaN or minus infinity is not.
  if (std::isnan(maxDistance) || maxDistance == -INFINITY) return Finite(NAN, "SamplePosition");
  // Zero is allowed and accepts only a point already on the mesh.
  if (maxDistance < 0 || !query_) return false;
  const float d = std::min(maxDistance, kSearchLimit);
  dtPolyRef ref = 0;
  Vec3 p;
  if (!Nearest(position, Vec3(d), ref, p)) return false;
  const float dist = math::Distance(position, p);
  // The search box reaches further at its corners than maxDistance. With a limit of 2, a point
  // offset by 1.9 in both x and z is inside the box but about 2.7 away, so it is rejected here.
  if (dist > maxDistance) return false;
  hit.position = p;
  hit.normal = axis::Up;
  hit.distance = dist;
  hit.hit = true;
  return true;
}

// Returns true when the way is blocked, false when it is clear or the query is refused. In the
// clear case hit.position still holds the end point, set to mesh height where possible.
bool Query::Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) {
  hit = NavMeshHit{};
  if (!Finite(from, "Raycast") || !Finite(to, "Raycast")) return false;
  if (!query_) return false;
  const NavBuildSettings& s = mesh_->settings();
  dtPolyRef startRef = 0;
  Vec3 start;
  if (!Nearest(from, PlacementExtents(s.agentRadius, s.agentHeight), startRef, start)) {
    // Off the mesh: blocked where it stands.
    hit.position = from;
    hit.hit = true;
    return true;
  }
  float t = 0;
  Vec3 normal{0.f};
  dtPolyRef visited[kMaxPathPolys];
  int nvisited = 0;
  const dtStatus st =
      query_->raycast(startRef, F(start), F(to), &filter_, &t, F(normal), visited, &nvisited, kMaxPathPolys);
  if (dtStatusFailed(st) || nvisited == 0) {
    hit.position = start;
    hit.hit = true;
    return true;
  }
  // Detour leaves t at a huge value when the ray reaches its end, so only t up to 1 is a wall. A
  // ray from x = 0 to x = 10 with t = 0.3 stops at x = 3.
  const bool blocked = t <= 1.f;
  Vec3 p = blocked ? start + (to - start) * t : to;
  float y = p.y;
  // The ray is walked in the horizontal plane, so the height comes from the last polygon visited.
  // If that fails, the straight-line height stays.
  if (dtStatusSucceed(query_->getPolyHeight(visited[nvisited - 1], F(p), &y))) p.y = y;
  hit.position = p;
  hit.normal = blocked ? normal : Vec3(0.f);
  // Measured from the snapped start, not from the position passed in.
  hit.distance = math::Distance(start, p);
  hit.hit = blocked;
  return blocked;
}

bool Query::FindClosestEdge(Vec3 position, NavMeshHit& hit) {
  hit = NavMeshHit{};
  if (!Finite(position, "FindClosestEdge")) return false;
  if (!query_) return false;
  const NavBuildSettings& s = mesh_->settings();
  dtPolyRef ref = 0;
  Vec3 p;
  if (!Nearest(position, PlacementExtents(s.agentRadius, s.agentHeight), ref, p)) return false;
  // The mesh diagonal plus a metre lets the search span the whole mesh from any point on it.
  const float reach = std::min(math::Distance(mesh_->boundsMin(), mesh_->boundsMax()) + 1.f, kSearchLimit);
  float dist = 0;
  Vec3 at, normal;
  if (dtStatusFailed(query_->findDistanceToWall(ref, F(p), reach, &filter_, &dist, F(at), F(normal)))) return false;
  hit.position = at;
  hit.normal = normal;
  hit.distance = dist;
  hit.hit = true;
  return true;
}

std::optional<Vec3> Query::RandomPointInCircle(Vec3 center, float radius, Random* rng) {
  if (!Finite(center, "RandomPointInCircle") || !Finite(radius, "RandomPointInCircle")) return std::nullopt;
  if (!query_) return std::nullopt;
  const NavBuildSettings& s = mesh_->settings();
  dtPolyRef ref = 0;
  Vec3 p;
  if (!Nearest(center, PlacementExtents(s.agentRadius, s.agentHeight), ref, p)) return std::nullopt;
  // A tiny or negative radius yields the snapped centre.
  if (!(radius > 1e-4f)) return p;
  tRandom = rng;
  // Detour picks a point in a random polygon the circle touches, which may lie
  // outside the circle itself: retry a few times, then settle for the centre.
  for (int attempt = 0; attempt < 8; ++attempt) {
    dtPolyRef r = 0;
    Vec3 q;
    if (dtStatusFailed(query_->findRandomPointAroundCircle(ref, F(p), radius, &filter_, RandomUnit, &r, F(q))))
      break;
    // Height is ignored, so a point on a slope is not refused for its climb.
    if (HorizontalDistance(q, p) <= radius) {
      tRandom = nullptr;
      return q;
    }
  }
  // A failed query and eight misses both end here. The pointer is cleared on this exit and the one
  // above so that it never outlives the caller's generator.
  tRandom = nullptr;
  return p;
}

// ------------------------------------------------------------------ crowd setup

void ConfigureCrowd(dtCrowd& crowd) {
  dtObstacleAvoidanceParams p;
  // Starts from the crowd's current slot 0 so that fields not set below keep their values; the
  // crowd must already be initialised.
  std::memcpy(&p, crowd.getObstacleAvoidanceParams(0), sizeof p);
  // Detour's "good" adaptive sampling: smooth avoidance at a modest cost.
  p.velBias = 0.5f;
  p.adaptiveDivs = 7;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 3;
  crowd.setObstacleAvoidanceParams(0, &p);
  // The same flag as the query filter, so agents and path queries agree on what is walkable.
  crowd.getEditableFilter(0)->setIncludeFlags(kWalkFlag);
}

void FillAgentParams(dtCrowdAgentParams& p, float radius, float height, float maxSpeed, float maxAcceleration) {
  std::memset(&p, 0, sizeof p);
  p.radius = radius;
  p.height = height;
  p.maxSpeed = maxSpeed;
  p.maxAcceleration = maxAcceleration;
  // Both ranges scale with the agent but have floors: radius 0.5 gives 6 and 15, while radius 0.1
  // gets 2 and 5 instead of 1.2 and 3.
  p.collisionQueryRange = std::max(radius * 12.f, 2.f);
  p.pathOptimizationRange = std::max(radius * 30.f, 5.f);
  p.separationWeight = 2.f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  // Slot 0 and filter 0 are the ones ConfigureCrowd sets up.
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
}

// Sums the path through the corners the crowd has already worked out. It holds only the next few,
// so the sum is the full remaining distance only when toEnd is set; with no corners it reports 0
// and toEnd true.
float CornerDistance(const dtCrowdAgent& ag, bool& toEnd) {
  if (ag.ncorners == 0) {
    toEnd = true;
    return 0.f;
  }
  float d = 0;
  const float* prev = ag.npos;
  for (int i = 0; i < ag.ncorners; ++i) {
    d += dtVdist(prev, &ag.cornerVerts[i * 3]);
    prev = &ag.cornerVerts[i * 3];
  }
  toEnd = (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
  return d;
}

float CorridorDistance(const dtCrowdAgent& ag, dtNavMeshQuery& query) {
  bool toEnd = false;
  const float quick = CornerDistance(ag, toEnd);
  if (toEnd) return quick;
  float corners[kMaxCorners * 3];
  int n = 0;
  // The known corners stop short of the target, so the agent's whole corridor is straightened
  // again. On failure the shorter sum is returned, which covers only the corners ahead.
  if (dtStatusFailed(query.findStraightPath(ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(),
                                            ag.corridor.getPathCount(), corners, nullptr, nullptr, &n,
                                            kMaxCorners)) ||
      n == 0)
    return quick;
  float d = 0;
  const float* prev = ag.npos;
  for (int i = 0; i < n; ++i) {
    d += dtVdist(prev, &corners[i * 3]);
    prev = &corners[i * 3];
  }
  return d;
}

}  // namespace nav

// ------------------------------------------------------------------ NavMesh:: facade

NavMeshSystem* NavMesh::CurrentSystem(std::string_view caller) {
  World* w = World::Current();
  NavMeshSystem* s = w ? w->GetSystem<NavMeshSystem>() : nullptr;
  // A missing world, system or mesh is treated alike, with a warning keyed by caller. The system
  // is looked up, never created here.
  if (!s || !s->hasNavMesh()) {
    log::Once(LogLevel::Warning, std::string("nav-no-mesh-") + std::string(caller),
              std::string("nav: ") + std::string(caller) + " called with no navigation mesh in the current world");
    return nullptr;
  }
  return s;
}

bool NavMesh::CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path) {
  // Cleared here as well because without a system the call never reaches the query, and the caller
  // would keep an old path.
  path.Clear();
  NavMeshSystem* s = CurrentSystem("CalculatePath");
  return s && s->CalculatePath(from, to, path);
}

bool NavMesh::SamplePosition(Vec3 position, NavMeshHit& hit, float maxDistance) {
  hit = NavMeshHit{};
  NavMeshSystem* s = CurrentSystem("SamplePosition");
  return s && s->SamplePosition(position, hit, maxDistance);
}

bool NavMesh::Raycast(Vec3 from, Vec3 to, NavMeshHit& hit) {
  hit = NavMeshHit{};
  NavMeshSystem* s = CurrentSystem("Raycast");
  return s && s->Raycast(from, to, hit);
}

bool NavMesh::FindClosestEdge(Vec3 position, NavMeshHit& hit) {
  hit = NavMeshHit{};
  NavMeshSystem* s = CurrentSystem("FindClosestEdge");
  return s && s->FindClosestEdge(position, hit);
}

std::optional<Vec3> NavMesh::RandomPointInCircle(Vec3 center, float radius, Random* rng) {
  NavMeshSystem* s = CurrentSystem("RandomPointInCircle");
  if (!s) return std::nullopt;
  return s->RandomPointInCircle(center, radius, rng);
}

}  // namespace engine
