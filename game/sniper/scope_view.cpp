#include "game/sniper/scope_view.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/ui_kit/ui_kit.h"

namespace outpost {

namespace {

constexpr float kPi = 3.14159265f;

engine::ui::UIVertex V(engine::Vec2 p, engine::Color c) { return {p, {0, 0}, c, engine::ui::VertexKind::Solid}; }

}  // namespace

void ScopeReticle::PopulateMesh(engine::ui::UIMesh& mesh) const {
  const engine::ui::Rect r = rectTransform()->rect();
  const engine::Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  const float R = std::max(1.f, std::min(r.width, r.height) * radiusFraction);
  const float far = std::max(r.width, r.height) * 1.5f + R;
  const engine::Color black{0, 0, 0, 1}, ink{0.02f, 0.02f, 0.02f, 0.95f};
  constexpr int kSegments = 96;
  for (int i = 0; i < kSegments; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / kSegments, a1 = 2 * kPi * static_cast<float>(i + 1) / kSegments;
    const engine::Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
    // The mask outside the lens, then a soft dark rim just inside it.
    mesh.AddQuad(V(c + d0 * R, black), V(c + d0 * far, black), V(c + d1 * far, black), V(c + d1 * R, black));
    mesh.AddQuad(V(c + d0 * (R * 0.93f), {0, 0, 0, 0}), V(c + d0 * R, {0, 0, 0, 0.85f}),
                 V(c + d1 * R, {0, 0, 0, 0.85f}), V(c + d1 * (R * 0.93f), {0, 0, 0, 0}));
  }
  // Crosshair: fine lines across the middle, heavy posts from the rim.
  const float fine = std::max(1.f, R * 0.004f), heavy = std::max(3.f, R * 0.018f), gap = R * 0.55f;
  mesh.AddRect({c.x - gap, c.y - fine, 2 * gap, 2 * fine}, ink);
  mesh.AddRect({c.x - fine, c.y - gap, 2 * fine, 2 * gap}, ink);
  mesh.AddRect({c.x - R, c.y - heavy, R - gap, 2 * heavy}, ink);
  mesh.AddRect({c.x + gap, c.y - heavy, R - gap, 2 * heavy}, ink);
  mesh.AddRect({c.x - heavy, c.y - R, 2 * heavy, R - gap}, ink);
  // Range dots down the lower line, for holding over at distance.
  const float dot = std::max(2.f, R * 0.012f);
  for (int k = 1; k <= 4; ++k) {
    const float s = gap * 0.22f * static_cast<float>(k);
    mesh.AddRect({c.x - dot, c.y - s - dot, 2 * dot, 2 * dot}, ink);
    mesh.AddRect({c.x + s - dot, c.y - dot, 2 * dot, 2 * dot}, ink);
    mesh.AddRect({c.x - s - dot, c.y - dot, 2 * dot, 2 * dot}, ink);
  }
  // A red centre dot.
  mesh.AddRect({c.x - dot * 0.6f, c.y - dot * 0.6f, dot * 1.2f, dot * 1.2f}, {0.9f, 0.1f, 0.05f, 1});
}

void DialFace::PopulateMesh(engine::ui::UIMesh& mesh) const {
  const engine::ui::Rect r = rectTransform()->rect();
  const engine::Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  const float R = std::min(r.width, r.height) * 0.5f, inner = R * 0.78f;
  const engine::Color disc{0.08f, 0.09f, 0.08f, 0.85f}, rim{0.55f, 0.57f, 0.52f, 0.95f};
  constexpr int kSegments = 48;
  for (int i = 0; i < kSegments; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / kSegments, a1 = 2 * kPi * static_cast<float>(i + 1) / kSegments;
    const engine::Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
    mesh.AddTriangle(V(c, disc), V(c + d1 * inner, disc), V(c + d0 * inner, disc));
    mesh.AddQuad(V(c + d0 * inner, rim), V(c + d0 * R, rim), V(c + d1 * R, rim), V(c + d1 * inner, rim));
  }
  // Ticks across the dial's travel, on the ring; measured like the face's own turn.
  for (int k = 0; k <= 10; ++k) {
    const float deg = arcFrom + (arcTo - arcFrom) * static_cast<float>(k) / 10.f + 90.f;
    const float a = deg * kPi / 180.f, w = 0.035f;
    const engine::Vec2 d0{std::cos(a - w), std::sin(a - w)}, d1{std::cos(a + w), std::sin(a + w)};
    const float out = R * 1.22f, in = R * (k % 5 == 0 ? 1.04f : 1.1f);
    const engine::Color tick{0.95f, 0.95f, 0.9f, 0.9f};
    mesh.AddQuad(V(c + d0 * in, tick), V(c + d0 * out, tick), V(c + d1 * out, tick), V(c + d1 * in, tick));
  }
}

void RadialScope::OnEnable() {
  if (!currentGun) currentGun = world().FindObjectOfType<GunController>();
  dial.angle = dial.zMax;
}

bool RadialScope::Drag(float dragY) {
  const bool tick = dial.Drag(dragY);
  if (!tick) return false;
  ++ticks_;
  // One tick at a time: a fast turn does not pile them up.
  if (auto* source = audioSource.get(); source && sliderTickSound && !source->isPlaying())
    source->PlayOneShot(sliderTickSound, 0.2f);
  return true;
}

void RadialScope::OnDrag(engine::ui::PointerEventData& e) {
  // A move that is only sideways turns nothing.
  if (e.delta.y != 0 && std::isfinite(e.delta.y)) Drag(e.delta.y);
  e.Use();
}

void RadialScope::Update() {
  GunController* gun = currentGun.get();
  if (auto* face = dialFace.get()) face->SetLocalEulerAngles({0, 0, dial.angle});
  if (auto* t = zoomText.get()) t->SetText(dial.Label());
  if (!gun || !gun->scopeOverlayShown()) return;
  if (auto* c = cam.get()) c->SetFieldOfView(dial.Fov(gun->minFOV, gun->maxFOV));
}

void WeaponSniperSightHandler::LateUpdate() {
  GunController* g = gun.get();
  engine::GameObject* o = overlay.get();
  if (!o) return;
  if (!g || !g->camerasShown()) {
    // Another camera has the view (the bullet's): the sight goes at once.
    SightEnabled(false);
    return;
  }
  const bool show = g->scopeOverlayShown();
  if (show != shown_) {
    shown_ = show;
    fade.Start(show);
    if (show) o->SetActive(true);
  }
  // Real time: the sight's fade is the player's view, not the world's.
  const bool ended = fade.Step(engine::Time::unscaledDeltaTime());
  if (auto* group = o->GetComponent<engine::ui::CanvasGroup>()) group->SetAlpha(fade.value);
  if (ended || (!show && !fade.running)) o->SetActive(false);
}

void WeaponSniperSightHandler::OnDisable() { SightEnabled(false); }

void WeaponSniperSightHandler::SightEnabled(bool active) {
  engine::GameObject* o = overlay.get();
  if (!active) {
    shown_ = false;
    fade.value = 0;
    fade.Stop();
  }
  if (o && o->activeSelf() != active) o->SetActive(active);
}

engine::GameObject* BuildSniperScopeView(GunController* gun) {
  engine::ui::Canvas* canvas = uikit::MakeCanvas("SniperScope", 5);
  engine::GameObject* root = canvas->gameObject();
  engine::GameObject* overlay = uikit::Stretch(root->transform(), "Overlay");
  uikit::Stretch(overlay->transform(), "Reticle")->AddComponent<ScopeReticle>()->raycastTarget = false;
  // The dial at the left, above the thumb's joystick: a ring with ticks and a marker
  // turned to its angle, the zoom written in the middle.
  engine::GameObject* dialGo = uikit::Element(overlay->transform(), "ZoomDial", {0, 0.5f}, {95, 110}, {120, 120});
  // The ring takes the finger that turns the dial.
  auto* ring = dialGo->AddComponent<DialFace>();
  engine::GameObject* face = uikit::Element(dialGo->transform(), "Face", {0.5f, 0.5f}, {0, 0}, {120, 120});
  uikit::Panel(face->transform(), "Marker", {0.5f, 1}, {0, -3}, {7, 22}, {0.95f, 0.75f, 0.2f, 1})->raycastTarget = false;
  engine::ui::Text* label = uikit::Label(dialGo->transform(), "Zoom", "0.0X", 26, {0.5f, 0.5f}, {0, 0}, {100, 40});
  auto* scope = overlay->AddComponent<RadialScope>();
  scope->currentGun = gun;
  scope->cam = gun ? gun->fpsCam : engine::Ref<engine::Camera>();
  scope->zoomText = label;
  scope->dialFace = face->transform();
  scope->dial.minFOV = gun ? std::max(gun->minFOV, 1.f) : 10.f;
  ring->arcFrom = scope->dial.zMin;
  ring->arcTo = scope->dial.zMax;
  overlay->AddComponent<engine::ui::CanvasGroup>();
  auto* view = root->AddComponent<WeaponSniperSightHandler>();
  view->gun = gun;
  view->overlay = overlay;
  overlay->SetActive(false);
  return root;
}

}  // namespace outpost
