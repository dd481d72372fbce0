/*
 * Turns recorded boxes into merged meshes whose vertex colours carry baked occlusion. Add only
 * stores pointers; Build does the work, reading each transform, finding the occluders near each
 * box, cutting its six faces into cells through AddFace and gathering them by material and ground
 * chunk. Bake runs Build twice, once textured and once flat, hangs both results under one root and
 * then forgets the boxes. CheapShadingSwitch shows one of the two sets from then on.
 */
#include "game/art/static_boxes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/base/mathx.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost::art {

using engine::Vec3;

// The matrix's first three columns are the cube's edges in world space, so a column's length is
// the box's size along that axis: a scale of 4 gives a half extent of 2.
OccluderBox BoxOf(const engine::GameObject& object) {
  const engine::Mat4 m = object.transform()->localToWorldMatrix();
  OccluderBox b;
  b.center = Vec3(m[3]);
  for (int i = 0; i < 3; ++i) {
    const Vec3 col(m[i]);
    const float len = engine::math::Magnitude(col);
    // A collapsed axis has no direction to normalise, so the world axis stands in and no division
    // by zero reaches the normals.
    b.axes[i] = len > 1e-6f ? col / len : Vec3(i == 0, i == 1, i == 2);
    b.half[i] = len * 0.5f;
  }
  return b;
}

// Null objects are dropped here because Build dereferences every stored pointer; the object must
// therefore stay alive until the last bake.
void StaticBoxBaker::Add(engine::GameObject* box, std::shared_ptr<engine::Material> material, bool occluder) {
  if (box) boxes_.push_back({box, std::move(material), occluder});
}

namespace {

struct Aabb {
  // Starts inside out, so the first point added becomes both corners.
  Vec3 min{1e30f}, max{-1e30f};
  void Add(Vec3 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  // Looks for an axis on which the gap exceeds `pad`; touching counts as overlap. With a pad of 2,
  // boxes 1.5 apart overlap and boxes 2.5 apart do not.
  bool Overlaps(const Aabb& o, float pad) const {
    for (int i = 0; i < 3; ++i)
      if (min[i] - pad > o.max[i] || o.min[i] - pad > max[i]) return false;
    return true;
  }
};

// Sums each turned half edge's reach along the world axes. Half extents of 2 and 1 turned 45
// degrees about Y reach 0.707 * 2 + 0.707 * 1, about 2.12, along X.
Aabb BoundsOf(const OccluderBox& b) {
  Aabb a;
  Vec3 ext(0);
  for (int i = 0; i < 3; ++i) ext += glm::abs(b.axes[i]) * b.half[i];
  a.min = b.center - ext;
  a.max = b.center + ext;
  return a;
}

// The four vertex arrays grow in step, one entry each per vertex, and `idx` points into them.
struct MeshData {
  std::vector<Vec3> p, n;
  std::vector<engine::Vec2> uv;
  std::vector<engine::Color> c;
  std::vector<uint32_t> idx;
};

// A face of box `b`: its normal along axis k (sign s), cut nu x nv.
void AddFace(MeshData& out, const OccluderBox& b, int k, float s, const std::vector<OccluderBox>& near,
             const BakeSettings& set, engine::Color tint) {
  // u and v along the face; on the sides v is the box's up axis, so tile patterns
  // with a direction (boards, streaks, seams) run level.
  int ua, va;
  if (k == 1) {
    ua = 0;
    va = 2;
  } else {
    ua = k == 0 ? 2 : 0;
    va = 1;
  }
  const Vec3 normal = b.axes[k] * s;
  const float su = b.half[ua] * 2.f, sv = b.half[va] * 2.f;
  // Tests the world normal, so on a turned box it is whichever face points within about 26 degrees
  // of straight down.
  const bool underside = normal.y < -0.9f;  // never in view but for a glimpse: no cells
  const float cell = std::max(set.cellMetres, 0.05f);
  const int cap = std::clamp(set.maxCells, 1, 1024);
  // The small subtraction stops rounding from adding a cell: 3.0001 m at 1.5 m stays 2 cells,
  // while 4 m gives 3. With a cap of 40, a 90 m face gets 2.25 m cells.
  const int nu = underside ? 1 : std::clamp(int(std::ceil(su / cell - 1e-3f)), 1, cap);
  const int nv = underside ? 1 : std::clamp(int(std::ceil(sv / cell - 1e-3f)), 1, cap);
  // The mesh may already hold other faces, so this face's indices start after them.
  const uint32_t base = uint32_t(out.p.size());
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      const float tu = float(i) / float(nu), tv = float(j) / float(nv);
      const Vec3 p = b.center + normal * b.half[k] + b.axes[ua] * ((tu - 0.5f) * su) + b.axes[va] * ((tv - 0.5f) * sv);
      const float ao = AmbientAccess(p, normal, near, -1, set.occlusion);
      // sRGB-encoded, so the renderer's step to linear light gives tint times ao.
      const float enc = std::pow(std::clamp(ao, 0.f, 1.f), 1.f / 2.2f);
      out.p.push_back(p);
      out.n.push_back(normal);
      out.uv.push_back({tu * su, tv * sv});
      // An access of 0.5 is stored as about 0.73.
      out.c.push_back(engine::Color(tint.r * enc, tint.g * enc, tint.b * enc, 1.f));
    }
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      // Each row holds nu + 1 vertices: with nu = 2, cell i = 1, j = 1 has corners base + 4, 5, 7
      // and 8.
      const uint32_t a = base + uint32_t(j * (nu + 1) + i), bb = a + 1, c = a + uint32_t(nu + 1), d = c + 1;
      for (auto tri : {std::array<uint32_t, 3>{a, bb, d}, std::array<uint32_t, 3>{a, d, c}}) {
        // Front faces wind so that their right-handed cross product points out.
        const Vec3 f = engine::math::Cross(out.p[tri[1]] - out.p[tri[0]], out.p[tri[2]] - out.p[tri[0]]);
        // Which way u, v and the normal turn differs with the axis, the sign and a mirrored scale,
        // so the winding is measured for each triangle.
        if (engine::math::Dot(f, normal) < 0) std::swap(tri[1], tri[2]);
        out.idx.insert(out.idx.end(), tri.begin(), tri.end());
      }
    }
}

}  // namespace

std::vector<StaticBoxBaker::BakedMesh> StaticBoxBaker::BakeMeshes(const BakeSettings& set) const {
  return Build(set, false);
}
std::vector<StaticBoxBaker::BakedMesh> StaticBoxBaker::BakeFlatMeshes(const BakeSettings& set) const {
  // Cells twice as wide: a software rasteriser pays for every vertex, and the cheapest
  // shading's occlusion can be that much softer.
  BakeSettings coarse = set;
  coarse.cellMetres = set.cellMetres * 2.f;
  // Halved too, or a long face already held by the cap would keep as many cells as in the textured
  // set.
  coarse.maxCells = std::max(1, set.maxCells / 2);
  return Build(coarse, true);
}

// Every call returns the same instance, and Build relies on that: it keys meshes by material
// address, so all flat boxes of a chunk merge.
const std::shared_ptr<engine::Material>& VertexColourMaterial() {
  static const std::shared_ptr<engine::Material> m = engine::Material::Create(engine::Color::White(), "vertex-colour");
  return m;
}

// `shown_` starts at -1, which matches neither state, so the first call always sets both objects;
// later calls act only when the quality changes.
void CheapShadingSwitch::Apply() {
  const int want = engine::QualitySettings::fastShading() ? 1 : 0;
  if (want == shown_) return;
  shown_ = want;
  if (auto* t = textured.get()) t->SetActive(want == 0);
  if (auto* f = flat.get()) f->SetActive(want == 1);
}

// `boxes`, `bounds` and `boxes_` share one index.
std::vector<StaticBoxBaker::BakedMesh> StaticBoxBaker::Build(const BakeSettings& set, bool flat) const {
  std::vector<OccluderBox> boxes;
  std::vector<Aabb> bounds;
  boxes.reserve(boxes_.size());
  for (const Box& b : boxes_) {
    boxes.push_back(BoxOf(*b.object));
    bounds.push_back(BoundsOf(boxes.back()));
  }
  // Boxes farther off than the occlusion radius are left out; an endless radius is searched to 2 m
  // only.
  const float pad = std::isfinite(set.occlusion.radius) ? std::max(set.occlusion.radius, 0.f) : 2.f;
  // Meshes in the order first met, so the result does not depend on addresses.
  using Key = std::tuple<const engine::Material*, int, int>;
  std::vector<Key> order;
  std::map<Key, MeshData> data;
  std::map<const engine::Material*, std::shared_ptr<engine::Material>> keep;
  std::vector<OccluderBox> near;
  const float chunk = std::isfinite(set.chunkMetres) ? std::clamp(set.chunkMetres, 1.f, 1e5f) : 48.f;
  auto chunkOf = [&](float v) {
    // The half-chunk shift centres chunk 0 on the origin: at 48 m, -24 up to 24 gives 0 and 30
    // gives 1. The clamp keeps the result within an int.
    const float c = std::floor((std::clamp(v, -1e6f, 1e6f) + chunk * 0.5f) / chunk);
    return int(c);
  };
  for (size_t i = 0; i < boxes_.size(); ++i) {
    std::shared_ptr<engine::Material> mat = boxes_[i].material ? boxes_[i].material : engine::Material::Default();
    const std::shared_ptr<engine::Material>& drawn = flat ? VertexColourMaterial() : mat;
    const Key key{drawn.get(), chunkOf(boxes[i].center.x), chunkOf(boxes[i].center.z)};
    // Must come before data[key], which creates the entry.
    if (!data.count(key)) order.push_back(key);
    keep[drawn.get()] = drawn;
    // The flat set's shared material is white, so the box's own colour has to go into the
    // vertices.
    const engine::Color tint = flat ? mat->color() : engine::Color::White();
    MeshData& md = data[key];
    near.clear();
    // Occluders count whatever their chunk or material, so shading carries across mesh borders.
    for (size_t j = 0; j < boxes_.size(); ++j)
      if (j != i && boxes_[j].occluder && bounds[i].Overlaps(bounds[j], pad)) near.push_back(boxes[j]);
    for (int k = 0; k < 3; ++k)
      for (float s : {-1.f, 1.f}) AddFace(md, boxes[i], k, s, near, set, tint);
  }
  std::vector<BakedMesh> out;
  for (const Key& key : order) {
    MeshData& md = data[key];
    const std::shared_ptr<engine::Material>& mat = keep[std::get<0>(key)];
    auto mesh = engine::Mesh::Create("baked " + mat->name());
    // The arrays can be moved out because each key stands in `order` once.
    mesh->SetVertices(std::move(md.p));
    mesh->SetNormals(std::move(md.n));
    mesh->SetUVs(std::move(md.uv));
    mesh->SetColors(std::move(md.c));
    mesh->SetTriangles(std::move(md.idx));
    out.push_back({mat, std::move(mesh)});
  }
  return out;
}

void StaticBoxBaker::Bake(engine::Transform* parent, const BakeSettings& s) {
  // The switch sits above both sets, so it keeps running whichever is hidden.
  engine::GameObject* root = engine::CreateGameObject("baked boxes", parent);
  engine::GameObject* textured = engine::CreateGameObject("baked", root->transform());
  for (BakedMesh& b : BakeMeshes(s)) {
    engine::GameObject* g = engine::CreateGameObject("baked " + b.material->name(), textured->transform());
    g->AddComponent<engine::MeshRenderer>(std::move(b.mesh), b.material);
  }
  engine::GameObject* flat = engine::CreateGameObject("baked flat", root->transform());
  for (BakedMesh& b : BakeFlatMeshes(s)) {
    engine::GameObject* g = engine::CreateGameObject("baked flat chunk", flat->transform());
    g->AddComponent<engine::MeshRenderer>(std::move(b.mesh), b.material);
    g->GetComponent<engine::MeshRenderer>()->SetCastShadows(false);  // the cheapest shading has none
  }
  auto* sw = root->AddComponent<CheapShadingSwitch>();
  sw->textured = engine::Ref<engine::GameObject>(textured);
  sw->flat = engine::Ref<engine::GameObject>(flat);
  // The set the quality in force wants from the first frame, before Start runs.
  const bool fast = engine::QualitySettings::fastShading();
  textured->SetActive(!fast);
  flat->SetActive(fast);
  // A second Bake would otherwise draw these boxes again.
  boxes_.clear();
}

}  // namespace outpost::art
