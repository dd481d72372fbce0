// The bake cache: hits, misses, and recovery from bad files.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/engine/nav/nav_test_support.h"

namespace nav_test {
namespace {

using engine::NavBakeReport;
using engine::NavMesh;

// Exercises NavMesh::BakeCached against real files in temporary folders. A first bake writes an
// entry, a second one with equal input must load it back byte for byte, and changed input must get
// another key. The recovery test damages a good file in different ways and expects a rebake, with
// the damaged bytes set aside under another name. The helpers read, write, list and forge cache
// files, and the forging relies on the header offsets declared below them.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const std::string& path, const std::string& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // bytes are on disk before the next bake reads them.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  // Directory iteration has no specified order; sorting makes the list the same on every run.
  std::sort(out.begin(), out.end());
  return out;
}
// The cache file's payload checksum, so a test can forge a file whose checksum
// holds but whose contents are still wrong.
uint64_t Fnv64(std::string_view s) {
  uint64_t h = 14695981039346656037ull;
  // Iterating as unsigned char matters: a signed byte of 0x80 or more would be sign-extended and
  // change the upper bits of the hash.
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}
std::string FlipBit(std::string f, size_t at) {
  // An offset past the end leaves the bytes unchanged. XOR with 0x40 alters exactly one bit, the
  // smallest damage a check can be asked to notice.
  if (at < f.size()) f.replace(at, 1, 1, static_cast<char>(f[at] ^ 0x40));
  return f;
}
// Byte offsets in the cache file. The payload's size and hash take 8 bytes each, so the hash at 32
// ends where the payload begins at 40. These must follow the file format, or the forged file would
// be rejected for its header and not for its tile.
constexpr size_t kHeader = 40, kPayloadSizeAt = 24, kPayloadHashAt = 32, kKeyAt = 16;

TEST(NavCache, SecondBakeOfTheSameLevelIsACacheHit) {
  TempFolder tmp;
  const auto geometry = LevelGeometry();
  NavBakeReport first, second, other;
  auto a = NavMesh::BakeCached(geometry, {}, tmp.path(), &first);
  ASSERT_TRUE(a);
  EXPECT_TRUE(first.ok);
  EXPECT_FALSE(first.fromCache);
  EXPECT_TRUE(first.cacheWritten);
  EXPECT_TRUE(std::filesystem::exists(first.cachePath));
  EXPECT_EQ(first.key, NavMesh::CacheKey(geometry, {}));

  auto b = NavMesh::BakeCached(geometry, {}, tmp.path(), &second);
  ASSERT_TRUE(b);
  EXPECT_TRUE(second.fromCache);
  EXPECT_FALSE(second.cacheWritten);
  EXPECT_EQ(second.key, first.key);
  EXPECT_EQ(b->bytes(), a->bytes());
  EXPECT_EQ(b->polygonCount(), a->polygonCount());

  // The cached mesh answers like the baked one.
  LevelWorld lw;
  // LevelWorld installs the freshly baked mesh, so it is replaced here to make the loaded one
  // answer the query.
  lw.nav->SetNavMesh(b);
  engine::NavMeshPath path;
  ASSERT_TRUE(lw.nav->CalculatePath({0, 0, -5}, {0, 0, 5}, path));
  EXPECT_EQ(path.status, engine::NavMeshPathStatus::Complete);

  // Other settings or other geometry are other entries.
  engine::NavBuildSettings thin;
  thin.agentRadius = 0.3f;
  ASSERT_TRUE(NavMesh::BakeCached(geometry, thin, tmp.path(), &other));
  EXPECT_FALSE(other.fromCache);
  EXPECT_NE(other.key, first.key);
  auto moved = geometry;
  // A shift of 1 mm in one vertex must already change the key. Only the key is computed, nothing
  // is baked, so the folder still holds two entries: the default settings and the thin agent.
  moved.vertices[0].x += 0.001f;
  EXPECT_NE(NavMesh::CacheKey(moved, {}), first.key);
  EXPECT_EQ(FilesIn(tmp.path()).size(), 2u) << "no temp files left behind";
}

TEST(NavCache, BadCacheFileIsKeptAsideAndRebaked) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> spoil;
  };
  const Case cases[] = {
      {"empty", [](std::string) { return std::string(); }},
      {"cut short", [](std::string f) { return f.substr(0, f.size() / 2); }},
      {"padded", [](std::string f) { return f + "xx"; }},
      {"flipped payload byte", [](std::string f) { return FlipBit(f, f.size() / 2); }},
      {"not a cache file", [](std::string) { return std::string(200, 'z'); }},
      {"key of another level", [](std::string f) { return FlipBit(f, kKeyAt); }},
      {"intact checksum, broken tile", [](std::string f) {
         // A truncated tile with a header and checksum that agree with it.
         std::string payload = f.substr(kHeader, 100);
         uint64_t size = payload.size(), hash = Fnv64(payload);
         f.resize(kHeader);
         std::memcpy(&f[kPayloadSizeAt], &size, 8);
         std::memcpy(&f[kPayloadHashAt], &hash, 8);
         return f + payload;
       }},
  };
  const auto geometry = LevelGeometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    NavBakeReport r;
    ASSERT_TRUE(NavMesh::BakeCached(geometry, {}, tmp.path(), &r));
    // The untouched file serves as the reference for the rebake, which must give identical bytes.
    const std::string good = ReadAll(r.cachePath);
    const std::string bad = c.spoil(good);
    WriteAll(r.cachePath, bad);

    // Starts after the first bake, so the single line counted below belongs to the recovery.
    LogCapture logs;
    auto mesh = NavMesh::BakeCached(geometry, {}, tmp.path(), &r);
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(r.fromCache);
    EXPECT_TRUE(r.recoveredCorrupt);
    EXPECT_TRUE(r.cacheWritten);
    EXPECT_EQ(logs.Take().size(), 1u) << "one line for the recovery";
    EXPECT_EQ(ReadAll(r.cachePath), good) << "rebaked to the same bytes";

    // The bad file is kept for a look, never deleted.
    const auto files = FilesIn(tmp.path());
    ASSERT_EQ(files.size(), 2u);
    // Either name may sort first, so the marked one is looked up. If neither carries the mark,
    // files[1] is taken and the next check fails.
    const std::string aside = tmp.path() + "/" + (files[0].find(".corrupt-") != std::string::npos ? files[0] : files[1]);
    EXPECT_NE(aside.find(".corrupt-"), std::string::npos);
    EXPECT_EQ(ReadAll(aside), bad);

    NavBakeReport again;
    // A third bake has to hit, which shows that the rewritten entry can be loaded and not just
    // that it was written.
    ASSERT_TRUE(NavMesh::BakeCached(geometry, {}, tmp.path(), &again));
    EXPECT_TRUE(again.fromCache);
  }
}

TEST(NavCache, UnusableFolderStillBakes) {
  TempFolder tmp;
  // A regular file stands where a parent folder would be needed, so the cache folder cannot be
  // created, whatever rights the test runs with.
  const std::string blocker = tmp.path() + "/file";
  WriteAll(blocker, "not a folder");
  LogCapture logs;
  NavBakeReport r;
  EXPECT_TRUE(NavMesh::BakeCached(LevelGeometry(), {}, blocker + "/navcache", &r));
  // The cache is optional: failing to store the result leaves ok true and the mesh usable, and
  // shows in cacheWritten alone.
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.fromCache);
  EXPECT_FALSE(r.cacheWritten);
}

}  // namespace
}  // namespace nav_test
