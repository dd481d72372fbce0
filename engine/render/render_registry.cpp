/*
 * Cameras and lights keep the order they were added and are searched linearly, while each renderer
 * stores its own index, so adding or removing one takes constant time.
 */
#include "engine/render/render_registry.h"

#include <algorithm>

#include "engine/render/renderer.h"

namespace engine::render_detail {

void RenderRegistry::Add(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderRegistry::Remove(Camera* c) { std::erase(cameras_, c); }
void RenderRegistry::Add(Light* l) {
  if (std::find(lights_.begin(), lights_.end(), l) == lights_.end()) lights_.push_back(l);
}
void RenderRegistry::Remove(Light* l) { std::erase(lights_, l); }

void RenderRegistry::Add(Renderer* r) {
  if (r->registrySlot >= 0) return;
  r->registrySlot = static_cast<int32_t>(renderers_.size());
  renderers_.push_back(r);
}
void RenderRegistry::Remove(Renderer* r) {
  const int32_t slot = r->registrySlot;
  // The identity test makes removal a no-op when the slot belongs to another registry's list.
  if (slot < 0 || size_t(slot) >= renderers_.size() || renderers_[size_t(slot)] != r) return;
  Renderer* last = renderers_.back();
  renderers_[size_t(slot)] = last;
  last->registrySlot = slot;
  renderers_.pop_back();
  // Must come last: when r is the final entry, `last` is r itself.
  r->registrySlot = -1;
}

}  // namespace engine::render_detail
