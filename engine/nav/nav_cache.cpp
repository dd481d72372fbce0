// The bake cache: <folder>/<key>.bin holds a baked tile keyed by a hash of the input
// geometry and settings, so a level loaded again skips Recast entirely.
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/nav/nav_internal.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/files.h"

namespace engine {
namespace {

// Bakes a navigation tile at most once per distinct input by hashing geometry and settings into a
// 64-bit FNV-1a key that names the cache file. BakeCached drives the rest: it screens the input,
// computes the key, passes a file it finds through ParseCacheFile and then
// NavMeshDataAccess::FromBytes, and moves the file aside and bakes afresh if either refuses it.
// MakeCacheFile and ParseCacheFile mirror each other around FileHeader, so a change to one needs
// the other. The same hash serves as key and as payload checksum.
struct Fnv64 {
  uint64_t h = 14695981039346656037ull;
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  // Hashes the raw memory of `v`, so T must have no padding bytes; the width of T also affects the
  // result.
  template <class T>
  void Pod(const T& v) { Add(&v, sizeof v); }
};

uint64_t HashBytes(std::string_view bytes) {
  Fnv64 f;
  f.Add(bytes.data(), bytes.size());
  return f.h;
}

// Bumped whenever the bake pipeline changes what it makes from the same input.
constexpr uint32_t kBakeRevision = 1;
constexpr char kMagic[8] = {'O', 'P', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFileFormat = 1;

// Written to disk as raw memory in native byte order. The fields add up to 8+4+4+8+8+8 = 40 bytes,
// so there is no padding with undefined content.
struct FileHeader {
  char magic[8];
  uint32_t format;
  uint32_t headerSize;
  uint64_t key;
  uint64_t payloadSize;
  uint64_t payloadHash;
};
static_assert(sizeof(FileHeader) == 40, "cache header layout is part of the file format");

// Zero-padded to 16 hex digits, so key 255 becomes 00000000000000ff.
std::string KeyName(uint64_t key) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, key);
  return buf;
}

// The tile bytes inside a cache file, or "" with `why` set.
std::string ParseCacheFile(const std::string& file, uint64_t key, std::string& why) {
  FileHeader h;
  // Must come first: the copy below reads a whole header, and the payload size check subtracts its
  // size. The comma expression sets `why`, then returns the empty string.
  if (file.size() < sizeof h) return why = "shorter than its header", std::string();
  std::memcpy(&h, file.data(), sizeof h);
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return why = "not a navigation cache file", std::string();
  if (h.format != kFileFormat || h.headerSize != sizeof h) return why = "unknown cache format", std::string();
  // The key is stored inside as well as in the name, so a file renamed to another key is still
  // refused.
  if (h.key != key) return why = "baked from other geometry", std::string();
  if (h.payloadSize != file.size() - sizeof h) return why = "truncated or padded", std::string();
  std::string payload = file.substr(sizeof h);
  if (HashBytes(payload) != h.payloadHash) return why = "checksum mismatch", std::string();
  return payload;
}

std::string MakeCacheFile(uint64_t key, const std::string& payload) {
  FileHeader h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.format = kFileFormat;
  h.headerSize = sizeof h;
  h.key = key;
  h.payloadSize = payload.size();
  h.payloadHash = HashBytes(payload);
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  out += payload;
  return out;
}

bool InputsUsable(const NavGeometry& g, const NavBuildSettings& s) {
  for (const Vec3& v : g.vertices)
    if (!math::IsFinite(v)) return false;
  const float all[] = {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight};
  for (float v : all)
    if (!std::isfinite(v)) return false;
  return !g.indices.empty();
}

}  // namespace

// Equal keys need the same bytes in the same order: reordering the triangles gives a new key,
// which costs only another bake.
uint64_t NavMesh::CacheKey(const NavGeometry& g, const NavBuildSettings& s) {
  Fnv64 f;
  f.Pod(kBakeRevision);
  // A tile is only readable by a build with the same Detour layout.
  f.Pod(static_cast<int32_t>(DT_NAVMESH_VERSION));
  f.Pod(static_cast<uint32_t>(sizeof(dtPoly)));
  f.Pod(static_cast<uint32_t>(sizeof(dtPolyRef)));
  // Gathered into one packed array so that only these values are hashed. A new setting that
  // affects the bake must be added here, or tiles baked with its old value would still match.
  const float fields[] = {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize,
                          s.cellHeight, s.maxEdgeLength, s.maxSimplificationError, s.minRegionSize,
                          s.mergeRegionSize, s.detailSampleDistance, s.detailSampleMaxError};
  f.Add(fields, sizeof fields);
  const uint64_t nv = g.vertices.size(), ni = g.indices.size();
  // Each count goes in before its array, so bytes cannot shift between vertices and indices and
  // still hash alike.
  f.Pod(nv);
  if (nv) f.Add(g.vertices.data(), nv * sizeof(Vec3));
  f.Pod(ni);
  if (ni) f.Add(g.indices.data(), ni * sizeof(int));
  return f.h;
}

std::string NavMesh::CacheFolder() { return PersistentDataPath() + "/navcache"; }

NavMeshDataPtr NavMesh::BakeCached(const NavGeometry& geometry, const NavBuildSettings& settings,
                                   const std::string& cacheFolder, NavBakeReport* report) {
  const auto t0 = std::chrono::steady_clock::now();
  NavBakeReport local;
  NavBakeReport& r = report ? *report : local;
  r = NavBakeReport{};
  // The returns below all go through this, so the report is filled on failure too, and the time
  // includes cache reads and writes.
  auto finish = [&](NavMeshDataPtr mesh) {
    r.ok = mesh != nullptr;
    r.polygonCount = mesh ? mesh->polygonCount() : 0;
    r.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return mesh;
  };

  // Bad input has nothing worth caching; Bake says what is wrong with it.
  if (!InputsUsable(geometry, settings)) return finish(Bake(geometry, settings));

  r.key = CacheKey(geometry, settings);
  std::error_code ec;
  std::filesystem::create_directories(cacheFolder, ec);
  if (ec) {
    log::Once(LogLevel::Warning, "nav-cache-folder",
              "nav: cannot create cache folder '" + cacheFolder + "' (" + ec.message() + "); baking without cache");
    return finish(Bake(geometry, settings));
  }
  r.cachePath = cacheFolder + "/" + KeyName(r.key) + ".bin";

  // With an error code, a failed lookup does not throw; it returns false and counts as a cache
  // miss.
  if (std::filesystem::exists(r.cachePath, ec)) {
    std::string why;
    if (auto file = ReadFile(r.cachePath)) {
      std::string payload = ParseCacheFile(*file, r.key, why);
      if (!payload.empty()) {
        auto mesh = NavMeshDataAccess::FromBytes(std::move(payload), settings, r.key, &why);
        if (mesh) {
          r.fromCache = true;
          return finish(mesh);
        }
      }
    } else {
      why = "unreadable";
    }
    // Kept aside for a look later, not deleted: a cache that goes bad is a bug to find.
    MoveAside(r.cachePath, "navigation cache " + why + "; rebaking");
    r.recoveredCorrupt = true;
  }

  NavMeshDataPtr mesh = Bake(geometry, settings);
  // A failed write only leaves cacheWritten false; the caller still gets the mesh.
  if (mesh) r.cacheWritten = AtomicWriteFile(r.cachePath, MakeCacheFile(r.key, mesh->bytes()));
  return finish(mesh);
}

}  // namespace engine
