#pragma once
// Base of everything that draws: mesh renderers, lines, trails, particles,
// billboards. A renderer draws when it is enabled, its object is active and its
// object's layer is in the camera's culling mask.
#include <memory>

#include "engine/base/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace engine {

namespace render_detail {
class DrawCollector;
}

class Renderer : public Component {
 public:
  ~Renderer() override;

  // The material as assigned; changing it changes every renderer that shares it.
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own material: the first call replaces the shared one with a copy
  // owned by this renderer, later calls return that copy.
  const std::shared_ptr<Material>& material();
  void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
  bool hasInstanceMaterial() const { return ownsInstance_; }

  bool castShadows() const { return castShadows_; }
  void SetCastShadows(bool c) { castShadows_ = c; }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool r) { receiveShadows_ = r; }
  // Drawn into the shadow maps only (when it casts shadows), never seen by a camera:
  // the player's own head and arms throw a shadow but would fill the first-person view.
  bool shadowsOnly() const { return shadowsOnly_; }
  void SetShadowsOnly(bool s) { shadowsOnly_ = s; }

  // World-space box around what this renderer draws.
  virtual Bounds bounds() const = 0;
  // Drawn by some camera in the last rendered frame.
  bool isVisible() const;

  // Called by the render pipeline for each camera that can see this renderer.
  virtual void Collect(render_detail::DrawCollector& out) const = 0;

  void OnEnable() override;
  void OnDisable() override;

  // Internal: set by the render pipeline.
  void MarkVisible(uint64_t frame) const { visibleFrame_ = frame; }
  int32_t registrySlot = -1;

 protected:
  Renderer() = default;
  Renderer(const Renderer& o);
  // The material to draw with: the assigned one or `fallback`.
  const Material& DrawMaterial(const std::shared_ptr<Material>& fallback) const {
    return material_ ? *material_ : *fallback;
  }

 private:
  std::shared_ptr<Material> material_;
  bool ownsInstance_ = false;
  bool castShadows_ = true;
  bool receiveShadows_ = true;
  bool shadowsOnly_ = false;
  mutable uint64_t visibleFrame_ = 0;
};

class MeshRenderer final : public Renderer {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material = nullptr);

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }

  Bounds bounds() const override;
  void Collect(render_detail::DrawCollector& out) const override;
  OUTPOST_CLONEABLE(MeshRenderer)

 private:
  std::shared_ptr<Mesh> mesh_;
};

class GameObject;
class Transform;
// A new object with a MeshRenderer showing the built-in shape (no collider: physics
// adds its own). Material null = the default material.
GameObject* CreatePrimitive(PrimitiveType type, std::shared_ptr<Material> material = nullptr,
                            std::string name = {}, Transform* parent = nullptr);

}  // namespace engine
