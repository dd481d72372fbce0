#include "weapons/scopes/holographic_sight.h"

#include "camera/player_camera/player_camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas_group.h"
#include "player/controller_systems/player_controller.h"
#include "weapons/scopes/scope_camera_link.h"

namespace VarnelFPSRuntime::WeaponModules {

using SystemModules::CameraSystems::PlayerCamera;

HolographicSight::HolographicSight() {
  fade.durationUp = 0.12f;
  fade.durationDown = 0.12f;
}

void HolographicSight::Awake() {
  if (!controller) {
    auto* g = transition.get();
    controller = FindPlayerControllerAbove(g ? g->gameObject() : gameObject());
  }
  Apply();
}

void HolographicSight::OnEnable() {
  auto* c = controller.get();
  auto* cam = c ? dynamic_cast<PlayerCamera*>(c->GetPlayerCamera()) : nullptr;
  if (!cam) return;
  Unsubscribe();
  startToken_ = cam->OnStartZoomCallback.Add([this] { FadeIn(); });
  stopToken_ = cam->OnStopZoomCallback.Add([this] { FadeOut(); });
  subscribed_ = cam;
  if (cam->IsZooming()) FadeIn();
}

void HolographicSight::OnDisable() {
  Unsubscribe();
  // A fade-out would never be stepped once this is off: the overlay goes at once.
  fade.Stop();
  fade.value = 0;
  Apply();
}

void HolographicSight::OnDestroy() { Unsubscribe(); }

void HolographicSight::Unsubscribe() {
  if (auto* cam = subscribed_.get()) {
    cam->OnStartZoomCallback.Remove(startToken_);
    cam->OnStopZoomCallback.Remove(stopToken_);
  }
  subscribed_.reset();
  startToken_ = stopToken_ = 0;
}

void HolographicSight::FadeIn() {
  fade.Start(true);
  if (auto* g = transition.get()) g->gameObject()->SetActive(true);
}

void HolographicSight::FadeOut() {
  if (fade.value <= 0 && !fade.running) return;
  fade.Start(false);
}

void HolographicSight::LateUpdate() {
  // Real time: the overlay is the player's view, not the world's.
  if (fade.running) fade.Step(engine::Time::unscaledDeltaTime());
  Apply();
}

void HolographicSight::Apply() {
  auto* g = transition.get();
  if (!g) return;
  g->SetAlpha(fade.value);
  // Out of sight and done: off, so it draws and catches nothing. Its own object may be
  // the one switched, which stops this component too; a zoom start switches it back on.
  if (!fade.running && fade.value <= 0 && g->gameObject() != gameObject() && g->gameObject()->activeSelf())
    g->gameObject()->SetActive(false);
}

}  // namespace VarnelFPSRuntime::WeaponModules
