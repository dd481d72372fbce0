/*
 * Answers the questions that guard transitions: time passed, distance, health, arrival and damage.
 * Apart from the delay, the conditions look up what they need from the controller in OnInitialize
 * and keep it as a Ref, tested for null at each use. Most measure at the moment IsExecuted is
 * called; the seen-target and damage conditions also collect events through callbacks, and
 * IsExecuted judges what those left behind. Such callbacks capture `this`, so both classes
 * unsubscribe in their destructors.
 */
#include "ai/controller/conditions.h"

#include <cmath>

#include "ai/controller/ai_controller.h"
#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "health/health.h"

namespace VarnelFPSRuntime::AIModules::Conditions {

using SystemModules::HealthModules::ObjectHealth;

// Equal and NotEqual compare floats exactly: a measured 2.001 against a configured 2 is NotEqual,
// so a moving body will rarely satisfy Equal.
bool Compare(DistanceComparison comparison, float measured, float configured) {
  switch (comparison) {
    case DistanceComparison::Equal: return measured == configured;
    case DistanceComparison::NotEqual: return measured != configured;
    case DistanceComparison::Greater: return measured > configured;
    case DistanceComparison::Less: return measured < configured;
    case DistanceComparison::GreaterOrEqual: return measured >= configured;
    case DistanceComparison::LessOrEqual: return measured <= configured;
  }
  // Reached only by a number that matches no enumerator; the comparison then does not hold.
  return false;
}

bool Compare(HealthComparison comparison, float measured, float configured) {
  switch (comparison) {
    case HealthComparison::Equal: return measured == configured;
    case HealthComparison::NotEqual: return measured != configured;
    case HealthComparison::Greater: return measured > configured;
    case HealthComparison::Less: return measured < configured;
  }
  return false;
}

// ------------------------------------------------------------------ delay

void DelayCondition::OnEnable() { startTime = GameTime(); }
void DelayCondition::OnDisable() { startTime = 0; }
// Enabled at 12 s with a delay of 3, this turns true at 15 s and stays true until the behaviour is
// enabled again. A delay of 0 holds from the first check.
bool DelayCondition::IsExecuted() { return delay <= GameTime() - startTime; }

// ------------------------------------------------------------------ distance to a seen target

DistanceTargetCondition::~DistanceTargetCondition() { Unsubscribe(); }

void DistanceTargetCondition::OnInitialize(AIController* o) {
  Condition::OnInitialize(o);
  if (!o) return;
  transform = engine::Ref<engine::Transform>(o->transform());
  vision = engine::Ref<Vision::IVisionCallback>(o->GetComponent<Vision::IVisionCallback>());
}

// Dropping an earlier subscription first matters when OnEnable comes twice without OnDisable
// between: the new token would overwrite the old one, leaving a callback that could no longer be
// removed.
void DistanceTargetCondition::OnEnable() {
  Unsubscribe();
  if (Vision::IVisionCallback* v = vision.get())
    token_ = v->AddOnTargetBecomeVisible([this](Vision::VisionTarget t) { OnFindTargetCallback(t); });
}

// Only the listening ends here. The target already held stays, so after the next enable its
// distance is measured at once, without a new sighting.
void DistanceTargetCondition::OnDisable() { Unsubscribe(); }

void DistanceTargetCondition::Unsubscribe() {
  if (!token_) return;
  if (Vision::IVisionCallback* v = vision.get()) v->RemoveOnTargetBecomeVisible(token_);
  token_ = 0;
}

// Keeps the nearer of the held and the announced target. Both distances are taken now, not when
// the held one was seen: a target noticed at 4 m that has since moved to 9 m loses to a newcomer
// at 6 m. On a tie the held one stays.
void DistanceTargetCondition::OnFindTargetCallback(const Vision::VisionTarget& target) {
  engine::Transform* candidate = target.get();
  if (!candidate) return;
  engine::Transform* held = targetReference.get();
  engine::Transform* self = transform.get();
  // With nothing held, or no transform of its own to measure from, there is nothing to compare, so
  // the newcomer is taken as it is.
  if (!held || !self) {
    targetReference = target;
    return;
  }
  const engine::Vec3 at = self->position();
  if (engine::math::Distance(at, candidate->position()) < engine::math::Distance(at, held->position()))
    targetReference = target;
}

bool DistanceTargetCondition::IsExecuted() {
  engine::Transform* held = targetReference.get();
  engine::Transform* self = transform.get();
  if (!held || !self) return false;
  return Compare(comparison, engine::math::Distance(self->position(), held->position()), distance);
}

// ------------------------------------------------------------------ distance to a tagged object

void DistanceTransformCondition::OnInitialize(AIController* o) {
  Condition::OnInitialize(o);
  if (!o) return;
  transform = engine::Ref<engine::Transform>(o->transform());
  searchCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(o);
}

bool DistanceTransformCondition::IsExecuted() {
  engine::Transform* self = transform.get();
  engine::Transform* other = targetReference.get();
  if (!other) {
    // The search is started by being asked, not by OnEnable. This runs again on each check without
    // a target, so the IsProcessing test keeps a search already under way from being started over
    // before its one-second wait ends.
    if (searchCoroutine && !searchCoroutine->IsProcessing())
      searchCoroutine->Start([this] { return SearchTarget(); }, true);
    return false;
  }
  if (!self) return false;
  return Compare(comparison, engine::math::Distance(self->position(), other->position()), distance);
}

// Each round looks the tag up, waits a second and only then adopts the result, so a target is
// available one second after the first check at the earliest. The world is fetched anew each round
// because the wait lies between.
engine::Routine DistanceTransformCondition::SearchTarget() {
  for (;;) {
    engine::World* w = engine::World::Current();
    AIController* o = owner.get();
    if (o) w = &o->world();
    engine::Ref<engine::GameObject> found(w ? w->FindWithTag(targetTag) : nullptr);
    co_await engine::WaitForSeconds{1.f};
    // Null when the lookup found nothing or the object was destroyed during the wait; either way
    // the loop goes round again.
    if (engine::GameObject* go = found.get()) {
      targetReference = engine::Ref<engine::Transform>(go->transform());
      co_return;
    }
  }
}

// ------------------------------------------------------------------ health

void HealthCompareCondition::OnInitialize(AIController* o) {
  Condition::OnInitialize(o);
  if (o) health = engine::Ref<ObjectHealth>(o->GetComponent<ObjectHealth>());
}

bool HealthCompareCondition::IsExecuted() {
  ObjectHealth* h = health.get();
  // Without a health component the answer is false for every comparison, NotEqual included.
  return h && Compare(comparison, h->GetHealth(), static_cast<float>(value));
}

// ------------------------------------------------------------------ arrival

void OnDestinationReachCondition::OnInitialize(AIController* o) {
  Condition::OnInitialize(o);
  if (o) navMeshAgent = engine::Ref<engine::NavMeshAgent>(o->GetComponent<engine::NavMeshAgent>());
}

bool OnDestinationReachCondition::IsExecuted() {
  const engine::NavMeshAgent* a = navMeshAgent.get();
  // An agent never sent anywhere has no path status yet.
  if (!a || a->PathPending() || a->pathStatus() == engine::NavMeshPathStatus::Invalid) return false;
  const float left = a->RemainingDistance();
  // With a stopping distance of 2 and a tolerance of 0.1, 2.05 left gives 0.05 and holds, 2.2 left
  // gives 0.2 and does not, and 0.5 left gives -1.5 and holds. An infinite or NaN distance counts
  // as not arrived.
  return std::isfinite(left) && left - a->StoppingDistance() < tolerance;
}

// ------------------------------------------------------------------ damage

OnTakeDamageCondition::~OnTakeDamageCondition() { Unsubscribe(); }

void OnTakeDamageCondition::OnInitialize(AIController* o) {
  Condition::OnInitialize(o);
  if (!o) return;
  health = engine::Ref<ObjectHealth>(o->GetComponent<ObjectHealth>());
  resetCoroutine_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(o);
  // Subscribed at set-up rather than in OnEnable, so hits are noted while another behaviour is
  // active. It comes last because it needs `health` and the callback uses the reset routine.
  RegisterCallbackFunction();
}

void OnTakeDamageCondition::RegisterCallbackFunction() {
  Unsubscribe();
  if (ObjectHealth* h = health.get())
    token_ = h->AddOnTakeDamageCallback([this](float amount) { InvokeDefaultCallback(amount); });
}

void OnTakeDamageCondition::Unsubscribe() {
  if (!token_) return;
  if (ObjectHealth* h = health.get()) h->RemoveOnTakeDamageCallback(token_);
  token_ = 0;
}

// The amount is ignored. The frame number is stored with the flag, so a hit in frame 100 no longer
// counts in frame 101, even if the flag is still set.
void OnTakeDamageCondition::InvokeDefaultCallback(float) {
  isExecuted = true;
  hitFrame_ = FrameCount();
  if (resetCoroutine_) resetCoroutine_->Start([this] { return ResetExecutedValue(); });
}

engine::Routine OnTakeDamageCondition::ResetExecutedValue() {
  co_await engine::WaitForEndOfFrame{};
  isExecuted = false;
}

// The frame stamp covers a hit the reset routine could not be started for (the enemy
// switched off at the time): it still holds in that frame only.
bool OnTakeDamageCondition::IsExecuted() { return isExecuted && hitFrame_ == FrameCount(); }

void OnTakeDamageIntCondition::RegisterCallbackFunction() { OnTakeDamageCondition::RegisterCallbackFunction(); }

}  // namespace VarnelFPSRuntime::AIModules::Conditions
