#pragma once
// The developer console in the game's scenes, and what its SPAWN command may make.
namespace engine {
class GameObject;
}

namespace outpost {
// Called by every scene the player can be in: the console comes with the first scene
// and lives on across scene loads; later calls find it there and add nothing.
engine::GameObject* AddDeveloperConsole();
// The spawn table: "cube" (a 1 m box with a collider) and the component "rigidbody".
void RegisterConsoleSpawnables();
}  // namespace outpost
