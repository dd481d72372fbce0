/*
 * Sends an enemy into cover, keeps it there for a while and hands back to the return behaviour.
 * OnEnable starts CoverRoutine, which resolves the threat, asks the finder for a point, walks
 * there, crouches if the shelter needs it and waits facing the threat. OnDisable stops the
 * routine, restores turning and moving and notes the time, from which IsReady counts the cooldown.
 */
#include "ai/awareness/ai_take_cover_behaviour.h"

#include <algorithm>
#include <cmath>

#include "ai/behaviours/ai_shooting_behaviour.h"
#include "ai/behaviours/behaviour_utilities.h"
#include "ai/controller/ai_controller.h"
#include "engine/anim/animator.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

using engine::Vec3;

namespace {
constexpr float kArrival = 0.35f;
}  // namespace

void AITakeCoverBehaviour::OnInitialize() {
  AIController* o = GetOwner();
  if (!o) return;
  if (!fieldOfView) fieldOfView = engine::Ref<Vision::FieldOfView>(o->GetComponent<Vision::FieldOfView>());
  if (!animator) animator = engine::Ref<engine::Animator>(o->GetComponent<engine::Animator>());
  routine_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(o);
}

bool AITakeCoverBehaviour::IsReady() const {
  // Never left yet means no cooldown. After leaving at 20 s with a cooldown of 5, it is ready
  // again from 25 s.
  if (!leftAt_) return true;
  const AIController* o = GetOwner();
  if (!o) return true;
  return o->world().time().time - *leftAt_ >= SafeSeconds(cooldown);
}

bool AITakeCoverBehaviour::CanAct() const { return IsBehaviourEnabled() && ControllerCanAct(GetOwner()); }

// An assigned threat comes first, then a target picked from the field of view, then the last one
// known, so losing sight does not lose the threat. Null when none of them is left.
engine::Transform* AITakeCoverBehaviour::ResolveThreat() {
  if (engine::Transform* t = threat.get()) {
    lastThreat_ = threat;
    return t;
  }
  Vision::VisionTarget seen;
  SelectTarget(fieldOfView.get(), targetSelection, seen);
  if (seen) lastThreat_ = seen;
  return lastThreat_.get();
}

void AITakeCoverBehaviour::OnEnable() {
  cover_.reset();
  phase_ = Phase::None;
  if (routine_) routine_->Start([this] { return CoverRoutine(); }, true);
}

void AITakeCoverBehaviour::OnDisable() {
  if (routine_) routine_->Stop();
  phase_ = Phase::None;
  if (AIController* o = GetOwner()) {
    leftAt_ = o->world().time().time;
    o->UpdateOrientation(true);
    o->IsMoving(true);
  }
}

void AITakeCoverBehaviour::HandBack() {
  phase_ = Phase::Done;
  AIController* o = GetOwner();
  if (o && !returnBehaviour.empty() && CanAct()) o->SwitchBehaviour(returnBehaviour);
}

engine::Routine AITakeCoverBehaviour::CoverRoutine() {
  AIController* o = GetOwner();
  if (!o) co_return;
  engine::Transform* t = ResolveThreat();
  if (t) {
    const Vec3 eye = t->position() + t->up() * (std::isfinite(threatEyeHeight) ? threatEyeHeight : 0.f);
    // Its own transform is passed so that its own colliders are not taken for cover.
    cover_ = finder.FindCover(o->world(), eye, o->transform()->position(), t, o->transform());
  }
  // Reached with no threat as well as with no hidden point. The wait of one frame keeps the switch
  // out of the OnEnable call that starts the routine.
  if (!cover_) {
    // Nowhere to hide: better to fight on than to stand about.
    co_await engine::NextFrame{};
    HandBack();
    co_return;
  }
  phase_ = Phase::Moving;
  const Vec3 goal = cover_->position;
  o->UpdateOrientation(true);
  o->IsMoving(true);
  o->SetDestination(goal);
  const float reach = kArrival + StoppingDistanceOf(o);
  for (float walked = 0;;) {
    if (!CanAct()) co_return;
    if (o->IsReachDestination() || FlatDistance(o->transform()->position(), goal) < reach) break;
    // A walk that takes too long is cut off, and it hides where it stands.
    if (walked >= SafeSeconds(moveTimeout)) break;
    co_await engine::NextFrame{};
    walked += o->world().time().deltaTime;
  }
  phase_ = Phase::Hiding;
  o->IsMoving(false);
  o->UpdateOrientation(false);
  if (cover_->shelter == Awareness::Shelter::Crouched) {
    engine::Animator* a = animator.get();
    if (a && a->HasState(crouchState.GetLayer(), crouchState.GetNameHash()))
      a->CrossFadeInFixedTime(crouchState.GetNameHash(), crouchState.GetFixedTime(), crouchState.GetLayer());
  }
  float stay = SafeSeconds(coverTime);
  AIShootingBehaviour* gun = nullptr;
  if (reloadInCover) {
    BehaviourPtr back;
    if (o->TryGetBehaviour(returnBehaviour, back)) gun = dynamic_cast<AIShootingBehaviour*>(back.get());
    // With a cover time of 2 s and a reload of 3 s it stays 3 s. A full magazine clears `gun`, so
    // neither the stay nor the count changes.
    if (gun && gun->currentBulletCount < gun->bulletCount) stay = std::max(stay, SafeSeconds(gun->reloadTime));
    else gun = nullptr;
  }
  for (float hidden = 0; hidden < stay;) {
    if (!CanAct()) co_return;
    // Watches the way the threat will come from.
    if (engine::Transform* th = lastThreat_.get()) FaceTowards(o->transform(), th->position(), o->world().time().deltaTime);
    co_await engine::NextFrame{};
    hidden += o->world().time().deltaTime;
  }
  if (!CanAct()) co_return;
  // Refilled only after the whole stay; leaving cover early, by a switch or by failing CanAct,
  // leaves the count as it was.
  if (gun) gun->currentBulletCount = gun->bulletCount;
  // Undone before handing back, because an empty return behaviour means no switch, and this one
  // would stay frozen.
  o->IsMoving(true);
  o->UpdateOrientation(true);
  HandBack();
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
