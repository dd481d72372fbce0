// Recast bake of one solo tile, the geometry helpers, and the NavMeshData shell.
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/base/log.h"
#include "engine/nav/nav_internal.h"

namespace engine {

// ------------------------------------------------------------------ geometry helpers

namespace {

// Appends triangle (a, b, c) wound so that its normal points along `outward`.
void AddTri(NavGeometry& g, int a, int b, int c, Vec3 outward) {
  // The sign of the dot product tells which way the given order faces; swapping b and c reverses
  // the normal. A zero-area triangle, or one lying along `outward`, gives 0 and keeps its order.
  const Vec3 n = math::Cross(g.vertices[b] - g.vertices[a], g.vertices[c] - g.vertices[a]);
  if (math::Dot(n, outward) < 0) std::swap(b, c);
  g.indices.insert(g.indices.end(), {a, b, c});
}

// Splits the quad along the a-c diagonal. The corners must run around the perimeter, in either
// direction; a crossed order would make the two triangles overlap instead of tiling the face.
void AddFace(NavGeometry& g, int a, int b, int c, int d, Vec3 outward) {
  AddTri(g, a, b, c, outward);
  AddTri(g, a, c, d, outward);
}

}  // namespace

void NavGeometry::AddBox(Vec3 center, Vec3 size) { AddBox(center, size, QuatIdentity()); }

// Appends 8 vertices and 12 triangles with outward normals. Corners are placed around the origin,
// rotated, then moved to `center`, so the box turns about its own middle.
void NavGeometry::AddBox(Vec3 center, Vec3 size, Quat rotation) {
  const Vec3 h = size * 0.5f;
  // Taken before the corners are pushed, so the faces refer to this box even when the geometry
  // already holds other shapes.
  const int base = static_cast<int>(vertices.size());
  // Corner i has x, y, z signs from bits 0, 1, 2.
  for (int i = 0; i < 8; ++i) {
    // For example i = 5 has bits 0 and 2 set, giving (+h.x, -h.y, +h.z).
    Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    vertices.push_back(center + rotation * local);
  }
  auto c = [&](int i) { return base + i; };
  // The box's own axes after rotation serve as the outward directions; world axes would wind the
  // faces of a turned box wrongly.
  const Vec3 ax = rotation * axis::Right, ay = rotation * axis::Up, az = rotation * axis::Forward;
  // Consecutive corners in these lists differ in one bit, which is what keeps them in perimeter
  // order. This face holds the corners with bit 0 clear, the -x side.
  AddFace(*this, c(0), c(2), c(6), c(4), -ax);
  AddFace(*this, c(1), c(3), c(7), c(5), ax);
  AddFace(*this, c(0), c(1), c(5), c(4), -ay);
  AddFace(*this, c(2), c(3), c(7), c(6), ay);
  AddFace(*this, c(0), c(1), c(3), c(2), -az);
  AddFace(*this, c(4), c(5), c(7), c(6), az);
}

// Wound to face up whichever way round the corners are given, because Recast judges walkability by
// the upward part of a triangle's normal.
void NavGeometry::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c, d});
  AddFace(*this, base, base + 1, base + 2, base + 3, axis::Up);
}

// The other geometry's indices count from its own first vertex, so they are shifted by the
// vertices already here: with 8 present, its index 0 becomes 8.
void NavGeometry::Append(const NavGeometry& other) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  indices.reserve(indices.size() + other.indices.size());
  for (int i : other.indices) indices.push_back(i + base);
}

const char* ToString(NavMeshPathStatus status) {
  switch (status) {
    case NavMeshPathStatus::Complete: return "Complete";
    case NavMeshPathStatus::Partial: return "Partial";
    case NavMeshPathStatus::Invalid: return "Invalid";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}

// Sums the straight segments between neighbouring corners; a path with no corner or a single one
// has length 0.
float NavMeshPath::Length() const {
  float sum = 0;
  for (size_t i = 1; i < corners.size(); ++i) sum += math::Distance(corners[i - 1], corners[i]);
  return sum;
}

// ------------------------------------------------------------------ NavMeshData

NavMeshData::NavMeshData() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is a complete type, as unique_ptr needs in order to delete it.
NavMeshData::~NavMeshData() = default;
const NavBuildSettings& NavMeshData::settings() const { return impl_->settings; }
uint64_t NavMeshData::key() const { return impl_->key; }
int NavMeshData::polygonCount() const { return impl_->polygonCount; }
Vec3 NavMeshData::boundsMin() const { return impl_->bmin; }
Vec3 NavMeshData::boundsMax() const { return impl_->bmax; }
const std::string& NavMeshData::bytes() const { return impl_->bytes; }

namespace {

// Byte size a tile with this header must have, laid out as dtCreateNavMeshData does.
size_t ExpectedTileSize(const dtMeshHeader& h) {
  // Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8.
  auto a4 = [](size_t x) { return (x + 3) & ~size_t(3); };
  // A negative count from a damaged header counts as 0; cast directly to size_t it would wrap to
  // an enormous size.
  auto n = [](int v) { return v < 0 ? size_t(0) : size_t(v); };
  // Sections are padded one by one, not just the total, because each begins on a 4-byte boundary
  // in the packed tile.
  return a4(sizeof(dtMeshHeader)) + a4(sizeof(float) * 3 * n(h.vertCount)) +
         a4(sizeof(dtPoly) * n(h.polyCount)) + a4(sizeof(dtLink) * n(h.maxLinkCount)) +
         a4(sizeof(dtPolyDetail) * n(h.detailMeshCount)) + a4(sizeof(float) * 3 * n(h.detailVertCount)) +
         a4(sizeof(unsigned char) * 4 * n(h.detailTriCount)) + a4(sizeof(dtBVNode) * n(h.bvNodeCount)) +
         a4(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
}

}  // namespace

// Turns a packed tile into a usable mesh, or returns null with the reason in `error` when that is
// given. Bake ends here too, so a fresh mesh passes the same checks as stored bytes.
std::shared_ptr<NavMeshData> NavMeshDataAccess::FromBytes(std::string bytes, const NavBuildSettings& settings,
                                                          uint64_t key, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<NavMeshData> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // Must come first: the header copy below reads this many bytes.
  if (bytes.size() < sizeof(dtMeshHeader)) return fail("too short for a tile");
  dtMeshHeader header;
  // Copied into a local header rather than cast in place, which avoids alignment trouble and keeps
  // the counts readable after `bytes` is moved away.
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.magic != DT_NAVMESH_MAGIC) return fail("not a Detour tile");
  if (header.version != DT_NAVMESH_VERSION) return fail("Detour tile of another version");
  // Detour finds the tile's sections from the header's counts, so a mismatch would send it outside
  // the buffer.
  if (ExpectedTileSize(header) != bytes.size()) return fail("tile size does not match its header");

  // Detour keeps (and frees) its own copy: the cached bytes stay untouched.
  auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(bytes.size()), DT_ALLOC_PERM));
  if (!copy) return fail("out of memory");
  std::memcpy(copy, bytes.data(), bytes.size());
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh) {
    // No mesh owns the copy yet, so it has to be freed by hand.
    dtFree(copy);
    return fail("out of memory");
  }
  // DT_TILE_FREE_DATA hands the copy to the mesh on success; from then on freeing the mesh frees
  // the tile as well.
  if (dtStatusFailed(mesh->init(copy, static_cast<int>(bytes.size()), DT_TILE_FREE_DATA))) {
    // A failed init never took ownership of the tile.
    dtFreeNavMesh(mesh);
    dtFree(copy);
    return fail("Detour refused the tile");
  }

  std::shared_ptr<NavMeshData> out(new NavMeshData());
  NavMeshData::Impl& d = *out->impl_;
  d.settings = settings;
  d.key = key;
  d.bytes = std::move(bytes);
  d.mesh = mesh;
  d.polygonCount = header.polyCount;
  d.bmin = nav::V(header.bmin);
  d.bmax = nav::V(header.bmax);
  return out;
}

// ------------------------------------------------------------------ bake

namespace {

// Passes Recast's error messages to the engine log as warnings and drops its progress and warning
// chatter. Bake itself logs an error naming the step that failed.
class RecastLog final : public rcContext {
 public:
  RecastLog() : rcContext(true) {}

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) log::Warning("nav: recast: " + std::string(msg, static_cast<size_t>(len)));
  }
};

// Adapts a Recast free function to unique_ptr, so that the early returns in Bake release the
// stages built so far.
template <class T, void (*Free)(T*)>
struct RcDeleter {
  void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using RcPtr = std::unique_ptr<T, RcDeleter<T, Free>>;

// Each refusal uses the comma operator: it stores the reason in `why`, then returns false.
bool SettingsOk(const NavBuildSettings& s, std::string& why) {
  const float all[] = {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                       s.maxEdgeLength, s.maxSimplificationError, s.minRegionSize, s.mergeRegionSize,
                       s.detailSampleDistance, s.detailSampleMaxError};
  // Has to precede the range checks: comparisons with NaN are false, so NaN would slip through
  // them.
  for (float v : all)
    if (!std::isfinite(v)) return why = "a non-finite setting", false;
  // Both sizes are divisors in Bake, so this also rules out division by zero.
  if (s.cellSize < 0.01f || s.cellHeight < 0.01f) return why = "cell size or height below 1 cm", false;
  // Radius and climb may be zero, meaning no wall margin and no step; height must be positive.
  if (s.agentRadius < 0 || s.agentHeight <= 0 || s.agentMaxClimb < 0) return why = "negative agent size", false;
  if (s.agentMaxSlope < 0 || s.agentMaxSlope >= 90) return why = "max slope outside [0, 90)", false;
  if (s.maxEdgeLength < 0 || s.maxSimplificationError < 0 || s.minRegionSize < 0 || s.mergeRegionSize < 0 ||
      s.detailSampleDistance < 0 || s.detailSampleMaxError < 0)
    return why = "a negative simplification setting", false;
  return true;
}

// Checks what Recast takes for granted, since it indexes the raw arrays without testing them.
bool GeometryOk(const NavGeometry& g, std::string& why) {
  if (g.vertices.empty() || g.indices.size() < 3) return why = "no triangles", false;
  if (g.indices.size() % 3 != 0) return why = "index count not a multiple of 3", false;
  for (const Vec3& v : g.vertices)
    if (!math::IsFinite(v)) return why = "a non-finite vertex", false;
  const int n = static_cast<int>(g.vertices.size());
  // Recast addresses vertex floats as index * 3 in an int, so the count must stay within a third
  // of the int range.
  if (g.vertices.size() > size_t(INT32_MAX / 3)) return why = "too many vertices", false;
  for (int i : g.indices)
    if (i < 0 || i >= n) return why = "an index out of range", false;
  return true;
}

// Largest grid one solo tile is baked on; past it the cell size must grow.
constexpr long long kMaxCells = 4096LL * 4096LL;

}  // namespace

// Runs Recast's stages in order: voxels, walkable filtering, regions, contours, polygons, height
// detail; then Detour packs the result into one tile. Returns null, after logging why, when input
// is refused, a stage fails or nothing is walkable.
NavMeshDataPtr NavMesh::Bake(const NavGeometry& geometry, const NavBuildSettings& s) {
  std::string why;
  if (!SettingsOk(s, why)) {
    log::Error("nav: bake refused: " + why);
    return nullptr;
  }
  if (!GeometryOk(geometry, why)) {
    log::Error("nav: bake refused: " + why);
    return nullptr;
  }

  RecastLog ctx;
  // Valid because GeometryOk has refused an empty vertex list.
  const float* verts = &geometry.vertices[0].x;
  static_assert(sizeof(Vec3) == 3 * sizeof(float), "Recast reads vertices as packed floats");
  const int nverts = static_cast<int>(geometry.vertices.size());
  const int* tris = geometry.indices.data();
  const int ntris = static_cast<int>(geometry.indices.size() / 3);

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Height rounds up and climb rounds down, both on the cautious side. With cells 0.3 high, a
  // height of 2 becomes 7 cells and a climb of 0.4 becomes 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  // Rounded up: an agent may end up a little further from walls, never closer.
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // The region settings are side lengths in cells while Recast wants areas: 8 becomes 64 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionSize * s.minRegionSize);
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionSize * s.mergeRegionSize);
  // Detour's own limit on vertices per polygon; it refuses to pack more.
  cfg.maxVertsPerPoly = 6;
  // The setting is in cells and Recast takes world units: 6 with a cell size of 0.3 gives 1.8.
  // Zero turns interior height sampling off.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  // The lower y bound is then replaced. With ground at y = 0 and cells 0.2 high it becomes -0.2 +
  // 0.002 = -0.198, so the ground falls inside the first cell, whose top is at 0.002.
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  // Recast gives a flat triangle a span at least one cell tall, so ground lying
  // exactly on a cell boundary comes out a whole cell up and agents hover 10 cm.
  // Laying the height grid on world multiples of the cell height, raised by a hair,
  // puts such ground (y = 0, whole-metre floors) exactly in place; other heights
  // stay within one cell, as before.
  cfg.bmin[1] = (std::floor(cfg.bmin[1] / cfg.ch) - 1.f) * cfg.ch + 0.01f * cfg.ch;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Recast stores span heights in a few bits, so the level's height in cells must fit, with 64
  // cells kept spare.
  if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch > RC_SPAN_MAX_HEIGHT - 64) {
    log::Error("nav: bake refused: level too tall for the cell height; raise cellHeight");
    return nullptr;
  }
  // Widened before multiplying, since the product of two ints could overflow. The limit is on
  // area: 8192 x 2048 still passes.
  if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells || cfg.width <= 0 || cfg.height <= 0) {
    log::Error("nav: bake refused: level of " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
               " cells is too big for one mesh; raise cellSize");
    return nullptr;
  }

  RcPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    log::Error("nav: bake failed: cannot create the height field");
    return nullptr;
  }
  // Starts out unwalkable because the marking call writes only the triangles that are flat enough.
  // Steep ones are still rasterised and so act as obstacles.
  std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid, cfg.walkableClimb)) {
    log::Error("nav: bake failed: rasterising the geometry");
    return nullptr;
  }
  // Order matters. This first pass makes low obstacles such as kerbs walkable when they rise no
  // more than the climb; run after the ledge filter, it could undo that filter's work. The last
  // pass removes spots with too little headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    log::Error("nav: bake failed: compacting the height field");
    return nullptr;
  }
  // The compact field replaces it; freeing it now lowers peak memory for the later stages.
  solid.reset();
  // Short-circuiting keeps the order: erosion first pulls the surface back from walls by the
  // agent's radius, and regions are then grown from the distance field. The border size is 0
  // because there are no neighbouring tiles.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    log::Error("nav: bake failed: building regions");
    return nullptr;
  }
  RcPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    log::Error("nav: bake failed: tracing contours");
    return nullptr;
  }
  RcPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
    log::Error("nav: bake failed: building polygons");
    return nullptr;
  }
  RcPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  // Reads the compact field again to recover surface heights that the flat polygons lose, so `chf`
  // has to live until here.
  if (!dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    log::Error("nav: bake failed: building the height detail");
    return nullptr;
  }
  // An empty result is a warning, not an error, and is caught here because Detour refuses to pack
  // zero polygons.
  if (pmesh->npolys == 0) {
    log::Warning("nav: bake found no walkable surface");
    return nullptr;
  }
  // Detour uses 16-bit vertex indices and would refuse this too, but without saying why.
  if (pmesh->nverts >= 0xffff) {
    log::Error("nav: bake failed: " + std::to_string(pmesh->nverts) +
               " vertices are too many for one mesh; raise cellSize");
    return nullptr;
  }
  // Detour's default query filter accepts a polygon only if it shares a flag bit with the filter,
  // so a polygon left at 0 is never walked on.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? nav::kWalkFlag : 0;

  // Zero-initialised, so fields not set below stay empty: no off-mesh connections, and tile
  // position 0, 0.
  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  // These three are in world units, taken from the settings rather than the rounded cell counts in
  // `cfg`.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  // The bounding-volume tree lets queries find nearby polygons without scanning the whole tile.
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size) || !data) {
    log::Error("nav: bake failed: Detour could not pack the mesh");
    return nullptr;
  }
  std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  // Detour allocated this buffer, so it goes back through dtFree, once the string holds its own
  // copy.
  dtFree(data);

  std::string error;
  auto out = NavMeshDataAccess::FromBytes(std::move(bytes), s, CacheKey(geometry, s), &error);
  if (!out) log::Error("nav: bake failed: " + error);
  return out;
}

}  // namespace engine
