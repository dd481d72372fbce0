/*
 * Attaches a camera and reads or sets its field of view; a null camera reads as 0 and ignores a
 * set, but AddCamera needs a real object.
 */
#include "tests/support/player/camera_support.h"

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace player_test {
engine::Camera* AddCamera(engine::GameObject* go, float fov) {
  auto* c = go->AddComponent<engine::Camera>();
  c->SetFieldOfView(fov);
  return c;
}
float FieldOfView(const engine::Camera* c) { return c ? c->fieldOfView() : 0.f; }
void SetFieldOfView(engine::Camera* c, float d) {
  if (c) c->SetFieldOfView(d);
}
}  // namespace player_test
