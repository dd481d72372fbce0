// The sniper played in the real level scene, headless: a bullet-camera shot kills a
// soldier, and the world runs at normal speed again afterwards with the player's view back.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/level/level_scene_fixture.h"

#include "engine/base/mathx.h"
#include "engine/input/devices.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "game/sniper/bullet.h"
#include "game/sniper/scope_view.h"
#include "game/sniper/sniper_gun.h"
#include "game/guns/weapon_inventory.h"
#include "engine/input/touch_controls.h"
#include "health/health.h"
#include "camera/player_camera/player_camera.h"
#include "camera/player_camera/zoom_look_scale.h"
#include "console/spawn_table.h"
#include "game/scenes/compound_barrels.h"
#include "game/sniper/projectile.h"
#include "game/sniper/barrel_demo.h"
#include "game/sniper/explosion.h"
#include "game/sniper/explosion_barrel.h"

using namespace outpost;

namespace {

using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

struct SniperScenario : level_test::LevelSceneTest {
  SniperScenario() : LevelSceneTest("sniper") {}
  // The level with the sniper equipped, its soldiers standing still; returns one of them
  // stood `distance` metres ahead of the player's view.
  engine::GameObject* PlayWithSoldierAhead(float distance) {
    engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, kSniperGunNumber);
    DB::Mode_ID(0);
    DB::SetModeLocalLevel(0, 0);
    EXPECT_TRUE(w->LoadScene(LevelSceneForMode(0)));
    Frames(3);
    if (!GamePlay_UI_Manager::ins()) return nullptr;
    GamePlay_UI_Manager::ins()->StartQuest();
    Frames(30);
    engine::GameObject* soldier = nullptr;
    for (auto* g : w->FindGameObjectsWithTag("Enemy")) {
      if (auto* ai = g->GetComponent<EnemyAISwitch>()) ai->StandDown();
      if (auto* h = g->GetComponent<IHealth>(); h && h->IsAlive() && !soldier) soldier = g;
    }
    engine::GameObject* player = w->FindWithTag("Player");
    engine::Camera* cam = engine::Camera::main();
    if (!soldier || !player || !cam) return nullptr;
    engine::Vec3 fwd = cam->transform()->forward();
    fwd.y = 0;
    fwd = glm::normalize(fwd);
    const engine::Vec3 at = player->transform()->position() + fwd * distance;
    soldier->transform()->SetPosition({at.x, player->transform()->position().y, at.z});
    soldier->transform()->LookAt(player->transform()->position());
    Frames(1);
    return soldier;
  }
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) {
      engine::input::Update();
      w->Tick(dt);
    }
  }
};

TEST_F(SniperScenario, ABulletCameraShotKillsASoldierAndTimeComesBack) {
  engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, kSniperGunNumber);
  DB::Mode_ID(0);
  DB::SetModeLocalLevel(0, 0);
  ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
  Frames(3);
  ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
  GamePlay_UI_Manager::ins()->StartQuest();
  Frames(30);
  GameManager::ins()->Autoshoot = false;  // the rifle in hand keeps quiet; the sniper shoots
  for (auto* g : w->FindGameObjectsWithTag("Enemy"))
    if (auto* ai = g->GetComponent<EnemyAISwitch>()) ai->StandDown();

  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  GunController* gun = w->FindObjectOfType<GunController>();
  ASSERT_NE(gun, nullptr) << "the sniper equipped in the menu is in the player's hands";
  EXPECT_EQ(gun->fpsCam.get(), cam);
  auto* rack = w->FindObjectOfType<PlayerWeapons>(true);
  ASSERT_NE(rack, nullptr);
  EXPECT_FALSE(rack->gameObject()->activeInHierarchy()) << "the other guns are put away";
  auto* view = w->FindObjectOfType<WeaponSniperSightHandler>();
  ASSERT_NE(view, nullptr);

  engine::GameObject* soldier = nullptr;
  for (auto* g : w->FindGameObjectsWithTag("Enemy"))
    if (auto* h = g->GetComponent<IHealth>(); h && h->IsAlive()) soldier = g;
  ASSERT_NE(soldier, nullptr);
  engine::GameObject* player = w->FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  engine::Vec3 fwd = cam->transform()->forward();
  fwd.y = 0;
  fwd = glm::normalize(fwd);
  const engine::Vec3 at = player->transform()->position() + fwd * 15.f;
  soldier->transform()->SetPosition({at.x, player->transform()->position().y, at.z});
  soldier->transform()->LookAt(player->transform()->position());
  Frames(3);
  auto* health = soldier->GetComponent<IHealth>();
  const int killsBefore = GameManager::ins()->currentLevel->killCount;

  // Scope in through the zoom button, as a thumb would: the sight picture comes up.
  namespace touch = engine::input::touch;
  touch::TouchControls::PressButton("Zoom", 7);
  Frames(1);
  touch::TouchControls::ReleaseButton("Zoom", 7);
  Frames(45);
  EXPECT_TRUE(gun->isScope);
  EXPECT_TRUE(gun->scopeOverlayShown());
  EXPECT_TRUE(view->overlay->activeSelf()) << "the reticle and the zoom dial are drawn";
  EXPECT_LT(cam->fieldOfView(), gun->maxFOV);

  cam->transform()->LookAt(soldier->transform()->position() + engine::Vec3(0, 1.2f, 0));
  gun->Shoot();
  EXPECT_FALSE(gun->isScope) << "the bullet camera takes the view out of the scope";
  ASSERT_TRUE(gun->hitSomething);
  Bullet* bullet = gun->bulletInFlight();
  ASSERT_NE(bullet, nullptr) << "the shot is handed to the bullet camera";
  engine::Ref<Bullet> alive(bullet);
  EXPECT_FALSE(cam->enabled()) << "the bullet's own camera draws the flight";
  EXPECT_LT(w->time().timeScale, 0.01f);
  EXPECT_TRUE(health->IsAlive()) << "nothing lands before the bullet does";
  int frames = 0;
  while (alive && frames < 600) {
    Frames(1);
    ++frames;
  }
  EXPECT_FALSE(alive) << "the bullet reaches the soldier";
  Frames(10);
  EXPECT_FALSE(health->IsAlive());
  EXPECT_EQ(GameManager::ins()->currentLevel->killCount, killsBefore + 1);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1.f);
  EXPECT_TRUE(cam->enabled());
  EXPECT_FALSE(view->overlay->activeSelf());
  Frames(300);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1.f) << "no slow-motion step is left behind";
  touch::TouchControls::Reset();
}

// Auto-shoot on, as the level starts: the sniper fires by itself at the soldier under the
// crosshair, the view rides the bullet, the soldier falls and time runs at 1 again.
TEST_F(SniperScenario, AutoShootFiresTheSniperAtASoldierUnderTheCrosshair) {
  engine::GameObject* soldier = PlayWithSoldierAhead(20.f);
  ASSERT_NE(soldier, nullptr);
  ASSERT_TRUE(GameManager::ins()->Autoshoot);
  GunController* gun = w->FindObjectOfType<GunController>();
  ASSERT_NE(gun, nullptr);
  auto* health = soldier->GetComponent<IHealth>();
  bool rode = false;
  int frames = 0;
  while (health->IsAlive() && frames < 900) {
    Frames(1);
    rode = rode || gun->bulletInFlight() != nullptr;
    ++frames;
  }
  EXPECT_FALSE(health->IsAlive());
  EXPECT_TRUE(rode) << "the kill came through the bullet camera";
  Frames(30);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1.f);
  EXPECT_TRUE(gun->camerasShown());
  EXPECT_EQ(gun->shotsFired(), 1) << "one round, one soldier";
}

// Through the scope a drag turns the view by as much of the magnified picture as it does
// of the plain one, also as the dial narrows the view further; out of the scope the look
// speed is the settings' again. The player drags the real look input all along.
TEST_F(SniperScenario, TheLookSlowsWithTheScopesZoomAndComesBackOutOfIt) {
  engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, kSniperGunNumber);
  DB::Mode_ID(0);
  DB::SetModeLocalLevel(0, 0);
  ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
  Frames(3);
  ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
  GamePlay_UI_Manager::ins()->StartQuest();
  GameManager::ins()->Autoshoot = false;
  for (auto* g : w->FindGameObjectsWithTag("Enemy"))
    if (auto* ai = g->GetComponent<EnemyAISwitch>()) ai->StandDown();
  Frames(30);
  GunController* gun = w->FindObjectOfType<GunController>();
  ASSERT_NE(gun, nullptr);
  using VarnelFPSRuntime::SystemModules::CameraSystems::FirstPersonCamera;
  using VarnelFPSRuntime::SystemModules::CameraSystems::ZoomLookScale;
  auto* look = w->FindWithTag("Player")->GetComponentInChildren<FirstPersonCamera>();
  ASSERT_NE(look, nullptr);
  engine::Camera* cam = gun->fpsCam.get();
  ASSERT_NE(cam, nullptr);
  // How far the view turns in a few frames of one steady sideways drag.
  auto yaw = [&] {
    const engine::Vec3 f = cam->transform()->forward();
    return std::atan2(f.x, f.z) * 57.2957795f;
  };
  auto turn = [&] {
    const float before = yaw();
    for (int i = 0; i < 10; ++i) {
      engine::input::Script::MouseDelta({40, 0});
      Frames(1);
    }
    Frames(20);
    return std::fabs(engine::math::DeltaAngle(before, yaw()));
  };
  EXPECT_FLOAT_EQ(look->lookScale, 1.f);
  const float plain = turn();
  ASSERT_GT(plain, 1.f) << "the drag turns the view";

  gun->PressScope();
  Frames(45);
  ASSERT_TRUE(gun->scopeOverlayShown());
  struct Step {
    float dialDrag;  // wheel steps on the zoom dial before measuring
  } steps[] = {{0}, {-6}, {-20}};
  auto* dial = w->FindObjectOfType<RadialScope>();
  ASSERT_NE(dial, nullptr);
  for (const Step& st : steps) {
    for (int i = 0; i < static_cast<int>(std::fabs(st.dialDrag)); ++i) dial->Drag(st.dialDrag);
    Frames(2);
    const float want = ZoomLookScale(cam->fieldOfView(), gun->maxFOV);
    EXPECT_LT(want, 1.f);
    EXPECT_NEAR(look->lookScale, want, 1e-4f) << cam->fieldOfView();
    const float scoped = turn();
    EXPECT_NEAR(scoped, plain * want, plain * 0.1f + 0.05f) << "at a field of view of " << cam->fieldOfView();
  }

  gun->PressScope();
  Frames(10);
  EXPECT_FALSE(gun->isScope);
  EXPECT_FLOAT_EQ(look->lookScale, 1.f);
  EXPECT_NEAR(turn(), plain, plain * 0.1f);
}

// On a phone the zoom dial is turned with a finger: a drag down on the dial, through the
// level's own UI, turns it towards its narrow end and the view zooms in; a drag up turns
// it back. The look does not turn meanwhile.
TEST_F(SniperScenario, AFingerOnTheDialTurnsTheZoom) {
  engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, kSniperGunNumber);
  DB::Mode_ID(0);
  DB::SetModeLocalLevel(0, 0);
  ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
  Frames(3);
  ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
  GamePlay_UI_Manager::ins()->StartQuest();
  GameManager::ins()->Autoshoot = false;
  Frames(30);
  GunController* gun = w->FindObjectOfType<GunController>();
  ASSERT_NE(gun, nullptr);
  gun->PressScope();
  Frames(45);
  ASSERT_TRUE(gun->scopeOverlayShown());
  auto* dial = w->FindObjectOfType<RadialScope>();
  ASSERT_NE(dial, nullptr);
  auto* ring = dial->dialFace->parent()->GetComponent<engine::ui::RectTransform>();
  ASSERT_NE(ring, nullptr);
  const engine::ui::Rect r = ring->screenRect();
  const engine::Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  engine::Camera* cam = gun->fpsCam.get();
  const float wideFov = cam->fieldOfView();
  const engine::Vec3 lookBefore = cam->transform()->forward();
  using engine::ui::EventSystem;
  using engine::ui::PointerPhase;
  auto drag = [&](float dy, int moves) {
    engine::Vec2 p = c;
    EventSystem::InjectPointer(3, p, PointerPhase::Down);
    Frames(1);
    for (int i = 0; i < moves; ++i) {
      p.y += dy;
      EventSystem::InjectPointer(3, p, PointerPhase::Move);
      Frames(1);
    }
    EventSystem::InjectPointer(3, p, PointerPhase::Up);
    Frames(2);
  };
  drag(-6, 12);
  EXPECT_LT(dial->dial.angle, dial->dial.zMax) << "turned towards the narrow end";
  EXPECT_LT(cam->fieldOfView(), wideFov - 1.f) << "the view zooms in";
  EXPECT_GT(dial->ticks(), 0);
  const float narrowFov = cam->fieldOfView();
  drag(6, 4);
  EXPECT_GT(cam->fieldOfView(), narrowFov) << "and back out";
  EXPECT_GT(engine::math::Dot(cam->transform()->forward(), lookBefore), 0.9999f) << "the finger on the dial is no look drag";
}

// The compound's barrel: a soldier stands beside it, the sniper puts rounds into the
// drum; the fifth leaves it standing, the sixth blows it up and the blast kills the
// soldier, counted as a kill; the barrel is gone from the shot's path afterwards.
TEST_F(SniperScenario, ShootingABarrelKillsTheSoldierBesideItAndCountsTheKill) {
  engine::GameObject* soldier = PlayWithSoldierAhead(20.f);
  ASSERT_NE(soldier, nullptr);
  GameManager::ins()->Autoshoot = false;
  GunController* gun = w->FindObjectOfType<GunController>();
  ASSERT_NE(gun, nullptr);
  gun->mag.magSize = gun->mag.currentAmo = 10;  // no reload halfway
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);

  // The barrel the compound places most nearly ahead of the view.
  ExplosionBarrel* barrel = nullptr;
  float bestDot = -2;
  for (ExplosionBarrel* b : w->FindObjectsOfType<ExplosionBarrel>()) {
    const engine::Vec3 to = glm::normalize(b->transform()->position() - cam->transform()->position());
    if (const float d = glm::dot(to, cam->transform()->forward()); d > bestDot) {
      bestDot = d;
      barrel = b;
    }
  }
  ASSERT_NE(barrel, nullptr) << "the compound has its explosive barrels";
  EXPECT_EQ(w->FindObjectsOfType<ExplosionBarrel>().size(), CompoundBarrelSpots().size());
  engine::Ref<engine::GameObject> barrelGo(barrel->gameObject());
  const engine::Vec3 drum = barrel->transform()->position();
  // Beside it, on the far side from the player, so the rounds reach the drum.
  engine::Vec3 side = glm::cross(glm::normalize(drum - cam->transform()->position()), engine::Vec3(0, 1, 0));
  side.y = 0;
  const engine::Vec3 stand = drum + glm::normalize(side) * 1.3f;
  soldier->transform()->SetPosition({stand.x, soldier->transform()->position().y, stand.z});
  Frames(3);
  auto* health = soldier->GetComponent<IHealth>();
  ASSERT_TRUE(health->IsAlive());
  const int killsBefore = GameManager::ins()->currentLevel->killCount;

  for (int shot = 1; shot <= 6; ++shot) {
    cam->transform()->LookAt(drum);
    gun->Shoot();
    ASSERT_TRUE(gun->hitSomething);
    EXPECT_EQ(gun->bulletInFlight(), nullptr) << "a barrel is not followed by the bullet camera";
    Frames(2);
    EXPECT_EQ(barrel->counter, shot);
    EXPECT_EQ(barrel->exploded, shot == 6) << "shot " << shot;
    if (shot < 6) EXPECT_TRUE(health->IsAlive()) << "shot " << shot;
  }
  Frames(5);
  EXPECT_FALSE(health->IsAlive()) << "the blast kills the soldier beside the barrel";
  EXPECT_EQ(GameManager::ins()->currentLevel->killCount, killsBefore + 1) << "and the kill counts";
  EXPECT_EQ(w->FindObjectsOfType<Explosion>().size(), 1u);
  // A seventh round meets no barrel: it is out of the way of shots at once, gone a second later.
  cam->transform()->LookAt(drum);
  gun->Shoot();
  Frames(1);
  EXPECT_EQ(barrel->counter, 6);
  Frames(70);
  EXPECT_FALSE(barrelGo);
  EXPECT_EQ(GameManager::ins()->currentLevel->killCount, killsBefore + 1);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1.f);
}

// The console's seeker, fired the way the player looks with a soldier off to one side
// of the view: it turns onto him, its blast kills him and the kill counts.
TEST_F(SniperScenario, AConsoleSeekerTurnsOntoASoldierAndItsBlastKillsHim) {
  engine::GameObject* soldier = PlayWithSoldierAhead(18.f);
  ASSERT_NE(soldier, nullptr);
  GameManager::ins()->Autoshoot = false;
  engine::Camera* cam = engine::Camera::main();
  engine::Transform* view = cam->transform();
  // Five metres to the side of where the view looks.
  engine::Vec3 right = view->right();
  right.y = 0;
  soldier->transform()->SetPosition(soldier->transform()->position() + glm::normalize(right) * 5.f);
  Frames(2);
  auto* health = soldier->GetComponent<IHealth>();
  const int killsBefore = GameManager::ins()->currentLevel->killCount;
  namespace cl = VarnelFPSRuntime::CoreModules::CommandLine;
  const cl::SpawnTable::ObjectFactory* seeker = cl::SpawnTable::FindObject("seeker");
  ASSERT_NE(seeker, nullptr);
  engine::Vec3 level = view->forward();
  level.y = 0;
  const engine::Quat aim = engine::math::LookRotation(glm::normalize(level));
  engine::GameObject* rocket = (*seeker)(view->position() + aim * engine::Vec3(0, -0.3f, 1.25f), aim);
  ASSERT_NE(rocket, nullptr);
  ASSERT_NE(rocket->GetComponent<Projectile>(), nullptr);
  engine::Ref<engine::GameObject> flying(rocket);
  float turned = 0;
  for (int i = 0; i < 600 && flying; ++i) {
    Frames(1);
    if (i == 20 && flying) turned = glm::dot(flying->transform()->forward(), glm::normalize(right));
  }
  EXPECT_GT(turned, 0.05f) << "it turns towards the soldier";
  EXPECT_FALSE(flying) << "it struck something";
  Frames(5);
  EXPECT_FALSE(health->IsAlive());
  EXPECT_EQ(GameManager::ins()->currentLevel->killCount, killsBefore + 1);
}

// The look-at run's barrel demo: a second into the mission the barrel in view goes up,
// and only that one.
TEST_F(SniperScenario, TheBarrelDemoBlowsUpTheBarrelInViewASecondIn) {
  engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, kSniperGunNumber);
  DB::Mode_ID(0);
  DB::SetModeLocalLevel(0, 0);
  ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
  Frames(3);
  ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
  GameManager::ins()->Autoshoot = false;  // nothing but the demo goes off
  GamePlay_UI_Manager::ins()->StartQuest();
  auto* demo = w->CreateGameObject("Demo")->AddComponent<BarrelDemo>();
  Frames(30);
  EXPECT_FALSE(demo->fired());
  Frames(40);
  EXPECT_TRUE(demo->fired());
  int blown = 0;
  for (ExplosionBarrel* b : w->FindObjectsOfType<ExplosionBarrel>()) blown += b->exploded;
  EXPECT_EQ(blown, 1);
  EXPECT_EQ(w->FindObjectsOfType<Explosion>().size(), 1u);
}

}  // namespace
