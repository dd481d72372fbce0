#pragma once
// Triangle mesh data on the CPU. The GPU copy is made lazily by the renderer and
// refreshed whenever the data changes (version()). Meshes are shared by pointer:
// many renderers drawing the same Mesh is what lets them be instanced together.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/bounds.h"
#include "engine/base/types.h"

namespace engine {

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

class Mesh {
 public:
  Mesh();
  explicit Mesh(std::string name);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Shared built-in shapes, made once per process. Sizes follow the usual engine
  // conventions: cube 1 m, sphere 1 m across, capsule and cylinder 2 m tall and 1 m
  // across along Y, plane 10 x 10 m facing up, quad 1 x 1 m facing -Z (towards a
  // camera looking along +Z).
  static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
  static std::shared_ptr<Mesh> Create(std::string name = "Mesh");

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  const std::vector<Vec3>& vertices() const { return positions_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec2>& uv() const { return uvs_; }
  // Per-vertex colours (sRGB), multiplied into the material's: baked shading such as
  // ambient occlusion. Empty, or fewer than the vertices, reads as white.
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<uint32_t>& triangles() const { return indices_; }
  int vertexCount() const { return static_cast<int>(positions_.size()); }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

  void SetVertices(std::vector<Vec3> v);
  void SetNormals(std::vector<Vec3> n);
  void SetUVs(std::vector<Vec2> uv);
  void SetColors(std::vector<Color> c);  // non-finite channels read as 1
  // Indices out of range or a count not divisible by 3 are refused with a log line.
  bool SetTriangles(std::vector<uint32_t> indices);
  // Smooth normals from the triangles (area weighted).
  void RecalculateNormals();
  void RecalculateBounds();
  void Clear();

  const Bounds& bounds() const { return bounds_; }
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }

 private:
  void Touch() { ++version_; }
  std::string name_;
  std::vector<Vec3> positions_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uvs_;
  std::vector<Color> colors_;
  std::vector<uint32_t> indices_;
  Bounds bounds_;
  uint64_t id_;
  uint64_t version_ = 1;
};

}  // namespace engine
