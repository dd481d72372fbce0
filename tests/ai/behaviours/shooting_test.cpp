// Enemies that shoot: the cadence of bursts, magazine and reload; shots reaching a
// target's health through its colliders (rays and pooled bullets); targets that are
// destroyed; a dead or switched-off enemy; the search for a lost target; and settings
// that must not divide by zero.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "ai/behaviours/ai_physics_shooting_behaviour.h"
#include "ai/behaviours/ai_ray_shooting_behaviour.h"
#include "ai/behaviours/ai_shooting_behaviour.h"
#include "behaviours_support.h"
#include "core/pool/pool.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "weapons/decals/ray_trail.h"
#include "engine/base/random.h"
#include "weapons/projectiles/bullet_item.h"
#include "weapons/projectiles/physics_bullet.h"

namespace behaviours_test {
namespace {

using VarnelFPSRuntime::AIModules::Behaviour::AIPhysicsShootingBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::AIRayShooingBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::AIShootingBehaviour;
using VarnelFPSRuntime::SystemModules::PoolManager;
using VarnelFPSRuntime::WeaponModules::BulletItem;
using VarnelFPSRuntime::WeaponModules::PhysicsBullet;
using VarnelFPSRuntime::WeaponModules::RayTrail;

// A quiet NaN compares false with everything, itself included, so a guard such as `x <= 0` lets it
// through. The bad-settings test at the end feeds it to the reload and burst pauses.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A gun whose shots only write down when they were fired.
class ClockGun : public AIShootingBehaviour {
 public:
  // World time in seconds at each shot, in firing order; the cadence test works on the gaps
  // between neighbours.
  std::vector<float> shots;
  int reloads = 0;
  // The gun listens to its own reload event through a raw `this`, so a ClockGun must be shared by
  // pointer and not copied: a copied handler would count into the first gun.
  ClockGun() {
    OnReloadCallback.Add([this] { ++reloads; });
  }

 protected:
  // The base class decides when a shot is due and this only notes the moment. No ray or bullet
  // leaves the gun, so a long run does not wear down the target's health.
  void MakeShoot() override { shots.push_back(GetOwner()->world().time().time); }
};

// Each call makes a new item, so a test can change a field such as `impactImpulse` on its own
// rounds without touching another gun's.
std::shared_ptr<BulletItem> Rounds(float damage) {
  auto item = std::make_shared<BulletItem>();
  item->damage = damage;
  return item;
}

// ------------------------------------------------------------------ cadence

TEST(AIShooting, FireIntervalIsSixtyOverTheRateInFloatingPoint) {
  struct Case {
    int rpm;
    float seconds;
  };
  // Integer division would show up here: 60 / 850 and 60 / 90 would both give 0, and 60 / 59 would
  // give 1 instead of about 1.017. A rate of zero or below has to come back as a delay of 0, not
  // infinity or a negative time.
  const Case cases[] = {{850, 60.f / 850.f}, {600, 0.1f}, {90, 60.f / 90.f}, {59, 60.f / 59.f},
                        {40, 1.5f},          {1, 60.f},   {0, 0.f},          {-120, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rpm);
    EXPECT_FLOAT_EQ(AIShootingBehaviour::ConvertRPMToDelay(c.rpm), c.seconds);
  }
}

// One row of the cadence table. A `queue` of 0 means no bursts, and `magazine` counts rounds, so
// the expected gap after every shot can be worked out from these fields alone.
struct Cadence {
  const char* name;
  int rpm, queue;
  float pauseMin, pauseMax;  // the same for a fixed pause
  int magazine;
  float reload;
  int shots;  // how many to watch
};

TEST(AIShooting, ShotsComeInBurstsAndTheMagazineIsReloadedWhenEmpty) {
  // Take the row where the magazine empties mid-burst: 300 rpm gives 0.2 s between shots. The gap
  // after shot 4 is the 1 s pause, after shot 6 it is 0.2 + 1.5 = 1.7 s, and after shot 8 it is 1
  // s again, since a reload does not restart the count of the burst.
  const Cadence cases[] = {
      // 7-shot bursts 1.25 s apart; the 31st shot empties the magazine in the middle of
      // the fifth burst, which goes on after the 2 s reload.
      {"defaults", 850, 7, 1.25f, 1.25f, 31, 2, 40},
      {"no bursts: steady fire at the rate", 600, 0, 0, 0, 10, 0.5f, 24},
      {"under 60 rpm", 40, 0, 0, 0, 3, 1, 5},
      {"90 rpm in bursts of three", 90, 3, 0.5f, 0.5f, 100, 1, 7},
      {"magazine empties mid-burst", 300, 4, 1, 1, 6, 1.5f, 12},
      {"one round a magazine", 600, 3, 0.4f, 0.4f, 1, 0.3f, 7},
      {"random pauses", 600, 2, 0.2f, 0.6f, 100, 1, 12},
  };
  // The shortest interval in the table is 60 / 850, about 0.07 s or 14 of these frames, so being a
  // frame late cannot hide a wrong gap.
  const float dt = 0.005f;
  for (const Cadence& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    GameObject* player = l.Target({0, 0, -3});
    auto gun = std::make_shared<ClockGun>();
    gun->rpm = c.rpm;
    gun->queue = c.queue;
    // A row with equal limits tests the fixed pause and one with different limits the random
    // pause. Both settings are filled in either way, and this switch picks the one that counts.
    gun->randomizeQueueDelay = c.pauseMin != c.pauseMax;
    gun->queueDelay = c.pauseMin;
    gun->queueDelayRange = {c.pauseMin, c.pauseMax};
    gun->bulletCount = c.magazine;
    gun->reloadTime = c.reload;
    l.MakeEnemy({0, 0, -8}, 0, {player}, [&](Enemy& en) { Level::Set(*en.controller, {{"Shoot", gun}}, "Shoot"); });
    // A reload begins and ends between two shots, so it cannot be read off the list of shots
    // afterwards; the condition below samples it while the world runs.
    bool reloadingSeen = false;
    ASSERT_TRUE(l.Until(
        [&] {
          reloadingSeen = reloadingSeen || gun->IsReloading();
          return static_cast<int>(gun->shots.size()) >= c.shots;
        },
        120, dt));
    const float interval = 60.f / static_cast<float>(c.rpm);
    // `k` is the number of shots already fired when the gap begins, so the gap lies between the
    // zero-based entries k - 1 and k.
    for (int k = 1; k < c.shots; ++k) {
      SCOPED_TRACE(k);
      // The test for `queue > 0` must come first, because the rows without bursts would otherwise
      // take a remainder by zero.
      const bool burstEnds = c.queue > 0 && k % c.queue == 0;
      const bool magazineEmpty = k % c.magazine == 0;
      // A burst pause replaces the normal interval, while a reload is added to whichever of the
      // two applies. With the defaults, k = 7 expects 1.25 s and k = 31 expects 0.07 + 2 = 2.07 s.
      const float lo = (burstEnds ? c.pauseMin : interval) + (magazineEmpty ? c.reload : 0.f);
      const float hi = (burstEnds ? c.pauseMax : interval) + (magazineEmpty ? c.reload : 0.f);
      // Each wait ends on the first frame at or after its time.
      const float gap = gun->shots[static_cast<size_t>(k)] - gun->shots[static_cast<size_t>(k - 1)];
      EXPECT_GE(gap, lo - 1e-3f);
      // One wait can overrun by up to a frame. A gap with a reload is made of two waits, one after
      // the other, hence two frames; the last millisecond absorbs rounding in the running clock.
      EXPECT_LE(gap, hi + (magazineEmpty ? 2 : 1) * dt + 1e-3f);
    }
    // The run stops at the last watched shot, so a reload due after that shot is not counted.
    // Twelve shots from a magazine of six give 11 / 6 = 1 reload, not 2, and seven shots from a
    // magazine of one give 6.
    EXPECT_EQ(gun->reloads, (c.shots - 1) / c.magazine);
    EXPECT_EQ(reloadingSeen, c.shots > c.magazine);
    EXPECT_GE(gun->currentBulletCount, 0);
  }
}

TEST(AIShooting, WalksUntilItsFirstShotThenStandsAndFaces) {
  Level l;
  // The target stands well to the side of the walking route, which runs straight along z, so
  // walking on and turning to the target cannot be mistaken for each other.
  GameObject* player = l.Target({4, 0, -2});
  auto gun = std::make_shared<ClockGun>();
  Enemy e = l.MakeEnemy({-4, 0, -9}, 0, {player}, [&](Enemy& en) {
    Level::Set(*en.controller, {{"Shoot", gun}}, "Shoot");
  });
  // Without a route of its own the enemy would stand still anyway, and the checks for standing
  // below would prove nothing.
  e.controller->SetDestination({-4, 0, 9});
  ASSERT_TRUE(l.Until([&] { return !gun->shots.empty(); }, 2));
  // Leaves the agent a moment to brake after the first shot before its position is taken as the
  // standing point.
  l.Seconds(0.2f);
  EXPECT_TRUE(e.agent->isStopped()) << "stands while it has a target";
  const Vec3 standing = e.body()->position();
  l.Seconds(2);
  EXPECT_LT(Flat(e.body()->position(), standing), 0.3f);
  const Vec3 to = player->transform()->position() - e.body()->position();
  // Yaw is measured from the z axis towards x, so x is the first argument of atan2. Seen from the
  // starting point the target lies 8 m along x and 7 m along z, which is about 49 degrees.
  EXPECT_NEAR(Yaw(e.body()), math::Rad2Deg(std::atan2(to.x, to.z)), 3.f) << "turned to its target";
}

// ------------------------------------------------------------------ hits

struct HitCase {
  const char* name;
  bool physics;
  bool hitbox;          // hits land on a chest hitbox (+5) rather than the body's capsule
  bool muzzleInsideBody;  // inside its own capsule, with its rifle in front
};

TEST(AIShooting, ShotsReachTheTargetsHealthThroughItsCollider) {
  const HitCase cases[] = {
      {"ray at the body", false, false, false},
      {"ray at a hitbox", false, true, false},
      {"ray from a muzzle behind its own rifle", false, false, true},
      {"pooled bullet at the body", true, false, false},
      {"pooled bullet at a hitbox", true, true, false},
      {"pooled bullet from a muzzle behind its own rifle", true, true, true},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    // With 1000 points the target outlives the three shots, so the exact loss can be read at the
    // end.
    GameObject* player = l.Target({0, 0, -2}, 1000, c.hitbox);
    auto* health = player->GetComponent<ObjectHealth>();
    std::shared_ptr<AIShootingBehaviour> gun;
    std::vector<Vec3> ends;
    int hits = 0;
    // Bullets that already have a hit listener, told apart by address, because a pooled bullet
    // comes back as the same object.
    std::set<PhysicsBullet*> heard;
    GameObject* bulletTemplate = nullptr;
    if (c.physics) {
      bulletTemplate = l.w.CreateGameObject("round");
      // Switched off before it gets its components, so the template only serves as the source of
      // copies and does not fly or collide itself.
      bulletTemplate->SetActive(false);
      bulletTemplate->AddComponent<SphereCollider>(0.05f);
      auto* body = bulletTemplate->AddComponent<Rigidbody>();
      // Without gravity the bullet flies in a straight line and lands where it was aimed, however
      // long the flight takes.
      body->SetUseGravity(false);
      // A sphere of 5 cm radius at bullet speed can jump over a collider between two physics
      // steps; continuous detection sweeps the path in between.
      body->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
      auto* round = bulletTemplate->AddComponent<PhysicsBullet>();
      round->bulletItem = Rounds(10);
      auto physics = std::make_shared<AIPhysicsShootingBehaviour>();
      physics->bullet = Ref<PhysicsBullet>(round);
      // A pooled copy comes round again: it is listened to once.
      physics->OnFireBulletCallback.Add([&](PhysicsBullet* b) {
        // `insert` reports false in `second` when the address is already known. Subscribing again
        // would make a reused bullet count one hit twice.
        if (!heard.insert(b).second) return;
        b->OnHealthCollisionCallback.Add([&](GameObject*) { ++hits; });
      });
      gun = physics;
    } else {
      auto ray = std::make_shared<AIRayShooingBehaviour>();
      ray->bullet = Rounds(10);
      ray->spreadMultiplier = 0;
      ray->OnFireHitCallback.Add([&](const RaycastHit& h) {
        // The hitbox is a child of the player while the capsule sits on the player itself.
        // `IsChildOf` also holds for the transform itself, so one test covers both; a ray that
        // hits nothing has no collider.
        if (h.collider && h.collider->transform()->IsChildOf(player->transform())) ++hits;
      });
      gun = ray;
    }
    // One shot a second: the extra half second after the third shot is long enough for a bullet to
    // land and too short for a fourth shot, so exactly three are expected below.
    gun->rpm = 60;
    gun->queue = 0;
    gun->OnShotCallback.Add([&](Vec3, Vec3 to) { ends.push_back(to); });
    l.MakeEnemy({0, 0, -8}, 0, {player}, [&](Enemy& en) {
      if (c.muzzleInsideBody) {
        // The muzzle sits 0.1 m in front of the body's axis, within the capsule. The rifle box is
        // 0.8 m long and centred at 0.6 m, so it fills 0.2 m to 1.0 m, right across the line of
        // fire. Shots must pass both of the shooter's own colliders.
        en.muzzle->SetLocalPosition({0, 1.3f, 0.1f});
        GameObject* rifle = l.w.CreateGameObject("rifle", en.body());
        rifle->transform()->SetLocalPosition({0, 1.3f, 0.6f});
        rifle->AddComponent<BoxCollider>(Vec3(0.1f, 0.1f, 0.8f));
      }
      // The muzzle only exists once the enemy is being built, so the fire point is set here. The
      // shared pointer has the base type, and just one of the two casts succeeds for a given gun.
      if (auto* r = dynamic_cast<AIRayShooingBehaviour*>(gun.get())) r->firePoint = Ref<Transform>(en.muzzle);
      if (auto* p = dynamic_cast<AIPhysicsShootingBehaviour*>(gun.get())) p->firePoint = Ref<Transform>(en.muzzle);
      Level::Set(*en.controller, {{"Shoot", gun}}, "Shoot");
    });
    ASSERT_TRUE(l.Until([&] { return ends.size() >= 3; }, 5));
    l.Seconds(0.5f);  // the last bullet arrives
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(hits, 3);
    // Three hits of 10 leave 970 points; on the hitbox each hit is worth 10 + 5, which leaves 955.
    // A shot counted twice, or stopped by the rifle, would miss these figures.
    EXPECT_FLOAT_EQ(health->GetHealth(), 1000 - 3 * (c.hitbox ? 15.f : 10.f));
    // The target is the player's root, while the collider aimed at may sit on a child such as the
    // hitbox, hence the two separate checks.
    EXPECT_EQ(gun->GetTarget(), player->transform());
    ASSERT_NE(gun->GetTargetCollider(), nullptr);
    EXPECT_TRUE(gun->GetTargetCollider()->transform()->IsChildOf(player->transform()));
    if (!c.physics) {
      // The tracer's end is where the ray met the target.
      for (const Vec3& p : ends) EXPECT_LT(Flat(p, player->transform()->position()), 0.5f);
    }
  }
}

TEST(AIShooting, EveryShotSoundsFlashesAndLeavesATracerAndAReloadSounds) {
  Level l;
  GameObject* player = l.Target({0, 0, -2});
  // At 44100 samples a second the shot lasts 0.1 s and the reload a full second, so both are still
  // playing when they are checked right after they start.
  auto fire = AudioClip::Create("shot", std::vector<float>(4410, 0.1f), 1, 44100);
  auto reload = AudioClip::Create("reload", std::vector<float>(44100, 0.1f), 1, 44100);
  GameObject* tracer = l.w.CreateGameObject("tracer");
  tracer->SetActive(false);
  tracer->AddComponent<LineRenderer>();
  auto* trailTemplate = tracer->AddComponent<RayTrail>();
  auto ray = std::make_shared<AIRayShooingBehaviour>();
  ray->bullet = Rounds(1);
  ray->spreadMultiplier = 0;
  ray->rpm = 120;
  ray->queue = 0;
  // At 120 rpm the second shot comes half a second after the first and empties this magazine,
  // which starts the reload checked further down.
  ray->bulletCount = 2;
  ray->reloadTime = 1;
  ray->fireSound = fire;
  ray->reloadSound = reload;
  ray->lineRendererEffect = Ref<RayTrail>(trailTemplate);
  int fired = 0, reloads = 0;
  std::vector<std::pair<Vec3, Vec3>> lines;
  ray->OnFireCallback.Add([&] { ++fired; });
  ray->OnReloadCallback.Add([&] { ++reloads; });
  ray->OnShotCallback.Add([&](Vec3 from, Vec3 to) { lines.emplace_back(from, to); });
  AudioSource* audio = nullptr;
  ParticleSystem* flash = nullptr;
  Enemy e = l.MakeEnemy({0, 0, -8}, 0, {player}, [&](Enemy& en) {
    audio = en.go->AddComponent<AudioSource>();
    // Neither the sound nor the flash may start by itself, or the checks for playing would pass
    // without a shot.
    audio->playOnAwake = false;
    audio->SetSpatialBlend(1);
    flash = en.muzzle->gameObject()->AddComponent<ParticleSystem>();
    flash->main.playOnAwake = false;
    flash->main.looping = false;
    flash->main.duration = 0.1f;
    ray->firePoint = Ref<Transform>(en.muzzle);
    ray->fireEffect = Ref<ParticleSystem>(flash);
    // Idle is listed only to give the enemy a behaviour to switch to in the middle of the reload.
    Level::Set(*en.controller, {{"Shoot", ray}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "Shoot");
  });
  ASSERT_TRUE(l.Until([&] { return fired == 1; }, 1));
  EXPECT_EQ(audio->clip(), fire.get()) << "the audio source found on the enemy plays the shot";
  EXPECT_TRUE(audio->isPlaying());
  EXPECT_TRUE(flash->isPlaying());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LT(math::Distance(lines[0].first, e.muzzle->position()), 0.05f) << "from the muzzle";
  RayTrail* shown = nullptr;
  // The template is itself a RayTrail, and copies waiting in the pool may be found too, so both
  // are skipped; what remains is the tracer now on show.
  for (RayTrail* t : l.w.FindObjectsOfType<RayTrail>())
    if (t != trailTemplate && !t->IsPooled()) shown = t;
  ASSERT_NE(shown, nullptr) << "a tracer from the pool";
  auto* line = shown->GetComponent<LineRenderer>();
  // The line has just two points, and they must match the start and end reported by the shot
  // event, so the picture agrees with the ray.
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_LT(math::Distance(line->GetPosition(0), lines[0].first), 1e-3f);
  EXPECT_LT(math::Distance(line->GetPosition(1), lines[0].second), 1e-3f);
  EXPECT_LT(Flat(lines[0].second, player->transform()->position()), 0.5f) << "ends on the target";

  ASSERT_TRUE(l.Until([&] { return reloads == 1; }, 2)) << "the second shot emptied the magazine";
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(ray->IsReloading());
  EXPECT_EQ(audio->clip(), reload.get());
  EXPECT_TRUE(audio->isPlaying());
  // Leaving in the middle of a reload silences it.
  e.controller->SwitchBehaviour("Idle");
  // The reload clip lasts a second and has only just begun, so the silence can only come from the
  // switch and not from the clip running out.
  EXPECT_FALSE(audio->isPlaying());
  EXPECT_FALSE(ray->IsReloading());
}

// Stands in for the game's marker manager.
class Markers : public Component, public VarnelFPSRuntime::AIModules::Behaviour::IShooterMarker {
 public:
  // Every call is kept, duplicates included, so a shot that marks its shooter twice would show as
  // two entries.
  std::vector<GameObject*> marked;
  void MarkShooter(GameObject* shooter) override { marked.push_back(shooter); }
};

TEST(AIShooting, ARayThatPushesABodyMarksTheShooterAndPushesAlongTheShot) {
  for (bool withBody : {true, false}) {
    SCOPED_TRACE(withBody ? "a target with a rigid body" : "a target without one");
    Level l;
    GameObject* player = l.Target({0, 0, -2});
    Rigidbody* body = nullptr;
    if (withBody) {
      body = player->AddComponent<Rigidbody>();
      // Leaves the shot as the only thing that moves the body, so its velocity along z comes from
      // the impulse.
      body->SetUseGravity(false);
    }
    auto* markers = l.w.CreateGameObject("markers")->AddComponent<Markers>();
    // The marker is static, shared by all ray guns, and points into this level's world. It is
    // therefore cleared at the end of each round, before the level is destroyed.
    AIRayShooingBehaviour::SetShooterMarker(markers);
    auto ray = std::make_shared<AIRayShooingBehaviour>();
    ray->bullet = Rounds(1);
    ray->bullet->impactImpulse = 2;
    ray->spreadMultiplier = 0;
    // At one shot a second, the few frames after the first shot cannot bring a second one, so
    // exactly one mark is expected.
    ray->rpm = 60;
    int fired = 0;
    ray->OnFireCallback.Add([&] { ++fired; });
    Enemy e = l.MakeEnemy({0, 0, -8}, 0, {player}, [&](Enemy& en) {
      ray->firePoint = Ref<Transform>(en.muzzle);
      Level::Set(*en.controller, {{"Shoot", ray}}, "Shoot");
    });
    ASSERT_TRUE(l.Until([&] { return fired == 1; }, 1));
    l.Frames(3);  // a physics step
    if (withBody) {
      ASSERT_EQ(markers->marked.size(), 1u);
      EXPECT_EQ(markers->marked[0], e.go);
      // The enemy at z = -8 fires towards z = -2, so a push along the shot is a positive z
      // velocity.
      EXPECT_GT(body->velocity().z, 0.1f) << "pushed away from the shooter";
    } else {
      EXPECT_TRUE(markers->marked.empty());
    }
    AIRayShooingBehaviour::SetShooterMarker(nullptr);
  }
}

TEST(AIShooting, RaySpreadScattersAcrossTheLineOfFireWhicheverWayItFaces) {
  struct Case {
    const char* name;
    float yaw;
    Vec3 enemyAt, targetAt;
  };
  // The second row catches spread added along the world's x axis: for an enemy facing that way the
  // offset would only change the depth, and the shots would not scatter sideways at all.
  const Case cases[] = {
      {"facing along z", 0, {0, 0, -10}, {0, 0, -2}},
      {"facing along x", 90, {-8, 0, -6}, {0, 0, -6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    // A fixed seed gives the same scatter on every run, so the limits below either hold or fail
    // for good.
    random::InitState(7);
    GameObject* player = l.Target(c.targetAt);
    // A wide backstop, so every shot lands on something.
    GameObject* board = l.w.CreateGameObject("board");
    const Vec3 along = math::SafeNormalize(c.targetAt - c.enemyAt);
    board->transform()->SetPositionAndRotation(c.targetAt + along * 2.f + Vec3(0, 1, 0), math::LookRotation(along));
    board->AddComponent<BoxCollider>(Vec3(6, 4, 0.2f));
    auto ray = std::make_shared<AIRayShooingBehaviour>();
    ray->bullet = Rounds(1);
    ray->spreadMultiplier = 0.5f;
    // The nominal interval is 0.01 s, and the magazine of 1000 keeps a reload from interrupting,
    // so sixty samples gather quickly.
    ray->rpm = 6000;
    ray->queue = 0;
    ray->bulletCount = 1000;
    std::vector<Vec3> dirs;
    ray->OnShotCallback.Add([&](Vec3 from, Vec3 to) { dirs.push_back(math::SafeNormalize(to - from)); });
    l.MakeEnemy(c.enemyAt, c.yaw, {player}, [&](Enemy& en) {
      ray->firePoint = Ref<Transform>(en.muzzle);
      Level::Set(*en.controller, {{"Shoot", ray}}, "Shoot");
    });
    ASSERT_TRUE(l.Until([&] { return dirs.size() >= 60; }, 10));
    float sideways = 0, widest = 0;
    for (const Vec3& d : dirs) {
      // The height is dropped here to measure the sideways part alone; otherwise purely vertical
      // scatter could pass the check.
      const Vec3 flat = math::SafeNormalize(Vec3(d.x, 0, d.z));
      const float off = math::Angle(flat, Vec3(along.x, 0, along.z));
      sideways = std::max(sideways, off);
      widest = std::max(widest, math::Angle(d, along));
    }
    // 0.5 m each way at about 6 m: up to about 4.7 degrees to the side.
    EXPECT_GT(sideways, 1.5f);
    // A shot 0.5 m off both sideways and in height is 0.71 m off in all, about 6.7 degrees at 6 m.
    // The limit sits a little above that.
    EXPECT_LT(widest, 8.f);
  }
}

TEST(AIShooting, ADestroyedTargetIsDroppedAndTheNextOneTakesItsPlace) {
  Level l;
  // The first target is slightly nearer, about 5.10 m against 5.22 m for the second, and also
  // stands first in the list, so it is the one expected to be picked.
  GameObject* first = l.Target({-1, 0, -3}, 1000, false, "first");
  GameObject* second = l.Target({1.5f, 0, -3}, 1000, false, "second");
  auto ray = std::make_shared<AIRayShooingBehaviour>();
  ray->bullet = Rounds(10);
  ray->spreadMultiplier = 0;
  ray->queue = 0;
  ray->rpm = 600;
  int shots = 0;
  ray->OnFireCallback.Add([&] { ++shots; });
  l.MakeEnemy({0, 0, -8}, 0, {first, second}, [&](Enemy& en) {
    ray->firePoint = Ref<Transform>(en.muzzle);
    Level::Set(*en.controller, {{"Shoot", ray}}, "Shoot");
  });
  ASSERT_TRUE(l.Until([&] { return shots >= 3; }, 3));
  ASSERT_EQ(ray->GetTarget(), first->transform());
  Destroy(first);
  // One frame is all the gun gets to let go of the destroyed target and take the other; it may not
  // keep a dead reference until some later search.
  l.Frames(1);
  EXPECT_EQ(ray->GetTarget(), second->transform()) << "the gone target is not held";
  const int before = shots;
  auto* h = second->GetComponent<ObjectHealth>();
  l.Seconds(1);
  EXPECT_GT(shots, before);
  EXPECT_LT(h->GetHealth(), 1000.f);
  ASSERT_NE(ray->GetTargetCollider(), nullptr);
  EXPECT_TRUE(ray->GetTargetCollider()->transform()->IsChildOf(second->transform()));
  // The last one gone too: nothing is held and nothing is shot at.
  Destroy(second);
  l.Frames(2);
  EXPECT_EQ(ray->GetTarget(), nullptr);
  EXPECT_EQ(ray->GetTargetCollider(), nullptr);
  // Taken after the last target is gone, so any shot in the next second would be one fired at
  // nothing.
  const int last = shots;
  l.Seconds(1);
  EXPECT_EQ(shots, last);
}

TEST(AIShooting, ADestroyedColliderIsNotAimedAtAndAnotherOfTheTargetsIsTaken) {
  Level l;
  GameObject* player = l.Target({0, 0, -3});
  auto* health = player->GetComponent<ObjectHealth>();
  // A second collider, the head, which the sight line and the shots can still reach.
  GameObject* head = l.w.CreateGameObject("head", player->transform());
  head->transform()->SetLocalPosition({0, 1.7f, 0});
  head->AddComponent<SphereCollider>(0.25f);
  auto ray = std::make_shared<AIRayShooingBehaviour>();
  ray->bullet = Rounds(10);
  ray->spreadMultiplier = 0;
  ray->queue = 0;
  ray->rpm = 600;
  int hits = 0;
  ray->OnFireHitCallback.Add([&](const RaycastHit& h) {
    if (h.collider && h.collider->transform()->IsChildOf(player->transform())) ++hits;
  });
  l.MakeEnemy({0, 0, -8}, 0, {player}, [&](Enemy& en) {
    ray->firePoint = Ref<Transform>(en.muzzle);
    Level::Set(*en.controller, {{"Shoot", ray}}, "Shoot");
  });
  ASSERT_TRUE(l.Until([&] { return hits >= 2; }, 3));
  auto* body = player->GetComponent<CapsuleCollider>();
  ASSERT_EQ(ray->GetTargetCollider(), body);
  // Only the capsule goes, not the player. The target must therefore stay the same while the
  // collider aimed at changes to the head.
  Destroy(body);
  l.Frames(2);
  EXPECT_EQ(ray->GetTarget(), player->transform());
  EXPECT_EQ(ray->GetTargetCollider(), head->GetComponent<Collider>());
  const int before = hits;
  const float healthBefore = health->GetHealth();
  l.Seconds(1);
  // A second at 600 rpm allows about ten shots; asking for more than three leaves time to turn the
  // aim to the head.
  EXPECT_GT(hits, before + 3) << "aims at the head now";
  EXPECT_LT(health->GetHealth(), healthBefore);
}

// ------------------------------------------------------------------ dead enemies

TEST(AIShooting, ASleepingOrSwitchedOffEnemyNeitherShootsTurnsNorWalks) {
  enum class When { Fighting, Searching };
  enum class How { Sleep, SwitchOff };
  struct Case {
    const char* name;
    When when;
    How how;
  };
  const Case cases[] = {
      {"asleep in the middle of a fight", When::Fighting, How::Sleep},
      {"asleep while searching", When::Searching, How::Sleep},
      {"switched off in the middle of a fight", When::Fighting, How::SwitchOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    GameObject* player = l.Target({3, 0, -3});
    auto gun = std::make_shared<ClockGun>();
    // A short wait before the search starts, so the searching row gets under way quickly.
    gun->delayTime = 0.5f;
    // A finished search hands over to this behaviour. If the search kept running in a sleeping
    // enemy, the active behaviour would end up as Patrol, and the check for Shoot at the end would
    // catch it.
    gun->targetBehaviour = "Patrol";
    Enemy e = l.MakeEnemy({0, 0, -9}, 0, {player}, [&](Enemy& en) {
      Level::Set(*en.controller, {{"Shoot", gun}, {"Patrol", std::make_shared<AIIdleBehaviour>()}}, "Shoot");
    });
    ASSERT_TRUE(l.Until([&] { return gun->shots.size() >= 2; }, 2));
    if (c.when == When::Searching) {
      player->transform()->SetPosition({0, 0, 9});  // behind the wall
      // Speed shows that the wait is over and the walk has begun, so the enemy is stopped in
      // mid-search and not while still waiting.
      ASSERT_TRUE(l.Until([&] { return math::Magnitude(e.agent->velocity()) > 0.5f; }, 5)) << "never set off";
    }
    if (c.how == How::Sleep) e.controller->Sleep(true);
    else e.controller->SetEnabled(false);
    l.Seconds(1);  // brakes to a halt
    const size_t shots = gun->shots.size();
    const Vec3 at = e.body()->position();
    const float yaw = Yaw(e.body());
    // Sixty steps of 0.4 s make 24 s in all.
    for (int i = 0; i < 60; ++i) {
      // In a fight the target walks round it, tempting it to turn; a search is left to
      // run long enough to have walked, looked about and given up.
      if (c.when == When::Fighting)
        player->transform()->SetPosition({4 * std::sin(i * 0.3f), 0, -9 + 4 * std::cos(i * 0.3f)});
      l.Seconds(0.4f);
    }
    EXPECT_EQ(gun->shots.size(), shots);
    EXPECT_LT(Flat(e.body()->position(), at), 0.05f);
    EXPECT_NEAR(Yaw(e.body()), yaw, 0.5f);
    EXPECT_EQ(e.controller->GetActiveBehaviour(), "Shoot");
    EXPECT_FALSE(gun->IsSearching());
  }
}

// ------------------------------------------------------------------ search

struct SearchScene {
  Level l;
  GameObject* player = nullptr;
  std::shared_ptr<ClockGun> gun = std::make_shared<ClockGun>();
  Enemy e;
  const Vec3 seenAt{3, 0, -3};

  SearchScene() {
    random::InitState(11);  // the search points
    player = l.Target(seenAt);
    gun->delayTime = 1;
    gun->searchSteps = 2;
    gun->searchStepRadius = 3;
    gun->lookAroundTime = 1;
    gun->targetBehaviour = "Patrol";
    e = l.MakeEnemy({-3, 0, -9}, 0, {player}, [&](Enemy& en) {
      Level::Set(*en.controller, {{"Shoot", gun}, {"Patrol", std::make_shared<AIIdleBehaviour>()}}, "Shoot");
    });
  }
  // Two shots prove that the fight is on and that the gun has had the player in view at `seenAt`.
  void Fight() { ASSERT_TRUE(l.Until([&] { return gun->shots.size() >= 2; }, 2)); }
  // The jump happens between frames, so the enemy never sees the player on the way; it can only
  // head for where it last saw it, not for the real position.
  void Hide() { player->transform()->SetPosition({0, 0, 9}); }
};

TEST(AIShooting, ALostTargetIsSearchedForWhereItWasLastSeenThenTheEnemyPatrols) {
  SearchScene s;
  s.Fight();
  const Vec3 start = s.e.body()->position();
  s.Hide();
  // 0.8 s is still within the `delayTime` of 1 s, so the enemy must count as searching and yet not
  // have moved.
  s.l.Seconds(0.8f);
  EXPECT_LT(Flat(s.e.body()->position(), start), 0.1f) << "waits before searching";
  EXPECT_TRUE(s.gun->IsSearching());
  const size_t shots = s.gun->shots.size();

  ASSERT_TRUE(s.l.Until([&] { return Flat(s.e.body()->position(), s.seenAt) < 0.6f; }, 8)) << "never got there";
  EXPECT_EQ(s.e.controller->GetActiveBehaviour(), "Shoot");
  // Stands there and looks about.
  const float yaw = Yaw(s.e.body());
  float turned = 0;
  s.l.Until([&] {
    // `DeltaAngle` takes the short way round, so a turn from 350 to 20 degrees counts as 30 and
    // not as 330. The maximum is kept because the enemy may turn back again.
    turned = std::max(turned, std::fabs(math::DeltaAngle(yaw, Yaw(s.e.body()))));
    return turned > 30;
  }, 2);
  EXPECT_GT(turned, 30.f);

  // Then a few points round about, and the patrol takes over.
  float farthest = 0;
  ASSERT_TRUE(s.l.Until([&] {
    // Measured all along the way, because the last search point may lie close to the spot where
    // the player was seen.
    farthest = std::max(farthest, Flat(s.e.body()->position(), s.seenAt));
    return s.e.controller->GetActiveBehaviour() == "Patrol";
  }, 40));
  EXPECT_GT(farthest, 0.5f) << "searched beyond the last seen spot";
  EXPECT_LT(s.l.OffMesh(s.gun->lastTargetPosition), 0.05f);
  EXPECT_EQ(s.gun->shots.size(), shots) << "nothing to shoot at while searching";
  EXPECT_FALSE(s.gun->IsSearching());
  EXPECT_FALSE(s.e.agent->isStopped()) << "the patrol finds the agent free to walk";
}

TEST(AIShooting, ATargetSeenAgainDuringTheSearchIsShotAt) {
  SearchScene s;
  s.Fight();
  s.Hide();
  ASSERT_TRUE(s.l.Until([&] { return math::Magnitude(s.e.agent->velocity()) > 0.5f; }, 5));
  const size_t shots = s.gun->shots.size();
  // Near the enemy's side of the level and in the open, so it comes into view while the search
  // walk is still going on.
  s.player->transform()->SetPosition({-1, 0, -4});
  ASSERT_TRUE(s.l.Until([&] { return s.gun->shots.size() > shots; }, 2));
  EXPECT_FALSE(s.gun->IsSearching());
  s.l.Seconds(3);
  EXPECT_EQ(s.e.controller->GetActiveBehaviour(), "Shoot");
  // At the default rate a burst of seven takes about 0.42 s and is followed by a 1.25 s pause, so
  // three seconds leave ample room for more than five shots.
  EXPECT_GT(s.gun->shots.size(), shots + 5);
}

TEST(AIShooting, WithoutASearchTargetItStandsGuardAtTheLastPoint) {
  SearchScene s;
  // The gun is shared with the enemy that has already been built, so the empty name has to be
  // respected when the search ends, even though Patrol was set at the start.
  s.gun->targetBehaviour.clear();
  s.Fight();
  s.Hide();
  ASSERT_TRUE(s.l.Until([&] { return Flat(s.e.body()->position(), s.seenAt) < 0.6f; }, 8));
  s.l.Seconds(20);
  EXPECT_EQ(s.e.controller->GetActiveBehaviour(), "Shoot");
  // Placed 3 m along the direction it now faces, wherever the search left it, so the player is in
  // front of it without a turn.
  s.player->transform()->SetPosition(s.e.body()->position() + s.e.body()->forward() * 3.f);
  const size_t shots = s.gun->shots.size();
  // Once the target is back in front of it, it fights again.
  ASSERT_TRUE(s.l.Until([&] { return s.gun->shots.size() > shots; }, 12));
}

// ------------------------------------------------------------------ bad settings

TEST(AIShooting, SettingsThatWouldDivideByZeroOrWaitForeverAreSafe) {
  struct Case {
    const char* name;
    int rpm, queue, magazine;
    float queueDelay, reload, timeScale;
    bool randomPause;
    int minShots, maxShots;  // in 3 seconds
  };
  // At 600 rpm three seconds hold 30 intervals, so 31 shots at most when a bad reload time counts
  // as no wait. Without a burst pause every second interval shrinks to about a frame, which can
  // nearly double the count, hence 80. The lower limit of 10 catches a gun that waits forever.
  const Case cases[] = {
      {"no rate", 0, 7, 31, 1.25f, 2, 1, false, 0, 0},
      {"negative rate", -300, 7, 31, 1.25f, 2, 1, false, 0, 0},
      {"no magazine", 850, 7, 0, 1.25f, 2, 1, false, 0, 0},
      {"NaN reload", 600, 0, 2, 1.25f, kNaN, 1, false, 10, 31},
      // No pause at all between bursts: a frame, no more.
      {"NaN burst pause", 600, 2, 100, kNaN, 2, 1, false, 10, 80},
      {"NaN random pause", 600, 2, 100, 0, 2, 1, true, 10, 80},
      {"negative reload", 600, 0, 2, 0, -4, 1, false, 10, 31},
      // Time stands still: the first shot goes, then every wait waits.
      {"time scale 0", 850, 7, 31, 1.25f, 2, 0, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    GameObject* player = l.Target({2, 0, -3});
    auto gun = std::make_shared<ClockGun>();
    gun->rpm = c.rpm;
    gun->queue = c.queue;
    gun->bulletCount = c.magazine;
    gun->queueDelay = c.queueDelay;
    gun->reloadTime = c.reload;
    gun->randomizeQueueDelay = c.randomPause;
    // Both ends are bad in different ways: the NaN slips through comparisons and -1 is a negative
    // time. The row with random pauses is there to draw from this range.
    gun->queueDelayRange = {kNaN, -1};
    Enemy e = l.MakeEnemy({0, 0, -8}, 0, {player}, [&](Enemy& en) { Level::Set(*en.controller, {{"Shoot", gun}}, "Shoot"); });
    // These frames run at normal speed before the time scale changes, which is why one shot is
    // allowed even in the row where time stands still.
    l.Frames(2);
    l.w.SetTimeScale(c.timeScale);
    l.Seconds(3);
    EXPECT_GE(static_cast<int>(gun->shots.size()), c.minShots);
    EXPECT_LE(static_cast<int>(gun->shots.size()), c.maxShots);
    // A NaN from a bad delay or a division would spread into the body's position or rotation and
    // stay there, so both are checked at the end.
    EXPECT_TRUE(math::IsFinite(e.body()->position()));
    EXPECT_TRUE(math::IsFinite(e.body()->rotation()));
    EXPECT_GE(gun->currentBulletCount, 0);
  }
}

}  // namespace
}  // namespace behaviours_test
