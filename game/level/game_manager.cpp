/*
 * Picks the mission to play, holds the world frozen behind its briefing and keeps the running
 * score. Awake claims the single instance and plugs it into the health, shooting and inventory
 * code; Start then settles the level index, destroys the other levels and opens the briefing. The
 * HUD lifts that freeze through EndBriefing, and OnDestroy does so if the scene goes first.
 * UpdatePoints builds up the totals which the HUD turns into coins when the level ends.
 */
#include "game/level/game_manager.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/level/flow_helpers.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/services/services.h"
#include "game/progress/db.h"

namespace outpost {

using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

namespace {
// A sum that overflows upwards is held at the largest float; a NaN or minus infinity gives back
// the first term, so the stored points stay as they were.
float FiniteSum(float a, float b) {
  const float r = a + b;
  return std::isfinite(r) ? r : (r > 0 ? std::numeric_limits<float>::max() : a);
}
}  // namespace

void GameManager::Awake() {
  // A second manager leaves the first one's registrations alone, though it still resets the time
  // scale below.
  if (!ins_) {
    ins_ = engine::Ref<GameManager>(this);
    ObjectHealth::SetGunDropCounter(this);
    VarnelFPSRuntime::WeaponModules::WeaponShootingSystem::SetAutoShootSwitch(this);
    VarnelFPSRuntime::SystemModules::InventoryModules::WeaponInventorySystem::SetCurrentWeaponSource(this);
  }
  world().SetTimeScale(1);
}

void GameManager::OnDestroy() {
  EndBriefing();
  // The three hooks were given this object's address, so the instance that set them must withdraw
  // them before it goes.
  if (ins_.get() == this) {
    ins_.reset();
    ObjectHealth::SetGunDropCounter(nullptr);
    VarnelFPSRuntime::WeaponModules::WeaponShootingSystem::SetAutoShootSwitch(nullptr);
    VarnelFPSRuntime::SystemModules::InventoryModules::WeaponInventorySystem::SetCurrentWeaponSource(nullptr);
  }
}

void GameManager::Start() {
  totalLevelStars = static_cast<float>(engine::random::Range(3, 13));
  const int mode = DB::Mode_ID();
  if (mode >= 0 && mode <= 2) DB::LevelID_Local(DB::ModeLocalLevel(mode));
  const int count = static_cast<int>(levels.size());
  if (DB::LevelID_Local() >= count - 1) DB::LevelID_Local(0);
  int index = DB::LevelID_Local();
  if (isTest) {
    // testLevel counts from 1: 3 plays levels[2], and 0 falls outside the range and is reported.
    index = testLevel - 1;
    if (index < 0 || index >= count) {
      engine::log::Error("GameManager: testLevel " + std::to_string(testLevel) + " is outside 1.." +
                         std::to_string(count) + "; playing level 1");
      index = 0;
    }
  }
  // A negative stored number (hand-edited or damaged progress) plays the first level.
  if (index < 0 || index >= count) index = 0;
  if (count == 0) {
    engine::log::Error("GameManager: the scene has no levels");
    return;
  }
  // Both are set before the two calls at the end: removeUnusedLevels spares currentLevel, and the
  // label written in PreStartQuest asks for PlayedLevelNumber.
  currentLevel = levels[static_cast<size_t>(index)];
  playedIndex_ = index;
  if (auto* a = TSAnalytics::ins()) a->LevelEnterEvent(PlayedLevelNumber());
  removeUnusedLevels();
  PreStartQuest();
}

void GameManager::removeUnusedLevels() {
  // The entries stay in the vector after their objects are destroyed, so its size still tells
  // NextQuest how many levels there are.
  for (auto& l : levels)
    if (l.get() && l.get() != currentLevel.get()) engine::Destroy(l->gameObject());
}

void GameManager::PreStartQuest() {
  if (Level* l = currentLevel.get()) l->gameObject()->SetActive(true);
  if (auto* ui = GamePlay_UI_Manager::ins()) {
    flow::SetActive(ui->touchCanvas, false);
    flow::SetActive(ui->instructionsContainer, true);
    if (Level* l = currentLevel.get()) flow::SetText(ui->instructions_text, l->instructions);
    // The HUD may have written its label before the level was chosen: show the one played.
    ui->SetLevelNo();
  }
  // One freeze at a time: a second push would overwrite the token needed to release the first.
  if (!briefingFreeze_) briefingFreeze_ = world().PushFreeze();
}

void GameManager::EndBriefing() {
  if (briefingFreeze_) world().PopFreeze(briefingFreeze_);
  // Clearing the token lets StartQuest and OnDestroy both call this without popping twice.
  briefingFreeze_ = 0;
}

const char* WeaponKeyName(WeaponKey key) {
  switch (key) {
    case WeaponKey::Rifle_Key: return "Rifle_Key";
    case WeaponKey::SubMac_key: return "SubMac_key";
    case WeaponKey::Shotgun_Key: return "Shotgun_Key";
    case WeaponKey::Macgun_Key: return "Macgun_Key";
  }
  return "Rifle_Key";
}

std::string GameManager::CurrentWeaponSlot() { return WeaponKeyName(getCurrentWeapon()); }

bool StoredGunIsSniper() { return engine::PlayerPrefs::GetInt(DB::kSelectedPlayer, 0) == kSniperGunNumber; }

WeaponKey GameManager::getCurrentWeapon() {
  switch (engine::PlayerPrefs::GetInt(DB::kSelectedPlayer, 0)) {
    case 1: m_WeaponKey = WeaponKey::Rifle_Key; break;
    case 2: m_WeaponKey = WeaponKey::Shotgun_Key; break;
    case 3: m_WeaponKey = WeaponKey::Macgun_Key; break;
    case 0:
    case kSniperGunNumber:  // the rack, put away behind the sniper, keeps the free gun
    case 5: m_WeaponKey = WeaponKey::SubMac_key; break;
    // An unlisted number keeps the key chosen last.
    default: break;
  }
  return m_WeaponKey;
}

void GameManager::UpdatePoints(float damage, float precesion) {
  // A NaN or infinity let in here would stick in the running total for the rest of the level.
  if (!std::isfinite(damage) || !std::isfinite(precesion)) return;
  const float P = totalLevelPoints, S = totalLevelStars;
  firePrecision = precesion;
  const int a = engine::random::Range(35, 51);
  const float s = (firePrecision + static_cast<float>(a)) + damage;
  totalLevelPoints = P + s;
  currentKillPoint = s;
  const int r = engine::random::Range(5, 15);
  // Coins follow the running total, not the single hit. With damage 20, precision 10 and a = 40, a
  // first hit scores 70; with 5 stars and r = 10 it pays (70 + 50) + (70 + 5) = 195.
  totalLevelCoins = flow::SaturatingAdd(
      totalLevelCoins, flow::SaturatingAdd(flow::SaturatingInt(totalLevelPoints + S * static_cast<float>(r)),
                                           flow::SaturatingInt(totalLevelPoints + S)));
  DB::Points(FiniteSum(DB::Points(), totalLevelPoints));
}

}  // namespace outpost
