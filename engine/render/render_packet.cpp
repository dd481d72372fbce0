/*
 * Reduces a material to the state that decides batching, empties a view packet for reuse, and
 * counts the work a packet describes. The counts read only the packet's lists, so they can be
 * taken at any time between filling it and the next ClearDraws.
 */
#include "engine/render/render_packet.h"

#include <tuple>

#include "engine/base/mathx.h"

namespace engine::render_detail {

MaterialState MaterialState::Of(const Material& m) {
  MaterialState s;
  s.texture = m.mainTexture().get();
  s.normalMap = m.normalMap().get();
  s.roughness = m.roughness();
  s.detailTexture = m.textureIsDetail();
  s.blend = m.blendMode();
  s.unlit = m.unlit();
  s.doubleSided = m.doubleSided();
  // A cutoff that is not used becomes 0, so materials differing only there still compare equal and
  // can share a batch.
  s.cutoff = m.blendMode() == BlendMode::Cutout ? m.alphaCutoff() : 0.f;
  s.texST = Vec4(m.textureScale(), m.textureOffset());
  return s;
}

bool MaterialState::operator<(const MaterialState& o) const {
  auto key = [](const MaterialState& s) {
    // Covers the same fields as operator==. A field missing here could leave equal states apart
    // after sorting, and the grouping, which joins neighbours only, would split them.
    return std::make_tuple(s.texture, s.normalMap, s.roughness, s.detailTexture, static_cast<int>(s.blend), s.unlit, s.doubleSided, s.cutoff, s.texST.x,
                           s.texST.y, s.texST.z, s.texST.w);
  };
  return key(*this) < key(o);
}

void ViewPacket::ClearDraws() {
  instances.clear();
  opaque.clear();
  transparentMeshes.clear();
  dynVertices.clear();
  dynIndices.clear();
  dynOpaque.clear();
  decals.clear();
  dynTransparent.clear();
  transparentOrder.clear();
  pointLights.clear();
  // Clears both cascades, not just those in use, so no old casters return when the count goes back
  // up.
  for (auto& c : shadow.cascades) c.batches.clear();
  shadow.enabled = false;
  shadow.cascadeCount = 1;
}

int ViewPacket::DrawCallCount() const {
  int n = clear == CameraClearFlags::Skybox ? 1 : 0;
  n += ShadowDrawCallCount();
  n += int(opaque.size() + transparentMeshes.size() + dynOpaque.size() + decals.size() + dynTransparent.size());
  return n;
}

int ViewPacket::ShadowDrawCallCount() const {
  if (!shadow.enabled) return 0;
  int n = 0;
  for (int i = 0; i < shadow.cascadeCount; ++i) n += int(shadow.cascades[i].batches.size());
  return n;
}

int ViewPacket::TriangleCount() const {
  // Summed in 64 bits and capped on return, as triangles times instances can pass the int range.
  long long t = 0;
  auto meshTris = [&](const std::vector<MeshBatch>& v) {
    for (auto& b : v) t += (long long)b.mesh->triangleCount() * b.instanceCount;
  };
  meshTris(opaque);
  meshTris(transparentMeshes);
  if (shadow.enabled)
    for (int i = 0; i < shadow.cascadeCount; ++i) meshTris(shadow.cascades[i].batches);
  auto dynTris = [&](const std::vector<DynamicBatch>& v) {
    for (auto& b : v) t += b.indexCount / 3;
  };
  dynTris(dynOpaque);
  dynTris(decals);
  dynTris(dynTransparent);
  if (clear == CameraClearFlags::Skybox) t += 1;
  return t > INT32_MAX ? INT32_MAX : int(t);
}

uint32_t PackColor(Color c) {
  auto b = [](float v) -> uint32_t {
    // Written as a negated comparison so that NaN gives 0 as well; 0.5 becomes 128.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint32_t(v * 255.f + 0.5f);
  };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

}  // namespace engine::render_detail
