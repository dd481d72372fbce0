/*
 * Couples a body moved by root motion to a navigation agent that simulates its own position. The
 * animator's move event shifts the body and sets rootMoved_; LateUpdate then measures the offset
 * to the agent, turns it into the two blend parameters, corrects the body if needed and clears the
 * mark. Starting and enabling stop the agent from writing the position, and disabling gives that
 * back.
 */
#include "ai/locomotion/nav_mesh_animator_system_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::AIModules {

namespace m = engine::math;

float NavMeshAnimatorSystem2D::SmoothingFactor(float frameTime) {
  // The negated test also sends a NaN frame time here, which a plain <= 0 would let through.
  if (!(frameTime > 0.f)) return 0.f;
  return m::Clamp01(std::min(1.f, frameTime / kSmoothingTime));
}

float NavMeshAnimatorSystem2D::GapKept(float frameTime) {
  if (!(frameTime > 0.f)) return 1.f;
  // The exponent counts sixtieths: a frame of 1/30 s keeps 0.9 * 0.9 = 0.81, just as two frames of
  // 1/60 s do.
  return m::Clamp01(std::pow(kGapKeptPerSixtieth, frameTime * 60.f));
}

void NavMeshAnimatorSystem2D::OnEnable() {
  if (engine::Animator* a = animator.get()) {
    // Remembered apart from the animator field, so the token is removed from the animator that
    // issued it even if the field has changed since.
    subscribedTo_ = engine::Ref<engine::Animator>(a);
    moveToken_ = a->onAnimatorMove.Add([this](engine::Animator& from) { OnAnimatorMove(from); });
  }
  // Back from being switched off after the first frame: take the body again.
  if (started()) HoldAgent(true);
}

void NavMeshAnimatorSystem2D::Start() {
  navMeshAgent = engine::Ref<engine::NavMeshAgent>(GetComponent<engine::NavMeshAgent>());
  HoldAgent(true);
}

void NavMeshAnimatorSystem2D::OnDisable() {
  if (engine::Animator* a = subscribedTo_.get()) a->onAnimatorMove.Remove(moveToken_);
  subscribedTo_.reset();
  moveToken_ = 0;
  // Nothing will move the body while this is off: the agent walks it again.
  HoldAgent(false);
}

void NavMeshAnimatorSystem2D::HoldAgent(bool hold) {
  if (engine::NavMeshAgent* agent = navMeshAgent.get()) agent->SetUpdatePosition(!hold);
}

void NavMeshAnimatorSystem2D::OnAnimatorMove(engine::Animator& from) {
  engine::Transform* body = transform();
  const engine::Vec3 root = body->position() + from.deltaPosition();
  const engine::NavMeshAgent* agent = navMeshAgent.get();
  const float height = agent ? agent->nextPosition().y : root.y;
  body->SetPosition({root.x, height, root.z});
  rootMoved_ = true;
}

void NavMeshAnimatorSystem2D::LateUpdate() {
  engine::NavMeshAgent* agent = navMeshAgent.get();
  if (!agent) {
    // No agent to follow: the plain speed of the controller is all there is to show.
    rootMoved_ = false;
    AnimatorSystem1D::LateUpdate();
    return;
  }
  const float dt = world().time().deltaTime;
  engine::Transform* body = transform();
  const engine::Vec3 next = agent->nextPosition();
  const engine::Vec3 d = next - body->position();
  const engine::Vec2 offset{m::Dot(d, body->right()), m::Dot(d, body->forward())};
  smoothDeltaPosition += (offset - smoothDeltaPosition) * SmoothingFactor(dt);
  // A frame of no time keeps the last velocity instead of dividing by zero.
  if (dt > std::numeric_limits<float>::min()) {
    const engine::Vec2 v = smoothDeltaPosition / dt;
    if (m::IsFinite(v)) velocity = {v.x, v.y, 0.f};
  }
  if (!rootMoved_) {
    // The offset was measured before this move, so it still holds the agent's latest step.
    body->SetPosition(next);
  } else if (m::Magnitude(d) > agent->radius()) {
    // A gap of 2 at 60 frames per second shrinks to 1.8.
    body->SetPosition(next - d * GapKept(dt));
  }
  rootMoved_ = false;
  SetSpeedParameter(velocity.y);
  WriteFloat(directionParameter, velocity.x);
}

}  // namespace VarnelFPSRuntime::AIModules
