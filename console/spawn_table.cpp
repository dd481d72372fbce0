/*
 * Keeps two process-wide maps, one of object factories and one of component adders. Registering
 * and finding both pass the name through Key, so the two sides agree on its lower-case form. The
 * finders return pointers into the maps, which stay valid while other names are added but not past
 * Clear.
 */
#include "console/spawn_table.h"

#include <cctype>

namespace VarnelFPSRuntime::CoreModules::CommandLine {

namespace {
struct Tables {
  std::map<std::string, SpawnTable::ObjectFactory> objects;
  std::map<std::string, SpawnTable::ComponentAdder> components;
};
// Built on first use, so a registration that runs during static initialisation still finds the
// maps ready.
Tables& T() {
  static Tables t;
  return t;
}
std::string Key(std::string_view s) {
  std::string k(s);
  // tolower is undefined for most negative values, and a plain char may be negative.
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}
template <class M>
std::vector<std::string> Names(const M& m) {
  std::vector<std::string> out;
  for (const auto& [k, v] : m) out.push_back(k);
  return out;
}
}  // namespace

void SpawnTable::RegisterObject(std::string_view name, ObjectFactory factory) {
  // An empty name or function is ignored, and an earlier entry stays as it was.
  if (!name.empty() && factory) T().objects[Key(name)] = std::move(factory);
}
void SpawnTable::RegisterComponent(std::string_view name, ComponentAdder adder) {
  if (!name.empty() && adder) T().components[Key(name)] = std::move(adder);
}
const SpawnTable::ObjectFactory* SpawnTable::FindObject(std::string_view name) {
  auto it = T().objects.find(Key(name));
  return it == T().objects.end() ? nullptr : &it->second;
}
const SpawnTable::ComponentAdder* SpawnTable::FindComponent(std::string_view name) {
  auto it = T().components.find(Key(name));
  return it == T().components.end() ? nullptr : &it->second;
}
std::vector<std::string> SpawnTable::ObjectNames() { return Names(T().objects); }
std::vector<std::string> SpawnTable::ComponentNames() { return Names(T().components); }
void SpawnTable::Clear() {
  T().objects.clear();
  T().components.clear();
}

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
