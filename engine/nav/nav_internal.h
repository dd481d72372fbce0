#pragma once
// Private to engine/nav: the Detour side of the public types. Never include this
// from a public header.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"

namespace engine {

struct NavMeshData::Impl {
  NavBuildSettings settings;
  uint64_t key = 0;
  std::string bytes;          // serialised tile, as cached
  dtNavMesh* mesh = nullptr;  // owns its own copy of the tile
  int polygonCount = 0;
  Vec3 bmin{0.f}, bmax{0.f};
  ~Impl() { dtFreeNavMesh(mesh); }
};

struct NavMeshDataAccess {
  // A mesh from serialised tile bytes, or null with *error set when the bytes are
  // not a tile this build can use.
  static std::shared_ptr<NavMeshData> FromBytes(std::string bytes, const NavBuildSettings& settings,
                                                uint64_t key, std::string* error);
  static NavMeshData::Impl& Edit(NavMeshData& d) { return *d.impl_; }
};

struct NavAgentAccess {
  static NavAgentRuntime& Rt(NavMeshAgent& a) { return a.rt_; }
  static const NavAgentRuntime& Rt(const NavMeshAgent& a) { return a.rt_; }
};

namespace nav {

inline const float* F(const Vec3& v) { return &v.x; }
inline float* F(Vec3& v) { return &v.x; }
inline Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

// Logs one line per call site kind, the first time a non-finite value reaches it.
bool Finite(const Vec3& v, std::string_view where);
bool Finite(float v, std::string_view where);

// Polygon flag every walkable polygon carries (Detour's default filter skips polygons
// with no flags).
inline constexpr unsigned short kWalkFlag = 1;
// Arrival slack for a stopping distance of 0: closer than this counts as there.
inline constexpr float kArriveSlack = 0.02f;

// Detour queries on one mesh: the shared engine of NavMesh:: and the agents.
class Query {
 public:
  Query();
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  bool Init(NavMeshDataPtr mesh);
  void Reset();
  bool ready() const { return mesh_ != nullptr; }
  const NavMeshDataPtr& mesh() const { return mesh_; }
  dtNavMeshQuery* raw() { return query_; }
  const dtQueryFilter& filter() const { return filter_; }

  // Nearest polygon within a box around p.
  bool Nearest(Vec3 p, Vec3 halfExtents, dtPolyRef& ref, Vec3& onMesh);
  // Nearest polygon to a destination, searching wider and wider boxes up to the
  // whole mesh. `offMesh` tells whether the point had to move noticeably.
  bool NearestForDestination(Vec3 p, float verticalTolerance, dtPolyRef& ref, Vec3& onMesh, bool& offMesh);

  bool CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path);
  bool SamplePosition(Vec3 position, NavMeshHit& hit, float maxDistance);
  bool Raycast(Vec3 from, Vec3 to, NavMeshHit& hit);
  bool FindClosestEdge(Vec3 position, NavMeshHit& hit);
  std::optional<Vec3> RandomPointInCircle(Vec3 center, float radius, Random* rng);

  // Half extents for placing an agent standing at some point.
  Vec3 PlacementExtents(float radius, float height) const;

 private:
  NavMeshDataPtr mesh_;
  dtNavMeshQuery* query_ = nullptr;
  dtQueryFilter filter_;
};

// Crowd setup shared by the engine layer and the raw-Detour yardstick, so the
// benchmark compares like with like.
void ConfigureCrowd(dtCrowd& crowd);
void FillAgentParams(dtCrowdAgentParams& p, float radius, float height, float maxSpeed, float maxAcceleration);
// Length from `from` through the crowd agent's known corners; sets `toEnd` when the
// last corner is the end of its path (the length is then exact).
float CornerDistance(const dtCrowdAgent& ag, bool& toEnd);
// Exact remaining length of the agent's corridor, walking the whole straight path.
float CorridorDistance(const dtCrowdAgent& ag, dtNavMeshQuery& query);

}  // namespace nav
}  // namespace engine
