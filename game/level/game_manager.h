#pragma once
// The play state of a level scene: which of its missions is played, whether the player
// may act, the score of the hits and the counters the deaths advance.
#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "health/health.h"
#include "inventory/group/weapon_inventory_system.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace outpost {

enum class WeaponKey { Rifle_Key = 0, SubMac_key = 1, Shotgun_Key = 2, Macgun_Key = 3 };
// The key's name as written above; the player's weapon slots are named so.
const char* WeaponKeyName(WeaponKey key);
// The stored gun number ("selectedPlayer") of the sniper, the shop's fifth gun. It has no
// slot of the rack: the level puts the rack away and hands the player the sniper instead.
inline constexpr int kSniperGunNumber = 4;
bool StoredGunIsSniper();

class Level;

class GameManager : public engine::Component,
                    public VarnelFPSRuntime::SystemModules::HealthModules::IGunDropCounter,
                    public VarnelFPSRuntime::WeaponModules::IAutoShootSwitch,
                    public VarnelFPSRuntime::SystemModules::InventoryModules::ICurrentWeaponSource {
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
  int counterForGunDrop = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  engine::Transform* FPT() const { return FirstPersonPosition.get(); }
  WeaponKey getCurrentWeapon();
  void UpdatePoints(float damage, float precesion);
  void PreStartQuest();
  // The world stands still from the briefing until START (or the scene's end).
  void EndBriefing();
  bool inBriefing() const { return briefingFreeze_ != 0; }
  void removeUnusedLevels();
  // 1-based number of the mission chosen on the first frame; 0 before the choice.
  int PlayedLevelNumber() const { return currentLevel ? playedIndex_ + 1 : 0; }
  int& CounterForGunDrop() override { return counterForGunDrop; }
  bool IsAutoShootOn() const override { return Autoshoot; }
  // The slot of the player's weapon inventory named after getCurrentWeapon().
  std::string CurrentWeaponSlot() override;

 private:
  int playedIndex_ = -1;
  uint64_t briefingFreeze_ = 0;
  static inline engine::Ref<GameManager> ins_;
};

}  // namespace outpost
