/*
 * Declares the components a level scene is built from and the enums they share. GameManager holds
 * the play state and the current Level, GamePlay_UI_Manager the HUD; both are reached through a
 * static ins(), which can return null, so callers test it. Kills reach StreakCounter through a
 * callback it holds while enabled, and scene data drives other steps by calling registered methods
 * such as CountDeath or NextQuest. Links to scene objects are engine::Ref fields that may be
 * empty, so code takes get() and checks the pointer before using it.
 */
#pragma once
// Play state and level flow of a level scene: which mission is played, its quest,
// kills, streaks, the end in success or failure, rewards and progress.
#include <string>
#include <vector>

#include "core/events/custom_event.h"
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/presentation.h"
#include "engine/scene/routine.h"
#include "health/health.h"
#include "weapons/shooting/weapon_shooting_system.h"

// The numbers are written out, so a key added in the middle does not shift the others.
enum class WeaponKey { Rifle_Key = 0, SubMac_key = 1, Shotgun_Key = 2, Macgun_Key = 3 };

struct NPC_Names {
  enum class Name { Enemy = 0, Soldier = 1, BigSoldier = 2, MrBen = 3, Karla = 4, Justin = 5, Pablo = 6 };
  // Gives the text form of a name, the form Level::IfTargetAchived takes, while Level::name holds
  // the enumerator.
  static const char* ToString(Name n);
};

// GameManager keeps references to Level before that class is defined, so the name has to be
// declared here.
class Level;

// Implements two small interfaces of the health and weapon modules, so they can reach the drop
// counter and the auto-shoot switch without depending on this class.
class GameManager : public engine::Component,
                    public VarnelFPSRuntime::SystemModules::HealthModules::IGunDropCounter,
                    public VarnelFPSRuntime::WeaponModules::IAutoShootSwitch {
 public:
  enum class FailedReason { playerDied = 0, targetEscaped = 1, shortOfAmo = 2, timeIsUp = 3 };

  static GameManager* ins() { return ins_.get(); }

  bool isControlable = false;
  engine::Ref<engine::Transform> FirstPersonPosition;
  engine::Ref<engine::GameObject> CurrentPlayer;
  bool isTest = false;
  int testLevel = 0;
  engine::Ref<engine::GameObject> BgMusic;
  std::vector<engine::Ref<Level>> levels;
  int AirDropCounter = 0;
  bool AirDropDropped = false;
  engine::Ref<Level> currentLevel;
  WeaponKey m_WeaponKey = WeaponKey::Rifle_Key;
  float totalLevelPoints = 0;
  float currentKillPoint = 0;
  int totalLevelCoins = 0;
  float totalLevelStars = 0;
  float firePrecision = 0;
  float totalLevelScore = 0;
  bool Autoshoot = true;
  // CounterForGunDrop() hands this out by reference, so it can change without any GameManager
  // method being called.
  int counterForGunDrop = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  engine::Transform* FPT() const { return FirstPersonPosition.get(); }
  WeaponKey getCurrentWeapon();
  void UpdatePoints(float damage, float precesion);
  void PreStartQuest();
  void removeUnusedLevels();
  // Returns the field itself, not a copy: a caller that increments the result changes the shared
  // count.
  int& CounterForGunDrop() override { return counterForGunDrop; }
  bool IsAutoShootOn() const override { return Autoshoot; }

 private:
  static inline engine::Ref<GameManager> ins_;
};

class Level : public engine::Component {
 public:
  // Static, so a listener needs no Level object in order to subscribe.
  static engine::CallbackList<>& OnDeathOfEnemy();

  bool isSingleTarget = true;
  NPC_Names::Name name = NPC_Names::Name::Enemy;
  int killTarget = 1;
  int killCount = 0;
  std::string instructions;
  engine::Ref<engine::Transform> playerPosition;

  void Start() override;
  void SetPlayerData();
  void UpdateQuest();
  bool IfTargetAchived(const std::string& npcName);
};

class DeathCounter : public engine::Component {
 public:
  engine::Ref<engine::GameObject> LootableWeapon;
  std::string AirDrop;  // template name; empty: none
  bool KillCounted = false;
  engine::Ref<engine::GameObject> DeathCam, Playercam, WeaponCam;

  void CountDeath();
};

class StreakCounter : public engine::Component {
 public:
  engine::Ref<engine::GameObject> StreakParent;
  engine::Ref<engine::ITextLabel> Streak_text;
  // Goes up by one on each ShowStreak and is not reset by disabling the component. Counts 1 and 2
  // show nothing; the third call shows "3X Kill".
  int counter = 0;

  void OnEnable() override;
  void OnDisable() override;
  void ShowStreak();
  // Does nothing: the banner is driven by ShowStreak, through the callback OnEnable registers.
  void OnStreakChange() {}

 private:
  // Identifies the callback registered in OnEnable, so OnDisable can remove exactly that one; set
  // back to 0 afterwards.
  engine::CallbackToken token_ = 0;
};

class GamePlay_UI_Manager : public engine::Component {
 public:
  static GamePlay_UI_Manager* ins() { return ins_.get(); }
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

  void StartQuest();
  void SetLevelNo();
  void UpdateTargetUI(int huntTarget, int hunted);
  void HitEffect(const std::string& hitPoint, float damage);
  void ToggleAutoShoot(bool status);
  void Pause(bool isPaused);
  void FirstPersonControls();
  void ThirdPersonControls();
  void LevelEnded(bool isSuccess, GameManager::FailedReason failedReason);
  void NextQuest();
  void ReloadScene();
  void Home_btn();
  // Scene-button forms (registered for scene data).
  void PauseOn() { Pause(true); }
  void PauseOff() { Pause(false); }

 private:
  // Both arguments are passed by value, so the coroutine owns copies that last across its
  // suspensions.
  engine::Routine LevelEnded_Cor(bool isSuccess, GameManager::FailedReason failedReason);
  // The name is taken by value on purpose of lifetime: a reference parameter would dangle once the
  // coroutine suspends and the caller's string is gone.
  engine::Routine LoadAsyncronously(std::string sceneName);
  void LoadScene(const std::string& name);
  static inline engine::Ref<GamePlay_UI_Manager> ins_;
};

// A container of on-screen control panels that lives across scene changes.
class PlayerControls : public engine::Component {
 public:
  static PlayerControls* ins() { return ins_.get(); }
  void Awake() override;
  void OnDestroy() override;
  void Pause(bool status);
  void PuseBtn();

 private:
  static inline engine::Ref<PlayerControls> ins_;
};

// Keeps the touch controls hidden while the player may not act.
class MyCharacterController : public engine::Component {
 public:
  static MyCharacterController* ins() { return ins_.get(); }
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  static inline engine::Ref<MyCharacterController> ins_;
};

// Fires its event once when a collider with the given tag enters its trigger volume.
class ObjectTrigger : public engine::Component {
 public:
  // Compared with the entering object's tag, not with its name.
  std::string TriggerName = "Player";
  // Initialized in Awake and invoked in list order; the trigger's object is then deactivated,
  // which is what keeps it to one firing.
  std::vector<VarnelFPSRuntime::CoreModules::ValueTypes::CustomEvent> TriggerEvent;
  void Awake() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

// Enables another trigger volume when anything enters this one.
class EdgeClimbTriggerActivate : public engine::Component {
 public:
  // May be empty; entering the volume then does nothing.
  engine::Ref<engine::Collider> triggerToActivate;
  void OnTriggerEnter(engine::Collider* other) override;
};

// Holds events set up in scene data and invokes them in list order on CallEvent, which is
// registered so that scene data can call it by name.
class SomeEvent : public engine::Component {
 public:
  std::vector<VarnelFPSRuntime::CoreModules::ValueTypes::CustomEvent> Events;
  void Awake() override;
  void CallEvent();
};

// Menu loading screen: fills a bar over `fillDuration`, then loads the next scene.
class Loading : public engine::Component {
 public:
  // May be empty: progress is then followed through lerp alone.
  engine::Ref<engine::IFillAmount> LoadingFiller_img;
  // Seconds from empty to full. Zero or less fills the bar in a single step.
  float fillDuration = 3;
  std::string nextSceneToLoad;
  // Progress before clamping, raised by deltaTime / fillDuration each frame. With a duration of 3
  // and frames of 0.02 s it grows by about 0.0067, so the bar takes about 150 frames.
  float lerp = 0;
  // Gates Update. It is cleared before loadNextScene, so one start leads to one load.
  bool loading = false;

  void OnEnable() override;
  void Update() override;
  void startLoading() { loading = true; }
  void loadNextScene();

 private:
  engine::Routine StartAfter(float seconds);
};

// Turns its object about its own up axis by speed degrees per second: at 30, a full turn takes 12
// seconds.
class Rotator : public engine::Component {
 public:
  float speed = 30;
  // The local rotation at the moment the component was last enabled.
  engine::Quat startRot{1, 0, 0, 0};
  void OnEnable() override;
  void Update() override;
};

// Copies the world rotation of cam each frame and leaves the position alone; with no cam set the
// object keeps its rotation.
class Raycastrotate : public engine::Component {
 public:
  engine::Ref<engine::GameObject> cam;
  void Update() override;
};

// The engine's input has no automatic control-scheme switching to turn off; kept so
// scenes that carry it need no change.
class MobileDisableAutoSwitchControls : public engine::Component {};

// Registers the level-flow types and their scene-callable methods.
void RegisterLevelFlowTypes();
