#include "game/shop/mode_selection.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/progress/db.h"
#include "game/shop/menu_ui_manager.h"

namespace outpost {

namespace {
void Mark(engine::GameObject* button, int child, bool on) {
  engine::Transform* c = button->transform()->GetChild(child);
  if (c) c->gameObject()->SetActive(on);
}
}  // namespace

const char* ModeName(int mode) {
  switch (mode) {
    case 0: return "ASSAULT";
    case 1: return "RECON";
    case 2: return "ELITE";
    default: return "";
  }
}

void ModeSelection::SelectMode(int n) {
  if (n < 0 || n >= kModeCount) return;
  ModeToplay = n;
  DB::Mode_ID(n);
  LockLevels();
  if (auto* t = ModeTitle.get()) t->SetText(std::string("MODE ") + std::to_string(n + 1) + ": " + ModeName(n));
  if (auto* p = LevelSelectionPanel.get()) p->SetActive(true);
}

void ModeSelection::LockLevels() {
  const int mode = DB::Mode_ID();
  if (mode >= 0 && mode < kModeCount) levelcompleted = DB::ModeGlobalLevel(mode);
  // Damaged progress below zero still leaves the first level to play.
  levelcompleted = std::max(levelcompleted, 0);
  // Past the tenth level the board carries the next ten numbers. Every label is written
  // each time, so a mode on its first ten after one on its second shows 1 to 10 again.
  int firstNumber = 1;
  if (levelcompleted > 9) {
    levelcompleted -= 10;
    firstNumber = std::max(DB::GameCompleted(), 0) * 10 + 1;
  }
  for (size_t i = 0; i < LevelNoText.size(); ++i)
    if (auto* t = LevelNoText[i].get()) t->SetText("LEVEL " + std::to_string(firstNumber + static_cast<int>(i)));
  for (size_t e = 0; e < levels.size(); ++e) {
    engine::GameObject* b = levels[e].get();
    if (!b) continue;
    const int i = static_cast<int>(e);
    const bool locked = i > levelcompleted;
    if (auto* button = b->GetComponent<engine::ui::Button>()) button->SetInteractable(!locked);
    Mark(b, 0, locked);
    Mark(b, 1, !locked && i < levelcompleted);
    Mark(b, 2, !locked && i == levelcompleted);
  }
  if (auto* b = BordTwo.get()) b->SetActive(levelcompleted > 4);
  if (auto* b = BordOne.get()) b->SetActive(levelcompleted <= 4);
}

void ModeSelection::SelectLevel(int n) {
  // Locked and off-board numbers are refused: a stale tap or a scripted call must not
  // store a level the player has not reached.
  if (!IsPlayable(n)) return;
  levelToplay = n;
  DB::SetModeLocalLevel(ModeToplay, n);
  PlayGame();
}

void ModeSelection::PlayGame() {
  if (auto* m = Menu_UI_Manager::ins()) m->ShowLoading(ModeToplay);
}

}  // namespace outpost
