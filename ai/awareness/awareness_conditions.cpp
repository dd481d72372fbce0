/*
 * Decides when a behaviour graph reacts to a noise or runs for cover. The hearing callback only
 * stores a point and a frame number; IsExecuted compares that frame with the current one later, so
 * asking does not use the alert up. The cover test has a fixed order: a resting cover behaviour
 * refuses first, then a reload accepts, then health is compared.
 */
#include "ai/awareness/awareness_conditions.h"

#include <cmath>

#include "ai/awareness/ai_take_cover_behaviour.h"
#include "ai/behaviours/ai_shooting_behaviour.h"
#include "ai/controller/ai_controller.h"
#include "engine/scene/game_object.h"
#include "health/health.h"

namespace VarnelFPSRuntime::AIModules::Conditions {

using SystemModules::HealthModules::ObjectHealth;

OnHeardNoiseCondition::~OnHeardNoiseCondition() { Unsubscribe(); }

void OnHeardNoiseCondition::OnInitialize(AIController* o) {
  Condition::OnInitialize(o);
  // `token_` has room for one subscription, so an earlier one must go before it is overwritten, or
  // its callback could no longer be removed.
  Unsubscribe();
  if (!o) return;
  if (!hearing) hearing = engine::Ref<Awareness::AIHearing>(o->GetComponent<Awareness::AIHearing>());
  if (Awareness::AIHearing* h = hearing.get())
    token_ = h->OnAlertCallback.Add([this](engine::Vec3 p, Awareness::AlertReason r) { OnAlert(p, r); });
}

void OnHeardNoiseCondition::Unsubscribe() {
  if (!token_) return;
  if (Awareness::AIHearing* h = hearing.get()) h->OnAlertCallback.Remove(token_);
  token_ = 0;
}

void OnHeardNoiseCondition::OnAlert(engine::Vec3 point, Awareness::AlertReason reason) {
  const bool counted = (reason == Awareness::AlertReason::HeardShot && shots) ||
                       (reason == Awareness::AlertReason::HeardDeath && deaths) ||
                       (reason == Awareness::AlertReason::Hit && hits);
  if (!counted) return;
  position_ = point;
  heardFrame_ = FrameCount();
}

// An alert in frame 100 holds in frames 100 and 101 and is over in 102; -1 means none has counted
// yet.
bool OnHeardNoiseCondition::IsExecuted() {
  if (heardFrame_ < 0) return false;
  const int since = FrameCount() - heardFrame_;
  return since >= 0 && since <= 1;
}

void TakeCoverCondition::OnInitialize(AIController* o) {
  Condition::OnInitialize(o);
  if (o && !health) health = engine::Ref<ObjectHealth>(o->GetComponent<ObjectHealth>());
}

bool TakeCoverCondition::IsExecuted() {
  AIController* o = GetOwner();
  if (!o) return false;
  BehaviourPtr cover;
  if (o->TryGetBehaviour(coverBehaviour, cover)) {
    // A name that finds no behaviour, or one of another type, does not block the condition.
    if (auto* c = dynamic_cast<Behaviour::AITakeCoverBehaviour*>(cover.get()); c && !c->IsReady()) return false;
  }
  if (onReload) {
    if (auto* s = dynamic_cast<Behaviour::AIShootingBehaviour*>(o->activeBehaviour.get()); s && s->IsReloading())
      return true;
  }
  ObjectHealth* h = health.get();
  if (!h || !h->IsAlive() || !std::isfinite(healthFraction)) return false;
  const float max = h->GetMaxHealth();
  // A health without a maximum has no fraction to fall below.
  return max > 0.f && h->GetHealth() / max < healthFraction;
}

}  // namespace VarnelFPSRuntime::AIModules::Conditions
