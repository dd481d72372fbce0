#pragma once
// What the SPAWN command may create and attach: an explicit table the game fills in.
// A name that is not in it spawns nothing; there is no lookup of types, files or
// paths by the typed text.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/types.h"

namespace engine {
class GameObject;
}

namespace VarnelFPSRuntime::CoreModules::CommandLine {

class SpawnTable {
 public:
  using ObjectFactory = std::function<engine::GameObject*(engine::Vec3 position, engine::Quat rotation)>;
  using ComponentAdder = std::function<void(engine::GameObject*)>;

  // Names match without regard to case; registering a name again replaces it.
  static void RegisterObject(std::string_view name, ObjectFactory factory);
  static void RegisterComponent(std::string_view name, ComponentAdder adder);
  static const ObjectFactory* FindObject(std::string_view name);
  static const ComponentAdder* FindComponent(std::string_view name);
  static std::vector<std::string> ObjectNames();
  static std::vector<std::string> ComponentNames();
  static void Clear();
};

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
