#pragma once
// Baking a navigation mesh and asking it questions.
//
//   auto mesh = engine::NavMesh::BakeFromScene(world);   // bake or read the cache, install
//   engine::NavMeshPath path;
//   engine::NavMesh::CalculatePath(from, to, path);
//
// The query functions work on the current world's NavMeshSystem (see
// nav_mesh_system.h); the same queries exist as members there for code that holds a
// system. Every function is total: bad input (NaN, infinity) is refused with one log
// line and an empty result, never an exception.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/types.h"
#include "engine/nav/nav_types.h"
#include "engine/scene/layers.h"

namespace engine {

class World;
class Random;
class NavMeshSystem;

// One baked mesh, immutable once made and shareable between worlds.
class NavMeshData {
 public:
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  const NavBuildSettings& settings() const;
  uint64_t key() const;        // hash of the geometry and settings it was baked from
  int polygonCount() const;
  Vec3 boundsMin() const;
  Vec3 boundsMax() const;
  // The serialised mesh, as stored in the cache.
  const std::string& bytes() const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  friend struct NavMeshDataAccess;
  NavMeshData();
  std::unique_ptr<Impl> impl_;
};

using NavMeshDataPtr = std::shared_ptr<const NavMeshData>;

class NavMesh {
 public:
  NavMesh() = delete;

  // ---- baking ----
  // Recast over the triangles. Null (with one log line) for empty or bad geometry,
  // bad settings, or a level too big for one mesh at this cell size.
  static NavMeshDataPtr Bake(const NavGeometry& geometry, const NavBuildSettings& settings = {});
  // Bake, but first look in `cacheFolder` for `<key>.bin` baked from the same geometry
  // and settings. A bad cache file is moved aside (kept, not deleted) and rebaked.
  static NavMeshDataPtr BakeCached(const NavGeometry& geometry, const NavBuildSettings& settings,
                                   const std::string& cacheFolder, NavBakeReport* report = nullptr);
  // The static colliders of `world` (on layers in layerMask), cached under
  // <persistent data folder>/navcache, installed into the world's NavMeshSystem.
  // Scene builders call this once their level geometry exists.
  static NavMeshDataPtr BakeFromScene(World& world, const NavBuildSettings& settings = {},
                                      NavBakeReport* report = nullptr, uint32_t layerMask = kAllLayers);
  // Where BakeFromScene keeps its cache.
  static std::string CacheFolder();
  // The cache key of a bake, without baking.
  static uint64_t CacheKey(const NavGeometry& geometry, const NavBuildSettings& settings);

  // ---- queries on the current world's mesh ----
  // Corners from `from` to `to`. True when a complete or partial path was found. A
  // destination off the mesh gives a Partial path to the nearest reachable point.
  static bool CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path);
  // Nearest point on the mesh within maxDistance (an infinite maxDistance searches
  // the whole mesh).
  static bool SamplePosition(Vec3 position, NavMeshHit& hit, float maxDistance);
  // Walks the mesh surface from `from` towards `to`. True when an edge of the mesh
  // stops it (hit holds the point and the edge's normal); false when `to` is reached.
  static bool Raycast(Vec3 from, Vec3 to, NavMeshHit& hit);
  // Nearest mesh border to `position`.
  static bool FindClosestEdge(Vec3 position, NavMeshHit& hit);
  // A point of the mesh within `radius` (measured on the ground plane) of `center`,
  // reachable from it. Radius 0 gives the mesh point under `center`. Nullopt when
  // `center` is not on the mesh. Uses the global random stream unless given one.
  static std::optional<Vec3> RandomPointInCircle(Vec3 center, float radius, Random* rng = nullptr);

 private:
  static NavMeshSystem* CurrentSystem(std::string_view caller);
};

}  // namespace engine
