#include "game/scenes/developer_console.h"

#include "console/console.h"
#include "console/spawn_table.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost {

namespace cl = VarnelFPSRuntime::CoreModules::CommandLine;

engine::GameObject* AddDeveloperConsole() {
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
  cl::SpawnTable::RegisterComponent("rigidbody", [](engine::GameObject* go) {
    if (!go->GetComponent<engine::Rigidbody>()) go->AddComponent<engine::Rigidbody>();
  });
}

}  // namespace outpost
