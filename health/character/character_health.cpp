#include "health/character/character_health.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "health/hitbox/hitbox.h"

namespace VarnelFPSRuntime::SystemModules::HealthModules {

namespace {

bool Refuse(float v, const char* what) {
  if (std::isfinite(v)) return false;
  engine::log::Once(engine::LogLevel::Warning, std::string("character-health-nan-") + what,
                    std::string("character health: non-finite ") + what + " refused");
  return true;
}

// Waits `seconds` of game time. A wait of 0 or less still waits for a frame in which
// game time moved: with the world frozen (time scale 0) nothing may tick on, and a
// zero wait must never turn into a step per frame while paused.
engine::Routine WaitGameSeconds(float seconds) {
  if (seconds > 0.f) {
    co_await engine::WaitForSeconds{seconds};
    co_return;
  }
  do {
    co_await engine::NextFrame{};
  } while (!(engine::Time::deltaTime() > 0.f));
}

}  // namespace

// ------------------------------------------------------------------ RegenerationEffect

RegenerationEffect::~RegenerationEffect() {
  if (CharacterHealth* h = characterHealth.get()) h->RemoveOnTakeDamageCallback(damageToken_);
}

void RegenerationEffect::SetRateTime(float v) {
  if (!Refuse(v, "regeneration rate")) rateTime = v;
}

void RegenerationEffect::SetDelayTime(float v) {
  if (!Refuse(v, "regeneration delay")) delayTime = v;
}

bool RegenerationEffect::IsRegenerating() const {
  return regenerationProcessCoroutine && regenerationProcessCoroutine->IsProcessing();
}

void RegenerationEffect::Initialization(CharacterHealth* health) {
  if (CharacterHealth* old = characterHealth.get()) old->RemoveOnTakeDamageCallback(damageToken_);
  characterHealth = engine::Ref<CharacterHealth>(health);
  damageToken_ = 0;
  if (!health) return;
  regenerationProcessCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(health);
  delay_ = std::isfinite(delayTime) ? delayTime : 0.f;
  rate_ = std::isfinite(rateTime) ? rateTime : 0.f;
  damageToken_ = health->AddOnTakeDamageCallback([this](float amount) { OnTakeDamageAction(amount); });
}

void RegenerationEffect::OnTakeDamageAction(float) {
  CharacterHealth* h = characterHealth.get();
  if (!h || !h->IsAlive() || !regenerationProcessCoroutine) return;
  // Every hit, however small, puts the first step off again. An inactive character's
  // start is refused and it does not regenerate.
  regenerationProcessCoroutine->Start([this] { return RegenerationProcess(); }, true);
}

engine::Routine RegenerationEffect::RegenerationProcess() {
  co_await WaitGameSeconds(delay_);
  for (;;) {
    CharacterHealth* h = characterHealth.get();
    // The dead are not healed back to life here; ApplyHealth clamps at the maximum.
    if (!h || !h->IsAlive() || !(h->GetHealth() < h->GetMaxHealth())) co_return;
    h->ApplyHealth(static_cast<float>(increasePoints));
    co_await WaitGameSeconds(rate_);
  }
}

// ------------------------------------------------------------------ SwitcherEvent

void SwitcherEvent::Initialize(HealthComponent* healthComponent) {
  for (auto& e : eventCallback) e.Initialize(healthComponent);
}

// The calls run scene code, which may replace this very action: walk a copy.
void SwitcherEvent::OnDead() {
  auto calls = eventCallback;
  for (auto& e : calls) e.Invoke();
}

// ------------------------------------------------------------------ respawn actions

void CharacterRespawnEvent::Initialize(CharacterHealth* health) { characterHealth = engine::Ref<CharacterHealth>(health); }

void CharacterRespawnEvent::SetHealth(float v) {
  if (!Refuse(v, "respawn health")) health = v;
}

void CharacterRespawnEvent::SetDelay(float v) {
  if (!Refuse(v, "respawn delay")) delay = v;
}

engine::Routine CharacterRespawnEvent::DelayCoroutine() {
  float remaining = std::isfinite(delay) ? delay : 0.f;
  // Counted in the frames after the death, so the death's own frame does not count,
  // and at least one frame in which game time moved.
  bool timeMoved = false;
  do {
    if (remaining > 0.f) OnDelayCounter(remaining);
    co_await engine::NextFrame{};
    const float dt = engine::Time::deltaTime();
    if (dt > 0.f) {
      timeMoved = true;
      remaining -= dt;
    }
  } while (remaining > 0.f || !timeMoved);

  CharacterHealth* h = characterHealth.get();
  if (!h) co_return;
  // A respawn that could not lift the health off zero would only die again at once
  // and start the next countdown: the character stays dead instead.
  const float points = std::isfinite(health) ? std::fabs(health) : 0.f;
  const float top = std::max(h->GetMinHealth(), h->GetMaxHealth());
  if (!(std::min(h->GetHealth() + points, top) > 0.f)) {
    engine::log::Once(engine::LogLevel::Warning, "character-respawn-no-health",
                      "character health: a respawn that gives no health back leaves '" + h->gameObject()->name() +
                          "' dead");
    co_return;
  }
  if (overrideTransformation) h->transform()->SetPositionAndRotation(position, engine::math::Euler(rotation));
  // This revives the character; its revive handling stops this very countdown, which
  // the engine lets finish here: nothing below may touch this action or the character.
  h->ApplyHealth(points);
}

void RespawnZorvoEvent::Initialize(CharacterHealth* health) {
  CharacterRespawnEvent::Initialize(health);
  for (auto& e : revive) e.Initialize(health);
}

void RespawnZorvoEvent::OnRevive() {
  auto calls = revive;
  for (auto& e : calls) e.Invoke();
}

// ------------------------------------------------------------------ CharacterHealth

CharacterHealth::~CharacterHealth() {
  // The countdown runs an action owned here: stop it before the action goes.
  respawnDelayCoroutine.reset();
}

void CharacterHealth::Awake() {
  respawnDelayCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  if (characterRespawnEvent) characterRespawnEvent->Initialize(this);
  if (characterDeathEvent) characterDeathEvent->Initialize(this);
}

void CharacterHealth::Start() {
  InitializeHealthEffects();
  InitializeHealthHitAreas();
}

void CharacterHealth::InitializeHealthEffects() {
  for (auto& e : healthEffect)
    if (e) e->Initialization(this);
}

void CharacterHealth::InitializeHealthHitAreas() {
  for (Hitbox* hb : GetComponentsInChildren<Hitbox>(false)) hb->Initialize(this);
}

void CharacterHealth::SetCharacterRespawnEvent(std::unique_ptr<CharacterRespawnEvent> e) {
  if (respawnDelayCoroutine) respawnDelayCoroutine->Stop();
  characterRespawnEvent = std::move(e);
  if (characterRespawnEvent && awoken()) characterRespawnEvent->Initialize(this);
}

void CharacterHealth::SetCharacterDeathEvent(std::unique_ptr<CharacterDeathEvent> e) {
  characterDeathEvent = std::move(e);
  if (characterDeathEvent && awoken()) characterDeathEvent->Initialize(this);
}

void CharacterHealth::AddHealthEffect(std::unique_ptr<HealthEffect> e) {
  if (!e) return;
  healthEffect.push_back(std::move(e));
  if (started()) healthEffect.back()->Initialization(this);
}

void CharacterHealth::TakeDamage(float amount) {
  if (!std::isfinite(amount) || amount < 0.f || IsAlive()) {
    ObjectHealth::TakeDamage(amount);  // refuses non-finite amounts itself
    return;
  }
  StartRespawnCountdown();
  OnTakeDamageCallback.Invoke(amount);
}

void CharacterHealth::StartRespawnCountdown() {
  if (!characterRespawnEvent || !respawnDelayCoroutine) return;
  // Forced: a running countdown starts over.
  respawnDelayCoroutine->Start([e = characterRespawnEvent.get()] { return e->DelayCoroutine(); }, true);
}

void CharacterHealth::OnDead() {
  if (!deathHandled_) {
    deathHandled_ = true;
    if (characterDeathEvent) characterDeathEvent->OnDead();
  }
  StartRespawnCountdown();
}

void CharacterHealth::OnRevive() {
  deathHandled_ = false;
  if (!characterRespawnEvent) return;
  if (respawnDelayCoroutine) respawnDelayCoroutine->Stop();
  characterRespawnEvent->OnRevive();
}

}  // namespace VarnelFPSRuntime::SystemModules::HealthModules
