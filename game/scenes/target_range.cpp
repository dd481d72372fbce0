#include "game/scenes/target_range.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/scene/world.h"
#include "game/level/flow_helpers.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/enemy_modes.h"
#include "game/level/level.h"
#include "game/scenes/compound_map.h"
#include "game/scenes/enemy_soldier.h"
#include "game/guns/surfaces.h"
#include "engine/scene/layers.h"

namespace outpost {

engine::GameObject* BuildSupplyCrate() {
  static const auto wood = engine::Material::Create({0.36f, 0.40f, 0.22f}, "crate-olive");
  static const auto band = engine::Material::Create({0.16f, 0.17f, 0.12f}, "crate-band");
  engine::GameObject* crate = engine::CreateGameObject(kAirDropPrefab);
  engine::GameObject* box = engine::CreatePrimitive(engine::PrimitiveType::Cube, wood, "box", crate->transform());
  box->transform()->SetLocalScale({0.9f, 0.6f, 0.6f});
  for (float x : {-0.3f, 0.3f}) {
    engine::GameObject* b = engine::CreatePrimitive(engine::PrimitiveType::Cube, band, "band", crate->transform());
    b->transform()->SetLocalPosition({x, 0, 0});
    b->transform()->SetLocalScale({0.06f, 0.62f, 0.62f});
  }
  auto* col = crate->AddComponent<engine::BoxCollider>();
  col->SetSize({0.9f, 0.6f, 0.6f});
  ApplySurface(crate, Surface::Wood);
  crate->AddComponent<engine::Rigidbody>()->SetMass(20);
  return crate;
}

void TargetRange::OnEnable() {
  onKill_ = Level::OnDeathOfEnemy().Add([this] { SpawnOne(); });
  // The enemies stand down by themselves when the level ends and stay where they are:
  // the fail panel shows the soldiers who won.
  onEnd_ = GamePlay_UI_Manager::LevelEndedAction().Add([this] { alive_.clear(); });
}

void TargetRange::OnDisable() {
  Level::OnDeathOfEnemy().Remove(onKill_);
  GamePlay_UI_Manager::LevelEndedAction().Remove(onEnd_);
}

void TargetRange::Start() {
  // The enemies walk the compound's ground. Baked here, once every collider of the map
  // is live and before the first soldier stands on it; the player's capsule, bodies
  // and anything that flies are left out (read from the cache after the first time).
  if (auto* nav = world().GetOrAddSystem<engine::NavMeshSystem>(); !nav->hasNavMesh())
    engine::NavMesh::BakeFromScene(world(), {}, nullptr,
                                   engine::kAllLayers & ~engine::Layers::Bit(flow::kEnemyLayer) &
                                       ~engine::Layers::Bit(engine::kIgnoreRaycastLayer));
  int wanted = maxAlive;
  if (auto* gm = GameManager::ins())
    if (Level* l = gm->currentLevel.get()) {
      wanted = std::min(maxAlive, std::max(1, l->killTarget));
      if (route.empty() && gm->PlayedLevelNumber() > 0)
        route = CompoundPatrolRoute(static_cast<size_t>(gm->PlayedLevelNumber() - 1));
    }
  for (int i = 0; i < wanted; ++i) SpawnOne();
}

size_t TargetRange::AliveCount() const {
  size_t n = 0;
  for (auto& r : alive_) n += r ? 1 : 0;
  return n;
}

engine::GameObject* TargetRange::SpawnOne() {
  if (spawnPoints.empty()) return nullptr;
  std::erase_if(alive_, [](const engine::Ref<engine::GameObject>& r) { return !r; });
  engine::Vec3 player{0, 0, 0};
  if (auto* gm = GameManager::ins())
    if (auto* p = gm->CurrentPlayer.get()) player = p->transform()->position();
  // The mission's patrol spots first, each soldier on one of its own, then the rest of
  // the compound's: walked from a rotating start, the first far enough from the player.
  auto farEnough = [&](engine::Vec3 p) { return engine::math::Distance(p, player) >= minDistanceFromPlayer; };
  auto taken = [&](engine::Vec3 p) {
    for (auto& r : alive_)
      if (auto* g = r.get(); g && engine::math::Distance(g->transform()->position(), p) < 2.f) return true;
    return false;
  };
  bool found = false;
  engine::Vec3 at{0, 0, 0};
  for (size_t k = 0; k < route.size() && !found; ++k) {
    const engine::Vec3 p = route[(nextOnRoute_ + k) % route.size()];
    if (farEnough(p) && !taken(p)) {
      at = p;
      found = true;
      nextOnRoute_ = (nextOnRoute_ + k + 1) % route.size();
    }
  }
  if (!found) {
    const size_t n = spawnPoints.size();
    size_t pick = next_ % n;
    for (size_t k = 0; k < n; ++k) {
      size_t i = (next_ + k) % n;
      if (farEnough(spawnPoints[i])) {
        pick = i;
        break;
      }
    }
    next_ = pick + 1 + static_cast<size_t>(engine::random::Range(0, 3));
    at = spawnPoints[pick];
  }
  EnemySetup setup;
  setup.position = at;
  setup.tuning = CurrentEnemyTuning();
  // The mission's route, walked from the way point nearest the spawn.
  if (!route.empty()) {
    size_t first = 0;
    for (size_t i = 1; i < route.size(); ++i)
      if (engine::math::Distance(route[i], at) < engine::math::Distance(route[first], at)) first = i;
    for (size_t i = 0; i < route.size(); ++i) setup.route.push_back(route[(first + i) % route.size()]);
  }
  // Facing along its beat (the player when it has none): it has to turn to notice.
  engine::Vec3 facing = player - at;
  if (setup.route.size() > 1) facing = setup.route[1] - at;
  setup.yawDegrees = engine::math::Rad2Deg(std::atan2(facing.x, facing.z));
  engine::GameObject* g = BuildEnemyTemplate(setup);
  alive_.emplace_back(g);
  return g;
}

}  // namespace outpost
