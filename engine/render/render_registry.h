#pragma once
// Per-world lists of what the renderer needs, kept up to date by the components'
// OnEnable/OnDisable so a frame never scans every object. Internal to engine/render.
#include <vector>

#include "engine/scene/world.h"

namespace engine {
class Camera;
class Light;
class Renderer;
}  // namespace engine

namespace engine::render_detail {

class RenderRegistry final : public WorldSystem {
 public:
  static RenderRegistry* Of(World& w) { return w.GetOrAddSystem<RenderRegistry>(); }
  static RenderRegistry* Find(const World* w) { return w ? w->GetSystem<RenderRegistry>() : nullptr; }

  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Light* l);
  void Remove(Light* l);
  void Add(Renderer* r);
  void Remove(Renderer* r);

  const std::vector<Camera*>& cameras() const { return cameras_; }  // in enable order
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<Renderer*>& renderers() const { return renderers_; }

 private:
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<Renderer*> renderers_;  // unordered: removal swaps the last one in
};

}  // namespace engine::render_detail
