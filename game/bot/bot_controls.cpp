/*
 * Turns a point to look at and a direction to walk into scripted mouse motion and stick input.
 * AimError measures the yaw and pitch still to go, and LookAt asks for a capped share of that per
 * call. Walk records whether it pushed the stick, and Release resets the stick only if so.
 */
#include "game/bot/bot_controls.h"

#include <algorithm>
#include <cmath>

#include "camera/player_camera/player_camera.h"
#include "engine/base/mathx.h"
#include "engine/input/devices.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/scene/transform.h"

namespace outpost::bot {

namespace {
// The input map turns a pixel of mouse motion into this much look axis.
constexpr float kAxisPerPixel = 0.1f;

// The result lies in [-180, 180): 190 becomes 10 after fmod and leaves as -170. fmod keeps a
// negative sign, hence the added turn.
float Wrap180(float a) {
  a = std::fmod(a + 180.f, 360.f);
  if (a < 0) a += 360.f;
  return a - 180.f;
}
float YawOf(engine::Vec3 d) { return engine::math::Rad2Deg(std::atan2(d.x, d.z)); }
float PitchOf(engine::Vec3 d) { return engine::math::Rad2Deg(std::atan2(d.y, std::hypot(d.x, d.z))); }
}  // namespace

engine::Vec2 BotControls::AimError(const PlayerRigParts& rig, engine::Vec3 point) {
  if (!rig.mainCamera || !rig.root) return {0, 0};
  engine::Transform* eye = rig.mainCamera->transform();
  const engine::Vec3 want = point - eye->position();
  const engine::Vec3 fwd = rig.root->transform()->forward();
  const float pitch = rig.camera ? rig.camera->GetPitch() : PitchOf(eye->forward());
  return {Wrap180(YawOf(want) - YawOf(fwd)), PitchOf(want) - pitch};
}

void BotControls::LookAt(const PlayerRigParts& rig, engine::Vec3 point) {
  if (!rig.camera) return;
  // The camera turns look * sensitivity * frame time degrees: with time stopped or no
  // sensitivity there is nothing to ask for.
  const float dt = engine::Time::deltaTime();
  const float perPixel = kAxisPerPixel * rig.camera->Senstivity_Speed * dt;
  // The negated test turns away NaN as well as zero and negatives, before the divisions below.
  if (!(perPixel > 1e-6f)) return;
  const engine::Vec2 err = AimError(rig, point);
  const float cap = kMaxTurnRate * dt;
  // At 0.02 s a frame the cap is 2.4 degrees: an error of 30 wants 9 and gets 2.4, an error of 5
  // gets its 1.5.
  const engine::Vec2 step{std::clamp(err.x * kTurnShare, -cap, cap), std::clamp(err.y * kTurnShare, -cap, cap)};
  engine::input::Script::MouseDelta({std::clamp(step.x / perPixel, -4000.f, 4000.f),
                                     std::clamp(step.y / perPixel, -4000.f, 4000.f)});
}

void BotControls::Walk(const PlayerRigParts& rig, engine::Vec3 flat) {
  if (!rig.root) return;
  engine::Transform* t = rig.root->transform();
  engine::Vec3 f = t->forward(), r = t->right();
  f.y = r.y = flat.y = 0;
  engine::Vec2 stick{glm::dot(flat, r), glm::dot(flat, f)};
  const float len = glm::length(stick);
  // Shorter input keeps its length, so a slower pace stays slower.
  if (len > 1.f) stick /= len;
  engine::input::Script::GamepadStick(0, stick);
  walking_ = len > 1e-3f;
}

void BotControls::Release() {
  if (!walking_) return;
  engine::input::Script::GamepadStick(0, {0, 0});
  walking_ = false;
}

}  // namespace outpost::bot
