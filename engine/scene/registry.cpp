/*
 * Keeps one process-wide table of component types keyed by name, and finds entries by name, by
 * exact dynamic type, or by testing the components of a game object. Registering a known name
 * updates its entry in place and nothing is erased, so ScriptTypeInfo pointers stay valid.
 */
#include "engine/scene/registry.h"

#include <map>

#include "engine/scene/game_object.h"

namespace engine {

ScriptType TypeOf(const ScriptValue& v) {
  // The numbers are positions in the ScriptValue variant, so reordering its alternatives must
  // change these cases too; index 0, the empty value, gives None.
  switch (v.index()) {
    case 1: return ScriptType::Float;
    case 2: return ScriptType::Int;
    case 3: return ScriptType::Bool;
    case 4: return ScriptType::String;
    case 5: return ScriptType::Vec3;
    case 6: return ScriptType::Object;
    default: return ScriptType::None;
  }
}

namespace {
std::map<std::string, std::unique_ptr<ScriptTypeInfo>, std::less<>>& Types() {
  static std::map<std::string, std::unique_ptr<ScriptTypeInfo>, std::less<>> t;
  return t;
}
}  // namespace

ScriptTypeInfo* TypeRegistry::FindOrAdd(const std::string& name, std::type_index type) {
  auto& t = Types();
  auto it = t.find(name);
  if (it == t.end()) {
    auto info = std::make_unique<ScriptTypeInfo>();
    info->name = name;
    it = t.emplace(name, std::move(info)).first;
  }
  it->second->type = type;
  return it->second.get();
}

const ScriptTypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& t = Types();
  auto it = t.find(name);
  return it == t.end() ? nullptr : it->second.get();
}

// A component of an unregistered subclass gives null even when its base is registered;
// FindComponent accepts subclasses.
const ScriptTypeInfo* TypeRegistry::FindExact(const Component* c) {
  if (!c) return nullptr;
  std::type_index dyn = typeid(*c);
  for (auto& [name, info] : Types())
    if (info->type == dyn) return info.get();
  return nullptr;
}

Component* TypeRegistry::FindComponent(const GameObject* go, std::string_view name) {
  const ScriptTypeInfo* info = Find(name);
  if (!go || !info || !info->isInstance) return nullptr;
  for (auto& c : go->components())
    if (info->isInstance(c.get())) return c.get();
  return nullptr;
}

}  // namespace engine
