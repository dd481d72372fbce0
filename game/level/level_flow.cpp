/*
 * Takes a shooting level from briefing to result and on to the next scene. GameManager::Start
 * picks the stored or test level, destroys the others and freezes time until StartQuest hands over
 * control. DeathCounter::CountDeath then feeds kills into the current Level, and a met target or
 * the player's death leads to GamePlay_UI_Manager::LevelEnded. That stores progress, tells the
 * LevelEndedAction listeners and starts the result coroutine. Progress passes between scenes
 * through DB, while the managers reach each other through ins() and test the result for null.
 */
#include "game/level/level_flow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/collider.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/registry.h"
#include "engine/scene/world.h"
#include "game/progress/db.h"
#include "game/services/services.h"

using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

namespace {
constexpr int kEnemyLayer = 10;

// An empty reference is skipped, so callers can pass UI objects that are unset or already gone
// without testing them first. SetText and PlayState keep the same rule.
void SetActive(const engine::Ref<engine::GameObject>& r, bool on) {
  if (auto* g = r.get()) g->SetActive(on);
}
void SetText(const engine::Ref<engine::ITextLabel>& r, std::string s) {
  if (auto* t = r.get()) t->SetText(std::move(s));
}
void PlayState(const engine::Ref<engine::GameObject>& r, std::string_view state) {
  if (auto* g = r.get())
    if (auto* a = g->GetComponent<engine::INamedAnimation>()) a->PlayFromStart(state);
}
// Scores grow without bound over a long play: conversions and sums saturate instead of
// overflowing (which would be undefined, and would wipe a player's coins).
int SaturatingInt(float v) {
  // NaN is the one value that differs from itself. Casting it to int would be undefined, so it
  // counts as 0.
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31. From there up the result is the int maximum, and
  // whatever passes both range tests fits an int once truncated: 207.9 gives 207, -3.7 gives -3.
  if (v >= 2147483520.f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.f) return std::numeric_limits<int>::min();
  return static_cast<int>(std::trunc(v));
}
int SaturatingAdd(int a, int b) {
  // The sum is taken in long long, where two ints cannot overflow, then cut to the int range:
  // 2147483000 + 1000 gives 2147483647.
  const long long r = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
float FiniteSum(float a, float b) {
  const float r = a + b;
  // A sum that overflows upwards stays at the largest float. For NaN or negative infinity the test
  // r > 0 fails and the old value a is kept, so one bad addend doesn't spoil a stored total.
  return std::isfinite(r) ? r : (r > 0 ? std::numeric_limits<float>::max() : a);
}

// "General" decimal form: no trailing zeros, as a person would write the number.
std::string General(float v) {
  std::ostringstream o;
  // The stream's default precision is six significant digits: 12.50 is written as 12.5, and
  // 1234567 as 1.23457e+06.
  o << v;
  return o.str();
}
}  // namespace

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
  // A value outside the enum gives an empty string rather than null, so the comparison in
  // IfTargetAchived stays valid.
  return "";
}

// ---------------------------------------------------------------------------
// GameManager

void GameManager::Awake() {
  // The first instance wins and is the one handed out by ins(). It also registers itself as the
  // gun drop counter and the auto-shoot switch, so those two registrations must be withdrawn when
  // it goes.
  if (!ins_) {
    ins_ = engine::Ref<GameManager>(this);
    ObjectHealth::SetGunDropCounter(this);
    VarnelFPSRuntime::WeaponModules::WeaponShootingSystem::SetAutoShootSwitch(this);
  }
  // Pause sets the scale to 0 and LoadScene doesn't restore it, so a scene left from the pause
  // menu needs this reset.
  world().SetTimeScale(1);
}

void GameManager::OnDestroy() {
  // Only the registered instance clears the registrations. A second GameManager being destroyed
  // must not unhook the one still in use.
  if (ins_.get() == this) {
    ins_.reset();
    ObjectHealth::SetGunDropCounter(nullptr);
    VarnelFPSRuntime::WeaponModules::WeaponShootingSystem::SetAutoShootSwitch(nullptr);
  }
}

void GameManager::Start() {
  totalLevelStars = static_cast<float>(engine::random::Range(3, 13));
  const int mode = DB::Mode_ID();
  // Modes 0 to 2 each keep their own level number, which replaces LevelID_Local here. With any
  // other mode LevelID_Local is used as it stands.
  if (mode >= 0 && mode <= 2) DB::LevelID_Local(DB::ModeLocalLevel(mode));
  const int count = static_cast<int>(levels.size());
  if (DB::LevelID_Local() >= count - 1) DB::LevelID_Local(0);
  int index = DB::LevelID_Local();
  if (isTest) {
    // testLevel counts from 1 and levels from 0: testLevel 3 plays levels[2].
    index = testLevel - 1;
    if (index < 0 || index >= count) {
      engine::log::Error("GameManager: testLevel " + std::to_string(testLevel) + " is outside 1.." +
                         std::to_string(count) + "; playing level 1");
      index = 0;
    }
  }
  // A negative stored number (hand-edited or damaged progress) plays the first level.
  if (index < 0 || index >= count) index = 0;
  // The fallback above leaves index at 0, which is still out of range for an empty list, so this
  // return has to come before levels is indexed.
  if (count == 0) {
    engine::log::Error("GameManager: the scene has no levels");
    return;
  }
  currentLevel = levels[static_cast<size_t>(index)];
  removeUnusedLevels();
  PreStartQuest();
}

void GameManager::removeUnusedLevels() {
  // currentLevel must be set before this runs. With it empty, no level would match and the whole
  // list would be destroyed.
  for (auto& l : levels)
    if (l.get() && l.get() != currentLevel.get()) engine::Destroy(l->gameObject());
}

void GameManager::PreStartQuest() {
  if (Level* l = currentLevel.get()) l->gameObject()->SetActive(true);
  if (auto* ui = GamePlay_UI_Manager::ins()) {
    SetActive(ui->touchCanvas, false);
    SetActive(ui->instructionsContainer, true);
    if (Level* l = currentLevel.get()) SetText(ui->instructions_text, l->instructions);
    // The HUD may have written its label before the level was chosen: show the one played.
    ui->SetLevelNo();
  }
  // The world stands still behind the briefing until StartQuest sets the scale back to 1.
  world().SetTimeScale(0);
}

WeaponKey GameManager::getCurrentWeapon() {
  switch (engine::PlayerPrefs::GetInt(DB::kSelectedPlayer, 0)) {
    case 1: m_WeaponKey = WeaponKey::Rifle_Key; break;
    case 2: m_WeaponKey = WeaponKey::Shotgun_Key; break;
    case 3: m_WeaponKey = WeaponKey::Macgun_Key; break;
    case 0:
    case 4:
    case 5: m_WeaponKey = WeaponKey::SubMac_key; break;
    // An unlisted selection leaves m_WeaponKey alone, so the weapon from the last call, or the
    // field's initial value, is returned.
    default: break;
  }
  return m_WeaponKey;
}

void GameManager::UpdatePoints(float damage, float precesion) {
  // A NaN or infinity would stay in totalLevelPoints and spread to every later sum, so such a hit
  // is dropped before any field changes.
  if (!std::isfinite(damage) || !std::isfinite(precesion)) return;
  const float P = totalLevelPoints, S = totalLevelStars;
  firePrecision = precesion;
  const int a = engine::random::Range(35, 51);
  // Example for a first hit, with precision 1, damage 20, a = 40 and S = 4: s is 61 and
  // totalLevelPoints becomes 61. With r = 5 the coins grow by (61 + 20) + (61 + 4) = 146. Both
  // coin terms read totalLevelPoints after this hit was added.
  const float s = (firePrecision + static_cast<float>(a)) + damage;
  totalLevelPoints = P + s;
  currentKillPoint = s;
  const int r = engine::random::Range(5, 15);
  totalLevelCoins = SaturatingAdd(totalLevelCoins,
                                  SaturatingAdd(SaturatingInt(totalLevelPoints + S * static_cast<float>(r)),
                                                SaturatingInt(totalLevelPoints + S)));
  DB::Points(FiniteSum(DB::Points(), totalLevelPoints));
}

// ---------------------------------------------------------------------------
// Level

engine::CallbackList<>& Level::OnDeathOfEnemy() {
  // One list shared by all levels. It is built on the first call, so a subscriber can come before
  // any Level exists.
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
    // isControlable turns true in StartQuest and false again in LevelEnded. The levelEnded test is
    // therefore needed too, or a kill after the end would bring the briefing back.
    if (!ui->levelEnded && !(gm && gm->isControlable)) SetActive(ui->instructionsContainer, true);
    SetText(ui->instructions_text, "Kill <#FFAF00>" + std::to_string(killTarget) +
                                       "</color> Enemies in this area,<#FFAF00> Take Covers </color> and secure this "
                                       "place ASAP" +
                                       instructions);
  }
  ui->UpdateTargetUI(killTarget, killCount);
}

bool Level::IfTargetAchived(const std::string& npcName) {
  if (npcName == NPC_Names::ToString(name)) {
    killCount += 1;
    if (killCount >= killTarget) {
      UpdateQuest();
      return true;
    }
    // The callbacks run before the panel is refreshed, but killCount is already raised, so a
    // listener reads the new count.
    OnDeathOfEnemy().Invoke();
    UpdateQuest();
    return false;
  }
  UpdateQuest();
  return false;
}

// ---------------------------------------------------------------------------
// DeathCounter

void DeathCounter::CountDeath() {
  engine::GameObject* go = gameObject();
  auto* gm = GameManager::ins();
  auto* ui = GamePlay_UI_Manager::ins();
  if (go->layer() == kEnemyLayer) {
    auto* h = GetComponent<IHealth>();
    // The kill counts only once the health reports dead, so callbacks fired from IfTargetAchived
    // already see this enemy as not alive, although its object is destroyed later. KillCounted is
    // set first, which keeps a second call from counting the same enemy again.
    if (h && !h->IsAlive() && !KillCounted) {
      KillCounted = true;
      Level* l = gm ? gm->currentLevel.get() : nullptr;
      // ui is tested last so that the kill is counted even without a UI. The reason passed here
      // has no effect, because LevelEnded_Cor reads it only for a failed level.
      if (l && l->IfTargetAchived("Enemy") && ui) ui->LevelEnded(true, GameManager::FailedReason::targetEscaped);
    }
    if (gm) gm->AirDropCounter += 1;
    // The upper bound is excluded, so the draw is 0 to 7 and about one enemy death in eight is
    // heard.
    if (engine::random::Range(0, 8) == 3)
      if (auto* audio = AudioManager::instance()) audio->PlayEnemyDeath();
  } else if (go->CompareTag("Player")) {
    SetActive(DeathCam, true);
    SetActive(Playercam, false);
    SetActive(WeaponCam, false);
    if (ui) ui->LevelEnded(false, GameManager::FailedReason::playerDied);
  }
  if (engine::GameObject* weapon = LootableWeapon.get()) {
    // The dropped weapon stays where its carrier fell, ready to be picked up.
    weapon->transform()->SetParent(nullptr, true);
    weapon->transform()->SetRotation(engine::QuatIdentity());
  }
  // The drop appears where the death that brings AirDropCounter to exactly 2 took place, and only
  // if this character names a template. The flag on GameManager is shared by all DeathCounters and
  // limits the level to one drop.
  if (!AirDrop.empty() && gm && !gm->AirDropDropped && gm->AirDropCounter == 2) {
    gm->AirDropDropped = true;
    engine::Vec3 p = transform()->position();
    engine::Quat q = transform()->rotation();
    if (engine::GameObject* drop = world().Instantiate(AirDrop, &p, &q)) {
      drop->transform()->SetParent(nullptr, true);
      drop->transform()->SetRotation(engine::QuatIdentity());
    }
  }
  // The body stays in the scene for two more seconds, so code that counts enemies must ask for
  // their health and not merely whether the object exists.
  engine::Destroy(go, 2.f);
}

// ---------------------------------------------------------------------------
// StreakCounter

void StreakCounter::OnEnable() { token_ = ObjectHealth::AddOnStreakCallback([this] { ShowStreak(); }); }
void StreakCounter::OnDisable() {
  // The callback captures this, so it has to be removed before the component goes away.
  ObjectHealth::RemoveOnStreakCallback(token_);
  token_ = 0;
}

namespace {
engine::Routine HideAfter(engine::Ref<engine::GameObject> target, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  // The reference is read again after the wait, since the object may have been destroyed in the
  // meantime.
  if (auto* g = target.get()) g->SetActive(false);
}
}  // namespace

void StreakCounter::ShowStreak() {
  counter += 1;
  // The first two kills only count. The third is the first to be shown, as "3X Kill".
  if (counter <= 2) return;
  SetActive(StreakParent, true);
  PlayState(StreakParent, "Streak");
  SetText(Streak_text, std::to_string(counter) + "X Kill");
  if (gameObject()->activeInHierarchy()) StartCoroutine(HideAfter(StreakParent, 1.f));
}

// ---------------------------------------------------------------------------
// GamePlay_UI_Manager

engine::CallbackList<>& GamePlay_UI_Manager::LevelEndedAction() {
  static engine::CallbackList<> list;
  return list;
}

void GamePlay_UI_Manager::Awake() {
  if (!ins_) ins_ = engine::Ref<GamePlay_UI_Manager>(this);
}
void GamePlay_UI_Manager::OnDestroy() {
  if (ins_.get() == this) ins_.reset();
}
void GamePlay_UI_Manager::Start() { SetLevelNo(); }

// Stored level numbers start at 0 and the label at 1, so a stored 4 reads "Level No = 5".
void GamePlay_UI_Manager::SetLevelNo() { SetText(level_No, "Level No = " + std::to_string(DB::LevelID_Local() + 1)); }

void GamePlay_UI_Manager::UpdateTargetUI(int huntTarget, int hunted) {
  // The target comes first in the arguments but last in the text: (5, 2) shows "2/5".
  SetText(killTarget_textUpdate, std::to_string(hunted) + "/" + std::to_string(huntTarget));
}

void GamePlay_UI_Manager::StartQuest() {
  world().SetTimeScale(1);
  // Control is granted before the touch canvas is shown, because MyCharacterController::Update
  // switches that canvas off whenever isControlable is false. From here on Level::UpdateQuest also
  // leaves the briefing closed.
  if (auto* gm = GameManager::ins()) gm->isControlable = true;
  SetActive(instructionsContainer, false);
  SetActive(touchCanvas, true);
  if (auto* gm = GameManager::ins(); gm && gm->Autoshoot)
    for (auto& b : Shootbtns) SetActive(b, false);
  if (auto* ads = AdsManager_new::ins()) ads->ShowSimpleOrMedRecBanner(AdsManager_new::Standard, AdsManager_new::Top);
}

void GamePlay_UI_Manager::HitEffect(const std::string& hitPoint, float damage) {
  SetActive(pointsContainer, true);
  PlayState(pointsContainer, "GameplayPoints");
  SetText(shootPoint_text, hitPoint + " Force Hit. <#FF1515>-" + General(damage) + "</color> Damage</color>");
  if (auto* gm = GameManager::ins())
    if (Level* l = gm->currentLevel.get()) UpdateTargetUI(l->killTarget, l->killCount);
}

void GamePlay_UI_Manager::ToggleAutoShoot(bool status) {
  if (auto* gm = GameManager::ins()) gm->Autoshoot = status;
  // Auto-shoot makes the fire buttons needless, so they show only while it is off. StartQuest
  // hides them as well when it was already on.
  for (auto& b : Shootbtns) SetActive(b, !status);
}

void GamePlay_UI_Manager::Pause(bool isPaused) {
  SetActive(pauseCanvas, isPaused);
  SetActive(touchCanvas, !isPaused);
  // Pausing stops the world clock and swaps the two canvases; calling with false undoes both.
  // Before the quest starts or after it ends, MyCharacterController::Update hides the touch canvas
  // again.
  world().SetTimeScale(isPaused ? 0.f : 1.f);
  if (auto* gm = GameManager::ins()) SetActive(gm->BgMusic, !isPaused);
  if (isPaused)
    if (auto* ads = AdsManager_new::ins()) ads->ShowInterstitial();
}

void GamePlay_UI_Manager::FirstPersonControls() {
  SetActive(FirstPersonCOntrols, true);
  SetActive(ThirdPersonCOntrols, false);
}
void GamePlay_UI_Manager::ThirdPersonControls() {
  SetActive(FirstPersonCOntrols, false);
  SetActive(ThirdPersonCOntrols, true);
}

void GamePlay_UI_Manager::LevelEnded(bool isSuccess, GameManager::FailedReason failedReason) {
  if (auto* gm = GameManager::ins()) gm->isControlable = false;
  // The first result stands. A player who dies after winning, or an enemy killed after a defeat,
  // changes neither the rewards nor the screens, though control is taken away on each call.
  if (levelEnded) return;
  if (levelEndCor) StopCoroutine(levelEndCor);
  levelEndCor = StartCoroutine(LevelEnded_Cor(isSuccess, failedReason));
  levelEnded = true;
  levelWon = isSuccess;
  if (isSuccess) {
    SetActive(Objective_completeUI, true);
    DB::Coins(SaturatingAdd(DB::Coins(), engine::random::Range(500, 1000)));
    const int mode = DB::Mode_ID();
    if (mode >= 0 && mode <= 2) {
      const int c = DB::ModeGlobalLevel(mode);
      // The mode's global level climbs no further than 11. A win at 9 stores 10, a win at 10
      // stores 11 and adds one to GameCompleted, and at 11 neither value changes.
      if (c <= 10) {
        DB::SetModeGlobalLevel(mode, c + 1);
        if (c > 9) DB::GameCompleted(DB::GameCompleted() + 1);
      }
    }
  } else {
    SetActive(DeathCanvas, true);
    PlayState(DeathCanvas, "death canvas");
  }
  // levelEnded is already true here, so a listener that leads back into LevelEnded returns at the
  // guard instead of paying out twice.
  LevelEndedAction().Invoke();
  if (auto* ads = AdsManager_new::ins()) ads->ShowInterstitial();
}

engine::Routine GamePlay_UI_Manager::LevelEnded_Cor(bool isSuccess, GameManager::FailedReason failedReason) {
  co_await engine::WaitForSeconds{1.f};
  SetActive(touchCanvas, false);
  co_await engine::WaitForSeconds{2.f};
  for (auto& t : points_text) SetText(t, std::to_string(engine::random::Range(10, 30)));
  for (auto& t : damage_text) SetText(t, std::to_string(engine::random::Range(10, 30)));
  auto* gm = GameManager::ins();
  if (gm) {
    // Points and coins are added and the fraction dropped: 61.5 points and 146 coins give 207.
    // That sum is paid into the stored coins after a defeat too, on top of the win bonus from
    // LevelEnded.
    gm->totalLevelScore = std::trunc(gm->totalLevelPoints + static_cast<float>(gm->totalLevelCoins));
    SetActive(gm->BgMusic, false);
  }
  for (auto& t : totalLevelScore_text) SetText(t, std::to_string(engine::random::Range(10, 30)));
  if (gm) DB::Coins(SaturatingAdd(DB::Coins(), SaturatingInt(gm->totalLevelScore)));
  if (isSuccess) {
    SetActive(levelWinCanvas, true);
    SetText(resultWin_text, "<#FFFFFF>Level Complete</color></color>");
  } else {
    SetActive(levelFailCanvas, true);
    SetActive(DeathCanvas, false);
    if (failedReason == GameManager::FailedReason::timeIsUp)
      SetText(resultFail_text, "<#D40033>You are out of Time</color></color>");
    else if (failedReason == GameManager::FailedReason::playerDied)
      SetText(resultFail_text, "<#D40033>You Died</color></color>");
  }
  co_await engine::WaitForSeconds{1.f};
  if (auto* ads = AdsManager_new::ins())
    ads->ShowSimpleOrMedRecBanner(AdsManager_new::MediumRectangle, AdsManager_new::BottomLeft);
}

void GamePlay_UI_Manager::NextQuest() {
  const int mode = DB::Mode_ID();
  if (mode >= 0 && mode <= 2) {
    const int b = DB::ModeLocalLevel(mode);
    // The mode's own number must be advanced before the reload, because GameManager::Start copies
    // it into LevelID_Local in the new scene. A stored 3 becomes 4, and Start chooses from 4.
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
    ads->HideSimpleOrMedRecBanner(AdsManager_new::MediumRectangle);
    ads->HideSimpleOrMedRecBanner(AdsManager_new::Standard);
  }
  SetActive(loadingScreen, true);
  if (gameObject()->activeInHierarchy()) StartCoroutine(LoadAsyncronously(name));
}

// sceneName is taken by value because the coroutine outlives the call. A reference could dangle
// after the first suspension, as with the temporary string made in Home_btn.
engine::Routine GamePlay_UI_Manager::LoadAsyncronously(std::string sceneName) {
  auto op = world().LoadSceneAsync(sceneName);
  if (!op) co_return;
  while (!op->isDone()) {
    // Progress is scaled so that 0.9 already fills the bar: 0.45 shows half, and anything above
    // 0.9 is clamped to full.
    if (auto* fill = loading_slider.get()) fill->SetFillAmount(engine::math::Clamp(op->progress() / 0.9f, 0.f, 1.f));
    co_await engine::NextFrame{};
  }
}

// ---------------------------------------------------------------------------
// Helpers

void PlayerControls::Awake() {
  if (!ins_) ins_ = engine::Ref<PlayerControls>(this);
  engine::DontDestroyOnLoad(gameObject());
  Pause(true);
}
void PlayerControls::OnDestroy() {
  if (ins_.get() == this) ins_.reset();
}
void PlayerControls::Pause(bool status) {
  // Only the children are switched, so this object stays active and Pause(false) can bring them
  // back.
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
  // Checked each frame, so the touch controls stay hidden during the briefing and after the end,
  // whatever else has switched them on.
  if (gm && ui && !gm->isControlable) SetActive(ui->touchCanvas, false);
}

void ObjectTrigger::Awake() {
  for (auto& e : TriggerEvent) e.Initialize(this);
}
void ObjectTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!other || !other->gameObject() || !other->gameObject()->CompareTag(TriggerName)) return;
  for (auto& e : TriggerEvent) e.Invoke();
  // The trigger switches itself off after its events have run, so it fires once until something
  // activates it again.
  gameObject()->SetActive(false);
}

void EdgeClimbTriggerActivate::OnTriggerEnter(engine::Collider*) {
  if (auto* t = triggerToActivate.get()) t->SetEnabled(true);
}

void SomeEvent::Awake() {
  for (auto& e : Events) e.Initialize(this);
}
void SomeEvent::CallEvent() {
  for (auto& e : Events) e.Invoke();
}

void Loading::OnEnable() {
  if (gameObject()->activeInHierarchy()) StartCoroutine(StartAfter(1.1f));
}
engine::Routine Loading::StartAfter(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  startLoading();
}
void Loading::Update() {
  if (!loading) return;
  engine::IFillAmount* fill = LoadingFiller_img.get();
  const float current = fill ? fill->GetFillAmount() : engine::math::Clamp01(lerp);
  // Comparing exactly with 1 works because Clamp01 turns every overshoot into 1. With fillDuration
  // 2 and frames of 0.5 s, lerp grows by 0.25: starting from 0, the bar is full after four updates
  // and the fifth loads the scene.
  if (current == 1.f) {
    // Cleared before loading so that a further Update can't request the scene a second time.
    loading = false;
    loadNextScene();
    return;
  }
  // A zero duration fills at once instead of dividing by zero.
  lerp = fillDuration > 0 ? lerp + engine::Time::deltaTime() / fillDuration : 1.f;
  if (fill) fill->SetFillAmount(engine::math::Clamp01(lerp));
}
void Loading::loadNextScene() {
  if (auto* ads = AdsManager_new::ins()) ads->HideSimpleOrMedRecBanner(AdsManager_new::Standard);
  world().LoadScene(nextSceneToLoad);
}

void Rotator::OnEnable() { startRot = transform()->localRotation(); }
// Scaled by the frame time, so speed is an angle per second and the turn doesn't depend on the
// frame rate.
void Rotator::Update() { transform()->Rotate(engine::axis::Up, speed * engine::Time::deltaTime(), engine::Space::Self); }

void Raycastrotate::Update() {
  if (auto* c = cam.get()) transform()->SetRotation(c->transform()->rotation());
}

void RegisterLevelFlowTypes() {
  using engine::TypeRegistry;
  // Each method is registered under a string that is separate from its C++ name. Renaming a method
  // leaves its string as it was, and changing the string breaks whatever looks the method up by
  // it.
  TypeRegistry::Register<GamePlay_UI_Manager>("GamePlay_UI_Manager")
      .Method("StartQuest", &GamePlay_UI_Manager::StartQuest)
      .Method("ToggleAutoShoot", &GamePlay_UI_Manager::ToggleAutoShoot)
      .Method("Pause", &GamePlay_UI_Manager::Pause)
      .Method("NextQuest", &GamePlay_UI_Manager::NextQuest)
      .Method("ReloadScene", &GamePlay_UI_Manager::ReloadScene)
      .Method("Home_btn", &GamePlay_UI_Manager::Home_btn)
      .Method("FirstPersonControls", &GamePlay_UI_Manager::FirstPersonControls)
      .Method("ThirdPersonControls", &GamePlay_UI_Manager::ThirdPersonControls);
  TypeRegistry::Register<DeathCounter>("DeathCounter").Method("CountDeath", &DeathCounter::CountDeath);
  TypeRegistry::Register<PlayerControls>("PlayerControls").Method("PuseBtn", &PlayerControls::PuseBtn);
  TypeRegistry::Register<SomeEvent>("SomeEvent").Method("CallEvent", &SomeEvent::CallEvent);
  TypeRegistry::Register<Loading>("Loading").Method("startLoading", &Loading::startLoading);
}
