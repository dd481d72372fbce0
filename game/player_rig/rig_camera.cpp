/*
 * Adds a tagged main camera with a view range of 0.05 to 500 to a given object, and looks one up
 * beneath a root, giving null for a null root.
 */
#include "game/player_rig/rig_camera.h"

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace outpost::rig_detail {

engine::Camera* AddMainCamera(engine::GameObject* go, float fieldOfView) {
  go->SetTag("MainCamera");
  auto* cam = go->AddComponent<engine::Camera>();
  cam->SetFieldOfView(fieldOfView);
  cam->SetNearClipPlane(0.05f);
  cam->SetFarClipPlane(500.f);
  return cam;
}

engine::Camera* FindCamera(engine::GameObject* root) { return root ? root->GetComponentInChildren<engine::Camera>(true) : nullptr; }

}  // namespace outpost::rig_detail
