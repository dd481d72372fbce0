/*
 * Decides each frame whether the HUD's interaction button is shown and what it says, and carries
 * out a press. Both LateUpdate and Press go through Offered, which asks the player's object viewer
 * for its active object and accepts loot or a timeline. Sharing that one test keeps the label and
 * the action in agreement.
 */
#include "game/level/pick_button.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/level/gameplay_ui_manager.h"
#include "player/interaction/interactive_object_viewer.h"
#include "player/interaction/interactive_timeline.h"
#include "player/interaction/loot_object.h"

namespace outpost {

namespace sm = VarnelFPSRuntime::SystemModules;

// Looks the viewer up by the player's tag when the reference is empty and keeps it after that.
// Returns null while there is no player or the player has no viewer, and the lookup is repeated on
// the next call.
sm::InteractiveObjectViewer* PickButton::Viewer() {
  if (!viewer_)
    if (engine::GameObject* player = world().FindWithTag("Player"))
      viewer_ = engine::Ref<sm::InteractiveObjectViewer>(player->GetComponentInChildren<sm::InteractiveObjectViewer>());
  return viewer_.get();
}

sm::LootObject* PickButton::LootInView() {
  sm::InteractiveObjectViewer* v = Viewer();
  auto* loot = v ? dynamic_cast<sm::LootObject*>(v->GetActiveObject()) : nullptr;
  // A message code of 0 means the opposite here and in TimelineInView: loot has nothing to offer,
  // a timeline is still waiting to be used.
  if (!loot || !loot->interactable || loot->GetStoredMessageCode() == 0) return nullptr;
  return loot;
}

sm::InteractiveTimeline* PickButton::TimelineInView() {
  sm::InteractiveObjectViewer* v = Viewer();
  auto* t = v ? dynamic_cast<sm::InteractiveTimeline*>(v->GetActiveObject()) : nullptr;
  if (!t || !t->interactable || t->GetStoredMessageCode() != 0) return nullptr;
  return t;
}

// Loot is tried before timelines. The label is written only when an object is returned, so callers
// must check the result before reading it.
sm::InteractiveObject* PickButton::Offered(std::string_view* label) {
  if (sm::LootObject* loot = LootInView()) {
    *label = kPickLabel;
    return loot;
  }
  if (sm::InteractiveTimeline* t = TimelineInView()) {
    *label = kOpenLabel;
    return t;
  }
  return nullptr;
}

void PickButton::LateUpdate() {
  GamePlay_UI_Manager* ui = GamePlay_UI_Manager::ins();
  engine::GameObject* btn = ui ? ui->Pickbtn.get() : nullptr;
  if (!btn) return;
  std::string_view label;
  const bool show = Offered(&label) != nullptr;
  // The text is set only when it differs, so an unchanged label is not rewritten every frame.
  if (show)
    if (auto* text = btn->GetComponentInChildren<engine::ui::Text>(true); text && text->text() != label)
      text->SetText(std::string(label));
  if (btn->activeSelf() != show) btn->SetActive(show);
}

// Evaluates the view afresh instead of remembering what the button showed, so a press after the
// player has looked away returns false.
bool PickButton::Press() {
  std::string_view label;
  sm::InteractiveObject* o = Offered(&label);
  return o && o->PickgunByTriiger();
}

}  // namespace outpost
