/*
 * Builds the objects of a level by hand and wires them together as the game code expects, so a
 * test can drive the game manager without loading a scene. Small recording components take the
 * place of text, fill bars and animations and keep what the game code gave them. BuildLevelScene
 * makes the HUD first, then the player, then the manager with its levels, and returns pointers to
 * them all. Targets are added afterwards with SpawnDummy. A current world must exist before either
 * is called, and the pointers are good only while its objects live.
 */
#pragma once
// A level scene built in code: game manager, HUD with recording labels, levels, the
// player and practice targets, on a fresh preference store in a temp folder.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/presentation.h"
#include "engine/scene/world.h"
#include "game/level/death_counter.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/level/streak_counter.h"
#include "game/level/target_dummy.h"
#include "game/progress/db.h"
#include "tests/support/temp_folder.h"

namespace level_test {

// `text` is the latest value and `history` holds each one set, repeats included, so a test can
// still find a message that was overwritten later.
class Label : public engine::Component, public engine::ITextLabel {
 public:
  void SetText(std::string t) override {
    // The order matters: `t` is empty or unspecified once moved from, so the history copies `text`
    // instead.
    text = std::move(t);
    history.push_back(text);
  }
  const std::string& GetText() const override { return text; }
  std::string text;
  std::vector<std::string> history;
};

// Keeps only the last amount, with no clamping, so a test sees exactly the number that was passed
// in.
class Fill : public engine::Component, public engine::IFillAmount {
 public:
  void SetFillAmount(float a) override { amount = a; }
  float GetFillAmount() const override { return amount; }
  float amount = 0;
};

// Plays nothing; it notes the names asked for, in order. Each is copied into a string because the
// view may not outlive the call.
class Anim : public engine::Component, public engine::INamedAnimation {
 public:
  void PlayFromStart(std::string_view n) override { played.emplace_back(n); }
  std::vector<std::string> played;
};

using testing_support::PrefsInTemp;

// Plain pointers that own nothing. `levels` has the same order as the kill targets given to
// BuildLevelScene.
struct Scene {
  outpost::GameManager* gm = nullptr;
  outpost::GamePlay_UI_Manager* ui = nullptr;
  outpost::StreakCounter* streak = nullptr;
  std::vector<outpost::Level*> levels;
  engine::GameObject* player = nullptr;
  Label *instructions = nullptr, *kills = nullptr, *levelNo = nullptr, *win = nullptr, *fail = nullptr,
        *streakText = nullptr;
  engine::GameObject *quest = nullptr, *touch = nullptr, *winPanel = nullptr, *failPanel = nullptr,
                     *deathCanvas = nullptr, *objective = nullptr, *streakBanner = nullptr, *pausePanel = nullptr,
                     *shootBtn = nullptr;
};

inline Label* MakeLabel(engine::Transform* parent, const char* name) {
  return engine::CreateGameObject(name, parent)->AddComponent<Label>();
}

// Builds the scene into the current world. killTargets gives one level per entry.
inline Scene BuildLevelScene(const std::vector<int>& killTargets) {
  Scene s;
  auto* hud = engine::CreateGameObject("HUD");
  s.ui = hud->AddComponent<outpost::GamePlay_UI_Manager>();
  // Only TouchCanvas starts switched on; a test can therefore tell that a panel was opened by the
  // code it runs.
  auto panel = [&](const char* n, bool on) {
    auto* g = engine::CreateGameObject(n, hud->transform());
    g->SetActive(on);
    return g;
  };
  s.quest = panel("QuestPanel", false);
  s.instructions = MakeLabel(s.quest->transform(), "instructions_text");
  s.touch = panel("TouchCanvas", true);
  s.shootBtn = engine::CreateGameObject("Fire1", s.touch->transform());
  s.winPanel = panel("WinPanel", false);
  s.win = MakeLabel(s.winPanel->transform(), "resultWin_text");
  s.failPanel = panel("FailPanel", false);
  s.fail = MakeLabel(s.failPanel->transform(), "resultFail_text");
  s.deathCanvas = panel("DeathCanvas", false);
  s.deathCanvas->AddComponent<Anim>();
  s.objective = panel("ObjectiveComplete", false);
  s.pausePanel = panel("PausePanel", false);
  s.streakBanner = panel("Streak", false);
  s.streakBanner->AddComponent<Anim>();
  s.streakText = MakeLabel(s.streakBanner->transform(), "Streak_text");
  s.kills = MakeLabel(hud->transform(), "killTarget_textUpdate");
  s.levelNo = MakeLabel(hud->transform(), "level_No");
  // The manager's references are set by hand here; a panel or label added above also needs its
  // line below, or the manager will not know it.
  auto& u = *s.ui;
  u.instructionsContainer = s.quest;
  u.instructions_text = s.instructions;
  u.killTarget_textUpdate = s.kills;
  u.level_No = s.levelNo;
  u.touchCanvas = s.touch;
  u.Shootbtns = {s.shootBtn};
  u.levelWinCanvas = s.winPanel;
  u.resultWin_text = s.win;
  u.levelFailCanvas = s.failPanel;
  u.resultFail_text = s.fail;
  u.DeathCanvas = s.deathCanvas;
  u.Objective_completeUI = s.objective;
  u.pauseCanvas = s.pausePanel;
  s.streak = hud->AddComponent<outpost::StreakCounter>();
  s.streak->StreakParent = s.streakBanner;
  s.streak->Streak_text = s.streakText;

  s.player = engine::CreateGameObject("Player");
  s.player->SetTag("Player");
  auto* ph = s.player->AddComponent<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth>();
  auto* pd = s.player->AddComponent<outpost::DeathCounter>();
  // Connects health to the counter: when the player's health reports a death, CountDeath runs.
  // Both components sit on the same object, so the captured pointer lives as long as the
  // callback's owner.
  ph->OnDeadCallback.Add([pd] { pd->CountDeath(); });

  auto* gmGo = engine::CreateGameObject("GameManager");
  s.gm = gmGo->AddComponent<outpost::GameManager>();
  s.gm->CurrentPlayer = s.player;
  // For i = 2 this gives "Level3", a start point at (20, 0, 5) and the text " (mission 3)". Starts
  // lie 10 apart, so the player's position shows which level was begun.
  for (size_t i = 0; i < killTargets.size(); ++i) {
    auto* lg = engine::CreateGameObject("Level" + std::to_string(i + 1));
    // Switched off before Level is added, so the fields below are filled in while the object is
    // inactive.
    lg->SetActive(false);
    auto* start = engine::CreateGameObject("start", lg->transform());
    start->transform()->SetPosition({static_cast<float>(i) * 10.f, 0, 5});
    auto* l = lg->AddComponent<outpost::Level>();
    l->killTarget = killTargets[i];
    l->instructions = " (mission " + std::to_string(i + 1) + ")";
    l->playerPosition = start->transform();
    s.gm->levels.emplace_back(l);
    s.levels.push_back(l);
  }
  return s;
}

// Returns the health component, not the object, so a test can deal damage straight away. As with
// the player, a death reaches the counter only through the callback added here.
inline outpost::TargetDummy* SpawnDummy(const char* name, engine::Vec3 at) {
  auto* g = engine::CreateGameObject(name);
  g->SetLayer(10);
  g->transform()->SetPosition(at);
  auto* h = g->AddComponent<outpost::TargetDummy>();
  auto* d = g->AddComponent<outpost::DeathCounter>();
  h->OnDeadCallback.Add([d] { d->CountDeath(); });
  return h;
}

}  // namespace level_test
