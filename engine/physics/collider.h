#pragma once
// Collider components. Shapes live in the physics world (PhysicsWorld, created by the
// first enabled collider); these classes only hold the description, so changing a
// size or centre takes effect at the next physics step or query.
#include <cstdint>
#include <vector>

#include "engine/base/types.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {

namespace physics_detail {
struct ColliderState;
class PhysicsImpl;
}  // namespace physics_detail

enum class ColliderShape : uint8_t { Box, Sphere, Capsule, Mesh, Terrain, Controller };

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);  // non-finite refused with a log line
  const PhysicMaterial& material() const { return material_; }
  void SetMaterial(const PhysicMaterial& m);  // non-finite or negative values refused

  // World-space axis-aligned box around the shape.
  Bounds bounds() const;
  // The enabled Rigidbody on this object or its nearest ancestor with one, else null.
  Rigidbody* attachedRigidbody() const;
  // Point on (or inside) the shape closest to `position`, world space. Exact for
  // boxes, spheres and capsules; meshes and terrain answer with their bounds.
  virtual Vec3 ClosestPoint(Vec3 position) const;

  virtual ColliderShape shapeType() const = 0;
  // The shape in the collider's local space (centre applied, scale not), as triangles
  // whose (b-a)x(c-a) normal points out of the solid. Round shapes are approximated.
  virtual void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;
  // Local box (centre applied, scale not).
  virtual void LocalBounds(Vec3& min, Vec3& max) const = 0;

  void OnEnable() override;
  void OnDisable() override;

  // Internal to the physics module.
  physics_detail::ColliderState* physicsState() const { return state_; }

 protected:
  Collider() = default;
  Collider(const Collider& o);
  void MarkShapeDirty();

 private:
  friend class physics_detail::PhysicsImpl;
  physics_detail::ColliderState* state_ = nullptr;
  Vec3 center_{0.f};
  PhysicMaterial material_{};
  bool isTrigger_ = false;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(Vec3 size) { SetSize(size); }
  OUTPOST_CLONEABLE(BoxCollider)
  Vec3 size() const { return size_; }
  void SetSize(Vec3 s);  // negative components are made positive; non-finite refused
  ColliderShape shapeType() const override { return ColliderShape::Box; }
  Vec3 ClosestPoint(Vec3 position) const override;
  void AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;
  void LocalBounds(Vec3& mn, Vec3& mx) const override;

 private:
  Vec3 size_{1.f, 1.f, 1.f};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  explicit SphereCollider(float radius) { SetRadius(radius); }
  OUTPOST_CLONEABLE(SphereCollider)
  float radius() const { return radius_; }
  void SetRadius(float r);  // negative or non-finite refused
  ColliderShape shapeType() const override { return ColliderShape::Sphere; }
  Vec3 ClosestPoint(Vec3 position) const override;
  void AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;
  void LocalBounds(Vec3& mn, Vec3& mx) const override;

 private:
  float radius_ = 0.5f;
};

// height is the total height, caps included. A height below twice the radius makes a
// sphere of that radius (never a negative cylinder).
class CapsuleCollider : public Collider {
 public:
  enum Direction : uint8_t { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };
  CapsuleCollider() = default;
  CapsuleCollider(float radius, float height) {
    SetRadius(radius);
    SetHeight(height);
  }
  OUTPOST_CLONEABLE(CapsuleCollider)
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  int direction() const { return direction_; }
  void SetDirection(int axis);  // 0 = X, 1 = Y, 2 = Z; others refused
  // Length of the straight middle part: max(0, height - 2 radius).
  float cylinderLength() const;
  ColliderShape shapeType() const override { return ColliderShape::Capsule; }
  Vec3 ClosestPoint(Vec3 position) const override;
  void AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;
  void LocalBounds(Vec3& mn, Vec3& mx) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = kAxisY;
};

// Static triangle mesh. Indices are triples into vertices; a mesh with bad indices is
// refused as a whole (logged) and the collider stays empty.
class MeshCollider : public Collider {
 public:
  MeshCollider() = default;
  MeshCollider(std::vector<Vec3> vertices, std::vector<int> indices) { SetMesh(std::move(vertices), std::move(indices)); }
  OUTPOST_CLONEABLE(MeshCollider)
  bool SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  ColliderShape shapeType() const override { return ColliderShape::Mesh; }
  void AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;
  void LocalBounds(Vec3& mn, Vec3& mx) const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<int> indices_;
};

// Height field. The grid has resolutionX x resolutionZ samples spread over
// [0, size.x] x [0, size.y] from the object's position (its corner), heights in metres
// above that position, row by row: heights[z * resolutionX + x]. Each cell is split
// along the diagonal from (x+1, z) to (x, z+1), as the physics surface is.
class TerrainCollider : public Collider {
 public:
  TerrainCollider() = default;
  TerrainCollider(int resolutionX, int resolutionZ, std::vector<float> heights, Vec2 size) {
    SetHeights(resolutionX, resolutionZ, std::move(heights), size);
  }
  OUTPOST_CLONEABLE(TerrainCollider)
  // Needs at least 2 x 2 samples, finite heights and a positive size; otherwise refused.
  bool SetHeights(int resolutionX, int resolutionZ, std::vector<float> heights, Vec2 size);
  int resolutionX() const { return resX_; }
  int resolutionZ() const { return resZ_; }
  Vec2 size() const { return size_; }
  const std::vector<float>& heights() const { return heights_; }

  // World height of the surface under worldPos (the object's rotation is ignored,
  // terrain is axis aligned); the object's height when outside or empty.
  float SampleHeight(Vec3 worldPos) const;
  // Texture layer per cell of a width x depth grid laid over the same area (it need
  // not match the height grid). -1 outside the terrain or when no map is set.
  bool SetTextureMap(int width, int depth, std::vector<uint8_t> layers);
  int GetTextureIndexAt(Vec3 worldPos) const;

  ColliderShape shapeType() const override { return ColliderShape::Terrain; }
  void AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;
  void LocalBounds(Vec3& mn, Vec3& mx) const override;
  float minHeight() const { return minH_; }
  float maxHeight() const { return maxH_; }

 private:
  int resX_ = 0, resZ_ = 0;
  std::vector<float> heights_;
  Vec2 size_{0.f};
  float minH_ = 0, maxH_ = 0;
  int texW_ = 0, texD_ = 0;
  std::vector<uint8_t> texture_;
};

}  // namespace engine
