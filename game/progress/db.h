#pragma once
// The game's progress store: one stored value per key. Key names, types and defaults
// are part of the saved-game format and must never change between versions.
#include <string>

#include "engine/prefs/pref_store.h"

namespace outpost {

class DB {
 public:
  DB() = delete;

  static int Coins();
  static void Coins(int v);
  static float Points();
  static void Points(float v);
  static int PlayerLevel();
  static void PlayerLevel(int v);
  static int CurrentGun();
  static void CurrentGun(int v);
  static int LevelID_Global();
  static void LevelID_Global(int v);
  static int LevelID_Global_Mode1();
  static void LevelID_Global_Mode1(int v);
  static int LevelID_Global_Mode2();
  static void LevelID_Global_Mode2(int v);
  static int LevelID_Global_Mode3();
  static void LevelID_Global_Mode3(int v);
  static int GameCompleted();
  static void GameCompleted(int v);
  static int LevelID_Local();
  static void LevelID_Local(int v);
  static int LevelID_Local_Mode1();
  static void LevelID_Local_Mode1(int v);
  static int LevelID_Local_Mode2();
  static void LevelID_Local_Mode2(int v);
  static int LevelID_Local_Mode3();
  static void LevelID_Local_Mode3(int v);
  static int Mode_ID();
  static void Mode_ID(int v);
  static int StampLocID_Local();
  static void StampLocID_Local(int v);
  static float TrophyHuntFillBar();
  static void TrophyHuntFillBar(float v);
  static float SfxValue();
  static void SfxValue(float v);
  static int QualityLevel();
  static void QualityLevel(int v);
  static int EnemiesCount();
  static void EnemiesCount(int v);
  // Upgrade levels of the gun numbered CurrentGun.
  static int Power();
  static void Power(int v);
  static int Range();
  static void Range(int v);
  static int MagSize();
  static void MagSize(int v);

  static void Set_ScopeLevel(int gunID);
  static int Get_ScopeLevel(int gunID);
  static void Set_SilencerLevel(int gunID);
  static int Get_SilencerLevel(int gunID);  // -1: no silencer
  static void UnlockMode(int modeID);
  static bool GetModeStatus_ifLocked(int modeID);
  static int UnlockPlayer(int playerID);
  static bool GetPlayerStatus_ifLocked(int playerID);

  // Progress counter and local level of a mode (0..2); other modes read 0 and write nothing.
  static int ModeGlobalLevel(int mode);
  static void SetModeGlobalLevel(int mode, int v);
  static int ModeLocalLevel(int mode);
  static void SetModeLocalLevel(int mode, int v);

  // Keys used directly by components.
  static constexpr const char* kSelectedPlayer = "selectedPlayer";
  static constexpr const char* kGiveCoins = "GiveCoins";
  static constexpr const char* kGlobalGunIndex = "GlobalGunIndex";
  static constexpr const char* kAmmoFinCount = "ammoFinCount";
  static constexpr const char* kTargetSceneId = "Target Scene ID";

  // Changes that must land together or not at all (a reward and what it unlocks):
  // every write while one is alive goes into one commit at Commit().
  using Transaction = engine::PlayerPrefs::Transaction;
};

}  // namespace outpost
