/*
 * Lays out a crosshair and its hit and kill markers as coloured quads and hands them to the
 * immediate-mode UI. Enabling the component registers a draw callback, which asks Layout for the
 * quads at the current screen size. Layout advances the spreads and gives each preset its own; the
 * preset updates its angle and draws its elements through a painter that turns them around the
 * screen centre. Quads are filled in the order they were added, so outlines and the main crosshair
 * must come before what lies over them.
 */
#include "hud/imgui_crosshair.h"

#include <cmath>

#include "engine/platform/screen.h"
#include "engine/scene/world.h"
#include "engine/ui/imgui_layer.h"
#include "player/controller_systems/player_controller.h"

namespace VarnelFPSRuntime::UIModules::IMGUI {

QuadPainter::QuadPainter(std::vector<Quad>& out, engine::Vec2 center, float angleDegrees)
    : out_(out), center_(center) {
  // One sine and cosine serve every rectangle of the pass; a non-finite angle draws it unturned.
  const float r = std::isfinite(angleDegrees) ? glm::radians(angleDegrees) : 0.f;
  cos_ = std::cos(r);
  sin_ = std::sin(r);
}

void QuadPainter::Fill(Rect r, engine::Color c) {
  const engine::Vec2 pts[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  Quad q;
  q.color = c;
  for (int i = 0; i < 4; ++i) {
    const engine::Vec2 d = pts[i] - center_;
    // Screen y grows downward, so a positive angle turns clockwise: at 90 degrees the offset (10,
    // 0) becomes (0, 10), straight below the centre.
    q.corners[i] = center_ + engine::Vec2{d.x * cos_ - d.y * sin_, d.x * sin_ + d.y * cos_};
  }
  out_.push_back(q);
}

void CrosshairElement::Draw(QuadPainter& p, Rect r) const {
  if (!visible) return;
  r.x += xPositionOffset;
  r.y += yPositionOffset;
  const float o = outlineAmount;
  if (o > 0) p.Fill({r.x - o, r.y - o, r.w + 2 * o, r.h + 2 * o}, outlineColor);
  p.Fill(r, color);
}

void CrosshairPreset::Initialize(PlayerController* c, engine::Vec2 screen) {
  controller = engine::Ref<PlayerController>(c);
  screenCenter = {std::floor(screen.x / 2), std::floor(screen.y / 2)};
}

void CrosshairPreset::DrawElementsLayout(float spread, engine::Vec2 screen, float dt, std::vector<Quad>& out) {
  const PlayerController* c = controller.get();
  // Disabled here means that no state hides the preset. A hidden preset returns before the
  // rotation step, so its angle waits where it was.
  if (hideState != ControllerState::Disabled && c && c->HasState(hideState)) return;
  if (rotationSide == RotationSide::None) {
    updatedAngle = angle;
  } else {
    const float step = rotationSpeed * (std::isfinite(dt) ? dt : 0.f);
    if (std::isfinite(step)) updatedAngle += rotationSide == RotationSide::Right ? step : -step;
    // The jump between -360 and 360 is two whole turns, so the picture keeps its orientation apart
    // from the dropped overshoot: 360.4 becomes -360 and loses 0.4 degrees.
    if (updatedAngle < -360) updatedAngle = 360;
    if (updatedAngle > 360) updatedAngle = -360;
  }
  // The centre follows the screen: a window resized after Initialize keeps it centred.
  screenCenter = {std::floor(screen.x / 2), std::floor(screen.y / 2)};
  QuadPainter p(out, screenCenter, updatedAngle);
  OnElementsGUI(p, std::isfinite(spread) ? spread : 0.f, screen);
}

void GunCrosshairPreset::OnElementsGUI(QuadPainter& p, float s, engine::Vec2 screen) {
  const float W = screen.x, H = screen.y;
  {
    const float w = upElement.width, h = upElement.height;
    // The spread is the whole gap between opposite bars, half on each side. On a screen 1080 high
    // with spread 30, the upper bar ends at y 525 and the lower one starts at 555.
    upElement.Draw(p, {(W - w) / 2, (H - s) / 2 - h, w, h});
  }
  {
    const float w = downElement.width, h = downElement.height;
    downElement.Draw(p, {(W - w) / 2, (H + s) / 2, w, h});
  }
  {
    const float w = leftElement.width, h = leftElement.height;
    // The side bars swap width and height, so the same 3 by 15 size gives a bar 15 wide and 3
    // high.
    leftElement.Draw(p, {(W - s) / 2 - h, (H - w) / 2, h, w});
  }
  {
    const float w = rightElement.width, h = rightElement.height;
    rightElement.Draw(p, {(W + s) / 2, (H - w) / 2, h, w});
  }
  const float w = centerPoint.width, h = centerPoint.height;
  centerPoint.Draw(p, {(W - w) / 2, (H - h) / 2, w, h});
}

void ShotgunCrosshairPreset::OnElementsGUI(QuadPainter& p, float s, engine::Vec2 screen) {
  // Here the spread grows the element itself: 2 by 2 at spread 30 is drawn 32 by 32. The floor of
  // 0 keeps a negative spread from turning the rectangle inside out.
  const float w = std::max(element.width + s, 0.f), h = std::max(element.height + s, 0.f);
  element.Draw(p, {(screen.x - w) / 2, (screen.y - h) / 2, w, h});
}

// ------------------------------------------------------------------ crosshair

namespace {
engine::Vec2 ScreenSize() {
  return {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
}
}  // namespace

void Crosshair::Start() {
  // A controller given through SetController before Start is kept; the parents are searched only
  // when there is none.
  if (!controller_) controller_ = engine::Ref<PlayerController>(GetComponentInParent<PlayerController>(true));
  InitializePresets(ScreenSize());
}

void Crosshair::InitializePresets(engine::Vec2 screen) {
  // Each preset keeps its own controller reference for hideState, so a preset assigned later needs
  // Initialize before it can hide.
  for (CrosshairPreset* p : {crosshairPreset.get(), hitPreset.get(), killPreset.get()})
    if (p) p->Initialize(controller_.get(), screen);
}

void Crosshair::SetController(PlayerController* c) {
  controller_ = engine::Ref<PlayerController>(c);
  InitializePresets(ScreenSize());
}

void Crosshair::OnEnable() {
  engine::Ref<Crosshair> self(this);
  drawToken_ = engine::ui::Imgui::AddDrawCallback([self] {
    // The callback looks the component up on each call and draws nothing once it is gone or
    // inactive.
    Crosshair* c = self.get();
    if (!c || !c->isActiveAndEnabled()) return;
    for (const Quad& q : c->Layout(ScreenSize())) {
      const float corners[8] = {q.corners[0].x, q.corners[0].y, q.corners[1].x, q.corners[1].y,
                                q.corners[2].x, q.corners[2].y, q.corners[3].x, q.corners[3].y};
      const float rgba[4] = {q.color.r, q.color.g, q.color.b, q.color.a};
      engine::ui::Imgui::FillQuad(corners, rgba);
    }
  });
}

void Crosshair::OnDisable() {
  if (drawToken_) engine::ui::Imgui::RemoveDrawCallback(drawToken_);
  drawToken_ = 0;
}

void Crosshair::ApplyCustomSpread(const CrosshairSpread& s) {
  // Each call pulls the main spread by one frame's time, on top of the state step in Layout, so
  // the pull lasts only while the calls continue.
  spread = UIElements::SpreadLerp(spread, s.value, s.speed, engine::Time::deltaTime());
}
void Crosshair::ShowHitEffect() {
  if (std::isfinite(hitSpread.value)) storedHitSpread = hitSpread.value;
}
void Crosshair::ShowKillEffect() {
  // With the default hide value of 5, -1 drops the hit marker at once, leaving the kill marker
  // alone.
  storedHitSpread = -1;
  if (std::isfinite(killSpread.value)) storedKillSpread = killSpread.value;
}

std::vector<Quad> Crosshair::Layout(engine::Vec2 screen) {
  const int frame = engine::Time::frameCount();
  // A second pass in the same frame gets dt 0: it draws the same spreads and angles without moving
  // them on.
  const bool advance = frame != advancedFrame_;
  advancedFrame_ = frame;
  const float dt = advance ? engine::Time::deltaTime() : 0.f;
  if (advance && controller_)
    spread = UIElements::AdvanceSpread(spread, crosshairStates, controller_->GetState(), dt);
  std::vector<Quad> out;
  if (crosshairPreset) crosshairPreset->DrawElementsLayout(spread, screen, dt, out);
  auto marker = [&](const std::shared_ptr<CrosshairPreset>& p, float& stored, float hideValue, float speed) {
    // The threshold is tested before the step, so a marker is still drawn on the pass that takes
    // it below hideValue and is skipped from the next. Both stored spreads start at 0, which keeps
    // the markers hidden under the default thresholds until an effect is shown.
    if (!p || stored < hideValue) return;
    stored = UIElements::SpreadSmoothStep(stored, 0.f, speed, dt);
    p->DrawElementsLayout(stored, screen, dt, out);
  };
  marker(hitPreset, storedHitSpread, hitHideValue, hitSpread.speed);
  marker(killPreset, storedKillSpread, killHideValue, killSpread.speed);
  return out;
}

}  // namespace VarnelFPSRuntime::UIModules::IMGUI
