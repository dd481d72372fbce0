/*
 * Holds triangle geometry on the CPU and generates the six built-in shapes. The setters replace
 * whole arrays and call Touch once the new data is in place. Vertices must go in before triangles,
 * because SetTriangles checks indices against the vertices present at that moment. Primitive picks
 * a Make function, which fills a Builder with corners and triangles in either winding; Finish
 * corrects the winding and moves the arrays into a Mesh, which is cached for later callers.
 */
#include "engine/render/mesh.h"

#include <array>
#include <cmath>
#include <mutex>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/render/gpu_resources.h"

namespace engine {

using render_detail::NextResourceId;

Mesh::Mesh() : Mesh("Mesh") {}
Mesh::Mesh(std::string name) : name_(std::move(name)), id_(NextResourceId()) {}
Mesh::~Mesh() { render_detail::NotifyReleased(render_detail::ResourceKind::Mesh, id_); }

std::shared_ptr<Mesh> Mesh::Create(std::string name) { return std::make_shared<Mesh>(std::move(name)); }

void Mesh::SetVertices(std::vector<Vec3> v) {
  // A bad point is moved to the origin, not removed, so the other vertices keep their index.
  for (auto& p : v)
    if (!math::IsFinite(p)) p = Vec3(0);
  positions_ = std::move(v);
  RecalculateBounds();
  Touch();
}
void Mesh::SetNormals(std::vector<Vec3> n) {
  normals_ = std::move(n);
  Touch();
}
void Mesh::SetUVs(std::vector<Vec2> uv) {
  uvs_ = std::move(uv);
  Touch();
}
void Mesh::SetColors(std::vector<Color> c) {
  for (Color& v : c)
    for (float* ch : {&v.r, &v.g, &v.b, &v.a})
      if (!std::isfinite(*ch)) *ch = 1.f;
  colors_ = std::move(c);
  Touch();
}
bool Mesh::SetTriangles(std::vector<uint32_t> idx) {
  if (idx.size() % 3 != 0) {
    log::Warning("Mesh '" + name_ + "': index count " + std::to_string(idx.size()) + " is not a multiple of 3");
    return false;
  }
  const size_t n = positions_.size();
  // The whole list is checked before anything is stored, so a refused call leaves the old
  // triangles in place. With 4 vertices, index 3 passes and 4 is refused.
  for (uint32_t i : idx) {
    if (i >= n) {
      log::Warning("Mesh '" + name_ + "': index " + std::to_string(i) + " is past the " + std::to_string(n) +
                   " vertices");
      return false;
    }
  }
  indices_ = std::move(idx);
  Touch();
  return true;
}

void Mesh::RecalculateNormals() {
  std::vector<Vec3> n(positions_.size(), Vec3(0));
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    const uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
    // Left unnormalised: its length is twice the triangle's area, so big faces pull a shared
    // normal more than small ones. Right-angled legs of 1 and 2 weigh 2, legs of 2 and 2 weigh 4.
    Vec3 f = math::Cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    n[a] += f;
    n[b] += f;
    n[c] += f;
  }
  // Vertices that no triangle uses, or whose faces cancel out, have a zero sum and need the upward
  // fallback.
  for (auto& v : n) v = math::SafeNormalize(v, axis::Up);
  normals_ = std::move(n);
  Touch();
}

void Mesh::RecalculateBounds() {
  if (positions_.empty()) {
    bounds_ = Bounds{};
    return;
  }
  Vec3 mn = positions_[0], mx = positions_[0];
  for (auto& p : positions_) {
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
  bounds_ = Bounds::FromMinMax(mn, mx);
}

void Mesh::Clear() {
  positions_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  indices_.clear();
  bounds_ = Bounds{};
  Touch();
}

// ---------------------------------------------------------------------------- shapes

namespace {

struct Builder {
  std::vector<Vec3> p, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> idx;
  uint32_t Add(Vec3 pos, Vec3 nrm, Vec2 t) {
    p.push_back(pos);
    n.push_back(nrm);
    uv.push_back(t);
    return static_cast<uint32_t>(p.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) { idx.insert(idx.end(), {a, b, c}); }
  // Front faces are those whose corner order, read as a right-handed cross product,
  // points along the outward normal (the GL device sets its front-face rule to match
  // the left-handed view). Rather than getting every generator's order right by hand,
  // fix each triangle against its vertex normals.
  void OrientToNormals() {
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
      Vec3 f = math::Cross(p[b] - p[a], p[c] - p[a]);
      Vec3 avg = n[a] + n[b] + n[c];
      // Swapping two corners reverses the winding without moving the triangle. It relies on
      // outward normals, so a generator must get those right.
      if (math::Dot(f, avg) < 0) std::swap(idx[t + 1], idx[t + 2]);
    }
  }
  std::shared_ptr<Mesh> Finish(const char* name) {
    OrientToNormals();
    auto m = Mesh::Create(name);
    // Positions go first, or SetTriangles would find no vertices and refuse the indices. The moves
    // empty the builder, so Finish must be the last call on it.
    m->SetVertices(std::move(p));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(idx));
    return m;
  }
};

std::shared_ptr<Mesh> MakeCube() {
  Builder b;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& nrm : normals) {
    // Two axes spanning the face.
    Vec3 u = std::abs(nrm.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    // For the +X face u is +Y and v is +Z, and corners 0 to 3 run round its edge. Faces share no
    // vertices, which keeps their normals flat: 24 vertices in all.
    Vec3 v = math::Cross(nrm, u);
    uint32_t base = 0;
    for (int k = 0; k < 4; ++k) {
      float su = (k == 1 || k == 2) ? 0.5f : -0.5f;
      float sv = (k >= 2) ? 0.5f : -0.5f;
      uint32_t i = b.Add(nrm * 0.5f + u * su + v * sv, nrm, Vec2(su + 0.5f, sv + 0.5f));
      if (k == 0) base = i;
    }
    b.Tri(base, base + 1, base + 2);
    b.Tri(base, base + 2, base + 3);
  }
  return b.Finish("Cube");
}

// Latitude-longitude sphere of radius r; with a nonzero `stretch` the two halves
// are pulled apart along Y by that much each (a capsule).
void AddRoundBody(Builder& b, float r, float stretch, int segments, int rings) {
  const uint32_t base = static_cast<uint32_t>(b.p.size());
  // rings+1 latitude rows; for a capsule the equator row is duplicated so each half
  // keeps its own positions.
  std::vector<float> lat;  // polar angle from the top
  for (int i = 0; i <= rings; ++i) {
    float a = math::kPi * float(i) / float(rings);
    lat.push_back(a);
    // With 16 rings this repeats row 8, giving 18 rows: 0 to 8 move up, 9 to 17 move down, and the
    // band between them becomes the straight side. The ring count must be even to have a row on
    // the equator.
    if (stretch > 0 && i == rings / 2) lat.push_back(a);
  }
  const int rows = static_cast<int>(lat.size());
  for (int i = 0; i < rows; ++i) {
    const float theta = lat[i];
    const bool upper = stretch > 0 ? (i <= rings / 2) : true;
    const float yOff = stretch > 0 ? (upper ? stretch : -stretch) : 0.f;
    // The last column lies on the first but has u = 1 instead of 0, so the texture does not run
    // backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      float phi = 2.f * math::kPi * float(s) / float(segments);
      Vec3 nrm(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      Vec3 pos = nrm * r + Vec3(0, yOff, 0);
      // A capsule takes v from height: with r and stretch 0.5, the top at y = 1 gives 1, the upper
      // equator row 0.75 and the lower 0.25.
      float vCoord = stretch > 0 ? (pos.y + stretch + r) / (2.f * (stretch + r)) : 1.f - float(i) / float(rings);
      b.Add(pos, nrm, Vec2(float(s) / float(segments), vCoord));
    }
  }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int i = 0; i + 1 < rows; ++i) {
    for (int s = 0; s < segments; ++s) {
      uint32_t a = base + uint32_t(i) * stride + uint32_t(s);
      uint32_t c = a + stride;
      b.Tri(a, c, a + 1);
      b.Tri(a + 1, c, c + 1);
    }
  }
}

std::shared_ptr<Mesh> MakeSphere() {
  Builder b;
  AddRoundBody(b, 0.5f, 0.f, 24, 16);
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> MakeCapsule() {
  Builder b;
  AddRoundBody(b, 0.5f, 0.5f, 24, 16);
  return b.Finish("Capsule");
}

std::shared_ptr<Mesh> MakeCylinder() {
  Builder b;
  const int seg = 32;
  const float r = 0.5f, h = 1.f;
  for (int s = 0; s <= seg; ++s) {
    float phi = 2.f * math::kPi * float(s) / float(seg);
    Vec3 nrm(std::cos(phi), 0, std::sin(phi));
    b.Add(nrm * r + Vec3(0, -h, 0), nrm, Vec2(float(s) / seg, 0));
    b.Add(nrm * r + Vec3(0, h, 0), nrm, Vec2(float(s) / seg, 1));
  }
  for (int s = 0; s < seg; ++s) {
    // Even indices are the bottom ring and odd ones the top, so each step round the side advances
    // by 2.
    uint32_t a = uint32_t(s) * 2;
    b.Tri(a, a + 1, a + 2);
    b.Tri(a + 2, a + 1, a + 3);
  }
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap ? h : -h;
    const Vec3 nrm(0, cap ? 1.f : -1.f, 0);
    // Caps need their own vertices, since the side's normals point outwards and these point along
    // Y.
    uint32_t centre = b.Add(Vec3(0, y, 0), nrm, Vec2(0.5f));
    uint32_t first = static_cast<uint32_t>(b.p.size());
    for (int s = 0; s <= seg; ++s) {
      float phi = 2.f * math::kPi * float(s) / float(seg);
      b.Add(Vec3(std::cos(phi) * r, y, std::sin(phi) * r), nrm,
            Vec2(0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)));
    }
    for (int s = 0; s < seg; ++s) b.Tri(centre, first + uint32_t(s), first + uint32_t(s) + 1);
  }
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> MakePlane() {
  Builder b;
  const int n = 10;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      b.Add(Vec3(-5.f + float(x), 0, -5.f + float(z)), axis::Up, Vec2(float(x) / n, float(z) / n));
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Rows hold 11 vertices, so the cell at x = 2, z = 1 starts at 13 and the corner one row on
      // is 24.
      uint32_t a = uint32_t(z * (n + 1) + x);
      b.Tri(a, a + uint32_t(n + 1), a + 1);
      b.Tri(a + 1, a + uint32_t(n + 1), a + uint32_t(n + 2));
    }
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> MakeQuad() {
  Builder b;
  const Vec3 nrm(0, 0, -1);
  b.Add({-0.5f, -0.5f, 0}, nrm, {0, 0});
  b.Add({0.5f, -0.5f, 0}, nrm, {1, 0});
  b.Add({0.5f, 0.5f, 0}, nrm, {1, 1});
  b.Add({-0.5f, 0.5f, 0}, nrm, {0, 1});
  // These corners wind towards +Z while the normal is -Z, so OrientToNormals turns 0, 1, 2 into 0,
  // 2, 1.
  b.Tri(0, 1, 2);
  b.Tri(0, 2, 3);
  return b.Finish("Quad");
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
  // Never freed: the shapes outlive every renderer, including static ones.
  static std::mutex m;
  static auto& cache = *new std::array<std::shared_ptr<Mesh>, 6>();
  // Held while building too, so two threads cannot make the same shape twice. The returned mesh is
  // the cached one, so edits reach all its users.
  std::lock_guard lock(m);
  const size_t i = static_cast<size_t>(type);
  if (i >= cache.size()) return nullptr;
  if (!cache[i]) {
    switch (type) {
      case PrimitiveType::Cube: cache[i] = MakeCube(); break;
      case PrimitiveType::Sphere: cache[i] = MakeSphere(); break;
      case PrimitiveType::Capsule: cache[i] = MakeCapsule(); break;
      case PrimitiveType::Cylinder: cache[i] = MakeCylinder(); break;
      case PrimitiveType::Plane: cache[i] = MakePlane(); break;
      case PrimitiveType::Quad: cache[i] = MakeQuad(); break;
    }
  }
  return cache[i];
}

}  // namespace engine
