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
#include "engine/scene/world.h"
#include "game/level/death_counter.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/level/target_dummy.h"
#include "game/figures/soldier.h"
#include "game/guns/surfaces.h"
#include "health/hitbox/hitbox.h"
#include "health/hitbox/soldier_hitboxes.h"
#include "engine/scene/layers.h"
#include "engine/anim/animator.h"

namespace outpost {

namespace {
constexpr int kEnemyLayer = 10;
}

namespace {
void SetLayerDeep(engine::Transform* t, int layer) {
  t->gameObject()->SetLayer(layer);
  for (engine::Transform* c : t->children()) SetLayerDeep(c, layer);
}

// The clips move the soldier's rifle mount and the grips its hands follow. The rifle an
// enemy drops is the model carried in that mount: dropped, it leaves the mount (and the
// clips that keep driving it) with the corpse.
engine::GameObject* CarriedRifle(engine::GameObject* soldier) {
  engine::Transform* mount = soldier->transform()->Find(figures::soldier_paths::kRifle);
  if (!mount) return nullptr;
  engine::GameObject* rifle = engine::CreateGameObject("Rifle Loot", mount);
  rifle->SetLayer(mount->gameObject()->layer());
  const std::vector<engine::Transform*> parts = mount->children();
  for (engine::Transform* c : parts) {
    const std::string& n = c->gameObject()->name();
    if (c == rifle->transform() || n == "Grip" || n == "Support") continue;
    c->SetParent(rifle->transform(), false);
  }
  return rifle;
}
}  // namespace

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

engine::GameObject* BuildTargetDummy(engine::Vec3 position, float yawDegrees) {
  engine::GameObject* root = engine::CreateGameObject("Enemy");
  root->SetTag("Enemy");
  root->transform()->SetPosition(position);
  root->transform()->SetEulerAngles({0, yawDegrees, 0});
  // Red fatigues so the enemy reads against the compound's dust and concrete.
  figures::SoldierLook look;
  look.shirt = {0.78f, 0.12f, 0.10f};
  look.trousers = {0.42f, 0.10f, 0.09f};
  look.vest = {0.20f, 0.07f, 0.06f};
  look.helmet = {0.30f, 0.08f, 0.07f};
  engine::GameObject* body = figures::BuildSoldier(root->world(), "Soldier", look, root->transform());
  SetLayerDeep(root->transform(), kEnemyLayer);
  if (auto* anim = body->GetComponent<engine::Animator>()) anim->SetBool("Aiming", true);
  auto* health = root->AddComponent<TargetDummy>();
  health->health = 100;
  health->SetMaxHealth(100);
  // Body parts take the shots (head bonus, chest armour) and pass them to the health;
  // the standing capsule only keeps the player out and is not shot at.
  AddSoldierHitboxes(body);
  for (auto* hb : body->GetComponentsInChildren<VarnelFPSRuntime::SystemModules::HealthModules::Hitbox>(true)) {
    hb->Initialize(health);
    ApplySurface(hb->gameObject(), Surface::Flesh, /*setTag=*/false);  // the head keeps its tag
  }
  engine::GameObject* blocker = engine::CreateGameObject("Body Capsule", root->transform());
  blocker->SetLayer(engine::kIgnoreRaycastLayer);
  auto* col = blocker->AddComponent<engine::CapsuleCollider>(0.32f, 1.8f);
  col->SetCenter({0, 0.9f, 0});
  auto* death = root->AddComponent<DeathCounter>();
  death->LootableWeapon = CarriedRifle(body);
  death->AirDrop = kAirDropPrefab;
  health->OnDeadCallback.Add([d = engine::Ref<DeathCounter>(death)] {
    if (auto* p = d.get()) p->CountDeath();
  });
  health->OnTakeDamageCallback.Add([a = engine::Ref<engine::Animator>(body->GetComponent<engine::Animator>()),
                                    h = engine::Ref<TargetDummy>(health)](float) {
    if (auto* anim = a.get())
      if (auto* hp = h.get(); hp && hp->IsAlive()) anim->SetTrigger("Hit");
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
