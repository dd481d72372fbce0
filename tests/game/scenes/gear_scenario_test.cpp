// The player's grenade and knife played in the level scene, headless: X lobs a grenade
// from behind the rifle and the rifle comes back; where it comes to rest two soldiers
// stand behind a low wall and one behind a high wall, and the blast kills the two but
// not the third. V stabs a soldier at arm's length dead with the knife.
#include <gtest/gtest.h>

#include <cmath>

#include "core/input/input_receiver.h"
#include "engine/base/mathx.h"
#include "engine/input/devices.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/gear/gear.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/player_rig/player_rig.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "health/health.h"
#include "inventory/group/weapon_inventory_system.h"
#include "tests/support/level/played_level_fixture.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/grenades/grenade_throw_system.h"
#include "weapons/grenades/physics_grenade.h"

using namespace outpost;

namespace {

namespace in = engine::input;
namespace wm = VarnelFPSRuntime::WeaponModules;
using engine::Vec3;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;


struct Gear : level_test::PlayedLevelTest {
  Gear() : PlayedLevelTest("gear") {}
  void Play() {
    InputReceiver::Initialize();
    engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, 0);
    DB::Mode_ID(0);
    DB::SetModeLocalLevel(0, 0);
    ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
    Frames(3);
    GamePlay_UI_Manager::ins()->StartQuest();
    for (auto* g : w->FindGameObjectsWithTag("Enemy")) {
      if (auto* ai = g->GetComponent<EnemyAISwitch>()) ai->StandDown();
      if (g->GetComponent<IHealth>()) soldiers.push_back(g);
    }
    rig = w->FindWithTag("Player");
    parts = FindPlayerRigParts(rig);
    weapons = rig->GetComponentInChildren<PlayerWeapons>();
    gear = rig->GetComponentInChildren<PlayerGear>();
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 120 && weapons->inventory()->IsProcessing(); ++i) Frame();
  }
  void Tap(in::Key key) {
    in::Script::KeyDown(key);
    Frame();
    in::Script::KeyUp(key);
    Frame();
  }
  Vec3 Flat(Vec3 v) const {
    v.y = 0;
    return glm::normalize(v);
  }
  Vec3 Forward() const { return Flat(parts.mainCamera->transform()->forward()); }
  // Puts a soldier with its feet at `at` (on the ground under it), facing the way it did.
  void Stand(engine::GameObject* soldier, Vec3 at) {
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(at + Vec3(0, 2, 0), Vec3(0, -1, 0), &hit, 5, 1u)) at.y = hit.point.y;
    soldier->transform()->SetPosition(at);
    engine::Physics::SyncTransforms();
  }
  engine::GameObject* Wall(Vec3 centreOnGround, Vec3 across, float height) {
    engine::GameObject* g = w->CreateGameObject("Test Wall");
    g->transform()->SetPosition(centreOnGround + Vec3(0, height * 0.5f, 0));
    g->transform()->SetRotation(engine::math::LookRotation(across, Vec3(0, 1, 0)));
    g->AddComponent<engine::BoxCollider>(Vec3(3.f, height, 0.25f));  // thin along `across`
    engine::Physics::SyncTransforms();
    return g;
  }
  static bool Alive(engine::GameObject* g) { return g->GetComponent<IHealth>()->IsAlive(); }

  std::vector<engine::GameObject*> soldiers;
  engine::GameObject* rig = nullptr;
  PlayerRigParts parts;
  PlayerWeapons* weapons = nullptr;
  PlayerGear* gear = nullptr;
};

TEST_F(Gear, AGrenadeKillsTheTwoBehindALowWallButNotTheOneBehindAHighWall) {
  Play();
  ASSERT_NE(gear, nullptr);
  ASSERT_GE(soldiers.size(), 3u);
  auto* inventory = weapons->inventory();
  const auto rifle = inventory->GetEquippedItem();
  wm::GrenadeThrowSystem* thrower = gear->Grenades();
  ASSERT_NE(thrower, nullptr);
  const int before = thrower->ammoSystem->GetAmmoCount();
  wm::PhysicsGrenade* thrown = nullptr;
  thrower->OnThrowCallback.Add([&](wm::PhysicsGrenade* g) { thrown = g; });

  // ---- X: out comes the grenade, off it goes, back comes the rifle
  Tap(in::Key::X);
  for (int i = 0; i < 120 && !thrown; ++i) Frame();
  ASSERT_NE(thrown, nullptr) << "thrown within two seconds of the key";
  EXPECT_EQ(thrower->ammoSystem->GetAmmoCount(), before - 1);
  Frames(45);
  Settle();
  EXPECT_EQ(inventory->GetEquippedItem(), rifle) << "the rifle is back in hand";
  const Vec3 from = rig->transform()->position();
  // Until it has stopped rolling.
  for (int i = 0; i < 60 && glm::length(thrown->GetRigidbody()->velocity()) > 0.05f; ++i) Frame();
  ASSERT_FALSE(thrown->HasExploded());
  const Vec3 rest = thrown->transform()->position();
  EXPECT_GT(glm::length((rest - from) * Vec3(1, 0, 1)), 3.f) << "it flew off";

  // ---- where it lies: a low wall with two soldiers behind it, a high one with a third
  const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), Forward()));
  const Vec3 ground{rest.x, rest.y - 0.05f, rest.z};
  Wall(ground + right * 1.0f, right, 0.45f);
  Wall(ground - right * 1.0f, -right, 3.0f);
  const Vec3 along = Forward();
  Stand(soldiers[0], ground + right * 2.4f + along * 0.7f);
  Stand(soldiers[1], ground + right * 2.4f - along * 0.7f);
  Stand(soldiers[2], ground - right * 2.4f);
  for (int i = 0; i < 240 && !thrown->HasExploded(); ++i) Frame();
  ASSERT_TRUE(thrown->HasExploded());
  EXPECT_LT(glm::length(thrown->transform()->position() - rest), 0.3f) << "it went off where it lay";
  Frames(30);
  EXPECT_FALSE(Alive(soldiers[0])) << "behind the low wall";
  EXPECT_FALSE(Alive(soldiers[1])) << "behind the low wall";
  EXPECT_TRUE(Alive(soldiers[2])) << "behind the high wall";
  EXPECT_TRUE(rig->GetComponent<IHealth>()->IsAlive());
  for (int i = 0; i < 300 && !thrown->IsPooled(); ++i) Frame();  // once its smoke has cleared
  EXPECT_TRUE(thrown->IsPooled()) << "spent and back in its pool";
}

TEST_F(Gear, TheKnifeKillsASoldierAtArmsLengthByKeyAndByTheTouchButton) {
  Play();
  ASSERT_NE(gear, nullptr);
  ASSERT_FALSE(soldiers.empty());
  auto* inventory = weapons->inventory();
  const auto rifle = inventory->GetEquippedItem();
  engine::GameObject* soldier = soldiers.front();
  const Vec3 feet = rig->transform()->position();
  Stand(soldier, feet + Forward() * 0.95f);
  Frames(2);
  ASSERT_TRUE(Alive(soldier));
  const float playerHealth = rig->GetComponent<IHealth>()->GetHealth();

  Tap(in::Key::V);
  for (int i = 0; i < 90 && Alive(soldier); ++i) Frame();
  EXPECT_FALSE(Alive(soldier)) << "one stab";
  EXPECT_FLOAT_EQ(rig->GetComponent<IHealth>()->GetHealth(), playerHealth) << "the blade never cuts its wielder";
  Frames(60);
  Settle();
  EXPECT_EQ(inventory->GetEquippedItem(), rifle) << "the rifle is back in hand";

  // ---- the phone's KNIFE button does the same to the next one
  ASSERT_GE(soldiers.size(), 2u);
  engine::GameObject* next = soldiers[1];
  Stand(next, rig->transform()->position() + Forward() * 0.95f);
  Frames(2);
  ASSERT_TRUE(Alive(next));
  in::touch::TouchControls::PressButton("Knife", 0);
  Frame();
  in::touch::TouchControls::ReleaseButton("Knife", 0);
  for (int i = 0; i < 90 && Alive(next); ++i) Frame();
  EXPECT_FALSE(Alive(next));
  Frames(60);
  Settle();
  EXPECT_EQ(inventory->GetEquippedItem(), rifle);
}

}  // namespace
