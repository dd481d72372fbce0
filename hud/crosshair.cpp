/*
 * Turns shots, hits and movement into a crosshair spread and three flashing markers, each drawn by
 * a preset that maps one number to element positions or size. Events change the stored values as
 * they are raised; Update then moves the main spread toward the value for the controller's state
 * and shrinks the markers. Presets record the rest layout in Initialize and apply the spread to
 * that, so Initialize must run before drawing and offsets do not pile up.
 */
#include "hud/crosshair.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "player/controller_systems/player_controller.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

// ------------------------------------------------------------------ presets

void CrosshairPreset::Initialize(PlayerController* c) { controller = engine::Ref<PlayerController>(c); }
PlayerController* CrosshairPreset::GetController() const { return controller.get(); }

// Without a controller the state never hides the preset. A non-finite spread is drawn as 0, which
// keeps it out of the layout.
void CrosshairPreset::DrawElements(float spread) {
  const PlayerController* c = controller.get();
  if (c && c->HasState(hideState)) {
    SetVisibility(false);
    return;
  }
  SetVisibility(true);
  OnElementsUI(std::isfinite(spread) ? spread : 0.f);
}

namespace {
void Show(const engine::Ref<engine::ui::RectTransform>& r, bool v) {
  if (auto* t = r.get()) t->gameObject()->SetActive(v);
}
engine::Vec2 Anchored(const engine::Ref<engine::ui::RectTransform>& r) {
  auto* t = r.get();
  return t ? t->anchoredPosition : engine::Vec2{0};
}
void Place(const engine::Ref<engine::ui::RectTransform>& r, engine::Vec2 p) {
  if (auto* t = r.get()) t->anchoredPosition = p;
}
}  // namespace

// The positions at the moment of the call become the rest layout; a missing element records zero
// and is skipped when placing.
void GunCrosshairPreset::Initialize(PlayerController* c) {
  CrosshairPreset::Initialize(c);
  originalPositionUpElement = Anchored(upElement);
  originalPositionDownElement = Anchored(downElement);
  originalPositionLeftElement = Anchored(leftElement);
  originalPositionRightElement = Anchored(rightElement);
}

// With the upper tick at rest at (0, 10), a spread of 5 puts it at (0, 15), however often it is
// drawn.
void GunCrosshairPreset::OnElementsUI(float s) {
  Place(upElement, originalPositionUpElement + engine::Vec2{0, s});
  Place(downElement, originalPositionDownElement - engine::Vec2{0, s});
  Place(leftElement, originalPositionLeftElement - engine::Vec2{s, 0});
  Place(rightElement, originalPositionRightElement + engine::Vec2{s, 0});
}

void GunCrosshairPreset::SetVisibility(bool v) {
  Show(upElement, v);
  Show(downElement, v);
  Show(leftElement, v);
  Show(rightElement, v);
}

void ShotgunCrosshairPreset::Initialize(PlayerController* c) {
  CrosshairPreset::Initialize(c);
  if (auto* t = element.get()) originalSizeDelta = t->sizeDelta;
}

// A 40 by 40 element becomes 50 by 50 at a spread of 10, and 0 by 0 at -60.
void ShotgunCrosshairPreset::OnElementsUI(float s) {
  // A negative spread (a marker pushed under zero to hide it) never turns it inside out.
  if (auto* t = element.get()) t->sizeDelta = glm::max(originalSizeDelta + engine::Vec2{s, s}, engine::Vec2{0});
}

void ShotgunCrosshairPreset::SetVisibility(bool v) { Show(element, v); }

// ------------------------------------------------------------------ crosshair

void Crosshair::Awake() {
  // Each token's slot must match the event it is removed from in OnDestroy.
  engine::Ref<Crosshair> self(this);
  tokens_[0] = fireEvent.Add([self](const CrosshairSpread& s) { if (auto* c = self.get()) c->ApplyCustomSpread(s); });
  tokens_[1] = hitEvent.Add([self](const CrosshairSpread& s) { if (auto* c = self.get()) c->ShowHitEffect(s); });
  tokens_[2] = headEvent.Add([self](const CrosshairSpread& s) { if (auto* c = self.get()) c->ShowHeadEffect(s); });
  tokens_[3] = killEvent.Add([self](const CrosshairSpread& s) { if (auto* c = self.get()) c->ShowKillEffect(s); });
}

// The presets and states are set on the component after it is added.
void Crosshair::Start() {
  // A controller given through SetController before this point is kept.
  if (!controller_) controller_ = engine::Ref<PlayerController>(GetComponentInParent<PlayerController>(true));
  InitializePresets();
}

void Crosshair::OnDestroy() {
  fireEvent.Remove(tokens_[0]);
  hitEvent.Remove(tokens_[1]);
  headEvent.Remove(tokens_[2]);
  killEvent.Remove(tokens_[3]);
}

void Crosshair::InitializePresets() {
  PlayerController* c = controller_.get();
  for (CrosshairPreset* p : {crosshairPreset.get(), hit.preset.get(), head.preset.get(), kill.preset.get()})
    if (p) p->Initialize(c);
}

void Crosshair::SetController(PlayerController* c) {
  controller_ = engine::Ref<PlayerController>(c);
  InitializePresets();
}
PlayerController* Crosshair::GetController() const { return controller_.get(); }

// The spread feeds into its own next step, so a NaN let in here would carry on from frame to
// frame.
void Crosshair::SetSpread(float v) {
  if (std::isfinite(v)) spread = v;
}

// Each call advances the spread by a frame's time, so a second call in one frame moves it twice;
// GetSpread reads it without moving it.
float Crosshair::GetSpreadValue() {
  const PlayerController* c = controller_.get();
  if (crosshairStates.empty() || !c) return spread;
  spread = AdvanceSpread(spread, crosshairStates, c->GetState(), engine::Time::deltaTime());
  return spread;
}

void Crosshair::StepMarker(CrosshairMarker& m, float dt) {
  CrosshairPreset* p = m.preset.get();
  if (!p) return;
  if (m.stored < m.hideValue) {
    p->SetVisibility(false);
    return;
  }
  m.stored = SpreadSmoothStep(m.stored, 0.f, m.hideSpeed, dt);
  p->SetVisibility(true);
  // DrawElements has the last word on visibility, so a matching hideState still hides a live
  // marker.
  p->DrawElements(m.stored);
}

void Crosshair::Update() {
  const float dt = engine::Time::deltaTime();
  // Without a main preset GetSpreadValue is not called, and the main spread stops following the
  // movement state.
  if (CrosshairPreset* p = crosshairPreset.get()) p->DrawElements(GetSpreadValue());
  StepMarker(hit, dt);
  StepMarker(head, dt);
  StepMarker(kill, dt);
}

void Crosshair::ApplyCustomSpread(const CrosshairSpread& s) {
  spread = SpreadLerp(spread, s.value, s.speed, engine::Time::deltaTime());
}

void Crosshair::ShowHitEffect(const CrosshairSpread& s) {
  hit.stored = SpreadLerp(hit.stored, s.value, s.speed, engine::Time::deltaTime());
}

// The -1 lies below any hide value of 0 or more, so StepMarker hides the hit marker on its next
// step.
void Crosshair::ShowHeadEffect(const CrosshairSpread& s) {
  hit.stored = -1;
  head.stored = SpreadLerp(head.stored, s.value, s.speed, engine::Time::deltaTime());
}

// Clears both lesser markers, but a later hit or head shot does not clear this one, so they can
// show together.
void Crosshair::ShowKillEffect(const CrosshairSpread& s) {
  hit.stored = -1;
  head.stored = -1;
  kill.stored = SpreadLerp(kill.stored, s.value, s.speed, engine::Time::deltaTime());
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements
