#include "health/health.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/game_object.h"
#include "engine/scene/presentation.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::SystemModules::HealthModules {

namespace {
// Weak: the game's counter goes away with its level, and a death after that must not
// count into it.
engine::Ref<IGunDropCounter> g_gunDrop;

bool RejectNonFinite(float v, const char* what) {
  if (std::isfinite(v)) return false;
  engine::log::Once(engine::LogLevel::Warning, std::string("health-nan-") + what,
                    std::string("health: non-finite ") + what + " ignored");
  return true;
}

void Replay(engine::GameObject* go, std::string_view state) {
  if (!go) return;
  if (auto* anim = go->GetComponent<engine::INamedAnimation>()) anim->PlayFromStart(state);
}
}  // namespace

// Never destroyed: a level held in a static is torn down at exit after this list would
// be, and its streak counter unsubscribes on the way out.
engine::CallbackList<>& ObjectHealth::OnStreakCallback() {
  static auto* list = new engine::CallbackList<>;
  return *list;
}

void ObjectHealth::SetGunDropCounter(IGunDropCounter* counter) {
  g_gunDrop = engine::Ref<IGunDropCounter>(counter);
  if (counter && !g_gunDrop)
    engine::log::Once(engine::LogLevel::Warning, "health-gun-drop-registrant",
                      "health: the gun-drop counter is not a scene object; not registered");
}

void ObjectHealth::SetMaxHealth(float v) {
  if (RejectNonFinite(v, "maximum")) return;
  maxHealth_ = v;
}

void ObjectHealth::SetMinHealth(float v) {
  if (RejectNonFinite(v, "minimum")) return;
  minHealth_ = std::max(v, 0.f);
}

void ObjectHealth::NoteDamageSource(const engine::Vec3& from) {
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(from.z)) return;
  damageSource_ = from;
  damageSourceFrame_ = engine::Time::frameCount();
}

bool ObjectHealth::TryGetDamageSource(engine::Vec3& from) const {
  if (damageSourceFrame_ < 0 || damageSourceFrame_ != engine::Time::frameCount()) return false;
  from = damageSource_;
  return true;
}

void ObjectHealth::SetHealth(float value) {
  if (RejectNonFinite(value, "health")) return;
  const float old = health;
  // A maximum set below the minimum must not turn the clamp upside down.
  health = std::clamp(value, minHealth_, std::max(minHealth_, maxHealth_));
  if (!IsAlive()) {
    DeathStep();
    return;
  }
  if (old == 0.f) {
    OnRevive();
    OnReviveCallback.Invoke();
  }
}

void ObjectHealth::DeathStep() {
  OnDead();
  OnDeadCallback.Invoke();
  if (StreakSent) return;
  OnStreakCallback().Invoke();
  StreakSent = true;
  if (IGunDropCounter* drop = g_gunDrop.get()) {
    int& counter = drop->CounterForGunDrop();
    counter += 1;
    if (counter >= 4) {
      if (auto* rifle = Rifle.get()) rifle->SetActive(true);
      counter = 0;
    }
  }
}

void ObjectHealth::TakeDamage(float amount) {
  if (RejectNonFinite(amount, "damage")) return;
  SetHealth(health - amount);
  OnTakeDamageCallback.Invoke(amount);

  engine::GameObject* text = DemageTakkenText.get();
  if (!text) return;
  text->SetActive(false);
  Replay(text, "Demage");
  text->SetActive(true);
  if (auto* bar = Healthbar.get()) {
    bar->SetActive(true);
    Replay(bar, "healthbar");
  }
  // The number shown is a flourish, not the damage dealt.
  if (auto* a = text->transform()->GetChild(0)) {
    if (auto* b = a->GetChild(0)) {
      if (auto* label = b->gameObject()->GetComponent<engine::ITextLabel>())
        label->SetText(std::to_string(-engine::random::Range(10, 40)));
    }
  }
}

void ObjectHealth::ApplyHealth(float amount) {
  if (RejectNonFinite(amount, "healing")) return;
  SetHealth(std::fabs(amount) + health);
}

void ObjectHealth::ShowHealth(bool status) {
  if (auto* bar = Healthbar.get()) bar->SetActive(status);
}

void ObjectHealth::OnDead() { engine::Destroy(gameObject()); }

}  // namespace VarnelFPSRuntime::SystemModules::HealthModules

namespace VarnelFPSRuntime::CoreModules::TypeExtensions {
bool TransformExtensions::SendDamage(engine::Component* component, int amount) {
  if (!component) return false;
  auto* d = component->GetComponent<SystemModules::HealthModules::IDamageable>();
  if (!d) return false;
  d->TakeDamage(static_cast<float>(amount));
  return true;
}

bool TransformExtensions::SendDamage(const engine::RaycastHit& hit, int amount) {
  // The collider may sit on a limb or a child shape of the thing that takes damage;
  // a part with a damageable of its own (a hitbox) answers first.
  engine::GameObject* go = hit.gameObject;
  auto* d = go ? go->GetComponentInParent<SystemModules::HealthModules::IDamageable>() : nullptr;
  if (!d) return false;
  d->TakeDamage(static_cast<float>(amount));
  return true;
}
}  // namespace VarnelFPSRuntime::CoreModules::TypeExtensions
