/*
 * Runs one kill quest. Start moves the player to the level's starting place and fills in the quest
 * text; IfTargetAchived then takes a character's name, and a match with the quest's own name
 * raises killCount. Short of the target it also fires the shared OnDeathOfEnemy list, on which
 * spawners add a replacement.
 */
#include "game/level/level.h"

#include "engine/scene/game_object.h"
#include "game/level/flow_helpers.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"

namespace outpost {

const char* NPC_Names::ToString(Name n) {
  switch (n) {
    case Name::Enemy: return "Enemy";
    case Name::Soldier: return "Soldier";
    case Name::BigSoldier: return "BigSoldier";
    case Name::MrBen: return "MrBen";
    case Name::Karla: return "Karla";
    case Name::Justin: return "Justin";
    case Name::Pablo: return "Pablo";
  }
  return "";
}

engine::CallbackList<>& Level::OnDeathOfEnemy() {
  static engine::CallbackList<> list;
  return list;
}

void Level::Start() {
  SetPlayerData();
  UpdateQuest();
}

void Level::SetPlayerData() {
  auto* gm = GameManager::ins();
  if (!gm) return;
  engine::GameObject* player = gm->CurrentPlayer.get();
  engine::Transform* at = playerPosition.get();
  if (player && at) player->transform()->SetPosition(at->position());
}

void Level::UpdateQuest() {
  auto* ui = GamePlay_UI_Manager::ins();
  if (!ui) return;
  if (isSingleTarget) {
    // The quest panel carries the start button: once the quest runs, only its text is
    // refreshed, so a kill never throws the briefing back over the player's view.
    auto* gm = GameManager::ins();
    if (!ui->levelEnded && !(gm && gm->isControlable)) flow::SetActive(ui->instructionsContainer, true);
    flow::SetText(ui->instructions_text, "Kill <#FFAF00>" + std::to_string(killTarget) +
                                             "</color> Enemies in this area,<#FFAF00> Take Covers </color> and "
                                             "secure this place ASAP" +
                                             instructions);
  }
  ui->UpdateTargetUI(killTarget, killCount);
}

// With killTarget 3, the first and second matching kills fire the callbacks and return false. The
// third returns true without firing them, so nobody is spawned for a quest already won. A name
// that doesn't match only refreshes the panel.
bool Level::IfTargetAchived(const std::string& npcName) {
  if (npcName == NPC_Names::ToString(name)) {
    killCount += 1;
    if (killCount >= killTarget) {
      UpdateQuest();
      return true;
    }
    OnDeathOfEnemy().Invoke();
    UpdateQuest();
    return false;
  }
  UpdateQuest();
  return false;
}

}  // namespace outpost
