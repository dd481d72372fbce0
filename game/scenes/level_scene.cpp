/*
 * Turns a map description into a playable level scene and registers the game's scenes and
 * templates by name. RegisterGameScenes stores one builder per map, and BuildLevelScene runs when
 * such a scene is built. The builder lays down the map and its pickups first, then the HUD, the
 * player and the game manager, and last one inactive object per mission. Those missions are handed
 * to the manager's list in the order of the map's starts, so one index picks a mission's start,
 * kill target and spawn areas.
 */
#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "game/guns/guns.h"
#include "game/level/control_helpers.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/hud.h"
#include "game/level/instantiate_enemies.h"
#include "game/level/level.h"
#include "game/level/level_registry.h"
#include "game/level/streak_counter.h"
#include "game/scenes/aid_kits.h"
#include "game/scenes/ammo_boxes.h"
#include "game/guns/weapon_inventory.h"
#include "game/scenes/level_map.h"
#include "game/scenes/level_nav_mesh.h"
#include "game/scenes/developer_console.h"
#include "game/scenes/level_player.h"
#include "game/settings_ui/game_settings.h"
#include "game/sniper/blast_templates.h"
#include "game/sniper/cam_shake_handler.h"
#include "game/scenes/scenes.h"
#include "game/scenes/enemy_soldier.h"
#include "game/scenes/supply_crate.h"

namespace outpost {

// A mode outside the map list gets the first map's scene, because MapOfMode falls back to it.
const char* LevelSceneForMode(int mode) { return MapOfMode(mode).scene; }

namespace {

// Every level map's scene: the map, what lies about it, its navigation mesh, the HUD,
// the player and one inactive object per mission with its spawner.
void BuildLevelScene(const LevelMap& map) {
  map.build(nullptr);
  engine::CreateGameObject("LevelMapInfo")->AddComponent<LevelMapInfo>()->map = &map;
  for (const engine::Vec3& p : map.aidKits) BuildAidKit(p);
  for (const AmmoSpot& a : map.ammo) BuildAmmoBox(a.position, GunItem(a.gun), a.rounds);
  for (const engine::Vec3& p : map.looseCrates) BuildLooseCrate(p);
  if (map.extras) map.extras();
  engine::CreateGameObject("Navigation")->AddComponent<LevelNavMesh>();
  AddDeveloperConsole();
  engine::CreateGameObject("CamShakeHandler")->AddComponent<CamShakeHandler>();

  engine::GameObject* hudGo = engine::CreateGameObject("GamePlay_UI_Manager");
  auto* ui = hudGo->AddComponent<GamePlay_UI_Manager>();
  auto* streak = hudGo->AddComponent<StreakCounter>();
  hudGo->AddComponent<MyCharacterController>();
  BuildLevelHud(ui, streak);
  AddSettingsAppliers(hudGo);

  const auto& starts = map.starts;
  // Must come before starts[0] is read. The map, its pickups and the HUD already exist at this
  // point, but no GameManager is made.
  if (starts.empty()) {
    engine::log::Error(std::string("level scene '") + map.scene + "' has no start points: no player, no missions");
    return;
  }
  engine::GameObject* player = BuildLevelPlayer(starts[0].position, starts[0].yawDegrees);

  engine::GameObject* gmGo = engine::CreateGameObject("GameManager");
  auto* gm = gmGo->AddComponent<GameManager>();
  gm->CurrentPlayer = player;
  gm->FirstPersonPosition = player->transform();

  engine::GameObject* levelsRoot = engine::CreateGameObject("Levels");
  // A description with fewer quests than starts plays its last quest on the rest.
  const auto& kills = map.killTargets;
  for (size_t i = 0; i < starts.size(); ++i) {
    engine::GameObject* lg = engine::CreateGameObject("Level " + std::to_string(i + 1), levelsRoot->transform());
    // Switched off before its components are added, so the mission's spawner cannot start while
    // the scene is still being built.
    lg->SetActive(false);
    engine::GameObject* start = engine::CreateGameObject("playerPosition", lg->transform());
    start->transform()->SetPosition(starts[i].position);
    start->transform()->SetEulerAngles({0, starts[i].yawDegrees, 0});
    auto* level = lg->AddComponent<Level>();
    // With three targets and five starts, missions 3 and 4 (0-based) both take index 2, the last
    // target. The empty check has to come first, since size() - 1 on an empty list would wrap to a
    // huge index; such a map asks for one kill.
    level->killTarget = kills.empty() ? 1 : kills[std::min(i, kills.size() - 1)];
    level->name = NPC_Names::Name::Enemy;
    level->instructions = "";
    level->playerPosition = start->transform();
    gm->levels.emplace_back(level);
    // The mission's own spawner: it wakes with the mission, and the missions not
    // played take theirs with them.
    engine::GameObject* enemies = engine::CreateGameObject("Enemies", lg->transform());
    auto* spawner = enemies->AddComponent<InstantiateEnemies>();
    spawner->Enemies = {kEnemyPrefab};
    // Comes back empty when fewer than two spawn points lie at least 16 m (kSpawnDistance + 2)
    // from this mission's start.
    spawner->spawnAreas = SpawnAreas(map, i);
  }
}

}  // namespace

void RegisterMenuScene();
void RegisterLoadingScene();

void RegisterGameScenes() {
  RegisterWeaponLayers();
  engine::World::RegisterPrefab(kAirDropPrefab, BuildSupplyCrate);
  RegisterEnemyPrefab();
  RegisterBlastTemplates();
  // The lambda copies the pointer, not the loop variable's address, so each scene keeps its own
  // map; the description must outlive the registration.
  for (const LevelMap* map : LevelMaps()) engine::World::RegisterScene(map->scene, [map] { BuildLevelScene(*map); });
  RegisterLevelFlowTypes();
  RegisterMenuScene();
  RegisterLoadingScene();
  RegisterConsoleSpawnables();
}

}  // namespace outpost
