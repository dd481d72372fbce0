/*
 * Turns noises and damage into alerts for one enemy. OnEnable subscribes to the noise board and to
 * the health's damage callback, and Unsubscribe undoes both. OnNoise and OnTakeDamage share the
 * last shot and the frame of an unexplained hit, so shot and hit are paired whichever comes first.
 * Both paths end in Alert, which stores the point, tells the listeners and may then switch the
 * controller to the search behaviour.
 */
#include "ai/awareness/ai_hearing.h"

#include <algorithm>
#include <cmath>

#include "ai/awareness/ai_search_behaviour.h"
#include "ai/behaviours/behaviour_utilities.h"
#include "ai/controller/ai_controller.h"
#include "ai/vision/field_of_view.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "health/health.h"

namespace VarnelFPSRuntime::AIModules::Awareness {

using SystemModules::HealthModules::ObjectHealth;

void AIHearing::Awake() {
  if (!controller) controller = engine::Ref<AIController>(GetComponent<AIController>());
  if (!health) health = engine::Ref<ObjectHealth>(GetComponent<ObjectHealth>());
  if (!vision) vision = engine::Ref<Vision::FieldOfView>(GetComponent<Vision::FieldOfView>());
}

void AIHearing::OnEnable() {
  Unsubscribe();
  noiseToken_ = AINoise::Subscribe(this);
  if (ObjectHealth* h = health.get()) {
    damageToken_ = h->AddOnTakeDamageCallback([this](float amount) { OnTakeDamage(amount); });
    // Remembers which health holds the callback: `health` is public and may be reassigned before
    // Unsubscribe needs the old one.
    damageSource_ = health;
  }
}

void AIHearing::OnDisable() { Unsubscribe(); }
void AIHearing::OnDestroy() { Unsubscribe(); }

// May run several times in a row, as on disable and then destroy: the tokens and the source are
// cleared, so a repeat removes nothing.
void AIHearing::Unsubscribe() {
  AINoise::Unsubscribe(noiseToken_);
  noiseToken_ = 0;
  if (ObjectHealth* h = damageSource_.get()) h->RemoveOnTakeDamageCallback(damageToken_);
  damageSource_.reset();
  damageToken_ = 0;
}

engine::Vec3 AIHearing::GetEarPosition() const {
  const engine::Transform* t = transform();
  return t->position() + t->up() * (std::isfinite(earHeight) ? earHeight : 0.f);
}

bool AIHearing::InRange(const Noise& noise) const {
  // A radius of 35 at sensitivity 0.5 reaches 17.5 m. A sensitivity that is zero, negative or not
  // finite gives no reach.
  const float reach = noise.radius * (std::isfinite(sensitivity) && sensitivity > 0.f ? sensitivity : 0.f);
  return engine::math::Distance(GetEarPosition(), noise.position) <= reach;
}

bool AIHearing::CanListen() const {
  if (IsDestroyPending() || !isActiveAndEnabled()) return false;
  if (ObjectHealth* h = health.get(); h && !h->IsAlive()) return false;
  AIController* c = controller.get();
  // Without a controller there is nobody to send, but the alert is still news.
  return !c || Behaviour::ControllerCanAct(c);
}

void AIHearing::OnNoise(const Noise& noise) {
  if (noise.world && noise.world != &world()) return;
  // Its own death, or its own shot, tells it nothing.
  if (const engine::Transform* s = noise.source.get(); s && s->IsChildOf(transform())) return;
  if (!CanListen()) return;
  if (noise.kind == NoiseKind::Shot) {
    // Remembered even when too far to hear: a bullet arriving next is that shooter's.
    lastShot_ = noise.position;
    lastShotTime_ = world().time().time;
    // A hit in frame 100 is blamed on a shot posted in frame 100 or 101, not 102. This skips the
    // range check, and the noise raises no second alert even if ReportHit declines.
    if (unexplainedHitFrame_ >= 0 && world().time().frameCount - unexplainedHitFrame_ <= 1) {
      unexplainedHitFrame_ = -1;
      ReportHit(noise.position);
      return;
    }
  }
  if (!InRange(noise)) return;
  Alert(noise.position, noise.kind == NoiseKind::Death ? AlertReason::HeardDeath : AlertReason::HeardShot);
}

bool AIHearing::SeesSomeone() const {
  Vision::FieldOfView* v = vision.get();
  return v && v->isActiveAndEnabled() && !v->GetVisibleTargets().empty();
}

void AIHearing::OnTakeDamage(float amount) {
  if (!(amount > 0.f) || !alertOnUnseenHit) return;
  // Subtracted as doubles before narrowing, so the age stays exact late in a long game. With a
  // memory of 2 s, a shot at 10.0 explains a hit at 11.5 but not one at 12.5.
  const float age = static_cast<float>(world().time().time - lastShotTime_);
  if (!lastShot_ || !(age <= Behaviour::SafeSeconds(hitMemory))) {
    // The game may post the shot just after its bullet landed: blame the next one.
    unexplainedHitFrame_ = world().time().frameCount;
    return;
  }
  ReportHit(*lastShot_);
}

void AIHearing::ReportHit(engine::Vec3 from) {
  if (!engine::math::IsFinite(from) || !CanListen() || SeesSomeone()) return;
  Alert(from, AlertReason::Hit);
}

// Hands the point over once; GetLastAlertPoint still returns it afterwards.
std::optional<engine::Vec3> AIHearing::TakeAlertPoint() {
  std::optional<engine::Vec3> out = pending_;
  pending_.reset();
  return out;
}

void AIHearing::Alert(engine::Vec3 point, AlertReason reason) {
  // Stored before the callback, so a listener can already take it. It stays pending on the early
  // returns below, and a search started later can still pick it up.
  pending_ = point;
  last_ = point;
  // A weak handle: a listener may destroy this component, and members must not be touched after
  // that.
  engine::Ref<AIHearing> self(this);
  OnAlertCallback.Invoke(point, reason);
  // A listener may have killed it, switched it off or sent it elsewhere already.
  if (!self || !CanListen() || searchBehaviour.empty()) return;
  AIController* c = controller.get();
  if (!c) return;
  const std::string& active = c->GetActiveBehaviour();
  if (std::find(alertableBehaviours.begin(), alertableBehaviours.end(), active) == alertableBehaviours.end())
    return;
  BehaviourPtr next;
  if (!c->TryGetBehaviour(searchBehaviour, next)) return;
  if (auto* search = dynamic_cast<Behaviour::AISearchBehaviour*>(next.get())) {
    search->SetSearchPoint(point);
    // The search has the point now; left pending, it would be taken again by a later search as if
    // new.
    pending_.reset();
  }
  // Already searching: the switch restarts the search at the new point.
  c->SwitchBehaviour(searchBehaviour);
}

}  // namespace VarnelFPSRuntime::AIModules::Awareness
