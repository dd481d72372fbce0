#pragma once
// The level HUD's logic: quest panel, kill progress, hit notice, pause, the end of the
// level in success or failure with its rewards, and the loads that leave the scene.
// BuildLevelHud (hud.h) makes the objects it drives.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/presentation.h"
#include "engine/scene/routine.h"
#include "game/level/game_manager.h"
#include "player/controller_systems/sprint_indicator.h"

namespace engine {
class GameObject;
}

namespace outpost {

class GamePlay_UI_Manager : public engine::Component,
                            public VarnelFPSRuntime::SystemModules::ControllerSystems::ISprintIndicator {
 public:
  static GamePlay_UI_Manager* ins() { return ins_.get(); }
  // Raised once when a level ends (spawners clear their enemies).
  static engine::CallbackList<>& LevelEndedAction();

  engine::Ref<engine::GameObject> pointsContainer;
  engine::Ref<engine::ITextLabel> shootPoint_text;
  engine::Ref<engine::GameObject> instructionsContainer;
  engine::Ref<engine::ITextLabel> instructions_text;
  engine::Ref<engine::ITextLabel> killTarget_textUpdate;
  std::vector<engine::Ref<engine::ITextLabel>> points_text, damage_text, totalLevelScore_text;
  engine::Ref<engine::ITextLabel> resultWin_text, resultFail_text;
  engine::Ref<engine::ITextLabel> level_No;
  engine::Ref<engine::GameObject> levelWinCanvas, levelFailCanvas, pauseCanvas, touchCanvas;
  engine::Ref<engine::GameObject> loadingScreen;
  engine::Ref<engine::IFillAmount> loading_slider;
  engine::Ref<engine::GameObject> Pickbtn, SprintBtnPressed;
  std::vector<engine::Ref<engine::GameObject>> Shootbtns;
  engine::Ref<engine::GameObject> FirstPersonCOntrols, ThirdPersonCOntrols;
  engine::Ref<engine::GameObject> DeathCanvas, Objective_completeUI;
  bool levelEnded = false;
  bool levelWon = false;  // once levelEnded: the quest was met (else the player fell)
  engine::RoutineHandle levelEndCor;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // The phone sent to the background (a call, the home button): the level waits
  // behind its pause panel until the player resumes it.
  void OnApplicationPause(bool paused) override;

  void StartQuest();
  void SetLevelNo();
  void UpdateTargetUI(int huntTarget, int hunted);
  void HitEffect(const std::string& hitPoint, float damage);
  void ToggleAutoShoot(bool status);
  // Freezes time while paused; the world puts back whatever scale ran before, even
  // when the console or the briefing were opened or closed in between.
  void Pause(bool isPaused);
  bool paused() const { return pauseFreeze_ != 0; }
  void FirstPersonControls();
  void ThirdPersonControls();
  // The sprint toggle's mark (SprintBtnPressed).
  void SetSprintIndicator(bool on) override;
  void LevelEnded(bool isSuccess, GameManager::FailedReason failedReason);
  void NextQuest();
  void ReloadScene();
  void Home_btn();
  // Scene-button forms (registered for scene data).
  void PauseOn() { Pause(true); }
  void PauseOff() { Pause(false); }

 private:
  uint64_t pauseFreeze_ = 0;
  engine::Routine LevelEnded_Cor(bool isSuccess, GameManager::FailedReason failedReason);
  engine::Routine LoadAsyncronously(std::string sceneName);
  void LoadScene(const std::string& name);
  static inline engine::Ref<GamePlay_UI_Manager> ins_;
};

}  // namespace outpost
