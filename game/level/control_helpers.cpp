/*
 * Two components that publish themselves through a static reference and switch on-screen controls
 * on or off. The first to wake takes the reference, and only that holder clears it when destroyed.
 * PlayerControls starts with its panels hidden until Pause(false) is called.
 */
#include "game/level/control_helpers.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/level/flow_helpers.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"

namespace outpost {

void PlayerControls::Awake() {
  if (!ins_) ins_ = engine::Ref<PlayerControls>(this);
  engine::DontDestroyOnLoad(gameObject());
  Pause(true);
}
void PlayerControls::OnDestroy() {
  if (ins_.get() == this) ins_.reset();
}
void PlayerControls::Pause(bool status) {
  // Only the children are switched, so this object's own active state stays as it was.
  for (engine::Transform* c : transform()->children()) c->gameObject()->SetActive(!status);
}
void PlayerControls::PuseBtn() {
  if (auto* ui = GamePlay_UI_Manager::ins()) ui->Pause(true);
}

void MyCharacterController::Awake() {
  if (!ins_) ins_ = engine::Ref<MyCharacterController>(this);
}
void MyCharacterController::OnDestroy() {
  if (ins_.get() == this) ins_.reset();
}
void MyCharacterController::Update() {
  auto* gm = GameManager::ins();
  auto* ui = GamePlay_UI_Manager::ins();
  // This only hides; the canvas is not shown again from here.
  if (gm && ui && !gm->isControlable) flow::SetActive(ui->touchCanvas, false);
}

}  // namespace outpost
