#pragma once
// Low-poly shapes gathered into one mesh: every part of a figure that rides on one
// joint and wears one colour becomes a single mesh, so a figure is a few dozen draws
// at most and every figure built from the same parts shares those meshes (and their
// instanced batches). Faces are flat shaded; each shape samples one rectangle of an
// atlas texture (a box may give its front face a rectangle of its own: a painted face).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/bounds.h"
#include "engine/base/types.h"

namespace engine {
class Material;
class Mesh;
class Transform;
}  // namespace engine

namespace outpost::art {

// A rectangle of texture coordinates, corners min and max.
struct UvRect {
  engine::Vec2 min{0.f, 0.f}, max{1.f, 1.f};
  engine::Vec2 At(float u, float v) const { return {min.x + (max.x - min.x) * u, min.y + (max.y - min.y) * v}; }
};

class ShapeMesh {
 public:
  // The rectangle the shapes added from now on sample.
  UvRect uv;

  // A box of `size` centred at `pos`, turned by `euler` (degrees); `front` (the +Z
  // face, seen from ahead) may sample a rectangle of its own.
  ShapeMesh& Box(engine::Vec3 pos, engine::Vec3 size, engine::Vec3 euler = engine::Vec3(0.f),
                 const UvRect* front = nullptr);
  // A box whose top face is narrowed by `taper` (0 none, 0.3 a third narrower) along X
  // and Z: shins, forearms, a helmet's crown, a stock.
  ShapeMesh& Wedge(engine::Vec3 pos, engine::Vec3 size, float taperX, float taperZ,
                   engine::Vec3 euler = engine::Vec3(0.f));
  // A prism along Y: `sides` faces round, `length` long, `radius` out; ends capped.
  ShapeMesh& Cylinder(engine::Vec3 pos, float radius, float length, engine::Vec3 euler = engine::Vec3(0.f),
                      int sides = 8);
  // An ellipsoid of diameters `size`: `sides` round, `rings` from pole to pole. With
  // `upperHalfOnly` a dome (its flat side down, capped).
  ShapeMesh& Ball(engine::Vec3 pos, engine::Vec3 size, engine::Vec3 euler = engine::Vec3(0.f), int sides = 8,
                  int rings = 6, bool upperHalfOnly = false);

  // Adds every shape of `other` as it is.
  void Append(const ShapeMesh& other);

  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  bool empty() const { return indices_.empty(); }
  const std::vector<engine::Vec3>& vertices() const { return positions_; }
  // The mesh, normals and bounds computed; null when nothing was added.
  std::shared_ptr<engine::Mesh> Build(std::string name) const;

 private:
  uint32_t Add(engine::Vec3 p, engine::Vec3 n, engine::Vec2 uv);
  // A flat quad, corners in order round it, facing `n`.
  void Quad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, engine::Vec3 n);
  void Tri(uint32_t a, uint32_t b, uint32_t c);
  std::vector<engine::Vec3> positions_, normals_;
  std::vector<engine::Vec2> uvs_;
  std::vector<uint32_t> indices_;
};

// The meshes of one rigid piece (what rides on one joint), one per material slot, and
// for a piece of several slots all of them in one mesh that throws the piece's shadow:
// the shadow pass draws by mesh alone, so one caster a piece rather than one a slot.
struct SlotMeshes {
  std::vector<std::pair<int, std::shared_ptr<engine::Mesh>>> meshes;
  std::shared_ptr<engine::Mesh> shadow;
  int triangleCount() const;  // of the drawn meshes
};

// Shapes gathered by material slot (a colour of a uniform, a paint of a gun).
class SlotShapes {
 public:
  // The slot's shapes, sampling `uv` from here on.
  ShapeMesh& At(int slot, UvRect uv);
  SlotMeshes Build(const std::string& name) const;

 private:
  std::map<int, ShapeMesh> shapes_;
};

// Hangs one object named `name` with a MeshRenderer under `node` for each of the
// piece's meshes, drawn with the slot's material, and (for a piece with a shadow mesh)
// one named "Shadow" that only throws the shadow; returns how many were hung.
int AttachSlotMeshes(engine::Transform* node, const SlotMeshes& piece,
                     const std::function<std::shared_ptr<engine::Material>(int slot)>& material,
                     const char* name = "Mesh");

// Sets whether every renderer at and below `root` throws a shadow.
void SetCastShadowsBelow(engine::Transform* root, bool cast);

}  // namespace outpost::art
