/*
 * Maps each progress property to an entry in PlayerPrefs and keeps no copy of its own, so a read
 * reflects the last value written under that key. Plain properties are getter and setter pairs
 * stamped out by two macros; numbered ones, such as upgrades and unlocks, build their key at call
 * time. Power, Range and MagSize take their number from CurrentGun at the moment of the call, so
 * select the gun before reading or writing them.
 */
#include "game/progress/db.h"

#include "engine/prefs/pref_store.h"

namespace outpost {

using engine::PlayerPrefs;

namespace {
// Joins the parts with no separator: Num("gun", 3, "Scope") gives "gun3Scope".
std::string Num(const char* prefix, int n, const char* suffix = "") {
  return std::string(prefix) + std::to_string(n) + suffix;
}
}  // namespace

// Getter and setter are overloads of one name and share one Key, so the two cannot drift apart.
// Def is what a read returns while nothing is stored under the key.
#define DB_INT(Prop, Key, Def)                                    \
  int DB::Prop() { return PlayerPrefs::GetInt(Key, Def); }        \
  void DB::Prop(int v) { PlayerPrefs::SetInt(Key, v); }
#define DB_FLOAT(Prop, Key, Def)                                  \
  float DB::Prop() { return PlayerPrefs::GetFloat(Key, Def); }    \
  void DB::Prop(float v) { PlayerPrefs::SetFloat(Key, v); }

// A key need not match its property: CurrentGun is kept under "GameCurrentPlayer", so renaming a
// property must leave its key string alone.
DB_INT(Coins, "GameCoins", 0)
DB_FLOAT(Points, "GamePoints", 0.f)
DB_INT(PlayerLevel, "GamePlayerLevel", 0)
DB_INT(CurrentGun, "GameCurrentPlayer", 0)
DB_INT(LevelID_Global, "GameLevelID_Global", 0)
DB_INT(LevelID_Global_Mode1, "LevelID_Global_Mode1", 0)
DB_INT(LevelID_Global_Mode2, "LevelID_Global_Mode2", 0)
DB_INT(LevelID_Global_Mode3, "LevelID_Global_Mode3", 0)
DB_INT(GameCompleted, "GameCompleted", 0)
DB_INT(LevelID_Local, "GameLevelID_Local", 0)
DB_INT(LevelID_Local_Mode1, "LevelID_Local_Mode1", 0)
DB_INT(LevelID_Local_Mode2, "LevelID_Local_Mode2", 0)
DB_INT(LevelID_Local_Mode3, "LevelID_Local_Mode3", 0)
DB_INT(Mode_ID, "Mode_ID", 0)
DB_INT(StampLocID_Local, "StampLocID_Local", 0)
DB_FLOAT(TrophyHuntFillBar, "trophyHuntFill", 0.f)
DB_FLOAT(SfxValue, "sfxValue", 0.5f)
DB_INT(QualityLevel, "qualityLevel", 0)
DB_INT(EnemiesCount, "enemiescount", 0)

int DB::Power() { return PlayerPrefs::GetInt(Num("Power", CurrentGun()), 0); }
// With CurrentGun at 2 this writes "Power2"; the other guns' values stay untouched.
void DB::Power(int v) { PlayerPrefs::SetInt(Num("Power", CurrentGun()), v); }
int DB::Range() { return PlayerPrefs::GetInt(Num("Range", CurrentGun()), 0); }
void DB::Range(int v) { PlayerPrefs::SetInt(Num("Range", CurrentGun()), v); }
int DB::MagSize() { return PlayerPrefs::GetInt(Num("MagSize", CurrentGun()), 0); }
void DB::MagSize(int v) { PlayerPrefs::SetInt(Num("MagSize", CurrentGun()), v); }

// Raises the level by one rather than setting it, with no upper limit here: the first call for a
// gun stores 1, the next 2.
void DB::Set_ScopeLevel(int gunID) {
  auto k = Num("gun", gunID, "Scope");
  PlayerPrefs::SetInt(k, PlayerPrefs::GetInt(k, 0) + 1);
}
int DB::Get_ScopeLevel(int gunID) { return PlayerPrefs::GetInt(Num("gun", gunID, "Scope"), 0); }
// Counts up from -1, so the first call stores 0 and the second 1. The getter must keep the same -1
// default, or a gun without a silencer would read as level 0.
void DB::Set_SilencerLevel(int gunID) {
  auto k = Num("gun", gunID, "Silencer");
  PlayerPrefs::SetInt(k, PlayerPrefs::GetInt(k, -1) + 1);
}
int DB::Get_SilencerLevel(int gunID) { return PlayerPrefs::GetInt(Num("gun", gunID, "Silencer"), -1); }
void DB::UnlockMode(int modeID) { PlayerPrefs::SetInt(Num("GameMode", modeID), 1); }
// A mode that was never unlocked has no key, reads 0 and so counts as locked; this holds for mode
// 0 too.
bool DB::GetModeStatus_ifLocked(int modeID) { return PlayerPrefs::GetInt(Num("GameMode", modeID), 0) == 0; }
int DB::UnlockPlayer(int playerID) {
  PlayerPrefs::SetInt(Num("GamePlayer", playerID), 1);
  return 1;
}
bool DB::GetPlayerStatus_ifLocked(int playerID) { return PlayerPrefs::GetInt(Num("GamePlayer", playerID), 0) == 0; }

// Modes count from 0 while the property names count from 1, so mode 2 reads LevelID_Global_Mode3.
// The setter below must keep the same pairing.
int DB::ModeGlobalLevel(int mode) {
  switch (mode) {
    case 0: return LevelID_Global_Mode1();
    case 1: return LevelID_Global_Mode2();
    case 2: return LevelID_Global_Mode3();
    default: return 0;
  }
}
void DB::SetModeGlobalLevel(int mode, int v) {
  switch (mode) {
    case 0: LevelID_Global_Mode1(v); break;
    case 1: LevelID_Global_Mode2(v); break;
    case 2: LevelID_Global_Mode3(v); break;
    default: break;
  }
}
int DB::ModeLocalLevel(int mode) {
  switch (mode) {
    case 0: return LevelID_Local_Mode1();
    case 1: return LevelID_Local_Mode2();
    case 2: return LevelID_Local_Mode3();
    default: return 0;
  }
}
void DB::SetModeLocalLevel(int mode, int v) {
  switch (mode) {
    case 0: LevelID_Local_Mode1(v); break;
    case 1: LevelID_Local_Mode2(v); break;
    case 2: LevelID_Local_Mode3(v); break;
    default: break;
  }
}

}  // namespace outpost
