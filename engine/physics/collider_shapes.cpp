// Shape descriptions of the collider components: validation, local bounds, local
// triangles and closest points. Nothing here touches Bullet.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {

// The log key holds the reason but not the object, so colliders refused for the same reason share
// one key.
void Refuse(const Component* c, const char* what) {
  log::Once(LogLevel::Warning, std::string("physics-refused-") + what,
            std::string("physics: '") + (c ? c->name() : std::string("?")) + "': bad " + what + " refused");
}

// Corner i takes the maximum on x, y or z when bit 0, 1 or 2 of i is set: corner 5 is (mx.x, mn.y,
// mx.z). The face table depends on this numbering.
void AddBox(Vec3 mn, Vec3 mx, std::vector<Vec3>& v, std::vector<int>& idx) {
  const int base = static_cast<int>(v.size());
  for (int i = 0; i < 8; ++i)
    v.push_back({(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z});
  // Each face as two triangles, wound so (b-a)x(c-a) points outwards.
  static const int kFaces[6][4] = {
      {0, 4, 6, 2},  // -X
      {1, 3, 7, 5},  // +X
      {0, 1, 5, 4},  // -Y
      {2, 6, 7, 3},  // +Y
      {0, 2, 3, 1},  // -Z
      {4, 5, 7, 6},  // +Z
  };
  // A quad is cut along its first and third corners, so +Z becomes 4,5,7 and 4,7,6. Adding base
  // lets the box follow vertices already in the list.
  for (auto& f : kFaces) {
    idx.insert(idx.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
  }
}

// Latitude/longitude sphere split at the equator so a capsule can stretch it.
void AddRoundShape(Vec3 c, float r, int axis, float halfCyl, std::vector<Vec3>& v, std::vector<int>& idx) {
  // An even ring count puts ring kRings / 2 exactly on the equator, where the cylinder is
  // inserted. A sphere comes out as 42 vertices and 80 triangles, a capsule as 50 and 96.
  constexpr int kSeg = 8, kRings = 6;  // rings from pole to pole, even
  // Maps a position along the shape's axis plus two sideways offsets to xyz by cycling the
  // components: for axis 1 (Y) the offsets go to Z and X.
  auto place = [&](float along, float a, float b) {
    Vec3 p{0.f};
    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
    p[axis] = along;
    p[u] = a;
    p[w] = b;
    return c + p;
  };
  const int base = static_cast<int>(v.size());
  // Rows: ring 0 = top pole ... ring kRings = bottom pole; the equator row is doubled
  // for the cylinder.
  std::vector<int> rowStart;
  for (int ring = 0; ring <= kRings; ++ring) {
    const float theta = math::kPi * static_cast<float>(ring) / kRings;
    const float y = std::cos(theta) * r, rr = std::sin(theta) * r;
    auto emitRow = [&](float shift) {
      // Pole rows hold one vertex and the others kSeg, so a row's start cannot be computed from
      // its number and is recorded, relative to base.
      rowStart.push_back(static_cast<int>(v.size()) - base);
      if (ring == 0 || ring == kRings) {
        v.push_back(place(y + shift, 0, 0));
        return;
      }
      for (int s = 0; s < kSeg; ++s) {
        const float phi = 2.f * math::kPi * static_cast<float>(s) / kSeg;
        v.push_back(place(y + shift, std::cos(phi) * rr, std::sin(phi) * rr));
      }
    };
    // Rings above the equator move up by halfCyl and those below move down by it. The doubled
    // equator row then forms the straight wall; without a cylinder a single row avoids a band of
    // zero-area triangles.
    if (ring < kRings / 2) emitRow(halfCyl);
    else if (ring > kRings / 2) emitRow(-halfCyl);
    else if (halfCyl <= 0.f) emitRow(0.f);
    else {
      emitRow(halfCyl);
      emitRow(-halfCyl);
    }
  }
  auto at = [&](int row, int s) {
    const int rowsTotal = static_cast<int>(rowStart.size());
    // A pole row ignores s because it has one vertex. In the other rows the modulo closes the
    // ring: s = 8 wraps back to vertex 0.
    if (row == 0 || row == rowsTotal - 1) return base + rowStart[static_cast<size_t>(row)];
    return base + rowStart[static_cast<size_t>(row)] + (s % kSeg);
  };
  const int rows = static_cast<int>(rowStart.size());
  std::vector<int> tris;
  for (int row = 0; row + 1 < rows; ++row) {
    for (int s = 0; s < kSeg; ++s) {
      int a = at(row, s), b = at(row, s + 1), cc = at(row + 1, s), d = at(row + 1, s + 1);
      // At a pole two corners of the quad are the same vertex, so one of its two triangles would
      // have no area and is left out.
      if (row == 0) tris.insert(tris.end(), {a, d, cc});
      else if (row + 1 == rows - 1) tris.insert(tris.end(), {a, b, cc});
      else tris.insert(tris.end(), {a, b, d, a, d, cc});
    }
  }
  // Fix winding per triangle against the outward direction from the shape's axis.
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    Vec3 A = v[static_cast<size_t>(tris[t])], B = v[static_cast<size_t>(tris[t + 1])],
         C = v[static_cast<size_t>(tris[t + 2])];
    Vec3 n = math::Cross(B - A, C - A);
    Vec3 mid = (A + B + C) / 3.f;
    Vec3 axisPoint = c;
    // Clamping the centroid to the axis segment gives the nearest axis point, so the reference
    // direction is sideways along the cylinder and radial on the caps. A negative dot product
    // means the normal points inwards, and swapping two corners turns it round.
    axisPoint[axis] = std::clamp(mid[axis], c[axis] - halfCyl, c[axis] + halfCyl);
    if (math::Dot(n, mid - axisPoint) < 0) std::swap(tris[t + 1], tris[t + 2]);
  }
  idx.insert(idx.end(), tris.begin(), tris.end());
}

// A point already inside the box comes back unchanged.
Vec3 ClampBox(Vec3 p, Vec3 mn, Vec3 mx) { return math::Max(mn, math::Min(mx, p)); }

}  // namespace

// The mode with the larger enum value wins, so the enumerators' order is their priority and
// swapping the two materials gives the same result. For 0.4 and 0.8, Multiply gives 0.32 and
// Average 0.6.
float CombineMaterialValue(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    case PhysicMaterialCombine::Average:
    default: return (a + b) * 0.5f;
  }
}

// ------------------------------------------------------------------ Collider base
Collider::Collider(const Collider& o)
    : Component(o), center_(o.center_), material_(o.material_), isTrigger_(o.isTrigger_) {}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  MarkShapeDirty();
}

void Collider::SetCenter(Vec3 c) {
  // The finite check has to come before the comparison: NaN differs from everything and would
  // otherwise be stored.
  if (!math::IsFinite(c)) return Refuse(this, "center");
  if (c == center_) return;  // set every frame by some (the IK's capsule): no rebuild
  center_ = c;
  MarkShapeDirty();
}

// One bad value refuses the whole material and keeps the old one. Bounciness above 1 is lowered
// instead, so 1.5 is stored as 1.
void Collider::SetMaterial(const PhysicMaterial& m) {
  auto ok = [](float f) { return std::isfinite(f) && f >= 0.f; };
  if (!ok(m.dynamicFriction) || !ok(m.staticFriction) || !ok(m.bounciness)) return Refuse(this, "material");
  material_ = m;
  material_.bounciness = std::min(material_.bounciness, 1.f);
  MarkShapeDirty();
}

// Transforms the eight corners of the local box and takes their extremes. The result encloses the
// shape but can be loose: a sphere of radius 1 turned 45 degrees about Y reports a half-width of
// about 1.41. Without a game object the local box is returned as it is.
Bounds Collider::bounds() const {
  Vec3 mn, mx;
  LocalBounds(mn, mx);
  if (!gameObject()) return Bounds::FromMinMax(mn, mx);
  const Mat4 m = transform()->localToWorldMatrix();
  Vec3 wmn(math::kInfinity), wmx(-math::kInfinity);
  for (int i = 0; i < 8; ++i) {
    Vec3 p{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
    Vec3 w = Vec3(m * Vec4(p, 1.f));
    wmn = math::Min(wmn, w);
    wmx = math::Max(wmx, w);
  }
  return Bounds::FromMinMax(wmn, wmx);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!gameObject()) return nullptr;
  // The walk starts at the collider's own object. A body that is disabled or about to be destroyed
  // does not end the search; it goes on to the parent.
  for (const Transform* t = transform(); t; t = t->parent()) {
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) {
      if (rb->enabled() && !rb->IsDestroyPending()) return rb;
    }
  }
  return nullptr;
}

// Fallback for shapes without their own override. The answer lies on or in the bounding box, so it
// may be off the real surface.
Vec3 Collider::ClosestPoint(Vec3 position) const {
  Bounds b = bounds();
  return ClampBox(position, b.min(), b.max());
}

// ------------------------------------------------------------------ Box
void BoxCollider::SetSize(Vec3 s) {
  if (!math::IsFinite(s)) return Refuse(this, "box size");
  // Compares absolute values, so setting (-1, 2, 3) over a stored (1, 2, 3) causes no rebuild.
  if (glm::abs(s) == size_) return;
  size_ = glm::abs(s);
  MarkShapeDirty();
}
void BoxCollider::LocalBounds(Vec3& mn, Vec3& mx) const {
  mn = center() - size_ * 0.5f;
  mx = center() + size_ * 0.5f;
}
void BoxCollider::AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& i) const {
  Vec3 mn, mx;
  LocalBounds(mn, mx);
  AddBox(mn, mx, v, i);
}
// Works in local space, where the box is axis aligned, so rotation needs no special handling.
// Clamping treats the axes separately, so scale along the box's own axes does not change which
// point is nearest.
Vec3 BoxCollider::ClosestPoint(Vec3 position) const {
  if (!gameObject()) return position;
  Vec3 local = transform()->InverseTransformPoint(position);
  Vec3 mn, mx;
  LocalBounds(mn, mx);
  return transform()->TransformPoint(ClampBox(local, mn, mx));
}

// ------------------------------------------------------------------ Sphere
void SphereCollider::SetRadius(float r) {
  if (!std::isfinite(r) || r < 0.f) return Refuse(this, "sphere radius");
  if (r == radius_) return;
  radius_ = r;
  MarkShapeDirty();
}
void SphereCollider::LocalBounds(Vec3& mn, Vec3& mx) const {
  mn = center() - Vec3(radius_);
  mx = center() + Vec3(radius_);
}
void SphereCollider::AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& i) const {
  // Axis 1 with no cylinder half-length makes the round shape a plain sphere.
  AddRoundShape(center(), radius_, 1, 0.f, v, i);
}
Vec3 SphereCollider::ClosestPoint(Vec3 position) const {
  if (!gameObject()) return position;
  const Vec3 s = glm::abs(transform()->lossyScale());
  // The largest absolute scale component sets the radius, keeping the shape a sphere under uneven
  // scale: radius 0.5 with scale (1, 2, -3) gives 1.5.
  const float r = radius_ * std::max({s.x, s.y, s.z});
  const Vec3 c = transform()->TransformPoint(center());
  Vec3 d = position - c;
  float len = math::Magnitude(d);
  // Inside points are their own answer. This return also keeps a point at the exact centre, where
  // len is 0, away from the division below.
  if (len <= r) return position;
  return c + d * (r / len);
}

// ------------------------------------------------------------------ Capsule
void CapsuleCollider::SetRadius(float r) {
  if (!std::isfinite(r) || r < 0.f) return Refuse(this, "capsule radius");
  if (r == radius_) return;
  radius_ = r;
  MarkShapeDirty();
}
void CapsuleCollider::SetHeight(float h) {
  if (!std::isfinite(h) || h < 0.f) return Refuse(this, "capsule height");
  // The character IK sets it every frame, mostly to what it was: a rebuild each time
  // was one new Bullet object per soldier per frame.
  if (h == height_) return;
  height_ = h;
  MarkShapeDirty();
}
void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) return Refuse(this, "capsule direction");
  if (axis == direction_) return;
  direction_ = axis;
  MarkShapeDirty();
}
// Radius 0.5 and height 2 leave a cylinder of 1; height 0.8 leaves 0, which is a sphere.
float CapsuleCollider::cylinderLength() const { return std::max(0.f, height_ - 2.f * radius_); }
void CapsuleCollider::LocalBounds(Vec3& mn, Vec3& mx) const {
  Vec3 e(radius_);
  // The extent along the axis is the cap radius plus half the cylinder: 0.5 + 0.5 = 1 for the
  // default size.
  e[direction_] += cylinderLength() * 0.5f;
  mn = center() - e;
  mx = center() + e;
}
void CapsuleCollider::AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& i) const {
  AddRoundShape(center(), radius_, direction_, cylinderLength() * 0.5f, v, i);
}
Vec3 CapsuleCollider::ClosestPoint(Vec3 position) const {
  if (!gameObject()) return position;
  // Local space with scale: fine for the uniform scales capsules are used with.
  const Vec3 s = glm::abs(transform()->lossyScale());
  const int u = (direction_ + 1) % 3, w = (direction_ + 2) % 3;
  const float r = radius_ * std::max(s[u], s[w]);
  // Half the distance between the cap centres after scaling. With radius 0.5, height 2 and scale
  // 2, r is 1 and half is 2 - 1 = 1.
  const float half = std::max(0.f, height_ * s[direction_] * 0.5f - r);
  Vec3 axisDir{0.f};
  axisDir[direction_] = 1.f;
  axisDir = transform()->TransformDirection(axisDir);
  const Vec3 c = transform()->TransformPoint(center());
  // Projecting onto the axis and clamping to the cap centres reduces the rest to the sphere case
  // around onAxis.
  const float t = std::clamp(math::Dot(position - c, axisDir), -half, half);
  const Vec3 onAxis = c + axisDir * t;
  Vec3 d = position - onAxis;
  float len = math::Magnitude(d);
  if (len <= r) return position;
  return onAxis + d * (r / len);
}

// ------------------------------------------------------------------ Mesh
bool MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
  // Everything is checked before a member changes, so a refused mesh leaves the previous one in
  // place. Two empty lists pass and clear the collider.
  bool ok = indices.size() % 3 == 0;
  for (int i : indices) ok = ok && i >= 0 && static_cast<size_t>(i) < vertices.size();
  for (const Vec3& p : vertices) ok = ok && math::IsFinite(p);
  if (!ok) {
    Refuse(this, "mesh (indices out of range, not triples, or non-finite vertices)");
    return false;
  }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  MarkShapeDirty();
  return true;
}
void MeshCollider::LocalBounds(Vec3& mn, Vec3& mx) const {
  // With no vertices the loop below would leave inverted infinite bounds, so an empty mesh reports
  // a single point.
  if (vertices_.empty()) {
    mn = mx = center();
    return;
  }
  mn = Vec3(math::kInfinity);
  mx = Vec3(-math::kInfinity);
  for (const Vec3& p : vertices_) {
    mn = math::Min(mn, p);
    mx = math::Max(mx, p);
  }
  mn += center();
  mx += center();
}
void MeshCollider::AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  // Indices are shifted by the vertices already present, so several colliders can be appended to
  // the same lists.
  const int base = static_cast<int>(v.size());
  for (const Vec3& p : vertices_) v.push_back(p + center());
  for (int i : indices_) idx.push_back(base + i);
}

// ------------------------------------------------------------------ Terrain
bool TerrainCollider::SetHeights(int rx, int rz, std::vector<float> heights, Vec2 size) {
  // The resolution tests come first, so a negative value is not cast to size_t, and the product is
  // formed in size_t rather than int. size.y is the extent along world Z.
  bool ok = rx >= 2 && rz >= 2 && heights.size() == static_cast<size_t>(rx) * static_cast<size_t>(rz) &&
            std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0;
  // The extremes are gathered in the validation pass and stored for LocalBounds, which then need
  // not scan the samples.
  float mn = math::kInfinity, mx = -math::kInfinity;
  for (float h : heights) {
    ok = ok && std::isfinite(h);
    mn = std::min(mn, h);
    mx = std::max(mx, h);
  }
  if (!ok) {
    Refuse(this, "terrain heights (need >= 2x2 finite samples and a positive size)");
    return false;
  }
  resX_ = rx;
  resZ_ = rz;
  heights_ = std::move(heights);
  size_ = size;
  minH_ = mn;
  maxH_ = mx;
  MarkShapeDirty();
  return true;
}

float TerrainCollider::SampleHeight(Vec3 worldPos) const {
  const float baseY = gameObject() ? transform()->position().y : 0.f;
  // SetHeights accepts nothing below 2 x 2, so a smaller resX_ means no heights are set. Leaving
  // here also avoids dividing by a zero size_.
  if (resX_ < 2 || !math::IsFinite(worldPos)) return baseY;
  const Vec3 origin = gameObject() ? transform()->position() : Vec3(0.f);
  // Converts metres to sample units: with 5 samples over 8 m, x = 3 m gives gx = 1.5, halfway
  // across cell 1.
  const float gx = (worldPos.x - origin.x) / size_.x * static_cast<float>(resX_ - 1);
  const float gz = (worldPos.z - origin.z) / size_.y * static_cast<float>(resZ_ - 1);
  if (!(gx >= 0.f && gz >= 0.f && gx <= static_cast<float>(resX_ - 1) && gz <= static_cast<float>(resZ_ - 1)))
    return baseY;
  // On the far edge gx equals resX_ - 1, which would start a cell past the last one. The clamp
  // picks the last cell with fx = 1, so x + 1 stays in range.
  const int x = std::min(static_cast<int>(gx), resX_ - 2), z = std::min(static_cast<int>(gz), resZ_ - 2);
  const float fx = gx - static_cast<float>(x), fz = gz - static_cast<float>(z);
  auto H = [&](int xi, int zi) { return heights_[static_cast<size_t>(zi) * static_cast<size_t>(resX_) + static_cast<size_t>(xi)]; };
  const float h00 = H(x, z), h10 = H(x + 1, z), h01 = H(x, z + 1), h11 = H(x + 1, z + 1);
  float h;
  // Evaluates the plane of the triangle the point falls in, measured from that triangle's
  // right-angle corner. With h00 = 0, h10 = 1, h01 = 2, h11 = 5, the point (0.25, 0.25) gives 0.75
  // and (0.75, 0.75) gives 3.25. Both formulas give 1.5 at (0.5, 0.5), so the surface has no gap
  // along the diagonal.
  if (fx + fz <= 1.f) h = h00 + (h10 - h00) * fx + (h01 - h00) * fz;
  else h = h11 + (h01 - h11) * (1.f - fx) + (h10 - h11) * (1.f - fz);
  return baseY + h;
}

// The layers are not part of the collision shape, so nothing is marked dirty.
bool TerrainCollider::SetTextureMap(int width, int depth, std::vector<uint8_t> layers) {
  if (width < 1 || depth < 1 || layers.size() != static_cast<size_t>(width) * static_cast<size_t>(depth)) {
    Refuse(this, "terrain texture map");
    return false;
  }
  texW_ = width;
  texD_ = depth;
  texture_ = std::move(layers);
  return true;
}

int TerrainCollider::GetTextureIndexAt(Vec3 worldPos) const {
  // The map is stretched over size_, which SetHeights provides, so a texture map set before any
  // heights answers -1.
  if (texture_.empty() || resX_ < 2 || !math::IsFinite(worldPos)) return -1;
  const Vec3 origin = gameObject() ? transform()->position() : Vec3(0.f);
  const float u = (worldPos.x - origin.x) / size_.x, w = (worldPos.z - origin.z) / size_.y;
  if (!(u >= 0.f && u <= 1.f && w >= 0.f && w <= 1.f)) return -1;
  // Layers belong to cells, not samples, so the scale is texW_ and not texW_ - 1. With 4 cells, u
  // = 0.6 gives cell 2, and u = 1 gives 4, clamped to 3.
  const int cx = std::min(static_cast<int>(u * static_cast<float>(texW_)), texW_ - 1);
  const int cz = std::min(static_cast<int>(w * static_cast<float>(texD_)), texD_ - 1);
  return texture_[static_cast<size_t>(cz) * static_cast<size_t>(texW_) + static_cast<size_t>(cx)];
}

// The box starts at the terrain's corner instead of being centred on it. Before heights are set it
// shrinks to a point.
void TerrainCollider::LocalBounds(Vec3& mn, Vec3& mx) const {
  mn = center() + Vec3(0.f, minH_, 0.f);
  mx = center() + Vec3(size_.x, maxH_, size_.y);
}

void TerrainCollider::AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  if (resX_ < 2) return;
  const int base = static_cast<int>(v.size());
  // There is one interval fewer than there are samples: 5 samples over 8 m lie 2 m apart.
  const float sx = size_.x / static_cast<float>(resX_ - 1), sz = size_.y / static_cast<float>(resZ_ - 1);
  for (int z = 0; z < resZ_; ++z)
    for (int x = 0; x < resX_; ++x)
      v.push_back(center() + Vec3(static_cast<float>(x) * sx,
                                  heights_[static_cast<size_t>(z) * static_cast<size_t>(resX_) + static_cast<size_t>(x)],
                                  static_cast<float>(z) * sz));
  auto I = [&](int x, int z) { return base + z * resX_ + x; };
  for (int z = 0; z + 1 < resZ_; ++z)
    for (int x = 0; x + 1 < resX_; ++x) {
      // Split along (x+1,z)-(x,z+1); wound so the normal points up.
      idx.insert(idx.end(), {I(x, z), I(x, z + 1), I(x + 1, z)});
      // The shared diagonal runs the opposite way here than in the first triangle, which keeps
      // both normals on the same side.
      idx.insert(idx.end(), {I(x + 1, z), I(x, z + 1), I(x + 1, z + 1)});
    }
}

}  // namespace engine
