/*
 * Runs a search as a coroutine: turn towards the point, walk to the nearest spot on the mesh,
 * sweep the view, then switch to the return behaviour. OnEnable settles which point to use and
 * starts the routine; OnDisable stops it and restores turning and moving. The routine checks
 * CanAct after each wait and simply ends when it fails. Update runs beside it and may cut the
 * search short when someone is seen.
 */
#include "ai/awareness/ai_search_behaviour.h"

#include <cmath>

#include "ai/awareness/ai_hearing.h"
#include "ai/behaviours/behaviour_utilities.h"
#include "ai/controller/ai_controller.h"
#include "ai/vision/field_of_view.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

using engine::Vec3;

namespace {
// Closer than this (on the ground, beyond the stopping distance) the point counts as
// reached whatever the agent's path says.
constexpr float kArrival = 0.35f;
// Facing the point within this many degrees, it stops turning and sets off.
constexpr float kFacingTolerance = 8.f;
}  // namespace

void AISearchBehaviour::SetSearchPoint(Vec3 point) {
  // A point that is not finite is dropped, and an earlier one stays in force.
  if (!engine::math::IsFinite(point)) return;
  point_ = point;
  pointFresh_ = true;
}

void AISearchBehaviour::OnInitialize() {
  AIController* o = GetOwner();
  if (!o) return;
  if (!fieldOfView) fieldOfView = engine::Ref<Vision::FieldOfView>(o->GetComponent<Vision::FieldOfView>());
  routine_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(o);
}

void AISearchBehaviour::OnEnable() {
  AIController* o = GetOwner();
  // A point set directly wins, and the hearing's pending alert is then left untaken.
  if (!pointFresh_ && o) {
    if (auto* hearing = o->GetComponent<Awareness::AIHearing>()) {
      if (std::optional<Vec3> p = hearing->TakeAlertPoint()) SetSearchPoint(*p);
    }
  }
  // A point from an earlier search is stale: without a new one it looks round here.
  if (!pointFresh_) point_.reset();
  // Marks the point as used: it stays readable through GetSearchPoint, but the next enable drops
  // it unless a new one arrives.
  pointFresh_ = false;
  phase_ = Phase::None;
  if (routine_) routine_->Start([this] { return SearchRoutine(); }, true);
}

void AISearchBehaviour::OnDisable() {
  if (routine_) routine_->Stop();
  phase_ = Phase::None;
  if (AIController* o = GetOwner()) {
    // The routine can be stopped in the middle of turning, with both switched off; the next
    // behaviour must not inherit that.
    o->UpdateOrientation(true);
    o->IsMoving(true);
  }
}

bool AISearchBehaviour::CanAct() const { return IsBehaviourEnabled() && ControllerCanAct(GetOwner()); }

bool AISearchBehaviour::SeesSomeone() const {
  Vision::FieldOfView* v = fieldOfView.get();
  return v && v->isActiveAndEnabled() && !v->GetVisibleTargets().empty();
}

void AISearchBehaviour::Update() {
  if (targetFoundBehaviour.empty() || !CanAct() || !SeesSomeone()) return;
  if (AIController* o = GetOwner()) o->SwitchBehaviour(targetFoundBehaviour);
}

engine::Routine AISearchBehaviour::SearchRoutine() {
  AIController* o = GetOwner();
  if (!o) co_return;
  if (point_) {
    const Vec3 heard = *point_;
    // The mesh spot is where it walks; the turn uses the raw point, which may lie off the mesh.
    const Vec3 goal = NearestOnNavMesh(o->world(), heard);
    // Turn to face the sound first, on the spot.
    phase_ = Phase::Turning;
    o->UpdateOrientation(false);
    o->IsMoving(false);
    for (float turned = 0; turned < SafeSeconds(turnTime);) {
      if (!CanAct()) co_return;
      engine::Transform* body = o->transform();
      Vec3 to = heard - body->position();
      to.y = 0;
      // Standing on the point leaves no direction to turn to.
      if (engine::math::Magnitude(to) < engine::math::kDirectionEpsilon) break;
      const Vec3 f = body->forward();
      const float angle = engine::math::Angle(Vec3(f.x, 0, f.z), to);
      if (angle <= kFacingTolerance) break;
      const float dt = o->world().time().deltaTime;
      FaceTowards(body, heard, dt, turnRate);
      co_await engine::NextFrame{};
      turned += o->world().time().deltaTime;
    }
    if (!CanAct()) co_return;
    phase_ = Phase::Walking;
    o->UpdateOrientation(true);
    o->IsMoving(true);
    o->SetDestination(goal);
    // With a stopping distance of 0.5 the walk ends within 0.85 m, so an agent that halts short of
    // its goal does not wait for the timeout.
    const float reach = kArrival + StoppingDistanceOf(o);
    for (float walked = 0;;) {
      if (!CanAct()) co_return;
      if (o->IsReachDestination() || FlatDistance(o->transform()->position(), goal) < reach) break;
      // Out of time, it gives up the walk and looks around wherever it has got to.
      if (walked >= SafeSeconds(walkTimeout)) break;
      co_await engine::NextFrame{};
      walked += o->world().time().deltaTime;
    }
  }
  // Stand and sweep: left, right and back.
  phase_ = Phase::LookingAround;
  o->UpdateOrientation(false);
  const float duration = SafeSeconds(lookAroundTime);
  if (duration > 0.f && std::isfinite(lookAroundAngle)) {
    const engine::Quat facing = o->transform()->rotation();
    for (float t = 0; t < duration;) {
      if (!CanAct()) co_return;
      // One full sine wave: at 70 degrees over 2.5 s the yaw is 70 at 0.625 s, 0 at 1.25 s and -70
      // at 1.875 s. Each frame starts from the saved facing, so errors do not add up.
      const float yaw = lookAroundAngle * std::sin(2.f * engine::math::kPi * t / duration);
      o->transform()->SetRotation(engine::math::Euler(0, yaw, 0) * facing);
      co_await engine::NextFrame{};
      t += o->world().time().deltaTime;
    }
    // Frames seldom land exactly on the end of the wave, so the starting rotation is put back.
    o->transform()->SetRotation(facing);
  }
  phase_ = Phase::Done;
  // Needed here as well as in OnDisable: with an empty return behaviour this one stays active.
  o->UpdateOrientation(true);
  if (!returnBehaviour.empty() && CanAct()) o->SwitchBehaviour(returnBehaviour);
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
