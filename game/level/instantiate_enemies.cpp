#include "game/level/instantiate_enemies.h"

#include <limits>

#include "ai/controller/nav_mesh_ai_controller.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/level/flow_helpers.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "health/health.h"

namespace outpost {

using VarnelFPSRuntime::AIModules::NavMeshAIController;
using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

namespace {
// The enemy's hitboxes and body parts share its layer: all of them leave it, so that
// nothing of a cleared enemy draws fire. Parts on other layers (its gun) keep theirs.
// The map's own solid pieces live on the default layer.
constexpr uint32_t kMapLayers = 1u << 0;
// Chest height over the feet, and a body's half width.
constexpr float kBodyProbeHeight = 1.f;
constexpr float kBodyProbeRadius = 0.3f;
// Points drawn before giving up on finding open ground in an area.
constexpr int kSpawnTries = 12;

// The mesh keeps a floor inside a closed box (a container, a house) that is cut off
// from the rest: a soldier put there shoots out through walls it cannot be shot
// through and can never be reached.
bool InsideMapGeometry(engine::Vec3 feet) {
  return engine::Physics::CheckSphere(feet + engine::Vec3(0, kBodyProbeHeight, 0), kBodyProbeRadius, kMapLayers);
}

void LeaveEnemyLayer(engine::Transform* t) {
  if (t->gameObject()->layer() == flow::kEnemyLayer) t->gameObject()->SetLayer(0);
  for (engine::Transform* c : t->children()) LeaveEnemyLayer(c);
}
}  // namespace

void InstantiateEnemies::OnEnable() {
  deathToken_ = Level::OnDeathOfEnemy().Add([this] { SpawnEnemies(); });
  endToken_ = GamePlay_UI_Manager::LevelEndedAction().Add([this] { DisableAllEnemies(); });
}

void InstantiateEnemies::OnDisable() {
  Level::OnDeathOfEnemy().Remove(deathToken_);
  GamePlay_UI_Manager::LevelEndedAction().Remove(endToken_);
  deathToken_ = endToken_ = 0;
}

void InstantiateEnemies::Start() {
  if (levelEnded_ || !CanSpawn()) return;
  for (int i = 0; i < kPopulation; ++i)
    if (SpawnIn(engine::random::Range(0, 2))) Counter += 1;
}

engine::Vec3 InstantiateEnemies::SpawnObject(int n) {
  if (n < 0 || n >= static_cast<int>(spawnAreas.size())) {
    engine::log::Once(engine::LogLevel::Warning, "spawner-area-" + std::to_string(n),
                      "InstantiateEnemies: no spawn area " + std::to_string(n) + "; the spawner's own place used");
    return transform()->position();
  }
  const SpawnArea& a = spawnAreas[static_cast<size_t>(n)];
  const engine::Vec3 h = a.size * 0.5f;
  return a.center + engine::Vec3(engine::random::Range(-h.x, h.x), engine::random::Range(-h.y, h.y),
                                 engine::random::Range(-h.z, h.z));
}

void InstantiateEnemies::SpawnEnemies() {
  // The level is over: a late kill brings no one back.
  if (levelEnded_ || !CanSpawn()) return;
  // Enemies dying now still stand for their last two seconds; counting them would let
  // quick kills thin the level out until no one is left to finish the quest.
  if (LiveCount() >= kPopulation) return;
  const engine::Vec3 near0 = SpawnObject(0), near1 = SpawnObject(1);
  int area = engine::random::Range(0, 2);  // no player to keep away from: either
  const GameManager* gm = GameManager::ins();
  if (const engine::GameObject* player = gm ? gm->CurrentPlayer.get() : nullptr) {
    const engine::Vec3 at = player->transform()->position();
    area = engine::math::Distance(at, near0) < engine::math::Distance(at, near1) ? 1 : 0;
  }
  SpawnIn(area);
}

void InstantiateEnemies::DisableAllEnemies() {
  levelEnded_ = true;
  for (const engine::Ref<engine::GameObject>& r : enemyList) {
    engine::GameObject* enemy = r.get();
    if (!enemy) continue;
    if (auto* ai = enemy->GetComponent<NavMeshAIController>()) ai->SetEnabled(false);
    LeaveEnemyLayer(enemy->transform());
    world().Destroy(enemy, kRemovalDelay);
  }
}

int InstantiateEnemies::LiveCount() const {
  int live = 0;
  for (const engine::Ref<engine::GameObject>& r : enemyList) {
    engine::GameObject* enemy = r.get();
    if (!enemy || enemy->IsDestroyPending()) continue;
    if (auto* h = enemy->GetComponent<IHealth>(); h && !h->IsAlive()) continue;
    ++live;
  }
  return live;
}

bool InstantiateEnemies::CanSpawn() {
  const char* why = nullptr;
  if (spawnAreas.size() < 2) why = "needs two spawn areas";
  else if (Enemies.empty()) why = "has no enemy templates";
  if (!why) return true;
  if (!warned_) {
    warned_ = true;
    engine::log::Warning("InstantiateEnemies '" + gameObject()->name() + "' " + why + "; it spawns nothing");
  }
  return false;
}

engine::GameObject* InstantiateEnemies::SpawnIn(int area) {
  const std::string& name = Enemies[static_cast<size_t>(engine::random::Range(0, static_cast<int>(Enemies.size())))];
  engine::Vec3 at = OnNavMesh(SpawnObject(area));
  for (int i = 1; i < kSpawnTries && InsideMapGeometry(at); ++i) at = OnNavMesh(SpawnObject(area));
  if (InsideMapGeometry(at))
    engine::log::Once(engine::LogLevel::Warning, "spawner-inside-" + std::to_string(area),
                      "InstantiateEnemies: spawn area " + std::to_string(area) + " is all inside solid geometry");
  const engine::Quat upright = engine::QuatIdentity();
  engine::GameObject* enemy = world().Instantiate(name, &at, &upright, transform());
  if (!enemy) return nullptr;  // an unknown template: the engine has said so
  // The agent took its place on the mesh when it went live; warping settles it exactly
  // where the body stands, so the two start together.
  if (auto* agent = enemy->GetComponent<engine::NavMeshAgent>()) agent->Warp(at);
  enemyList.emplace_back(enemy);
  return enemy;
}

engine::Vec3 InstantiateEnemies::OnNavMesh(engine::Vec3 p) {
  auto* nav = world().GetSystem<engine::NavMeshSystem>();
  engine::NavMeshHit hit;
  if (nav && nav->hasNavMesh() && nav->SamplePosition(p, hit, std::numeric_limits<float>::infinity()))
    return hit.position;
  return p;
}

}  // namespace outpost
