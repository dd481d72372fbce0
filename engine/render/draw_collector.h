#pragma once
// What a Renderer::Collect override talks to: the camera it is drawn for, and calls
// to add mesh instances or camera-facing geometry. One collector serves one camera
// (and that camera's shadow pass) per frame.
#include <cstdint>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_packet.h"

namespace engine::render_detail {

class DrawCollector {
 public:
  // Camera facts for geometry that turns towards the viewer.
  Vec3 cameraPosition() const { return camPos_; }
  Vec3 cameraForward() const { return camForward_; }
  Vec3 cameraRight() const { return camRight_; }
  Vec3 cameraUp() const { return camUp_; }
  bool shadowPass() const { return shadowPass_; }

  // A mesh drawn with `material` at `model`. Instanced with every other mesh of the
  // same shape and material state in the view.
  void AddMesh(const Mesh& mesh, const Material& material, const Mat4& model, bool receiveShadows);

  // Camera-facing or free geometry in world space. Begin, add vertices and triangles
  // (vertex numbers relative to the Begin), End. `center` orders transparent pieces.
  void BeginDynamic(const Material& material, Vec3 center, bool receiveShadows);
  uint32_t AddVertex(Vec3 pos, Vec2 uv, Color color, Vec3 normal = Vec3(0, 1, 0));
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // Corners in order around the quad; the quad is seen from both sides when the
  // material is double sided.
  void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
  }
  void EndDynamic();

  // ---- for the pipeline ----
  struct MeshItem {
    const Mesh* mesh;
    MaterialState state;
    InstanceData inst;
    float depth;
    int sortingOrder;
  };
  void Reset(ViewPacket* packet, Vec3 camPos, Vec3 fwd, Vec3 right, Vec3 up, bool shadowPass);
  std::vector<MeshItem>& opaqueItems() { return opaque_; }
  std::vector<MeshItem>& transparentItems() { return transparent_; }
  std::vector<float>& dynTransparentDepth() { return dynDepth_; }
  std::vector<int>& dynTransparentOrder() { return dynOrder_; }

 private:
  ViewPacket* packet_ = nullptr;
  Vec3 camPos_{0}, camForward_{0, 0, 1}, camRight_{1, 0, 0}, camUp_{0, 1, 0};
  bool shadowPass_ = false;
  std::vector<MeshItem> opaque_, transparent_;
  std::vector<float> dynDepth_;  // per dynTransparent batch
  std::vector<int> dynOrder_;    // sortingOrder per dynTransparent batch
  // Open dynamic batch.
  bool open_ = false;
  DynamicBatch current_;
  bool currentTransparent_ = false;
  float currentDepth_ = 0;
  int currentOrder_ = 0;
  uint32_t base_ = 0;
};

}  // namespace engine::render_detail
