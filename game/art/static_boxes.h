#pragma once
// A map's fixed boxes drawn as one mesh per material, with the ambient occlusion
// baked into the vertices. Each face is cut into cells about a metre across so the
// darkening in a corner or at the foot of a wall has vertices to live on; texture
// coordinates are in metres from the face's corner, v up the side faces, so a
// material's tile size holds on a box of any size. The boxes keep their objects and
// colliders (bullets, footsteps and the navigation mesh meet them as before); only the
// drawing moves into the merged meshes, which also keeps the map's draw calls to one a
// material.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "game/art/ambient_occlusion.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace outpost::art {

struct BakeSettings {
  OcclusionSettings occlusion;
  float cellMetres = 1.5f;  // the most a face's cell spans, where the cap allows
  int maxCells = 40;        // along one edge of a face
  // Boxes are merged by material within square chunks of the ground this wide (by
  // their centres), so the renderer can still leave out what is behind the camera or
  // outside a shadow cascade.
  float chunkMetres = 48.f;
};

class StaticBoxBaker {
 public:
  // Records a box: `box`'s transform scales, turns and places a unit cube (read when
  // baked). An `occluder` darkens its neighbours; the flat slabs the ground is made of
  // are not (the ground's own darkening is the settings' ground plane).
  void Add(engine::GameObject* box, std::shared_ptr<engine::Material> material, bool occluder = true);
  size_t size() const { return boxes_.size(); }

  // One mesh of the recorded boxes of each material in each chunk, vertex colours holding the
  // occlusion (stored so that the renderer's sRGB-to-linear step gives the linear
  // factor). Null-material boxes are drawn with the default material.
  struct BakedMesh {
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::Mesh> mesh;
  };
  std::vector<BakedMesh> BakeMeshes(const BakeSettings& s = {}) const;
  // The same boxes for the cheapest shading, which draws no surface textures: one mesh
  // a chunk for every material together, each vertex coloured with its material's
  // colour times its occlusion, all drawn with VertexColourMaterial(), in cells twice
  // as wide. A handful of draws where the textured set needs one a material and chunk.
  std::vector<BakedMesh> BakeFlatMeshes(const BakeSettings& s = {}) const;
  // Both sets under `parent` (may be null), in an object "baked boxes" with a
  // CheapShadingSwitch showing the set the quality in force wants: "baked" holding an
  // object "baked <material name>" with a MeshRenderer for each textured mesh,
  // "baked flat" the flat ones. Clears the recorded boxes.
  void Bake(engine::Transform* parent, const BakeSettings& s = {});

 private:
  std::vector<BakedMesh> Build(const BakeSettings& s, bool flat) const;
  struct Box {
    engine::GameObject* object;
    std::shared_ptr<engine::Material> material;
    bool occluder;
  };
  std::vector<Box> boxes_;
};

// The box a unit cube under `object`'s transform fills in the world.
OccluderBox BoxOf(const engine::GameObject& object);

// The plain white, untextured material the flat set is drawn with (colour from the
// vertices).
const std::shared_ptr<engine::Material>& VertexColourMaterial();

// Shows the textured set while the renderer shades in full and the flat set under the
// cheapest shading, following a change of quality from one frame to the next.
class CheapShadingSwitch : public engine::Component {
 public:
  engine::Ref<engine::GameObject> textured, flat;
  void Start() override { Apply(); }
  void LateUpdate() override { Apply(); }
  OUTPOST_CLONEABLE(CheapShadingSwitch)

 private:
  void Apply();
  int shown_ = -1;
};

}  // namespace outpost::art
