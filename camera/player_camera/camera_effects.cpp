/*
 * Adds procedural motion on top of the player camera. Bob and sway each run an endless routine on
 * the controller that nudges a hinge transform once per frame; landing starts a short routine from
 * the grounded callback, and the sprint effect works from the move callback alone, swapping
 * field-of-view settings. Initialization binds an effect to a controller and Shutdown undoes that.
 * The routines and callbacks work through the effect's own pointer, so they have to be ended
 * before the effect is destroyed.
 */
#include "camera/player_camera/camera_effects.h"

#include <cmath>

#include "camera/player_camera/player_camera.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "player/common/curves.h"

namespace VarnelFPSRuntime::SystemModules::CameraSystems::Effects {

namespace math = engine::math;
using engine::Vec2;
using engine::Vec3;

namespace {
// A NaN, infinite or negative delta counts as 0, so that frame leaves scroll phases and timers
// where they were.
float FrameTime() {
  const float dt = engine::Time::deltaTime();
  return std::isfinite(dt) && dt > 0.f ? dt : 0.f;
}
// The poses are blended from the current one, so a single NaN written to the hinge would persist
// in later frames; a non-finite sample becomes 0 instead.
float SafeEval(const engine::AnimationCurve& c, float t) {
  const float a = c.Evaluate(t);
  return std::isfinite(a) ? a : 0.f;
}
// Effect routines run on the controller, so they stop with it.
engine::RoutineHandle StartOn(PlayerController* c, engine::Routine r, const char* what) {
  if (!c) return {};
  engine::RoutineHandle h = c->StartCoroutine(std::move(r));
  // An empty handle means the routine did not start. The key includes the effect's name, so each
  // effect gets its own one-time warning.
  if (!h) engine::log::Once(engine::LogLevel::Warning, std::string("CameraEffect.") + what,
                            std::string("Camera effect '") + what + "' not started: its controller is inactive");
  return h;
}
// The handle is cleared even when the controller is already gone, leaving no stale handle behind.
void StopOn(const engine::Ref<PlayerController>& c, engine::RoutineHandle& h) {
  if (PlayerController* p = c.get()) p->StopCoroutine(h);
  h = {};
}
}  // namespace

// ---------------------------------------------------------------------------- head bob

engine::AnimationCurve HeadBobSettings::DefaultWave() {
  // One wave spans 2 units and loops both ways, so the scroll can grow without limit: 2.5 wraps to
  // 0.5 and gives 1.
  engine::AnimationCurve c = Curves::Smooth({{0.f, 0.f}, {0.5f, 1.f}, {1.f, 0.f}, {1.5f, -1.f}, {2.f, 0.f}});
  c.preWrapMode = engine::CurveWrapMode::Loop;
  c.postWrapMode = engine::CurveWrapMode::Loop;
  return c;
}

HeadBobSettings::HeadBobSettings()
    : xPositionCurve(DefaultWave()),
      yPositionCurve(DefaultWave()),
      xRotationCurve(DefaultWave()),
      yRotationCurve(DefaultWave()) {}

bool HeadBobSettings::TryGetMultiplier(ControllerState state, Multiplier& m) const {
  return multipliers.TryGetValue(state, m);
}

void CameraHeadBobEffect::Initialization(PlayerController* c, PlayerCamera*) {
  controller = engine::Ref<PlayerController>(c);
  StopOn(controller, routine_);
  routine_ = StartOn(c, HeadBobProcessing(), "head bob");
}

void CameraHeadBobEffect::Shutdown() { StopOn(controller, routine_); }

engine::Routine CameraHeadBobEffect::HeadBobProcessing() {
  for (;;) {
    Step(FrameTime());
    co_await engine::NextFrame{};
  }
}

// While the controller stands still, or its state has no multiplier, the scrolls keep their phase
// and the bob resumes from there.
void CameraHeadBobEffect::Step(float dt) {
  PlayerController* c = controller.get();
  engine::Transform* h = hinge.get();
  const HeadBobSettings* s = settings.get();
  if (!c || !h || !s || !c->IsMoving()) return;
  Multiplier m;
  if (!s->TryGetMultiplier(c->GetState(), m)) return;
  const Vec2 i = c->GetControlInput();
  float p = 1.f;
  // Backward is tested first, so input (1, -1) takes the backward percentage; the side percentage
  // needs y to be exactly 0.
  if (i.y == -1.f) p = c->GetBackwardSpeedPercent();
  else if (i.x != 0.f && i.y == 0.f) p = c->GetSideSpeedPercent();
  // Share of the remaining distance covered this frame: speed 10 at 0.02 s gives 0.2. The clamp
  // stops a long frame from overshooting the target.
  const float k = math::Clamp01(s->speed * dt);
  if (s->positionBobEnabled) {
    // Phase is accumulated rather than computed from time, so a new state's frequency changes the
    // pace without a jump.
    xPositionScroll += m.frequency * dt * s->xPositionFrequency;
    yPositionScroll += m.frequency * dt * s->yPositionFrequency;
    const Vec2 target = Vec2(SafeEval(s->xPositionCurve, xPositionScroll) * s->xPositionAmplitude,
                             SafeEval(s->yPositionCurve, yPositionScroll) * s->yPositionAmplitude) *
                        m.amplitude * p;
    Vec3 lp = h->localPosition();
    lp.x = math::Lerp(lp.x, target.x, k);
    lp.y = math::Lerp(lp.y, target.y, k);
    h->SetLocalPosition(lp);
  }
  if (s->rotationBobEnabled) {
    xRotationScroll += m.frequency * dt * s->xRotationFrequency;
    yRotationScroll += m.frequency * dt * s->yRotationFrequency;
    const Vec2 target = Vec2(SafeEval(s->xRotationCurve, xRotationScroll) * s->xRotationAmplitude,
                             SafeEval(s->yRotationCurve, yRotationScroll) * s->yRotationAmplitude) *
                        m.amplitude * p;
    // The current roll goes into the target, so bobbing pitch and yaw does not pull it towards
    // zero.
    const Vec3 e = h->localEulerAngles();
    h->SetLocalRotation(math::Slerp(h->localRotation(), math::Euler(target.x, target.y, e.z), k));
  }
}

// ---------------------------------------------------------------------------- landing

CameraLandingEffect::CameraLandingEffect() : curve(Curves::Smooth({{0.f, 0.f}, {0.2f, -1.f}, {1.f, 0.f}})) {}
CameraLandingEffect::~CameraLandingEffect() = default;

void CameraLandingEffect::Initialization(PlayerController* c, PlayerCamera*) {
  // Must precede the new binding, because the token belongs to the old controller.
  Shutdown();
  controller = engine::Ref<PlayerController>(c);
  if (!c) return;
  coroutineObject = std::make_unique<CoreModules::Coroutines::CoroutineObject<float>>(c);
  token_ = c->OnGroundedCallback.Add([this] {
    if (PlayerController* p = controller.get()) OnLanded(p->GetVelocity().y);
  });
}

void CameraLandingEffect::Shutdown() {
  if (PlayerController* c = controller.get()) c->OnGroundedCallback.Remove(token_);
  token_ = 0;
  coroutineObject.reset();
}

// With amountPersent 0.05 and limits 0.1 to 0.3, a speed of 8 gives 0.4, cut to 0.3. A non-finite
// speed counts as 0 and so ends at the lower limit.
float CameraLandingEffect::LandAmount(float speed) const {
  const float a = std::fabs(std::isfinite(speed) ? speed : 0.f) * amountPersent;
  return math::Clamp(a, amountLimit.x, amountLimit.y);
}

void CameraLandingEffect::OnLanded(float v) {
  // Written as a negation so that NaN is rejected along with upward or zero speed.
  if (!(v < 0.f) || !coroutineObject) return;
  coroutineObject->Start([this](float amount) { return LandingProcessing(amount); }, std::fabs(v), true);
}

// Time advances before sampling, so the last sample is at 1 or just past it. The curve should end
// at 0, as the default does, or the hinge stays displaced.
engine::Routine CameraLandingEffect::LandingProcessing(float amount) {
  const float land = LandAmount(amount);
  float t = 0;
  while (t < 1.f) {
    // A zero duration from scene data ends the dip at once instead of dividing by it.
    t = duration > 0.f && std::isfinite(duration) ? t + FrameTime() / duration : 1.f;
    const float c = SafeEval(curve, t);
    if (engine::Transform* h = hinge.get()) {
      // Overwrites the whole local pose. At the default curve's low point c is -1, giving a drop
      // of land and a pitch of +angle; the pitch does not scale with landing speed.
      h->SetLocalPosition(Vec3(0, c * land, 0));
      h->SetLocalEulerAngles(Vec3(-c * angle, 0, 0));
    }
    co_await engine::NextFrame{};
  }
}

// ---------------------------------------------------------------------------- side sway

void CameraSideSwayEffect::Initialization(PlayerController* c, PlayerCamera*) {
  controller = engine::Ref<PlayerController>(c);
  StopOn(controller, routine_);
  routine_ = StartOn(c, SwayProcessing(), "side sway");
}

void CameraSideSwayEffect::Shutdown() { StopOn(controller, routine_); }

engine::Routine CameraSideSwayEffect::SwayProcessing() {
  for (;;) {
    Step(FrameTime());
    co_await engine::NextFrame{};
  }
}

void CameraSideSwayEffect::Step(float dt) {
  PlayerController* c = controller.get();
  engine::Transform* h = hinge.get();
  if (!c || !h) return;
  const float x = c->GetControlInput().x;
  const engine::Quat cur = h->localRotation();
  if (x != 0.f) {
    const Vec3 e = h->localEulerAngles();
    // Just the sign of the input counts: 0.2 leans as far as 1, and with maxAngle 3 both aim for a
    // roll of -3.
    const float z = -math::Sign(x) * maxAngle;
    h->SetLocalRotation(math::Slerp(cur, math::Euler(e.x, e.y, z), swaySpeed * dt));
  } else {
    // Without side input the whole rotation eases to identity, pitch and yaw included.
    h->SetLocalRotation(math::Slerp(cur, engine::QuatIdentity(), resetSpeed * dt));
  }
}

// ---------------------------------------------------------------------------- sprint field of view

SprintFOVEffect::SprintFOVEffect() : sprintFOV(10.f, 0.5f, Curves::Linear01(), true) {}

void SprintFOVEffect::Initialization(PlayerController* c, PlayerCamera* cam) {
  Shutdown();
  controller = engine::Ref<PlayerController>(c);
  cameraControl = engine::Ref<PlayerCamera>(cam);
  if (c) token_ = c->OnMoveCallback.Add([this](engine::Vec3) { OnMove(); });
}

void SprintFOVEffect::Shutdown() {
  if (PlayerController* c = controller.get()) c->OnMoveCallback.Remove(token_);
  token_ = 0;
}

// The flag makes this act on changes, not on each move event. After a sprint, the default view
// returns with the next move callback.
void SprintFOVEffect::OnMove() {
  PlayerController* c = controller.get();
  PlayerCamera* cam = cameraControl.get();
  if (!c || !cam) return;
  const bool sprinting = c->HasState(ControllerState::Sprinting);
  if (sprinting && !isSprintFOV) {
    cam->ChangeFieldOfView(&sprintFOV, true);
    isSprintFOV = true;
  } else if (isSprintFOV && !sprinting) {
    cam->ChangeFieldOfView(&cam->defaultFOVSettings, true);
    isSprintFOV = false;
  }
}

}  // namespace VarnelFPSRuntime::SystemModules::CameraSystems::Effects
