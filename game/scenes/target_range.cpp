#include "game/scenes/target_range.h"

#include <algorithm>
#include <memory>

#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game/level/level_flow.h"
#include "game/level/target_dummy.h"

namespace outpost {

namespace {
constexpr int kEnemyLayer = 10;
}

engine::GameObject* BuildTargetDummy(engine::Vec3 position, float yawDegrees) {
  static auto uniform = engine::Material::Create({0.82f, 0.12f, 0.10f}, "enemy-red");
  static auto skin = engine::Material::Create({0.86f, 0.68f, 0.54f}, "skin");
  static auto dark = engine::Material::Create({0.18f, 0.16f, 0.15f}, "boots");
  engine::GameObject* root = engine::CreateGameObject("Enemy");
  root->SetLayer(kEnemyLayer);
  root->SetTag("Enemy");
  root->transform()->SetPosition(position);
  root->transform()->SetEulerAngles({0, yawDegrees, 0});
  auto part = [&](engine::PrimitiveType t, const std::shared_ptr<engine::Material>& m, const char* n, engine::Vec3 at,
                  engine::Vec3 scale) {
    engine::GameObject* g = engine::CreatePrimitive(t, m, n, root->transform());
    g->SetLayer(kEnemyLayer);
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalScale(scale);
    return g;
  };
  // Capsule primitive: 2 m tall, 1 m wide.
  part(engine::PrimitiveType::Capsule, uniform, "body", {0, 1.05f, 0}, {0.55f, 0.55f, 0.42f});
  part(engine::PrimitiveType::Sphere, skin, "head", {0, 1.72f, 0}, {0.3f, 0.3f, 0.3f})->SetTag("Head");
  part(engine::PrimitiveType::Cube, dark, "boots", {0, 0.08f, 0.03f}, {0.42f, 0.16f, 0.34f});
  part(engine::PrimitiveType::Cube, dark, "rifle", {0.22f, 1.15f, 0.3f}, {0.06f, 0.08f, 0.7f});
  auto* col = root->AddComponent<engine::CapsuleCollider>(0.32f, 1.9f);
  col->SetCenter({0, 0.95f, 0});
  auto* health = root->AddComponent<TargetDummy>();
  health->health = 100;
  health->SetMaxHealth(100);
  auto* death = root->AddComponent<DeathCounter>();
  health->OnDeadCallback.Add([d = engine::Ref<DeathCounter>(death)] {
    if (auto* p = d.get()) p->CountDeath();
  });
  return root;
}

void TargetRange::OnEnable() {
  onKill_ = Level::OnDeathOfEnemy().Add([this] { SpawnOne(); });
  onEnd_ = GamePlay_UI_Manager::LevelEndedAction().Add([this] {
    for (auto& r : alive_)
      if (auto* g = r.get())
        if (auto* h = g->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IHealth>(); h && h->IsAlive())
          engine::Destroy(g);
    alive_.clear();
  });
}

void TargetRange::OnDisable() {
  Level::OnDeathOfEnemy().Remove(onKill_);
  GamePlay_UI_Manager::LevelEndedAction().Remove(onEnd_);
}

void TargetRange::Start() {
  int wanted = maxAlive;
  if (auto* gm = GameManager::ins())
    if (Level* l = gm->currentLevel.get()) wanted = std::min(maxAlive, std::max(1, l->killTarget));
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
  // Walk the points from a rotating start and take the first far enough from the player.
  const size_t n = spawnPoints.size();
  size_t pick = next_ % n;
  for (size_t k = 0; k < n; ++k) {
    size_t i = (next_ + k) % n;
    if (engine::math::Distance(spawnPoints[i], player) >= minDistanceFromPlayer) {
      pick = i;
      break;
    }
  }
  next_ = pick + 1 + static_cast<size_t>(engine::random::Range(0, 3));
  const engine::Vec3 at = spawnPoints[pick];
  const engine::Vec3 toPlayer = player - at;
  const float yaw = engine::math::Rad2Deg(std::atan2(toPlayer.x, toPlayer.z));
  engine::GameObject* g = BuildTargetDummy(at, yaw);
  alive_.emplace_back(g);
  return g;
}

}  // namespace outpost
