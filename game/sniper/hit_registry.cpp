/*
 * Keeps a table from message name to receivers and runs them on struck objects. Send handles a
 * single object, SendUpwards repeats it for each ancestor, and both add up the counts the
 * receivers return. Registering the same handler twice makes it run twice, hence the one-time
 * guard in the health registration.
 */
#include "game/sniper/hit_registry.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "health/health.h"

namespace outpost {

HitRegistry& HitRegistry::Game() {
  static HitRegistry registry;
  return registry;
}

void HitRegistry::Register(const std::string& message, Receiver receiver) {
  if (receiver) receivers_[message].push_back(std::move(receiver));
}

int HitRegistry::Send(engine::GameObject* target, const std::string& message, const HitMessage& m) const {
  if (!target) return 0;
  auto it = receivers_.find(message);
  if (it == receivers_.end()) return 0;
  // A receiver may destroy the target or register more receivers: walk a copy, and keep
  // to the object only while it lives.
  const std::vector<Receiver> list = it->second;
  engine::Ref<engine::GameObject> alive(target);
  int reached = 0;
  for (const Receiver& r : list) {
    if (!alive) break;
    reached += r(*alive, m);
  }
  return reached;
}

// The whole parent chain is gathered first, as weak references, because a receiver may destroy an
// object midway and break the walk through parents.
int HitRegistry::SendUpwards(engine::GameObject* target, const std::string& message, const HitMessage& m) const {
  std::vector<engine::Ref<engine::GameObject>> chain;
  for (engine::Transform* t = target ? target->transform() : nullptr; t; t = t->parent())
    chain.emplace_back(t->gameObject());
  int reached = 0;
  for (auto& g : chain)
    if (g) reached += Send(g.get(), message, m);
  return reached;
}

void RegisterHealthReceivers() {
  static bool done = false;
  if (done) return;
  done = true;
  namespace hm = VarnelFPSRuntime::SystemModules::HealthModules;
  HitRegistry::Game().RegisterFor<hm::HealthComponent>(kChangeHealthMessage, [](hm::HealthComponent& h, const HitMessage& m) {
    // Only harm passes: a change of -25 becomes 25 damage, while zero, healing, non-finite values
    // and the dead are ignored.
    if (std::isfinite(m.value) && m.value < 0 && h.IsAlive()) h.TakeDamage(-m.value);
  });
}

}  // namespace outpost
