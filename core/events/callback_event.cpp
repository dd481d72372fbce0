/*
 * Hooks one callback to a component's events of a given name, walking from its registered type up
 * through the base types.
 */
#include "core/events/callback_event.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes::callback_event_detail {

std::vector<Subscription> Subscribe(
    engine::Component* target, const std::string& eventName, bool publicOnly, std::function<void()> fire) {
  std::vector<Subscription> out;
  const engine::ScriptTypeInfo* info = engine::TypeRegistry::FindExact(target);
  // The cap ends the walk after 64 types even if base names form a loop.
  for (int guard = 0; info && guard < 64; ++guard) {
    for (const auto& e : info->events) {
      if (e.name != eventName || (publicOnly && !e.isPublic) || e.arity > 3) continue;
      // Each token is stored with its own remover, so Unsubscribe needs no second lookup.
      out.emplace_back(e.unsubscribe, e.subscribe(target, fire));
    }
    info = info->baseName.empty() ? nullptr : engine::TypeRegistry::Find(info->baseName);
  }
  return out;
}

void Unsubscribe(engine::Component* target,
                 const std::vector<Subscription>& subs) {
  for (auto& [remove, tok] : subs) remove(target, tok);
}

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes::callback_event_detail
