/*
 * Cross-fades two sets of meshes by alpha: Awake subscribes to the camera's field-of-view
 * progress, and each report moves both sets towards opposite ends. Without a player camera above,
 * nothing is subscribed and the alphas stay as they are.
 */
#include "weapons/scopes/sniper_sight.h"

#include <cmath>

#include "camera/player_camera/player_camera.h"
#include "engine/base/mathx.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "player/controller_systems/player_controller.h"
#include "weapons/scopes/scope_camera_link.h"

namespace VarnelFPSRuntime::WeaponModules {

namespace {

void FadeAlpha(const std::vector<engine::Ref<engine::MeshRenderer>>& parts, float to, float progress) {
  for (const auto& ref : parts) {
    engine::MeshRenderer* r = ref.get();
    if (!r) continue;
    const auto& m = r->material();
    if (!m) continue;
    engine::Color c = m->color();
    // Blends from the present alpha, not from where the fade began: towards 1, progress 0.5 then
    // 0.75 takes 0 to 0.5, then 0.875. Progress 1 lands on the target.
    c.a = engine::math::Lerp(c.a, to, progress);
    m->SetColor(c);
  }
}

}  // namespace

void SniperSight::Awake() {
  controller = FindPlayerControllerAbove(gameObject());
  auto* cam = FindPlayerCameraAbove(gameObject());
  if (!cam) return;
  camera_ = cam;
  token_ = cam->OnFOVProgressCallback.Add([this](float p) { OnFOVChanged(p); });
}

void SniperSight::OnDestroy() {
  if (auto* cam = camera_.get()) cam->OnFOVProgressCallback.Remove(token_);
  camera_.reset();
  token_ = 0;
}

void SniperSight::OnFOVChanged(float progress) {
  // A broken progress would write NaN into every part's colour.
  if (!std::isfinite(progress)) return;
  progress = engine::math::Clamp01(progress);
  auto* cam = camera_.get();
  // A camera that is gone counts as not zooming.
  const bool zooming = cam && cam->IsZooming();
  FadeAlpha(sightComponents, zooming ? 1.f : 0.f, progress);
  FadeAlpha(plugComponents, zooming ? 0.f : 1.f, progress);
}

}  // namespace VarnelFPSRuntime::WeaponModules
