/*
 * Runs close combat in two strands: Update selects the target and turns the body, while a
 * coroutine started in OnEnable and stopped in OnDisable times the attacks. They share `target`,
 * which the coroutine reads before an attack and again at the hit, so the one hit may differ from
 * the one the attack began on. OnInitialize has to come before OnEnable, because it creates the
 * coroutine object.
 */
#include "ai/behaviours/ai_melee_combat_behaviour.h"

#include <cmath>

#include "ai/behaviours/behaviour_utilities.h"
#include "ai/controller/ai_controller.h"
#include "engine/anim/animator.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "health/health.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

using SystemModules::HealthModules::IDamageable;

namespace {
// Slower than this on the ground the body counts as standing.
constexpr float kStandingSpeed = 0.1f;
}  // namespace

AIMeleeCombatBehaviour::AIMeleeCombatBehaviour() = default;
AIMeleeCombatBehaviour::~AIMeleeCombatBehaviour() = default;

void AIMeleeCombatBehaviour::OnInitialize() {
  AIController* o = GetOwner();
  if (!o) return;
  if (!animator) animator = engine::Ref<engine::Animator>(o->GetComponent<engine::Animator>());
  transform = engine::Ref<engine::Transform>(o->transform());
  if (!fieldOfView) fieldOfView = engine::Ref<Vision::FieldOfView>(o->GetComponent<Vision::FieldOfView>());
  attackCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(o);
}

void AIMeleeCombatBehaviour::OnEnable() {
  if (AIController* o = GetOwner()) o->UpdateOrientation(false);
  if (attackCoroutine) attackCoroutine->Start([this] { return AttackRoutine(); });
}

// The coroutine can be stopped in the middle of an attack, before it clears the flag and releases
// the agent itself, so both are done here as well.
void AIMeleeCombatBehaviour::OnDisable() {
  if (attackCoroutine) attackCoroutine->Stop();
  attacking_ = false;
  if (AIController* o = GetOwner()) {
    o->UpdateOrientation(true);
    o->IsMoving(true);  // an attack holds the agent; the next behaviour walks
  }
}

void AIMeleeCombatBehaviour::Update() {
  SelectTarget(fieldOfView.get(), targetSelection, target);
  engine::Transform* t = target.get();
  AIController* o = GetOwner();
  if (t && o) FaceTowards(transform.get(), t->position(), o->world().time().deltaTime);
}

int AIMeleeCombatBehaviour::FetchAttackStateIndex(int current) const {
  const int count = static_cast<int>(attackStateProperties.size());
  if (count <= 0) return current;
  switch (attackState) {
    case AttackState::Random: return engine::random::Range(0, count);
    // With three attacks the order is 0, 1, 2, 0. A `current` that is negative or past the end
    // also leads to 0.
    case AttackState::Sequental: return current >= 0 && current + 1 < count ? current + 1 : 0;
  }
  return current;
}

bool AIMeleeCombatBehaviour::CanAct() const { return IsBehaviourEnabled() && ControllerCanAct(GetOwner()); }

bool AIMeleeCombatBehaviour::InReach() const {
  engine::Transform* self = transform.get();
  engine::Transform* t = target.get();
  return self && t && FlatDistance(self->position(), t->position()) <= attackDistance;
}

// The vertical speed is dropped, so a body moving at (0.05, 2, 0) counts as standing: 0.05 is
// below 0.1.
bool AIMeleeCombatBehaviour::Standing() const {
  AIController* o = GetOwner();
  if (!o) return false;
  if (o->IsReachDestination()) return true;
  engine::Vec3 v = o->GetVelocity();
  v.y = 0;
  return engine::math::Magnitude(v) < kStandingSpeed;
}

engine::Routine AIMeleeCombatBehaviour::AttackRoutine() {
  for (;;) {
    const int count = static_cast<int>(attackStateProperties.size());
    if (count <= 0 || !CanAct() || !InReach() || !Standing()) {
      // Every path through the endless loop has to wait somewhere; without this one an idle enemy
      // would never give the frame back.
      co_await engine::NextFrame{};
      continue;
    }
    AIController* o = GetOwner();
    o->IsMoving(false);
    const int index = FetchAttackStateIndex(currentAttackStateIndex);
    // The list may have been cut while the index stayed behind.
    currentAttackStateIndex = index >= 0 && index < count ? index : 0;
    // A copy, not a reference: the list may be changed during the waits below, and the attack
    // still needs its damage and times afterwards.
    const AttackStateProperties attack = attackStateProperties[static_cast<size_t>(currentAttackStateIndex)];
    attacking_ = true;
    if (engine::Animator* a = animator.get(); a && a->HasState(attack.state.GetLayer(), attack.state.GetNameHash()))
      a->CrossFadeInFixedTime(attack.state.GetNameHash(), attack.state.GetFixedTime(), attack.state.GetLayer());
    OnAttackCallback.Invoke(currentAttackStateIndex);
    const float windUp = SafeSeconds(attack.damageTime);
    co_await engine::WaitForSeconds{windUp};
    // Stepped out of reach during the wind-up (or died, or we did): no hit.
    if (CanAct() && InReach()) {
      // InReach() has just found a target, and nothing waits in between, so `t` is not null here.
      engine::Transform* t = target.get();
      IDamageable* damageable = t->GetComponent<IDamageable>();
      // A damageable on the target object itself wins over one on its parents.
      if (!damageable) damageable = t->GetComponentInParent<IDamageable>();
      if (damageable) {
        damageable->TakeDamage(static_cast<float>(attack.damageAmount));
        OnHitCallback.Invoke(attack.damageAmount);
      }
    }
    // Waits out the rest of the attack. With the defaults the hit comes at 0.5 s and this adds 1 -
    // 0.5 = 0.5 s.
    co_await engine::WaitForSeconds{SafeSeconds(SafeSeconds(attack.time) - windUp)};
    attacking_ = false;
    if (CanAct()) GetOwner()->IsMoving(true);
    co_await engine::NextFrame{};
  }
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
