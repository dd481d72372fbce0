/*
 * Gives the game one developer console and fills the table of things that can be spawned by name.
 * AddDeveloperConsole finds or creates the console object, while RegisterConsoleSpawnables stores
 * callbacks that do their work later, when a name is asked for. Neither calls the other.
 */
#include "game/scenes/developer_console.h"

#include <utility>

#include "console/console.h"
#include "console/spawn_table.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/sniper/blast_templates.h"
#include "game/sniper/explosion_barrel.h"

namespace outpost {

namespace cl = VarnelFPSRuntime::CoreModules::CommandLine;

engine::GameObject* AddDeveloperConsole() {
  // An existing console is handed back as it is, so repeated calls never make a second one.
  if (cl::Console* c = cl::Console::Instance()) return c->gameObject();
  engine::GameObject* go = engine::CreateGameObject("Console");
  go->AddComponent<cl::Console>();
  return go;
}

void RegisterConsoleSpawnables() {
  cl::SpawnTable::RegisterObject("cube", [](engine::Vec3 position, engine::Quat rotation) {
    engine::GameObject* cube = engine::CreatePrimitive(engine::PrimitiveType::Cube, nullptr, "Cube");
    cube->transform()->SetPosition(position);
    cube->transform()->SetRotation(rotation);
    cube->AddComponent<engine::BoxCollider>();
    return cube;
  });
  // The game's projectiles fly off the way the view looks.
  for (const auto& [name, prefab] : {std::pair{"rocket", kRocketPrefab}, std::pair{"seeker", kSeekerRocketPrefab},
                                     std::pair{"cluster", kClusterRocketPrefab}, std::pair{"atombomb", kAtomBombPrefab}})
    cl::SpawnTable::RegisterObject(name, [prefab = prefab](engine::Vec3 position, engine::Quat rotation) {
      // This runs after the registering loop has ended, so the lambda keeps its own copy of
      // prefab.
      return Launch(prefab, position, rotation);
    });
  // A barrel stands on whatever is under the spot.
  cl::SpawnTable::RegisterObject("barrel", [](engine::Vec3 position, engine::Quat) {
    engine::RaycastHit hit;
    engine::Vec3 ground = position;
    // The ray reaches 50 m down: asked for 3 m above a floor, the barrel stands on the floor, but
    // with nothing hit it stays at the height asked for.
    if (engine::Physics::Raycast(position, engine::Vec3(0, -1, 0), &hit, 50.f)) ground = hit.point;
    ExplosionBarrel* b = BuildExplosionBarrel(ground);
    return b ? b->gameObject() : nullptr;
  });
  cl::SpawnTable::RegisterComponent("rigidbody", [](engine::GameObject* go) {
    // Asking twice leaves the existing body and its settings alone.
    if (!go->GetComponent<engine::Rigidbody>()) go->AddComponent<engine::Rigidbody>();
  });
}

}  // namespace outpost
