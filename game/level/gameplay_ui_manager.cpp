/*
 * Drives the level's HUD from briefing to exit: StartQuest lifts the briefing and hands over
 * control, Pause holds time, LevelEnded settles the result and LoadScene leaves. LevelEnded pays
 * the win's prize at once and tells its listeners, while the LevelEnded_Cor coroutine later pays
 * the score and shows the result panel. GameManager supplies the mission, the score and the
 * control flag; DB keeps the coins and the unlocked levels. Pause and briefing each hold their own
 * freeze token, so ending one does not release the other.
 */
#include "game/level/gameplay_ui_manager.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/level/flow_helpers.h"
#include "game/level/level.h"
#include "game/progress/db.h"
#include "game/services/services.h"
#include "player/controller_systems/player_controller.h"

namespace outpost {

namespace {
// "General" decimal form: no trailing zeros, as a person would write the number.
std::string General(float v) {
  // The stream's default of six significant digits applies: 12.50 prints as 12.5, but 1234567 as
  // 1.23457e+06.
  std::ostringstream o;
  o << v;
  return o.str();
}
}  // namespace

engine::CallbackList<>& GamePlay_UI_Manager::LevelEndedAction() {
  // Built on first use, so a listener may subscribe before the HUD wakes; the list also lives on
  // across scene loads.
  static engine::CallbackList<> list;
  return list;
}

void GamePlay_UI_Manager::Awake() {
  if (!ins_) {
    ins_ = engine::Ref<GamePlay_UI_Manager>(this);
    VarnelFPSRuntime::SystemModules::ControllerSystems::PlayerController::SetSprintIndicator(this);
  }
}
void GamePlay_UI_Manager::OnDestroy() {
  // Retry and Menu on the pause panel leave the scene without resuming, so the freeze still held
  // is given back here.
  if (pauseFreeze_) world().PopFreeze(pauseFreeze_);
  pauseFreeze_ = 0;
  if (ins_.get() == this) {
    ins_.reset();
    VarnelFPSRuntime::SystemModules::ControllerSystems::PlayerController::SetSprintIndicator(nullptr);
  }
}
void GamePlay_UI_Manager::SetSprintIndicator(bool on) { flow::SetActive(SprintBtnPressed, on); }
void GamePlay_UI_Manager::Start() { SetLevelNo(); }

void GamePlay_UI_Manager::SetLevelNo() {
  // The mission the game manager chose, after its fallbacks (a damaged or stale stored
  // number, a test level); before the choice, the stored number as far as it can be one.
  const GameManager* gm = GameManager::ins();
  const int played = gm ? gm->PlayedLevelNumber() : 0;
  // Stored numbers count from 0: a stored 4 shows as 5, and a stored -3 shows as 1.
  const int number = played > 0 ? played : std::max(DB::LevelID_Local(), 0) + 1;
  flow::SetText(level_No, "Level No = " + std::to_string(number));
}

void GamePlay_UI_Manager::UpdateTargetUI(int huntTarget, int hunted) {
  flow::SetText(killTarget_textUpdate, std::to_string(hunted) + "/" + std::to_string(huntTarget));
}

void GamePlay_UI_Manager::StartQuest() {
  if (auto* gm = GameManager::ins()) {
    gm->EndBriefing();
    gm->isControlable = true;
  }
  flow::SetActive(instructionsContainer, false);
  flow::SetActive(touchCanvas, true);
  if (auto* gm = GameManager::ins(); gm && gm->Autoshoot)
    for (auto& b : Shootbtns) flow::SetActive(b, false);
  if (auto* ads = AdsManager_new::ins()) ads->ShowSimpleOrMedRecBanner(AdsManager_new::Standard, AdsManager_new::Top);
  if (auto* a = TSAnalytics::ins(); a && GameManager::ins()) a->LevelStartEvent(GameManager::ins()->PlayedLevelNumber());
}

void GamePlay_UI_Manager::HitEffect(const std::string& hitPoint, float damage) {
  flow::SetActive(pointsContainer, true);
  flow::PlayState(pointsContainer, "GameplayPoints");
  flow::SetText(shootPoint_text, hitPoint + " Force Hit. <#FF1515>-" + General(damage) + "</color> Damage</color>");
  if (auto* gm = GameManager::ins())
    if (Level* l = gm->currentLevel.get()) UpdateTargetUI(l->killTarget, l->killCount);
}

void GamePlay_UI_Manager::ToggleAutoShoot(bool status) {
  // The shooting code reads this flag through IsAutoShootOn; the fire buttons show the opposite,
  // as they are needed only when firing by hand.
  if (auto* gm = GameManager::ins()) gm->Autoshoot = status;
  for (auto& b : Shootbtns) flow::SetActive(b, !status);
}

void GamePlay_UI_Manager::Pause(bool isPaused) {
  flow::SetActive(pauseCanvas, isPaused);
  flow::SetActive(touchCanvas, !isPaused);
  // The token makes repeats harmless to the count: pausing twice pushes one freeze, and resuming
  // without a pause pops none.
  if (isPaused && !pauseFreeze_) pauseFreeze_ = world().PushFreeze();
  if (!isPaused && pauseFreeze_) {
    world().PopFreeze(pauseFreeze_);
    pauseFreeze_ = 0;
  }
  if (auto* gm = GameManager::ins()) flow::SetActive(gm->BgMusic, !isPaused);
  if (isPaused)
    if (auto* ads = AdsManager_new::ins()) ads->ShowInterstitial();
}

void GamePlay_UI_Manager::OnApplicationPause(bool paused) {
  // Only the trip to the background: a desktop window losing focus merely holds time.
  if (!paused || levelEnded || !engine::InBackground()) return;
  if (pauseCanvas && pauseCanvas->activeSelf()) return;  // already paused by the player
  // Time already held (the mission brief): resuming from a panel would start the clock
  // behind the brief.
  if (world().time().timeScale <= 0.f) return;
  Pause(true);
}

void GamePlay_UI_Manager::FirstPersonControls() {
  flow::SetActive(FirstPersonCOntrols, true);
  flow::SetActive(ThirdPersonCOntrols, false);
}
void GamePlay_UI_Manager::ThirdPersonControls() {
  flow::SetActive(FirstPersonCOntrols, false);
  flow::SetActive(ThirdPersonCOntrols, true);
}

void GamePlay_UI_Manager::LevelEnded(bool isSuccess, GameManager::FailedReason failedReason) {
  if (auto* gm = GameManager::ins()) gm->isControlable = false;
  // The first result stands: a death just after the win changes neither the reward nor the panel.
  // Control is taken away above this check, so even a repeated call does that.
  if (levelEnded) return;
  if (levelEndCor) StopCoroutine(levelEndCor);
  levelEndCor = StartCoroutine(LevelEnded_Cor(isSuccess, failedReason));
  levelEnded = true;
  levelWon = isSuccess;
  if (auto* a = TSAnalytics::ins(); a && GameManager::ins()) {
    const int level = GameManager::ins()->PlayedLevelNumber();
    if (isSuccess) a->LevelUpEvent(level);
    else a->LevelFailEvent(level);
  }
  if (isSuccess) {
    flow::SetActive(Objective_completeUI, true);
    // The win's coins and the level it unlocks are one commit: the game killed between
    // them must not leave the reward paid and the next level still locked.
    DB::Transaction win;
    DB::Coins(flow::SaturatingAdd(DB::Coins(), engine::random::Range(500, 1000)));
    const int mode = DB::Mode_ID();
    if (mode >= 0 && mode <= 2) {
      const int c = DB::ModeGlobalLevel(mode);
      // A counter of 9 becomes 10; a counter of 10 becomes 11 and also adds one to GameCompleted.
      // At 11 this block does nothing more, so a mode counts as completed once.
      if (c <= 10) {
        DB::SetModeGlobalLevel(mode, c + 1);
        if (c > 9) DB::GameCompleted(DB::GameCompleted() + 1);
      }
    }
    win.Commit();
  } else {
    flow::SetActive(DeathCanvas, true);
    flow::PlayState(DeathCanvas, "death canvas");
  }
  // Raised after levelEnded and levelWon are set and the win is committed, so listeners can read
  // the final outcome.
  LevelEndedAction().Invoke();
  if (auto* ads = AdsManager_new::ins()) ads->ShowInterstitial();
}

// Runs in steps after the end: the touch controls go after one second, the figures and the result
// panel come two seconds later, and the banner one second after that.
engine::Routine GamePlay_UI_Manager::LevelEnded_Cor(bool isSuccess, GameManager::FailedReason failedReason) {
  co_await engine::WaitForSeconds{1.f};
  flow::SetActive(touchCanvas, false);
  co_await engine::WaitForSeconds{2.f};
  for (auto& t : points_text) flow::SetText(t, std::to_string(engine::random::Range(10, 30)));
  for (auto& t : damage_text) flow::SetText(t, std::to_string(engine::random::Range(10, 30)));
  // Fetched after the waits, since the manager could be gone by then; no wait follows until its
  // last use, so the pointer holds throughout.
  auto* gm = GameManager::ins();
  if (gm) {
    // The fraction is dropped: 152.7 points and 400 coins give a score of 552.
    gm->totalLevelScore = std::trunc(gm->totalLevelPoints + static_cast<float>(gm->totalLevelCoins));
    flow::SetActive(gm->BgMusic, false);
  }
  for (auto& t : totalLevelScore_text) flow::SetText(t, std::to_string(engine::random::Range(10, 30)));
  // Paid on a loss as well, and on a win in addition to the prize LevelEnded has already given.
  if (gm) DB::Coins(flow::SaturatingAdd(DB::Coins(), flow::SaturatingInt(gm->totalLevelScore)));
  if (isSuccess) {
    flow::SetActive(levelWinCanvas, true);
    flow::SetText(resultWin_text, "<#FFFFFF>Level Complete</color></color>");
  } else {
    flow::SetActive(levelFailCanvas, true);
    // The death overlay, switched on by LevelEnded, makes way for the fail panel.
    flow::SetActive(DeathCanvas, false);
    if (failedReason == GameManager::FailedReason::timeIsUp)
      flow::SetText(resultFail_text, "<#D40033>You are out of Time</color></color>");
    else if (failedReason == GameManager::FailedReason::playerDied)
      flow::SetText(resultFail_text, "<#D40033>You Died</color></color>");
  }
  co_await engine::WaitForSeconds{1.f};
  if (auto* ads = AdsManager_new::ins())
    ads->ShowSimpleOrMedRecBanner(AdsManager_new::MediumRectangle, AdsManager_new::BottomLeft);
}

void GamePlay_UI_Manager::NextQuest() {
  const int mode = DB::Mode_ID();
  if (mode >= 0 && mode <= 2) {
    const int b = DB::ModeLocalLevel(mode);
    // With b = 3 the mode's own level becomes 4. After the reload GameManager::Start copies that 4
    // over LevelID_Local, so for modes 0 to 2 the mode's number decides what is played.
    DB::SetModeLocalLevel(mode, b + 1);
    DB::LevelID_Local(b);
  }
  const int count = GameManager::ins() ? static_cast<int>(GameManager::ins()->levels.size()) : 0;
  if (DB::LevelID_Local() >= count) DB::LevelID_Local(0);
  ReloadScene();
}

void GamePlay_UI_Manager::ReloadScene() { LoadScene(world().activeScene()->name()); }
void GamePlay_UI_Manager::Home_btn() { LoadScene("Menu"); }

void GamePlay_UI_Manager::LoadScene(const std::string& name) {
  if (auto* ads = AdsManager_new::ins()) {
    // Either banner may be up: the standard one from StartQuest or the rectangle from the result
    // panel. Both are taken down before the loading screen shows.
    ads->HideSimpleOrMedRecBanner(AdsManager_new::MediumRectangle);
    ads->HideSimpleOrMedRecBanner(AdsManager_new::Standard);
  }
  flow::SetActive(loadingScreen, true);
  if (gameObject()->activeInHierarchy()) StartCoroutine(LoadAsyncronously(name));
}

// The name is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the first wait.
engine::Routine GamePlay_UI_Manager::LoadAsyncronously(std::string sceneName) {
  auto op = world().LoadSceneAsync(sceneName);
  if (!op) co_return;
  while (!op->isDone()) {
    // The bar is full at a progress of 0.9: 0.45 fills half of it, and anything above 0.9 is
    // clamped to 1.
    if (auto* fill = loading_slider.get()) fill->SetFillAmount(engine::math::Clamp(op->progress() / 0.9f, 0.f, 1.f));
    // Waits by frames rather than seconds, since a load begun from the pause panel runs while time
    // is still frozen.
    co_await engine::NextFrame{};
  }
}

}  // namespace outpost
