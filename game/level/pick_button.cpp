#include "game/level/pick_button.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/level/gameplay_ui_manager.h"
#include "player/interaction/interactive_object_viewer.h"
#include "player/interaction/loot_object.h"

namespace outpost {

namespace sm = VarnelFPSRuntime::SystemModules;

sm::InteractiveObjectViewer* PickButton::Viewer() {
  if (!viewer_)
    if (engine::GameObject* player = world().FindWithTag("Player"))
      viewer_ = engine::Ref<sm::InteractiveObjectViewer>(player->GetComponentInChildren<sm::InteractiveObjectViewer>());
  return viewer_.get();
}

sm::LootObject* PickButton::LootInView() {
  sm::InteractiveObjectViewer* v = Viewer();
  auto* loot = v ? dynamic_cast<sm::LootObject*>(v->GetActiveObject()) : nullptr;
  if (!loot || !loot->interactable || loot->GetStoredMessageCode() == 0) return nullptr;
  return loot;
}

void PickButton::LateUpdate() {
  GamePlay_UI_Manager* ui = GamePlay_UI_Manager::ins();
  engine::GameObject* btn = ui ? ui->Pickbtn.get() : nullptr;
  if (!btn) return;
  const bool show = LootInView() != nullptr;
  if (btn->activeSelf() != show) btn->SetActive(show);
}

bool PickButton::Press() {
  sm::LootObject* loot = LootInView();
  return loot && loot->PickgunByTriiger();
}

}  // namespace outpost
