#pragma once
// What the render pipeline hands a device for one camera: matrices, lighting, and
// draw lists already culled, grouped into instanced batches and sorted. Devices only
// execute it, so the null device and the GL device count the same draw calls.
// Internal to engine/render.
#include <cstdint>
#include <glm/mat3x3.hpp>
#include <vector>

#include "engine/base/types.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine::render_detail {

// Per-instance data of a mesh draw. Colour and emission ride along per instance so
// materials that differ only in those still share a batch.
struct InstanceData {
  Mat4 model;
  Vec4 color;     // sRGB, alpha
  Vec4 emission;  // sRGB rgb; w = 1 when the instance receives shadows
};
static_assert(sizeof(InstanceData) == 96);

// The part of a material that needs its own draw (shader state, texture).
struct MaterialState {
  const Texture* texture = nullptr;
  const Texture* normalMap = nullptr;
  float roughness = 1.f;
  bool detailTexture = false;  // left out by the cheapest shading
  BlendMode blend = BlendMode::Opaque;
  bool unlit = false;
  bool doubleSided = false;
  float cutoff = 0.5f;
  Vec4 texST{1, 1, 0, 0};  // scale xy, offset zw

  static MaterialState Of(const Material& m);
  bool operator==(const MaterialState& o) const {
    return texture == o.texture && normalMap == o.normalMap && roughness == o.roughness &&
           detailTexture == o.detailTexture && blend == o.blend && unlit == o.unlit && doubleSided == o.doubleSided &&
           cutoff == o.cutoff && texST == o.texST;
  }
  bool operator<(const MaterialState& o) const;
};

struct MeshBatch {
  const Mesh* mesh = nullptr;
  MaterialState state;
  uint32_t firstInstance = 0;  // into ViewPacket::instances
  uint32_t instanceCount = 0;
};

struct DynVertex {
  Vec3 pos;
  Vec3 normal;
  Vec2 uv;
  uint32_t color;  // RGBA8, sRGB
};
static_assert(sizeof(DynVertex) == 36);

struct DynamicBatch {
  MaterialState state;
  Vec4 color{1, 1, 1, 1};  // material colour
  Vec4 emission{0, 0, 0, 1};
  uint32_t firstIndex = 0;  // into ViewPacket::dynIndices (absolute vertex numbers)
  uint32_t indexCount = 0;
  bool decal = false;  // pulled towards the camera in depth so it never fights its surface
};

// Transparent things are drawn in one far-to-near list, meshes and dynamic geometry mixed.
struct TransparentItem {
  bool dynamic;
  uint32_t index;  // into transparentMeshes or dynTransparent
};

struct PointLightData {
  Vec3 position;
  float range;
  Vec3 color;  // linear, times intensity
};

// Sun shadows in one or two cascades side by side in one depth texture: a sharp
// one near the camera and a wider one out to the shadow distance.
struct ShadowCascade {
  Mat4 lightViewProj{1.f};
  float normalOffset = 0.05f;  // metres along the normal before the lookup
  std::vector<MeshBatch> batches;  // casters in this cascade; state unused
};

inline constexpr int kMaxCascades = 2;

struct ShadowSetup {
  bool enabled = false;
  int cascadeCount = 1;
  ShadowCascade cascades[kMaxCascades];
  float split = 1e9f;  // view distance where the second cascade takes over
  int resolution = 1024;  // texels along a side of one cascade
  int taps = 1;  // 1 hard, 4 filtered, 9 soft
  float strength = 1.f;
  float distance = 40.f;
  float depthBias = 0.001f;
};

struct ViewPacket {
  // ---- target ----
  const RenderTexture* target = nullptr;  // null: the screen
  int targetWidth = 1, targetHeight = 1;
  int vx = 0, vy = 0, vw = 1, vh = 1;  // viewport in pixels
  CameraClearFlags clear = CameraClearFlags::Skybox;
  Vec4 background{0, 0, 0, 1};  // sRGB

  // ---- camera ----
  Mat4 view{1.f}, proj{1.f}, viewProj{1.f}, invViewProj{1.f};
  glm::mat3 skyBasis{1.f};  // NDC (x, y, 1) -> world view direction, for the sky
  Vec3 cameraPos{0};
  float nearPlane = 0.3f, farPlane = 1000.f;

  // ---- environment (sanitised; colours sRGB unless noted) ----
  Vec3 skyZenith{0}, skyHorizon{0}, skyGround{0};
  float sunGlow = 1.f;
  float cloudCover = 0.f;  // [0, 1]
  Vec3 cloudColor{1};
  Vec3 ambientSky{0}, ambientGround{0};  // linear, times intensity
  bool fog = false;
  int fogMode = 2;
  Vec3 fogColor{0};
  float fogDensity = 0, fogStart = 0, fogEnd = 1;
  float exposure = 1.f;
  bool fastShading = false;  // the cheapest shader variants (Low quality)
  bool hasSun = false;
  Vec3 sunDirection{0, 1, 0};  // towards the light
  Vec3 sunColor{0};            // linear, times intensity
  std::vector<PointLightData> pointLights;  // at most kMaxPointLights
  ShadowSetup shadow;

  // ---- draws ----
  std::vector<InstanceData> instances;  // colour passes and shadow pass
  std::vector<MeshBatch> opaque;
  std::vector<MeshBatch> transparentMeshes;
  std::vector<DynVertex> dynVertices;
  std::vector<uint32_t> dynIndices;
  std::vector<DynamicBatch> dynOpaque;
  std::vector<DynamicBatch> decals;
  std::vector<DynamicBatch> dynTransparent;
  std::vector<TransparentItem> transparentOrder;

  void ClearDraws();
  int DrawCallCount() const;
  int ShadowDrawCallCount() const;
  int TriangleCount() const;
};

inline constexpr int kMaxPointLights = 4;

uint32_t PackColor(Color c);

}  // namespace engine::render_detail
