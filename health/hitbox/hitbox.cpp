/*
 * Passes hits on one body part to the health it belongs to, after the part's own protection and
 * bonus are worked in. Initialize links the target and enables the part; without a target, damage
 * is dropped and the part reads as dead with 0 health. Head hits go separately through CheckHead,
 * which uses a sound player shared by all hitboxes.
 */
#include "health/hitbox/hitbox.h"

#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"

namespace VarnelFPSRuntime::SystemModules::HealthModules {

namespace {
// A plain pointer that owns nothing: whoever registers the player must clear it with null before
// destroying it.
IHeadShotSound* g_headShotSound = nullptr;
}

void Hitbox::SetHeadShotSound(IHeadShotSound* sound) { g_headShotSound = sound; }
IHeadShotSound* Hitbox::GetHeadShotSound() { return g_headShotSound; }

void Hitbox::Initialize(HealthComponent* health) {
  // Set before enabling, because OnEnable switches a part without a target off again.
  targetHealth = health;
  SetEnabled(health != nullptr);
}

float Hitbox::GetHealth() {
  HealthComponent* h = targetHealth.get();
  return h ? h->GetHealth() : 0.f;
}

bool Hitbox::IsAlive() {
  HealthComponent* h = targetHealth.get();
  return h && h->IsAlive();
}

void Hitbox::TakeDamage(float amount) {
  HealthComponent* h = targetHealth.get();
  if (!h) return;
  if (!std::isfinite(amount)) {
    engine::log::Once(engine::LogLevel::Warning, "hitbox-nan-damage",
                      "hitbox '" + gameObject()->name() + "': non-finite damage ignored");
    return;
  }
  // The sign is dropped, so a negative amount hurts instead of healing.
  const float a = std::fabs(amount);
  if (protection > 0.f) {
    protection -= a;
    if (protection >= 0.f) {
      // Fully soaked up, but the health still hears about the hit (popups, listeners).
      h->TakeDamage(0.f);
    } else {
      const float excess = std::fabs(protection);
      // Back to 0 because a negative value would make the part immune. With protection 10, a hit
      // of 25 leaves -15: the health takes 15 and protection ends at 0.
      protection = 0.f;
      h->TakeDamage(excess);
    }
  } else if (protection == 0.f) {
    // `multiplier` is added, not multiplied: a hit of 25 with a value of 10 deals 35.
    h->TakeDamage(a + multiplier);
  }
  // Negative protection: an immune part.
}

void Hitbox::CheckHead(bool status) {
  if (!status) return;
  if (engine::GameObject* fx = HeadshotObj.get()) fx->SetActive(true);
  if (g_headShotSound) g_headShotSound->PlayHeadShot();
}

void Hitbox::SetMultiplier(float value) {
  if (!std::isfinite(value)) {
    engine::log::Warning("hitbox: non-finite bonus refused");
    return;
  }
  multiplier = value;
}

void Hitbox::SetProtection(float value) {
  if (!std::isfinite(value)) {
    engine::log::Warning("hitbox: non-finite protection refused");
    return;
  }
  protection = value;
}

void Hitbox::OnEnable() {
  if (!targetHealth) SetEnabled(false);
}

}  // namespace VarnelFPSRuntime::SystemModules::HealthModules
