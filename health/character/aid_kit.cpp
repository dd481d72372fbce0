#include "health/character/aid_kit.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "health/health.h"

namespace VarnelFPSRuntime::SystemModules {

using HealthModules::ObjectHealth;

namespace {
ObjectHealth* LiveHealthOf(engine::Component* other) {
  if (!other) return nullptr;
  auto* h = other->GetComponent<ObjectHealth>();
  return h && h->IsAlive() ? h : nullptr;
}
}  // namespace

bool AidKit::OnLoot(engine::Component* other) {
  // The kit lingers until the end of the frame it was taken in: a second touch in that
  // frame must not heal again.
  if (looted_) return false;
  ObjectHealth* h = LiveHealthOf(other);
  if (!h) return false;
  if (!std::isfinite(healthPoint)) {
    engine::log::Once(engine::LogLevel::Warning, "aid-kit-nan", "aid kit: non-finite health points; not taken");
    return false;
  }
  looted_ = true;
  h->ApplyHealth(healthPoint);
  return true;
}

void AidKit::CalculateMessageCode(engine::Component* other, int& messageCode) const {
  ObjectHealth* h = LiveHealthOf(other);
  messageCode = h && h->GetHealth() < h->GetMaxHealth() ? 1 : 0;
}

bool AidKit::Execute(engine::Component* other) {
  if (!OnLoot(other)) return false;
  engine::Destroy(gameObject());
  return true;
}

}  // namespace VarnelFPSRuntime::SystemModules
