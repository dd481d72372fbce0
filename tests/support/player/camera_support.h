#pragma once
// The renderer's camera for tests whose files include physics (the two headers both
// define engine::Ray, so only camera_support.cpp includes the renderer's).
namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace player_test {
engine::Camera* AddCamera(engine::GameObject* go, float fieldOfView = 60.f);
float FieldOfView(const engine::Camera* camera);
void SetFieldOfView(engine::Camera* camera, float degrees);
}  // namespace player_test
