#pragma once
// Kept apart from the rest of the rig: the renderer's header and the physics headers
// both define engine::Ray, so the one file that adds the camera includes only the
// renderer.
namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace outpost::rig_detail {
engine::Camera* AddMainCamera(engine::GameObject* go, float fieldOfView);
engine::Camera* FindCamera(engine::GameObject* root);
}  // namespace outpost::rig_detail
