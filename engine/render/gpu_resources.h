#pragma once
// Bookkeeping between CPU-side resources (meshes, textures) and the device that holds
// their GPU copies: unique ids, and a list of ids whose owners died so the device can
// free their GPU objects at the start of its next frame. Internal to engine/render.
#include <cstdint>
#include <vector>

namespace engine::render_detail {

enum class ResourceKind : uint8_t { Mesh, Texture };
struct ReleasedResource {
  ResourceKind kind;
  uint64_t id;
};

uint64_t NextResourceId();
void NotifyReleased(ResourceKind kind, uint64_t id);
// Only a device that keeps GPU copies wants the list; without one nothing is kept.
void SetReleaseTracking(bool on);
std::vector<ReleasedResource> TakeReleased();

}  // namespace engine::render_detail
