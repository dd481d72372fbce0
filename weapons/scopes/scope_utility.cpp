/*
 * Shows and hides a magnified sight on the player camera's zoom events. Awake finds the camera and
 * materials, OnEnable subscribes, and both events start SightEaseInOut, which steps fade_ once a
 * frame and paints its value on the lens. OnEnable relies on what Awake found: with no camera it
 * subscribes to nothing.
 */
#include "weapons/scopes/scope_utility.h"

#include "camera/player_camera/player_camera.h"
#include "engine/base/mathx.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "weapons/scopes/scope_camera_link.h"

namespace VarnelFPSRuntime::WeaponModules {

namespace {

std::shared_ptr<engine::Material> SharedMaterialOf(engine::GameObject* o) {
  auto* r = o ? o->GetComponent<engine::Renderer>() : nullptr;
  return r ? r->sharedMaterial() : nullptr;
}

}  // namespace

void ScopeUtility::Awake() {
  cameraControl = FindPlayerCameraAbove(gameObject());
  renderTextureMaterial = SharedMaterialOf(renderTextureObj.get());
  sightMaterial = SharedMaterialOf(sightTextureObj.get());
  // The lens's fade goes on from the colour it has now.
  if (renderTextureMaterial) fade_.value = engine::math::Clamp01(renderTextureMaterial->color().r);
  sigthEaseInOutCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<bool>>(this);
}

void ScopeUtility::SetSightCamera(engine::Camera* c) { sightCamera = c; }

void ScopeUtility::OnEnable() {
  auto* cam = cameraControl.get();
  if (!cam) return;
  // Dropping earlier subscriptions first keeps one zoom from calling the handlers twice.
  Unsubscribe();
  startToken_ = cam->OnStartZoomCallback.Add([this] { ScopeEaseIn(); });
  stopToken_ = cam->OnStopZoomCallback.Add([this] { ScopeEaseOut(); });
  subscribed_ = cam;
  // A scope enabled in mid-zoom has missed the start event, so it eases in now.
  if (cam->IsZooming()) ScopeEaseIn();
}

void ScopeUtility::OnDisable() {
  Unsubscribe();
  // Holstered while zoomed: the sight goes at once, not through a fade.
  SightEnabled(false);
  if (sigthEaseInOutCoroutine) sigthEaseInOutCoroutine->Stop();
  fade_.Stop();
}

void ScopeUtility::OnDestroy() { Unsubscribe(); }

void ScopeUtility::Unsubscribe() {
  if (auto* cam = subscribed_.get()) {
    cam->OnStartZoomCallback.Remove(startToken_);
    cam->OnStopZoomCallback.Remove(stopToken_);
  }
  subscribed_.reset();
  startToken_ = stopToken_ = 0;
}

void ScopeUtility::ScopeEaseIn() {
  if (sigthEaseInOutCoroutine) sigthEaseInOutCoroutine->Start([this](bool in) { return SightEaseInOut(in); }, true, true);
}

void ScopeUtility::ScopeEaseOut() {
  if (sigthEaseInOutCoroutine)
    sigthEaseInOutCoroutine->Start([this](bool in) { return SightEaseInOut(in); }, false, true);
}

void ScopeUtility::SightEnabled(bool active) {
  sightShown_ = active;
  if (auto* c = sightCamera.get()) c->gameObject()->SetActive(active);
  if (auto* o = renderTextureObj.get()) o->SetActive(active);
  if (auto* o = sightTextureObj.get()) o->SetActive(active);
}

engine::Routine ScopeUtility::SightEaseInOut(bool in) {
  // The sight must be on before a fade-in can be seen; for a fade-out it stays on until the last
  // step.
  if (in) SightEnabled(true);
  // Durations and curves are copied at each start, so a setter called during a fade counts from
  // the next one.
  fade_.durationUp = durationUp;
  fade_.durationDown = durationDown;
  fade_.upCurve = upCurve;
  fade_.downCurve = downCurve;
  fade_.Start(in);
  for (;;) {
    const bool ended = fade_.Step(engine::Time::deltaTime());
    if (renderTextureMaterial) {
      engine::Color c = renderTextureMaterial->color();
      // Only red, green and blue follow the fade; the material's alpha is kept.
      c.r = c.g = c.b = fade_.value;
      renderTextureMaterial->SetColor(c);
    }
    if (!fade_.running) {
      // Step answers true only when a fade-out lands, so a finished fade-in leaves the sight on.
      if (ended) SightEnabled(false);
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace VarnelFPSRuntime::WeaponModules
