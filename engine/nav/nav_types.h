#pragma once
// Plain values shared by the navigation API: bake settings, input geometry, query
// results. No Recast/Detour type appears here.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace engine {

// How a level is turned into walkable polygons. Defaults suit a level of about
// 100 x 100 m walked by human-sized soldiers; the agent values are the ones the mesh
// is carved for (walls are kept agentRadius away, gaps lower than agentHeight closed).
struct NavBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;   // highest step walked up
  float agentMaxSlope = 45.f;   // degrees
  // Voxel size. cellSize trades bake time and memory (a 100 m level is 500 x 500 cells
  // at 0.2) against how closely the mesh hugs corners.
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  float maxEdgeLength = 12.f;          // metres; long border edges are split
  float maxSimplificationError = 1.3f; // cells a border may stray from the voxels
  float minRegionSize = 8.f;           // cells per side: smaller islands are dropped
  float mergeRegionSize = 20.f;        // cells per side: smaller regions merge
  float detailSampleDistance = 6.f;    // cells between height samples
  float detailSampleMaxError = 1.f;    // cell heights the surface may stray
};

// Triangle soup in world space. Triangles are wound so that cross(b - a, c - a)
// points out of the solid: clockwise seen from outside in the engine's left-handed
// frame, the same winding the renderer treats as front-facing. A floor's top is
// therefore wound clockwise seen from above.
struct NavGeometry {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle

  // An axis-aligned box: all six faces, outward winding.
  void AddBox(Vec3 center, Vec3 size);
  // A box turned by `rotation` about its centre.
  void AddBox(Vec3 center, Vec3 size, Quat rotation);
  // One upward-facing quad (a floor or a ramp) through four corners given in order
  // around its edge; the winding is fixed up so that it faces up.
  void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
  void Append(const NavGeometry& other);
  size_t triangleCount() const { return indices.size() / 3; }
};

enum class NavMeshPathStatus : uint8_t {
  Complete,  // reaches the requested destination
  Partial,   // ends at the reachable point nearest to it
  Invalid,   // no path at all (start off the mesh, no mesh, bad input)
};

const char* ToString(NavMeshPathStatus status);

struct NavMeshPath {
  std::vector<Vec3> corners;  // start, turning points, end
  NavMeshPathStatus status = NavMeshPathStatus::Invalid;
  void Clear() {
    corners.clear();
    status = NavMeshPathStatus::Invalid;
  }
  // Sum of the corner-to-corner segments; 0 for fewer than two corners.
  float Length() const;
};

struct NavMeshHit {
  Vec3 position{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;
  bool hit = false;
};

// What a cached bake did, for logs and tests.
struct NavBakeReport {
  bool ok = false;              // a mesh came out
  bool fromCache = false;       // read from the cache instead of baked
  bool cacheWritten = false;
  bool recoveredCorrupt = false;  // a bad cache file was moved aside and rebaked
  uint64_t key = 0;             // hash of geometry + settings
  std::string cachePath;
  int polygonCount = 0;
  double milliseconds = 0;      // whole call, cache read or bake
};

}  // namespace engine
