// Plays the real level scene headless against the compound's soldiers: they patrol,
// notice the player, close in and shoot; the player fights back with the rig's own gun
// (or stands unarmed and falls); a dead soldier stands still until it is removed, and
// every soldier holds its fire once the level is over.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/awareness/ai_take_cover_behaviour.h"
#include "ai/behaviours/ai_ray_shooting_behaviour.h"
#include "ai/behaviours/ai_shooting_behaviour.h"
#include "ai/vision/field_of_view.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "ai/controller/nav_mesh_ai_controller.h"
#include "engine/base/mathx.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/guns/enemy_gun_effects.h"
#include "game/guns/gun_effects.h"
#include "game/guns/guns.h"
#include "game/guns/weapon_inventory.h"
#include "game/guns/surfaces.h"
#include "engine/render/particle_system.h"
#include "game/level/damage_vignette.h"
#include "game/level/enemy_ai_switch.h"
#include "engine/ui/image.h"
#include "camera/shake/camera_shaker.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/instantiate_enemies.h"
#include "game/level/level.h"
#include "game/player_rig/player_rig.h"
#include "game/progress/db.h"
#include "game/scenes/compound_map.h"
#include "game/scenes/enemy_soldier.h"
#include "game/scenes/scenes.h"
#include "health/character/fp_health.h"
#include "health/health.h"
#include "tests/support/level/level_scene_fixture.h"
#include "tests/support/stepping.h"

using namespace outpost;
using VarnelFPSRuntime::AIModules::NavMeshAIController;
using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

namespace {

constexpr float kDt = 1.f / 60.f;

struct EnemyFight : level_test::LevelSceneTest {
  EnemyFight() : LevelSceneTest("enemy-fight") {}

  engine::GameObject* rig = nullptr;
  PlayerRigParts parts;

  // The mode's own map unless `scene` names another (the mode still sets the soldiers).
  void Load(int mode, int level, const char* scene = nullptr) {
    DB::Mode_ID(mode);
    DB::SetModeLocalLevel(mode, level);
    ASSERT_TRUE(w->LoadScene(scene ? scene : outpost::LevelSceneForMode(mode)));
    testing_support::TickFrames(*w, 3, kDt);
    ASSERT_NE(GameManager::ins(), nullptr);
    ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
    rig = w->FindWithTag("Player");
    ASSERT_NE(rig, nullptr);
    parts = FindPlayerRigParts(rig);
    ASSERT_NE(parts.health, nullptr);
  }
  void Start() {
    GamePlay_UI_Manager::ins()->StartQuest();
    testing_support::TickFrames(*w, 2, kDt);
  }
  static bool Alive(engine::GameObject* g) {
    auto* h = g->GetComponent<IHealth>();
    return h && h->IsAlive();
  }
  std::vector<engine::GameObject*> Enemies(bool aliveOnly = true) {
    std::vector<engine::GameObject*> out;
    for (auto* g : w->FindGameObjectsWithTag("Enemy"))
      if (g->GetComponent<NavMeshAIController>() && (!aliveOnly || Alive(g))) out.push_back(g);
    return out;
  }
  static std::string State(engine::GameObject* g) {
    auto* c = g->GetComponent<NavMeshAIController>();
    return c ? c->GetActiveBehaviour() : std::string();
  }
  static EnemyGunEffects* Gun(engine::GameObject* g) { return g->GetComponentInChildren<EnemyGunEffects>(true); }
  int ShotsFired() {
    int n = 0;
    for (auto* g : Enemies(false))
      if (auto* fx = Gun(g)) n += fx->flashes();
    return n;
  }
  // Turns the player to face `target`, as a player would bring the crosshair onto it.
  void Face(engine::GameObject* target) {
    const engine::Vec3 d = target->transform()->position() - rig->transform()->position();
    if (d.x * d.x + d.z * d.z < 1e-4f) return;
    rig->transform()->SetRotation(engine::math::Euler(0, engine::math::Rad2Deg(std::atan2(d.x, d.z)), 0));
  }
  // Frames until `done` holds; false when `seconds` of game time ran out first.
  bool RunUntil(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
    for (int f = 0; f < testing_support::FramesIn(seconds, kDt); ++f) {
      if (done()) return true;
      if (each) each();
      w->Tick(kDt);
    }
    return done();
  }
  engine::GameObject* Firing() {
    for (auto* e : Enemies())
      if (State(e) == enemy_states::kShoot && Gun(e) && Gun(e)->flashes() > 0) return e;
    return nullptr;
  }
  // Keeps the crosshair on the nearest soldier that has the player in sight.
  void AimAtNearestFighter() {
    engine::GameObject* best = nullptr;
    float bestD = 1e9f;
    for (auto* e : Enemies()) {
      const std::string st = State(e);
      if (st != enemy_states::kShoot && st != enemy_states::kFollow) continue;
      const float d = engine::math::Distance(e->transform()->position(), rig->transform()->position());
      if (d < bestD) {
        bestD = d;
        best = e;
      }
    }
    if (best) Face(best);
  }

  // ---- soldiers placed by hand ----
  // Leaves the compound to the soldiers a test places: the mission's own are taken
  // away (not killed, so nothing counts or is heard) and none come in their place.
  void ClearTheField() {
    for (auto* spawner : w->FindObjectsOfType<InstantiateEnemies>(true)) spawner->SetEnabled(false);
    for (auto* e : Enemies(false)) engine::Destroy(e);
    w->Tick(kDt);
    ASSERT_TRUE(Enemies(false).empty());
  }
  // A soldier of the current mode at `at`, facing `yaw`, on `route` (empty: on guard).
  engine::GameObject* Place(engine::Vec3 at, float yaw, std::vector<engine::Vec3> route = {}, float health = 100) {
    EnemySetup s;
    s.position = at;
    s.yawDegrees = yaw;
    s.route = std::move(route);
    s.tuning = CurrentEnemyTuning();
    s.health = health;
    return BuildEnemyTemplate(s);
  }
  // The yaw that turns a body at `from` to look at `to`.
  static float YawTo(engine::Vec3 from, engine::Vec3 to) {
    return engine::math::Rad2Deg(std::atan2(to.x - from.x, to.z - from.z));
  }
  // Degrees between where `g` faces and the way to `p`, on the ground.
  static float AngleTo(engine::GameObject* g, engine::Vec3 p) {
    const engine::Vec3 f = g->transform()->forward();
    engine::Vec3 to = p - g->transform()->position();
    to.y = 0;
    return engine::math::Angle(engine::Vec3(f.x, 0, f.z), to);
  }
  static float Flat(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
  engine::Vec3 PlayerAt() const { return rig->transform()->position(); }
  static bool SeesAnyone(engine::GameObject* g) {
    auto* v = g->GetComponent<VarnelFPSRuntime::AIModules::Vision::FieldOfView>();
    return v && !v->GetVisibleTargets().empty();
  }
  VarnelFPSRuntime::WeaponModules::WeaponShootingSystem* PlayerGun() {
    auto* rack = rig->GetComponentInChildren<PlayerWeapons>();
    return rack ? rack->CurrentShooter() : nullptr;
  }
  int PlayerShots() {
    auto* rack = rig->GetComponentInChildren<PlayerWeapons>();
    auto* fx = rack && rack->CurrentGun() ? rack->CurrentGun()->GetComponent<GunEffects>() : nullptr;
    return fx ? fx->flashes() : 0;
  }
  // Pulls the player's trigger until one shot has gone, then lets go.
  void FireOnce() {
    const int before = PlayerShots();
    PlayerGun()->SetTrigger(true);
    for (int f = 0; f < 30 && PlayerShots() == before; ++f) w->Tick(kDt);
    PlayerGun()->SetTrigger(false);
    ASSERT_GT(PlayerShots(), before) << "the player's gun fired";
  }
  // Whether the map stands between the player's eye and `p`.
  bool HiddenFromPlayer(engine::Vec3 p) {
    const engine::Vec3 eye = parts.mainCamera->transform()->position();
    const engine::Vec3 d = p - eye;
    const float len = glm::length(d);
    engine::RaycastHit hit;
    return engine::Physics::Raycast(eye, d / len, &hit, len - 0.05f, engine::Layers::Bit(0));
  }
};

// The soldiers walk their beat, one notices the player standing in the open, closes in
// and fires; the player's health falls. Then the player turns on them with auto-shoot
// and wins the mission.
TEST_F(EnemyFight, SoldiersPatrolNoticeAndShootAndThePlayersGunWinsTheMission) {
  Load(0, 0);
  GameManager::ins()->Autoshoot = false;  // first the player only watches
  Start();
  auto* ui = GamePlay_UI_Manager::ins();
  const float full = parts.health->GetHealth();
  std::map<engine::GameObject*, engine::Vec3> startedAt;
  for (auto* e : Enemies()) startedAt[e] = e->transform()->position();
  ASSERT_EQ(startedAt.size(), static_cast<size_t>(InstantiateEnemies::kPopulation)) << "the mission spawner's first wave";
  std::set<std::string> states;
  // A soldier that has fired may already be in cover reloading when its round lands:
  // what counts is that soldiers fired and the player was hit.
  const bool shot = RunUntil(30.f, [&] { return ShotsFired() > 0 && parts.health->GetHealth() < full; }, [&] {
    for (auto* e : Enemies()) states.insert(State(e));
  });
  ASSERT_TRUE(shot) << "a soldier found the player and hit";
  // The hit kicks the view and tints the screen's edge red for a moment.
  EXPECT_FALSE(parts.shaker->activeShakes.empty());
  auto* vignette = w->FindObjectOfType<DamageVignette>();
  ASSERT_NE(vignette, nullptr);
  ASSERT_NE(vignette->image.get(), nullptr);
  EXPECT_TRUE(vignette->image->gameObject()->activeInHierarchy());
  EXPECT_GT(vignette->image->color.a, 0.2f);
  EXPECT_TRUE(states.count(enemy_states::kPatrol)) << "they were on patrol before";
  EXPECT_TRUE(states.count(enemy_states::kFollow) || states.count(enemy_states::kShoot));
  int walked = 0;
  for (auto& [e, at] : startedAt) walked += engine::math::Distance(e->transform()->position(), at) > 1.f ? 1 : 0;
  EXPECT_GE(walked, 1) << "a patrol walks";
  EXPECT_TRUE(parts.health->IsAlive());

  GameManager::ins()->Autoshoot = true;
  const bool won = RunUntil(40.f, [&] { return ui->levelEnded; }, [&] { AimAtNearestFighter(); });
  ASSERT_TRUE(won);
  EXPECT_TRUE(ui->levelWon);
  EXPECT_EQ(GameManager::ins()->currentLevel->killCount, 3) << "each kill counted once";
  EXPECT_TRUE(parts.health->IsAlive());
}

// On every map, every mission's spawner puts its first wave on open ground well away
// from the mission's start, each soldier on the mission's beat, and replaces a counted kill.
TEST_F(EnemyFight, EachMissionsSpawnerPutsItsSoldiersAwayFromTheStartAndReplacesTheFallen) {
  for (int mode = 0; mode < 3 && !HasFailure(); ++mode) {
    const auto& starts = MapOfMode(mode).starts;
    // The missions the stored progress reaches (the last one is only played by tests).
    for (int mission = 0; mission + 1 < static_cast<int>(starts.size()); ++mission) {
      SCOPED_TRACE(std::string(LevelSceneForMode(mode)) + " mission " + std::to_string(mission + 1));
      Load(mode, mission);
      ASSERT_EQ(GameManager::ins()->PlayedLevelNumber(), mission + 1);
      Start();
      const engine::Vec3 start = starts[static_cast<size_t>(mission)].position;
      auto enemies = Enemies();
      ASSERT_EQ(static_cast<int>(enemies.size()), InstantiateEnemies::kPopulation);
      for (auto* e : enemies) {
        const engine::Vec3 p = e->transform()->position();
        EXPECT_GE(std::hypot(p.x - start.x, p.z - start.z), kSpawnDistance) << p.x << "," << p.z;
        EXPECT_LT(std::fabs(p.y), 0.3f) << "on the ground, not a roof or a crate: " << p.x << "," << p.z;
        EXPECT_NE(e->transform()->parent(), nullptr);
        EXPECT_NE(e->GetComponentInParent<InstantiateEnemies>(), nullptr) << "made by the mission's spawner";
      }
      enemies.front()->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IDamageable>()->TakeDamage(1000);
      testing_support::TickFrames(*w, 2, kDt);
      EXPECT_EQ(GameManager::ins()->currentLevel->killCount, 1);
      EXPECT_EQ(static_cast<int>(Enemies().size()), InstantiateEnemies::kPopulation) << "the fallen one is replaced";
      if (HasFailure()) break;
    }
  }
}

// The edge of the screen turns red with a hit, more for a heavy one, and clears within
// a second; healing and hits of nothing leave it clear.
TEST_F(EnemyFight, AHitTintsTheScreenEdgeRedBriefly) {
  Load(0, 0);
  Start();
  for (auto* e : Enemies()) e->GetComponent<EnemyAISwitch>()->StandDown();  // only the test hits
  auto* vignette = w->FindObjectOfType<DamageVignette>();
  ASSERT_NE(vignette, nullptr);
  engine::GameObject* edge = vignette->image->gameObject();
  struct Case {
    float damage;
    bool shows;
  };
  const Case cases[] = {{0.f, false}, {-5.f, false}, {3.f, true}, {25.f, true}};
  float lastAlpha = 0;
  for (const Case& c : cases) {
    parts.health->TakeDamage(c.damage);
    w->Tick(kDt);
    EXPECT_EQ(edge->activeSelf(), c.shows) << c.damage;
    if (c.shows) {
      EXPECT_GT(vignette->image->color.a, lastAlpha) << "a heavier hit shows more red: " << c.damage;
      lastAlpha = vignette->image->color.a;
    }
    testing_support::TickSeconds(*w, 1.f, kDt);
    EXPECT_FALSE(edge->activeSelf()) << "cleared after a second: " << c.damage;
  }
}

// Unarmed and still, the player is shot down: the level fails and pays nothing.
TEST_F(EnemyFight, AnUnarmedPlayerStandingStillIsShotDownAndPaidNothing) {
  Load(2, 0);
  const int coins = DB::Coins();
  engine::GameObject* guns = rig->GetComponentInChildren<PlayerWeapons>()->gameObject();
  guns->SetActive(false);
  Start();
  auto* ui = GamePlay_UI_Manager::ins();
  int hits = 0;
  parts.health->OnTakeDamageCallback.Add([&](float) { ++hits; });
  // Rounds that hit the player raise no impact puff at his own body, a hand's breadth
  // from the camera, where it would white out the view.
  float nearestPuff = 1e9f;
  auto watchPuffs = [&] {
    const ImpactEffects* fx = ImpactEffects::Ensure();
    if (!fx) return;
    const engine::Vec3 chest = rig->transform()->position() + engine::Vec3(0, 1.2f, 0);
    for (Surface surface : kShootableSurfaces)
      if (const engine::ParticleSystem* ps = fx->EmitterFor(surface))
        for (const auto& p : ps->particles()) nearestPuff = std::min(nearestPuff, glm::length(p.position - chest));
  };
  ASSERT_TRUE(RunUntil(30.f, [&] {
    watchPuffs();
    return !parts.health->IsAlive();
  })) << "the soldiers kill a player who does not fight";
  EXPECT_GT(hits, 3);
  EXPECT_GT(nearestPuff, 1.f);
  EXPECT_TRUE(ui->levelEnded);
  EXPECT_FALSE(ui->levelWon);
  testing_support::TickSeconds(*w, 4.f, kDt);
  EXPECT_TRUE(ui->levelFailCanvas->activeSelf());
  EXPECT_FALSE(ui->levelWinCanvas->activeSelf());
  EXPECT_EQ(DB::Coins(), coins) << "a failed level pays nothing";
  EXPECT_EQ(DB::LevelID_Global_Mode3(), 0);
}

// A soldier killed while firing stands where it fell: no step, no turn, no shot until
// it is removed. When the level ends the rest hold their fire.
TEST_F(EnemyFight, TheDeadStayStillAndEveryoneStopsShootingWhenTheLevelEnds) {
  // The compound's first mission, where a soldier is soon in the player's face.
  Load(1, 0, kCompoundScene);
  GameManager::ins()->Autoshoot = false;
  Start();
  ASSERT_TRUE(RunUntil(12.f, [&] { return Firing() != nullptr; }));
  engine::GameObject* shooter = Firing();
  engine::Ref<engine::GameObject> corpse(shooter);
  EnemyGunEffects* gun = Gun(shooter);
  const int shots = gun->flashes();
  shooter->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IDamageable>()->TakeDamage(1000);
  const engine::Vec3 at = shooter->transform()->position();
  const engine::Quat facing = shooter->transform()->rotation();
  // Nearly the 2 s before removal, frame by frame.
  for (int f = 0; f < testing_support::FramesIn(1.9f, kDt); ++f) {
    w->Tick(kDt);
    ASSERT_TRUE(corpse) << "removed early, at frame " << f;
    EXPECT_LT(engine::math::Distance(shooter->transform()->position(), at), 0.01f) << "frame " << f;
    EXPECT_GT(std::fabs(glm::dot(shooter->transform()->rotation(), facing)), 0.99999f) << "frame " << f;
    EXPECT_EQ(gun->flashes(), shots) << "frame " << f;
    if (HasFailure()) break;
  }
  testing_support::TickSeconds(*w, 0.3f, kDt);
  EXPECT_FALSE(corpse) << "the corpse is removed after 2 s";

  // The level ends (the player falls); nobody fires after that.
  auto* ui = GamePlay_UI_Manager::ins();
  ASSERT_TRUE(RunUntil(12.f, [&] { return Firing() != nullptr; })) << "another soldier takes up the fight";
  parts.health->TakeDamage(1000);
  ASSERT_TRUE(ui->levelEnded);
  // Followed through handles: the spawner clears the level's enemies shortly after.
  struct Standing {
    engine::Ref<engine::GameObject> enemy;
    engine::Ref<EnemyGunEffects> gun;
    engine::Vec3 at;
    int shots;
  };
  std::vector<Standing> standing;
  for (auto* e : Enemies()) standing.push_back({engine::Ref<engine::GameObject>(e), engine::Ref<EnemyGunEffects>(Gun(e)),
                                                e->transform()->position(), Gun(e) ? Gun(e)->flashes() : 0});
  ASSERT_FALSE(standing.empty());
  for (auto& s : standing) EXPECT_TRUE(s.enemy->GetComponent<EnemyAISwitch>()->IsStoodDown());
  for (int f = 0; f < testing_support::FramesIn(3.f, kDt); ++f) {
    w->Tick(kDt);
    for (auto& s : standing) {
      if (!s.enemy) continue;
      EXPECT_LT(engine::math::Distance(s.enemy->transform()->position(), s.at), 0.05f) << "they stand down where they are";
      if (auto* g = s.gun.get()) EXPECT_EQ(g->flashes(), s.shots) << "frame " << f;
    }
    if (HasFailure()) break;
  }
  for (auto& s : standing) EXPECT_FALSE(s.enemy) << "cleared from the level after its end";
}

// ------------------------------------------------------------------ ears and cover

// A friend falls within earshot of a soldier that faces away and cannot see the
// player: it turns and goes to where he fell. Farther than a death carries, it keeps
// to its post.
TEST_F(EnemyFight, ASoldierGoesToWhereAFriendFellWithinEarshot) {
  struct Case {
    const char* name;
    engine::Vec3 listener;
    bool comes;
  };
  const engine::Vec3 friendAt{-14, 0.1f, 4};
  const Case cases[] = {
      {"8 m away", {-6, 0.1f, 4}, true},
      {"19 m away", {5, 0.1f, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(0, 0);
    Start();
    ClearTheField();
    engine::GameObject* fallen = Place(friendAt, 0);
    engine::GameObject* listener = Place(c.listener, YawTo(friendAt, c.listener));  // back to the friend
    testing_support::TickSeconds(*w, 1.f, kDt);
    ASSERT_FALSE(SeesAnyone(listener));
    ASSERT_GT(AngleTo(listener, friendAt), 110.f) << "facing away";
    fallen->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IDamageable>()->TakeDamage(1000);
    ASSERT_FALSE(Alive(fallen));
    float nearest = 1e9f, bestFacing = 180.f;
    std::set<std::string> states;
    RunUntil(10.f, [&] { return false; }, [&] {
      states.insert(State(listener));
      nearest = std::min(nearest, Flat(listener->transform()->position(), friendAt));
      bestFacing = std::min(bestFacing, AngleTo(listener, friendAt));
    });
    if (c.comes) {
      EXPECT_TRUE(states.count(enemy_states::kSearch));
      EXPECT_LT(bestFacing, 15.f) << "it turned to where the friend fell";
      EXPECT_LT(nearest, 1.5f) << "and went there";
    } else {
      EXPECT_FALSE(states.count(enemy_states::kSearch));
      EXPECT_GT(nearest, 15.f);
      EXPECT_GT(bestFacing, 110.f) << "it never looked round";
    }
  }
}

// The player fires one round at a crate. A patrolling soldier 30 m away, who cannot
// see him, comes to search where the shot was; one 40 m away does not hear it.
TEST_F(EnemyFight, APlayersShotBringsSoldiersWithinEarshotToSearch) {
  struct Case {
    const char* name;
    engine::Vec3 at;
    bool comes;
  };
  const Case cases[] = {
      {"30 m away", {-18, 0.1f, -2.5f}, true},
      {"40 m away", {24, 0.1f, 6}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(0, 0);
    GameManager::ins()->Autoshoot = false;
    Start();
    ClearTheField();
    const engine::Vec3 shooter = PlayerAt();
    // A short beat across the line to the player, facing away from him.
    const engine::Vec3 away = glm::normalize(engine::Vec3(c.at.x - shooter.x, 0, c.at.z - shooter.z));
    const engine::Vec3 across{away.z, 0, -away.x};
    engine::GameObject* soldier = Place(c.at, YawTo(shooter, c.at), {c.at, c.at + across * 2.f});
    testing_support::TickSeconds(*w, 1.5f, kDt);
    ASSERT_EQ(State(soldier), enemy_states::kPatrol);
    ASSERT_FALSE(SeesAnyone(soldier));
    const float startDistance = Flat(soldier->transform()->position(), shooter);
    FireOnce();
    float nearest = startDistance;
    std::set<std::string> states;
    RunUntil(8.f, [&] { return false; }, [&] {
      states.insert(State(soldier));
      nearest = std::min(nearest, Flat(soldier->transform()->position(), shooter));
    });
    if (c.comes) {
      EXPECT_TRUE(states.count(enemy_states::kSearch));
      EXPECT_LT(nearest, startDistance - 8.f) << "it came over to look";
    } else {
      EXPECT_FALSE(states.count(enemy_states::kSearch)) << "it walked on";
      EXPECT_GT(nearest, 35.f);
    }
  }
}

// The player hits a soldier 40 m off, beyond where a shot carries, from behind: it
// turns to face where the shot came from. A shot that misses leaves it be.
TEST_F(EnemyFight, ASoldierHitFromBehindTurnsTowardsTheShooter) {
  struct Case {
    const char* name;
    float aimOff;  // degrees the player's aim is off the soldier
    bool hit;
  };
  const Case cases[] = {{"hit", 0.f, true}, {"missed", 6.f, false}};
  const engine::Vec3 at{-14, 0.1f, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(0, 0);
    GameManager::ins()->Autoshoot = false;
    Start();
    ClearTheField();
    const engine::Vec3 shooter = PlayerAt();
    engine::GameObject* soldier = Place(at, YawTo(shooter, at), {}, 300);
    testing_support::TickSeconds(*w, 1.f, kDt);
    auto* health = soldier->GetComponent<IHealth>();
    const float full = health->GetHealth();
    rig->transform()->SetRotation(engine::math::Euler(0, YawTo(shooter, at) + c.aimOff, 0));
    w->Tick(kDt);
    ASSERT_GT(AngleTo(soldier, shooter), 170.f) << "its back to the player";
    // The vest takes the first round whole: it is the next that hurts.
    for (int i = 0; i < 4 && health->GetHealth() == full; ++i) {
      FireOnce();
      testing_support::TickSeconds(*w, 0.2f, kDt);
    }
    ASSERT_EQ(health->GetHealth() < full, c.hit);
    ASSERT_TRUE(health->IsAlive());
    float bestFacing = 180.f;
    std::set<std::string> states;
    RunUntil(3.f, [&] { return false; }, [&] {
      states.insert(State(soldier));
      bestFacing = std::min(bestFacing, AngleTo(soldier, shooter));
    });
    if (c.hit) {
      EXPECT_TRUE(states.count(enemy_states::kSearch));
      EXPECT_LT(bestFacing, 15.f) << "it turned to face the shooter";
    } else {
      EXPECT_FALSE(states.count(enemy_states::kSearch));
      EXPECT_GT(bestFacing, 170.f) << "it never looked round";
    }
  }
}

// A soldier closing in takes its time before the first shot, but one that is shot while
// it closes in has plainly seen its attacker and answers at once: without that, a quick
// player downs every soldier of the first mode before any fires.
TEST_F(EnemyFight, ASoldierShotWhileClosingInFiresBackAtOnce) {
  struct Case {
    const char* name;
    bool shot;
  };
  const Case cases[] = {{"shot", true}, {"left alone", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(0, 0);
    GameManager::ins()->Autoshoot = false;
    Start();
    ClearTheField();
    const engine::Vec3 at{2, 0.1f, -14};
    engine::GameObject* soldier = Place(at, YawTo(at, PlayerAt()), {at, at + engine::Vec3(2, 0, 0)}, 300);
    ASSERT_TRUE(RunUntil(4.f, [&] { return State(soldier) == enemy_states::kFollow; })) << "it noticed the player";
    const float noticed = engine::Time::time();
    if (c.shot) {
      // Real rounds from the player's gun, so the hit lands inside a frame as in play.
      auto* health = soldier->GetComponent<IHealth>();
      const float full = health->GetHealth();
      for (int i = 0; i < 4 && health->GetHealth() == full; ++i) {
        Face(soldier);
        FireOnce();
      }
      ASSERT_LT(health->GetHealth(), full) << "the soldier was hit";
    }
    // Well inside the mode's reaction time since it noticed the player.
    const float answer = CurrentEnemyTuning().reactionTime * 0.75f;
    ASSERT_GT(answer, engine::Time::time() - noticed + 0.1f);
    const bool fired = RunUntil(answer - (engine::Time::time() - noticed), [&] { return Gun(soldier)->flashes() > 0; });
    EXPECT_EQ(fired, c.shot);
    EXPECT_TRUE(Alive(soldier));
  }
}

// In a fight, a soldier that is badly hurt or reloading gets out of the player's sight
// behind the map, stays a while and comes back out to shoot.
TEST_F(EnemyFight, AHurtOrReloadingSoldierTakesCoverAndComesBackOutToShoot) {
  struct Case {
    const char* name;
    bool hurt;
  };
  const Case cases[] = {{"hurt", true}, {"reloading", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(0, 0);
    GameManager::ins()->Autoshoot = false;
    Start();
    ClearTheField();
    const engine::Vec3 at{2, 0.1f, -14};
    engine::GameObject* soldier = Place(at, YawTo(at, PlayerAt()), {at, at + engine::Vec3(2, 0, 0)});
    auto* playerHealth = parts.health;
    const float full = playerHealth->GetHealth();
    auto keepPlayerUp = [&] { playerHealth->SetHealth(full); };
    ASSERT_TRUE(RunUntil(8.f, [&] { return Firing() == soldier; }, keepPlayerUp)) << "the fight is on";
    auto* ctrl = soldier->GetComponent<NavMeshAIController>();
    VarnelFPSRuntime::AIModules::BehaviourPtr b;
    ASSERT_TRUE(ctrl->TryGetBehaviour(enemy_states::kShoot, b));
    auto* gun = dynamic_cast<VarnelFPSRuntime::AIModules::Behaviour::AIShootingBehaviour*>(b.get());
    ASSERT_TRUE(ctrl->TryGetBehaviour(enemy_states::kTakeCover, b));
    auto* cover = dynamic_cast<VarnelFPSRuntime::AIModules::Behaviour::AITakeCoverBehaviour*>(b.get());
    if (c.hurt) soldier->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IDamageable>()->TakeDamage(60);
    else gun->currentBulletCount = 1;
    const engine::Vec3 from = soldier->transform()->position();
    ASSERT_TRUE(RunUntil(4.f, [&] { return State(soldier) == enemy_states::kTakeCover; }, keepPlayerUp));
    using CoverPhase = VarnelFPSRuntime::AIModules::Behaviour::AITakeCoverBehaviour::Phase;
    ASSERT_TRUE(RunUntil(8.f, [&] { return cover->GetPhase() == CoverPhase::Hiding; }, keepPlayerUp));
    const engine::Vec3 hid = soldier->transform()->position();
    EXPECT_GT(Flat(from, hid), 1.f) << "it moved";
    // Hidden whole from the player's eye: the head and the middle.
    EXPECT_TRUE(HiddenFromPlayer(hid + engine::Vec3(0, 1.6f, 0)));
    EXPECT_TRUE(HiddenFromPlayer(hid + engine::Vec3(0, 1.0f, 0)));
    const int shots = Gun(soldier)->flashes();
    ASSERT_TRUE(RunUntil(8.f, [&] { return State(soldier) == enemy_states::kShoot; }, keepPlayerUp));
    EXPECT_GT(gun->currentBulletCount, gun->bulletCount / 2) << "it comes out with its magazine filled";
    EXPECT_TRUE(RunUntil(10.f, [&] { return Gun(soldier)->flashes() > shots; }, keepPlayerUp)) << "it shoots again";
  }
}

}  // namespace

#include "game/scenes/aid_kits.h"
#include "health/character/aid_kit.h"

namespace {

// The compound's first-aid kits: walking onto one at full health leaves it lying for
// later; hurt and still standing on it, the player takes it and gets health back.
TEST_F(EnemyFight, AnAidKitHealsAHurtPlayerAndWaitsForOneAtFullHealth) {
  Load(0, 0);
  Start();
  for (auto* e : Enemies()) e->SetActive(false);  // nobody shoots while the kit is tried
  auto kits = w->FindObjectsOfType<VarnelFPSRuntime::SystemModules::AidKit>();
  ASSERT_EQ(kits.size(), 2u);
  auto* kit = kits[0];
  engine::Ref<engine::GameObject> kitObject(kit->gameObject());
  const engine::Vec3 at = kit->transform()->position();
  const float full = parts.health->GetMaxHealth();
  ASSERT_FLOAT_EQ(parts.health->GetHealth(), full);

  rig->transform()->SetPosition(at + engine::Vec3(0, 0.05f, 0));
  testing_support::TickSeconds(*w, 0.5f, kDt);
  EXPECT_FALSE(kit->IsLooted()) << "a player at full health leaves the kit";
  EXPECT_LT(engine::math::Distance(rig->transform()->position(), at), 0.6f) << "standing on it";

  parts.health->TakeDamage(70);
  const float hurt = parts.health->GetHealth();
  testing_support::TickSeconds(*w, 0.5f, kDt);
  EXPECT_FALSE(kitObject) << "taken";
  EXPECT_NEAR(parts.health->GetHealth(), std::min(full, hurt + 50.f), 1.f);
}

}  // namespace

namespace {

// Out of the fire the player heals: nothing for four seconds after the last hit, then
// eight points a second up to the top; a new hit starts the wait again.
TEST_F(EnemyFight, ThePlayerHealsAfterFourQuietSeconds) {
  Load(0, 0);
  Start();
  for (auto* e : Enemies()) e->SetActive(false);
  for (auto* spawner : w->FindObjectsOfType<InstantiateEnemies>(true)) spawner->SetEnabled(false);
  const float full = parts.health->GetMaxHealth();
  parts.health->TakeDamage(60);
  const float hurt = parts.health->GetHealth();
  testing_support::TickSeconds(*w, 3.8f, kDt);
  EXPECT_FLOAT_EQ(parts.health->GetHealth(), hurt) << "no healing while the hit is fresh";
  testing_support::TickSeconds(*w, 1.3f, kDt);
  EXPECT_NEAR(parts.health->GetHealth(), hurt + 8.f, 4.1f) << "about a second of healing";
  parts.health->TakeDamage(10);
  const float again = parts.health->GetHealth();
  testing_support::TickSeconds(*w, 3.8f, kDt);
  EXPECT_FLOAT_EQ(parts.health->GetHealth(), again) << "a new hit starts the wait again";
  testing_support::TickSeconds(*w, 20.f, kDt);
  EXPECT_FLOAT_EQ(parts.health->GetHealth(), full) << "up to the top, never past it";
}

}  // namespace
