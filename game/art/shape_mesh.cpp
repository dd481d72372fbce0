/*
 * Builds low-poly meshes from simple solids and hangs them in the scene, one mesh per material
 * slot. The solids append vertices and triangles to a ShapeMesh, mapping them into whatever
 * rectangle its uv holds at that moment. SlotShapes keeps one ShapeMesh per slot; its Build passes
 * them through Intern, which reuses an identical mesh made earlier, and adds a joined mesh for the
 * shadow. AttachSlotMeshes then makes a child object with a renderer for each result.
 */
#include "game/art/shape_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/base/mathx.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost::art {

using engine::Vec2;
using engine::Vec3;
namespace math = engine::math;

// Positions, normals and texture coordinates grow together, so one index serves all three;
// Intern's comparison relies on this too.
uint32_t ShapeMesh::Add(Vec3 p, Vec3 n, Vec2 t) {
  positions_.push_back(p);
  normals_.push_back(n);
  uvs_.push_back(t);
  return static_cast<uint32_t>(positions_.size() - 1);
}

// Front faces wind so that the right-handed cross of their edges points along the
// outward normal; each triangle is put right against its normals rather than by hand.
void ShapeMesh::Tri(uint32_t a, uint32_t b, uint32_t c) {
  // For example, corners (0,0,0), (1,0,0), (0,0,1) give the cross product (0,-1,0); with three
  // normals pointing up the dot product is -3, so b and c change places. The vertices must already
  // have been added with their final normals.
  const Vec3 f = math::Cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
  const Vec3 avg = normals_[a] + normals_[b] + normals_[c];
  if (math::Dot(f, avg) < 0) std::swap(b, c);
  indices_.insert(indices_.end(), {a, b, c});
}

// Corners go round the edge, with a at the rectangle's (0,0) and c at (1,1). Each quad adds four
// vertices of its own, so faces that meet keep separate normals and the edge between them stays
// sharp.
void ShapeMesh::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const uint32_t i0 = Add(a, n, uv.At(0, 0)), i1 = Add(b, n, uv.At(1, 0)), i2 = Add(c, n, uv.At(1, 1)),
                 i3 = Add(d, n, uv.At(0, 1));
  Tri(i0, i1, i2);
  Tri(i0, i2, i3);
}

ShapeMesh& ShapeMesh::Box(Vec3 pos, Vec3 size, Vec3 euler, const UvRect* front) {
  Wedge(pos, size, 0.f, 0.f, euler);
  if (front) {
    // Wedge lays the front face last: its four corners take the face's own rectangle.
    const size_t n = uvs_.size();
    // Same corner order as Quad's a, b, c, d. Only the texture coordinates change; the shape and
    // its normals stay as Wedge made them.
    uvs_[n - 4] = front->At(0, 0);
    uvs_[n - 3] = front->At(1, 0);
    uvs_[n - 2] = front->At(1, 1);
    uvs_[n - 1] = front->At(0, 1);
  }
  return *this;
}

// A box whose top shrinks evenly towards the middle: with size.x = 2 and taperX = 0.5 the bottom
// spans -1 to 1 and the top -0.5 to 0.5.
ShapeMesh& ShapeMesh::Wedge(Vec3 pos, Vec3 size, float taperX, float taperZ, Vec3 euler) {
  const engine::Quat q = math::Euler(euler);
  const Vec3 h = size * 0.5f;
  // The limit of 0.95 leaves at least a twentieth of the width, so the top face does not collapse
  // to a line.
  const float tx = 1.f - std::clamp(taperX, 0.f, 0.95f), tz = 1.f - std::clamp(taperZ, 0.f, 0.95f);
  // Corners: bottom ring then top ring, each -x-z, +x-z, +x+z, -x+z.
  Vec3 c[8];
  for (int k = 0; k < 4; ++k) {
    const float sx = (k == 1 || k == 2) ? 1.f : -1.f, sz = k >= 2 ? 1.f : -1.f;
    c[k] = Vec3(sx * h.x, -h.y, sz * h.z);
    c[k + 4] = Vec3(sx * h.x * tx, h.y, sz * h.z * tz);
  }
  // Turns about the box's own centre first, then moves it to pos.
  auto P = [&](int i) { return pos + q * c[i]; };
  auto face = [&](int a, int b, int cc, int d) {
    const Vec3 pa = P(a), pb = P(b), pc = P(cc), pd = P(d);
    // Taken from the edges rather than the axes, so the sides of a tapered box get their true
    // slanted normals. Up is the fallback for a face with no area.
    Vec3 n = math::SafeNormalize(math::Cross(pb - pa, pd - pa), Vec3(0, 1, 0));
    // Outward: away from the box's middle.
    if (math::Dot(n, (pa + pb + pc + pd) * 0.25f - pos) < 0) n = -n;
    Quad(pa, pb, pc, pd, n);
  };
  // The four sides name their two bottom corners first, so v runs upwards on each of them.
  face(0, 1, 5, 4);  // back (-Z)
  face(1, 2, 6, 5);  // right
  face(3, 0, 4, 7);  // left
  face(4, 5, 6, 7);  // top
  face(3, 2, 1, 0);  // bottom
  face(2, 3, 7, 6);  // front (+Z), last: Box may repaint it
  // Box's front rectangle runs left to right as seen from ahead (from +Z looking back,
  // +X is on the viewer's left), so the front quad starts at the +X bottom corner.
  return *this;
}

// The axis is local Y, turned by euler about the centre. Fewer than three sides are raised to
// three.
ShapeMesh& ShapeMesh::Cylinder(Vec3 pos, float radius, float length, Vec3 euler, int sides) {
  sides = std::max(sides, 3);
  const engine::Quat q = math::Euler(euler);
  const float hl = length * 0.5f;
  auto ring = [&](int s, float y) {
    const float a = 2.f * math::kPi * float(s) / float(sides);
    return Vec3(std::cos(a) * radius, y, std::sin(a) * radius);
  };
  for (int s = 0; s < sides; ++s) {
    // On the last side s + 1 equals sides and closes the circle. That corner is added again rather
    // than shared with the first side, because its u is 1 there and not 0.
    const Vec3 a = ring(s, -hl), b = ring(s + 1, -hl), c = ring(s + 1, hl), d = ring(s, hl);
    const Vec3 mid = (a + b) * 0.5f;
    // One normal per side, through the middle of its chord, gives flat facets.
    const Vec3 n = q * math::SafeNormalize(Vec3(mid.x, 0, mid.z), Vec3(1, 0, 0));
    const float u0 = float(s) / float(sides), u1 = float(s + 1) / float(sides);
    const uint32_t i0 = Add(pos + q * a, n, uv.At(u0, 0)), i1 = Add(pos + q * b, n, uv.At(u1, 0)),
                   i2 = Add(pos + q * c, n, uv.At(u1, 1)), i3 = Add(pos + q * d, n, uv.At(u0, 1));
    Tri(i0, i1, i2);
    Tri(i0, i2, i3);
  }
  // Both caps use the same corner order; Tri turns the winding to suit each normal.
  for (float y : {-hl, hl}) {
    const Vec3 n = q * Vec3(0, y > 0 ? 1.f : -1.f, 0);
    const uint32_t centre = Add(pos + q * Vec3(0, y, 0), n, uv.At(0.5f, 0.5f));
    for (int s = 0; s < sides; ++s) {
      const Vec3 a = ring(s, y), b = ring(s + 1, y);
      // Caps sample a single row through the middle of the rectangle: u goes from 0 at x = -radius
      // to 1 at x = +radius. The max guards against a zero radius.
      const uint32_t ia = Add(pos + q * a, n, uv.At(0.5f + 0.5f * a.x / std::max(radius, 1e-6f), 0.5f)),
                     ib = Add(pos + q * b, n, uv.At(0.5f + 0.5f * b.x / std::max(radius, 1e-6f), 0.5f));
      Tri(centre, ia, ib);
    }
  }
  return *this;
}

ShapeMesh& ShapeMesh::Ball(Vec3 pos, Vec3 size, Vec3 euler, int sides, int rings, bool upperHalfOnly) {
  sides = std::max(sides, 3);
  rings = std::max(rings, 2);
  const engine::Quat q = math::Euler(euler);
  const Vec3 r = size * 0.5f;
  // Integer division, so an odd ring count cuts the half above the equator: 5 rings keep 2 bands
  // and end at 72 degrees from the top, at about 0.31 of the half height.
  const int lastRing = upperHalfOnly ? rings / 2 : rings;
  // Ring 0 is the top pole and ring `rings` the bottom one, with r stretching the unit sphere
  // along each axis.
  auto at = [&](int ring, int s) {
    const float theta = math::kPi * float(ring) / float(rings);
    const float phi = 2.f * math::kPi * float(s) / float(sides);
    return Vec3(std::sin(theta) * std::cos(phi) * r.x, std::cos(theta) * r.y, std::sin(theta) * std::sin(phi) * r.z);
  };
  for (int i = 0; i < lastRing; ++i)
    for (int s = 0; s < sides; ++s) {
      const Vec3 a = at(i, s), b = at(i, s + 1), c = at(i + 1, s + 1), d = at(i + 1, s);
      // Flat: one normal a facet, from its corners (the ellipsoid's normal scaled back).
      const Vec3 mid = (a + b + c + d) * 0.25f;
      const Vec3 n = q * math::SafeNormalize(Vec3(mid.x / std::max(r.x * r.x, 1e-8f), mid.y / std::max(r.y * r.y, 1e-8f),
                                                  mid.z / std::max(r.z * r.z, 1e-8f)),
                                             Vec3(0, 1, 0));
      const float u0 = float(s) / float(sides), u1 = float(s + 1) / float(sides);
      // v is measured over the full ball, so an upper half of 6 rings uses only 1 down to 0.5 of
      // the rectangle.
      const float v0 = 1.f - float(i) / float(rings), v1 = 1.f - float(i + 1) / float(rings);
      const uint32_t i0 = Add(pos + q * a, n, uv.At(u0, v0)), i1 = Add(pos + q * b, n, uv.At(u1, v0)),
                     i2 = Add(pos + q * c, n, uv.At(u1, v1)), i3 = Add(pos + q * d, n, uv.At(u0, v1));
      // On the top band a and b are both the pole, so the triangle a, b, c would have no area and
      // is left out.
      if (i == 0) {
        Tri(i0, i2, i3);  // the pole's facets are triangles
      } else {
        Tri(i0, i1, i2);
        Tri(i0, i2, i3);
      }
    }
  if (upperHalfOnly) {
    const Vec3 n = q * Vec3(0, -1, 0);
    // The closing disc sits at the height of the last ring, which need not be the equator. All its
    // corners take the rectangle's middle, so it shows one flat colour.
    const uint32_t centre = Add(pos + q * Vec3(0, at(lastRing, 0).y, 0), n, uv.At(0.5f, 0.5f));
    for (int s = 0; s < sides; ++s) {
      const uint32_t ia = Add(pos + q * at(lastRing, s), n, uv.At(0.5f, 0.5f)),
                     ib = Add(pos + q * at(lastRing, s + 1), n, uv.At(0.5f, 0.5f));
      Tri(centre, ia, ib);
    }
  }
  return *this;
}

// The other mesh's indices count from its own first vertex, so they move up by the vertices
// already here: after one box of 24, its index 0 becomes 24. `other` must be a different mesh, as
// a vector cannot insert a range of itself.
void ShapeMesh::Append(const ShapeMesh& other) {
  const uint32_t base = static_cast<uint32_t>(positions_.size());
  positions_.insert(positions_.end(), other.positions_.begin(), other.positions_.end());
  normals_.insert(normals_.end(), other.normals_.begin(), other.normals_.end());
  uvs_.insert(uvs_.end(), other.uvs_.begin(), other.uvs_.end());
  for (uint32_t i : other.indices_) indices_.push_back(base + i);
}

std::shared_ptr<engine::Mesh> ShapeMesh::Build(std::string name) const {
  // No triangles gives null, which Intern passes on and SlotShapes::Build skips.
  if (indices_.empty()) return nullptr;
  auto m = engine::Mesh::Create(std::move(name));
  m->SetVertices(positions_);
  m->SetNormals(normals_);
  m->SetUVs(uvs_);
  m->SetTriangles(indices_);
  m->RecalculateBounds();
  return m;
}

// Counts the visible meshes only; the joined shadow mesh is left out.
int SlotMeshes::triangleCount() const {
  int n = 0;
  for (const auto& [slot, mesh] : meshes) n += mesh ? mesh->triangleCount() : 0;
  return n;
}

// Makes the slot on first use. The new rectangle applies to shapes added from now on; those
// already in the slot keep their coordinates.
ShapeMesh& SlotShapes::At(int slot, UvRect uv) {
  ShapeMesh& s = shapes_[slot];
  s.uv = uv;
  return s;
}

namespace {

// Meshes already built, by their contents: a part that comes out the same for two kinds
// of figure (or two sides of one) is one mesh, so it is one batch.
std::shared_ptr<engine::Mesh> Intern(const ShapeMesh& shapes, const std::string& name) {
  static std::mutex guard;
  static std::unordered_multimap<uint64_t, std::shared_ptr<engine::Mesh>> pool;
  auto m = shapes.Build(name);
  if (!m) return m;
  auto bytes = [](const auto& v) { return v.size() * sizeof(v[0]); };
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(m->vertices().data(), bytes(m->vertices()));
  mix(m->uv().data(), bytes(m->uv()));
  mix(m->triangles().data(), bytes(m->triangles()));
  // Building and hashing need no lock; only the search and insertion share the pool, and doing
  // both under one lock keeps two threads from adding the same mesh twice.
  const std::lock_guard<std::mutex> lock(guard);
  auto [from, to] = pool.equal_range(h);
  // An equal hash is only a hint, so the contents are compared in full. The match is by bytes, and
  // the mesh found keeps the name it was first built with. The vertex counts are checked first,
  // which also bounds the memcmp over the texture coordinates.
  for (auto it = from; it != to; ++it) {
    const engine::Mesh& o = *it->second;
    if (o.vertices().size() == m->vertices().size() && o.triangles() == m->triangles() &&
        std::memcmp(o.vertices().data(), m->vertices().data(), bytes(m->vertices())) == 0 &&
        std::memcmp(o.uv().data(), m->uv().data(), bytes(m->uv())) == 0)
      return it->second;
  }
  pool.emplace(h, m);
  return m;
}

}  // namespace

SlotMeshes SlotShapes::Build(const std::string& name) const {
  SlotMeshes out;
  ShapeMesh all;
  for (const auto& [slot, shapes] : shapes_) {
    if (auto mesh = Intern(shapes, name + "#" + std::to_string(slot))) out.meshes.emplace_back(slot, std::move(mesh));
    all.Append(shapes);
  }
  // With a single slot that mesh casts its own shadow; from two upwards one joined mesh casts for
  // all, saving a shadow draw per slot.
  if (out.meshes.size() > 1) out.shadow = Intern(all, name + "#shadow");
  return out;
}

// Returns the number of objects made: three slots give three visible children and one for the
// shadow, so 4. A null node gives 0, and an empty `material` leaves the renderers with a null one.
int AttachSlotMeshes(engine::Transform* node, const SlotMeshes& piece,
                     const std::function<std::shared_ptr<engine::Material>(int slot)>& material, const char* name) {
  if (!node) return 0;
  int hung = 0;
  engine::World& w = node->gameObject()->world();
  for (const auto& [slot, mesh] : piece.meshes) {
    engine::GameObject* g = w.CreateGameObject(name, node);
    // The visible parts cast only when there is no joined shadow mesh, otherwise the piece would
    // be drawn into the shadows twice.
    g->AddComponent<engine::MeshRenderer>(mesh, material ? material(slot) : nullptr)->SetCastShadows(!piece.shadow);
    ++hung;
  }
  if (piece.shadow && !piece.meshes.empty()) {
    engine::GameObject* g = w.CreateGameObject("Shadow", node);
    // Only its shadow is drawn, so the first slot's material stands for the whole piece.
    auto* r = g->AddComponent<engine::MeshRenderer>(piece.shadow, material ? material(piece.meshes.front().first) : nullptr);
    r->SetShadowsOnly(true);
    ++hung;
  }
  return hung;
}

// Sets the same flag on each renderer found, slot meshes and joined shadow meshes alike, whatever
// AttachSlotMeshes had chosen for them.
void SetCastShadowsBelow(engine::Transform* root, bool cast) {
  if (!root) return;
  for (auto* r : root->gameObject()->GetComponentsInChildren<engine::Renderer>(true)) r->SetCastShadows(cast);
}

}  // namespace outpost::art
