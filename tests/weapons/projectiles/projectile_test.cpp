// Exploding pooled projectiles: damage bands, the player's camera shake, the sleep on
// contact and the return to the pool, and a projectile fired by a gun.
#include <cmath>
#include <limits>
#include <ostream>

#include "camera/shake/camera_shaker.h"
#include "engine/render/particle_system.h"
#include "tests/support/weapons/fx_fixture.h"
#include "weapons/projectiles/physics_shooting.h"

namespace weapons_fx_test {
namespace {

using VarnelFPSRuntime::SystemModules::Displacement;
using VarnelFPSRuntime::SystemModules::PerlinShake;
using VarnelFPSRuntime::SystemModules::ControllerModules::CameraShaker;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Makes MakeShoot callable from the test, so a shot needs no trigger handling.
struct RocketGun : WeaponPhysicsShootingSystem {
  using WeaponPhysicsShootingSystem::MakeShoot;
};

// The looping kind emits at a steady rate until stopped; the other emits one burst and dies out by
// itself, after at most about 1 s (0.5 s duration plus 0.5 s lifetime). Neither plays on awake, so
// a playing effect was started by the projectile.
ParticleSystem* AddEffect(GameObject* g, bool looping) {
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.looping = looping;
  ps->main.duration = 0.5f;
  ps->main.startLifetime = 0.5f;
  ps->emission.rateOverTime = looping ? 10.f : 0.f;
  if (!looping) ps->emission.bursts = {ParticleBurst{0.f, 5, 1, 0.1f}};
  return ps;
}

// A rocket template: a mesh, a blast effect and a trail as children, two overlapping
// bands (0-5 m for 20, 0-10 m for 7) and three with NaN or reversed ends that must do nothing.
class RocketRange : public RangeTest {
 protected:
  void SetUp() override {
    RangeTest::SetUp();
    Physics::IgnoreLayerCollision(kShellLayer, kShellLayer, true);
    PhysicsCollisionMatrix::Rebuild();
    GameObject* r = w.CreateGameObject("rocket");
    // The template stays inactive so that it takes no part in the scene; Pop switches the copies
    // on.
    r->SetActive(false);
    r->SetLayer(kShellLayer);
    r->AddComponent<SphereCollider>(0.1f);
    auto* body = r->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    // At 20 m/s a 0.02 s frame covers 0.4 m. The mode is also one of the settings that a contact
    // changes and the pool has to restore.
    body->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    mesh = w.CreateGameObject("mesh", r->transform());
    blast = AddEffect(w.CreateGameObject("blast", r->transform()), false);
    trail = AddEffect(w.CreateGameObject("trail", r->transform()), true);
    templ = r->AddComponent<PhysicsProjectile>();
    templ->bulletSpeed = 20;  // 20 m/s with the 1 kg body
    templ->projectileMesh = Ref<GameObject>(mesh);
    templ->explosionEffect = Ref<ParticleSystem>(blast);
    templ->effects = {Ref<ParticleSystem>(trail)};
    PerlinShake::Settings positional;  // moves the camera, never turns it
    positional.strength = Displacement({0.3f, 0.3f, 0.3f}, {0, 0, 0});
    // Ranges may overlap and their damage adds up. The broken ones carry 1000 so that a single
    // leak would kill any 100 health victim. The reversed {9, 1} would hold a victim at 3 m if its
    // ends were swapped instead of rejected.
    templ->distanceSettings = {DistanceSettings({0, 5}, 20, 0, 0),
                               DistanceSettings({0, 10}, 7, 0, 0, positional),
                               DistanceSettings({kNaN, kNaN}, 1000, 0, 0),
                               DistanceSettings({kNaN, 10}, 1000, 0, 0),
                               DistanceSettings({9, 1}, 1000, 0, 0)};
    w.Tick(0.02f);
  }

  void Frames(int n) { testing_support::TickFrames(w, n, 0.02f); }

  // Gives a live projectile at `at`, or null if the pool has none to give. The body is placed as
  // well, so a reused copy does not start from where its last flight ended.
  PhysicsProjectile* Pop(Vec3 at = {0, 0, 0}) {
    auto* p = pool->CreateOrPop<PhysicsProjectile>(templ, at, QuatIdentity());
    if (!p) return nullptr;
    if (!p->gameObject()->activeSelf()) p->gameObject()->SetActive(true);
    p->GetRigidbody()->SetPosition(at);
    return p;
  }

  // A small box with a health, centred `d` metres along +x.
  GameObject* Victim(float d, float health, const char* tag = "Untagged") {
    GameObject* g = Target(0, health, {0.5f, 0.5f, 0.5f});
    // Target lays its box out along z, so the centre is set again here; the distances in the cases
    // are to this centre.
    g->transform()->SetPosition({d, 0, 0});
    g->SetTag(tag);
    return g;
  }

  // Runs frames until the projectile has exploded, at most `seconds`.
  void UntilExploded(PhysicsProjectile* p, float seconds) {
    // The time limit turns a projectile that never hits into a failed check in the caller instead
    // of an endless loop.
    for (float t = 0; t < seconds && !p->HasExploded(); t += 0.02f) w.Tick(0.02f);
  }

  PhysicsProjectile* templ = nullptr;
  GameObject* mesh = nullptr;
  ParticleSystem* blast = nullptr;
  ParticleSystem* trail = nullptr;
};

// ------------------------------------------------------------------ bands

struct BandCase {
  const char* name;
  float distance;
  float health;
  float healthAfter;
  int kills;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class Bands : public RocketRange, public ::testing::WithParamInterface<BandCase> {};

TEST_P(Bands, EveryBandHoldingTheDistanceAppliesAndBrokenBandsDoNothing) {
  const BandCase& c = GetParam();
  GameObject* g = Victim(c.distance, c.health);
  auto* h = g->GetComponent<ObjectHealth>();
  PhysicsProjectile* p = Pop();
  ASSERT_NE(p, nullptr);
  int kills = 0;
  p->OnHealthCollisionKillCallback.Add([&](GameObject*) { ++kills; });
  // An empty collision is enough to set it off: the blast must not read a collider or contacts
  // from it. Nothing has flown, so distances count from the origin.
  p->OnCollisionEnter(Collision{});
  ASSERT_TRUE(p->HasExploded());
  EXPECT_TRUE(std::isfinite(h->health));
  EXPECT_FLOAT_EQ(h->health, c.healthAfter);
  EXPECT_EQ(kills, c.kills);
}

// At 3 m both bands apply, 100 - 20 - 7 = 73; at 7 m only the outer, 93. The box is 0.25 m deep on
// each side of its centre, so at 10.1 m its near face is at 9.85, inside the blast's reach, yet
// the centre is outside the band and nothing is dealt.
INSTANTIATE_TEST_SUITE_P(
    Weapons, Bands,
    ::testing::Values(BandCase{"BothBands", 3, 100, 73, 0},
                      BandCase{"InnerEdgeIsInclusive", 5, 100, 73, 0},
                      BandCase{"OuterBandOnly", 7, 100, 93, 0},
                      BandCase{"CoveredButBeyondEveryBand", 10.1f, 100, 100, 0},
                      BandCase{"OutsideCoverage", 12, 100, 100, 0},
                      // The first band kills, the second hits the corpse: one kill.
                      BandCase{"KilledByTheFirstBandCountsOnce", 3, 15, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RocketRange, BandWithNaNDamageDealsNothingAndLeavesHealthFinite) {
  DistanceSettings broken({0, 10}, 1, 0, 0);
  // Written to the field after construction, so nothing the constructor does with its arguments
  // can hide the NaN. The range is valid, which leaves the damage itself to be checked.
  broken.damage = kNaN;
  templ->distanceSettings = {broken, DistanceSettings({0, 10}, 7, 0, 0)};
  GameObject* g = Victim(3, 100);
  Pop()->OnCollisionEnter(Collision{});
  EXPECT_FLOAT_EQ(g->GetComponent<ObjectHealth>()->health, 93);
}

TEST_F(RocketRange, TwoCollidersOnOneVictimAreOneVictim) {
  GameObject* g = Victim(3, 100);
  // The sphere lies on the same object as the box, so a search by collider finds the victim twice.
  // Counting both would leave 46 instead of 73.
  g->AddComponent<SphereCollider>(0.3f);
  Pop()->OnCollisionEnter(Collision{});
  EXPECT_FLOAT_EQ(g->GetComponent<ObjectHealth>()->health, 73);
}

// ------------------------------------------------------------------ camera shake

struct ShakeCase {
  const char* name;
  float distance;
  const char* tag;
  bool withShaker;
  size_t shakes;
  bool cameraMoves, cameraTurns;
  float healthAfter;
};
void PrintTo(const ShakeCase& c, std::ostream* os) { *os << c.name; }

class PlayerShake : public RocketRange, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(PlayerShake, PlayerInsideABandGetsThatBandsShakeAndDamage) {
  const ShakeCase& c = GetParam();
  GameObject* cam = w.FindWithTag("MainCamera");
  // The shaker has to exist before the blast, because the blast looks for one and does not create
  // it.
  CameraShaker* shaker = c.withShaker ? cam->AddComponent<CameraShaker>() : nullptr;
  GameObject* player = Victim(c.distance, 100, c.tag);
  Pop()->OnCollisionEnter(Collision{});
  EXPECT_FLOAT_EQ(player->GetComponent<ObjectHealth>()->health, c.healthAfter);
  if (!shaker) {
    // A blast with no shaker around must not make one.
    EXPECT_EQ(w.FindObjectOfType<CameraShaker>(true), nullptr);
    return;
  }
  // Each band that holds the player starts its own shake, so 3 m gives two and 7 m gives one.
  EXPECT_EQ(shaker->activeShakes.size(), c.shakes);
  // A shake swings through its rest pose, so a single frame could read almost zero; the largest
  // value over ten frames is kept. It is measured from a zero local position and an identity
  // rotation, where the camera rests.
  float moved = 0, turned = 0;
  for (int i = 0; i < 10; ++i) {
    w.Tick(0.02f);
    moved = std::max(moved, math::Magnitude(cam->transform()->localPosition()));
    turned = std::max(turned, math::Angle(cam->transform()->localRotation(), QuatIdentity()));
  }
  EXPECT_EQ(moved > 1e-4f, c.cameraMoves) << moved;
  EXPECT_EQ(turned > 1e-4f, c.cameraTurns) << turned;
}

// The untagged victim at 3 m still loses 27 health: the tag decides only the shake, not the
// damage.
INSTANTIATE_TEST_SUITE_P(
    Weapons, PlayerShake,
    ::testing::Values(ShakeCase{"InBothBands", 3, "Player", true, 2, true, true, 73},
                      // Only the outer band's own shake: it moves the camera, the default turns it.
                      ShakeCase{"OuterBandShakesWithItsOwnSettings", 7, "Player", true, 1, true, false, 93},
                      ShakeCase{"BeyondEveryBand", 10.1f, "Player", true, 0, false, false, 100},
                      ShakeCase{"NotThePlayer", 3, "Untagged", true, 0, false, false, 73},
                      ShakeCase{"NoShakerInTheWorld", 3, "Player", false, 0, false, false, 73}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ life in the pool

TEST_F(RocketRange, ContactSleepsExplodesOnceAndThePoolRestoresItForTheNextShot) {
  GameObject* wall = Target(5, 1000, {4, 4, 0.5f});
  auto* h = wall->GetComponent<ObjectHealth>();
  PhysicsProjectile* p = Pop();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p, templ);
  Rigidbody* body = p->GetRigidbody();
  Collider* col = p->GetCollider();
  // The copy drives its own parts, not the template's.
  ASSERT_NE(p->projectileMesh.get(), nullptr);
  // References inside the copy must point to the copy's own children. If they still led to the
  // template, the first explosion would hide the template's mesh and play its blast.
  ASSERT_NE(p->projectileMesh.get(), mesh);
  ASSERT_NE(p->explosionEffect.get(), blast);
  ASSERT_EQ(p->effects.size(), 1u);
  ParticleSystem* copyTrail = p->effects[0].get();
  ASSERT_NE(copyTrail, nullptr);
  ASSERT_NE(copyTrail, trail);
  EXPECT_TRUE(copyTrail->isPlaying());

  // The second pass repeats every check on the same copy, so anything the pool fails to reset
  // shows up there.
  for (int shot = 1; shot <= 2; ++shot) {
    SCOPED_TRACE(shot);
    p->ApplySpeed({0, 0, 1});
    // Five frames of 0.02 s at 20 m/s make 2 m. Speed left from the flight before would double
    // that.
    Frames(5);
    // Only this shot's 20 m/s: nothing left over from the last flight.
    EXPECT_NEAR(p->transform()->position().z, 2.f, 0.25f);
    EXPECT_FALSE(p->HasExploded());
    UntilExploded(p, 1.f);
    ASSERT_TRUE(p->HasExploded());
    // The wall's near face is at z 5 and the sphere's radius is 0.1, so the centre stops near 4.9.
    EXPECT_NEAR(p->transform()->position().z, 4.9f, 0.3f);
    // Both bands reach the wall, 20 + 7 = 27 a shot: 973 after the first, 946 after the second.
    EXPECT_FLOAT_EQ(h->health, 1000.f - 27.f * static_cast<float>(shot));
    // A spent projectile is put to sleep: a kinematic trigger neither moves nor blocks anything
    // while its blast plays. All three settings have to be undone by Push.
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(col->isTrigger());
    EXPECT_EQ(body->collisionDetectionMode(), CollisionDetectionMode::Discrete);
    EXPECT_FALSE(p->projectileMesh->activeSelf());
    EXPECT_TRUE(mesh->activeSelf());
    EXPECT_TRUE(p->IsExploding());  // waits for its blast to die out
    EXPECT_TRUE(p->explosionEffect->IsAlive());
    EXPECT_FALSE(blast->IsAlive());

    // Later contacts, real or reported, do not blow it up again.
    Collision again;
    again.collider = wall->GetComponent<Collider>();
    again.gameObject = wall;
    // One contact is reported by hand and ten frames leave room for real ones; the health must not
    // drop a second time.
    p->OnCollisionEnter(again);
    Frames(10);
    EXPECT_FLOAT_EQ(h->health, 1000.f - 27.f * static_cast<float>(shot));

    // Pushed by hand while the blast may still be playing, so Push itself has to end the explosion
    // and not rely on its having finished.
    p->Push();
    EXPECT_TRUE(p->IsPooled());
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(col->isTrigger());
    EXPECT_EQ(body->collisionDetectionMode(), CollisionDetectionMode::Continuous);
    EXPECT_TRUE(p->projectileMesh->activeSelf());
    EXPECT_FALSE(p->IsExploding());
    EXPECT_FALSE(p->HasExploded());
    EXPECT_FALSE(copyTrail->isPlaying());
    // No frame has passed since Push, so live particles must be cleared at once; merely stopping
    // emission would leave them alive.
    EXPECT_FALSE(p->explosionEffect->IsAlive());
    Frames(5);

    // This call also readies the projectile for the next pass, which has no Pop of its own.
    ASSERT_EQ(Pop(), p);  // the same copy comes back
    EXPECT_TRUE(copyTrail->isPlaying());
  }
}

// A spent projectile goes back to its pool once its blast has played (a launcher
// would drain it otherwise); a negative delay leaves that to whoever launched it.
TEST_F(RocketRange, SpentProjectileGoesBackToItsPoolAfterItsBlast) {
  Target(5, 1000, {4, 4, 0.5f});
  for (float delay : {0.1f, -1.f}) {
    SCOPED_TRACE(delay);
    templ->returnDelay = delay;
    PhysicsProjectile* p = Pop();
    ASSERT_NE(p, nullptr);
    // The second round gets the copy that the first sent back, and that copy keeps its own delay.
    // Setting only the template would leave it at 0.1.
    p->returnDelay = delay;
    p->ApplySpeed({0, 0, 1});
    UntilExploded(p, 1.f);
    ASSERT_TRUE(p->HasExploded());
    float waited = 0;
    // With a negative delay the projectile never returns, so this loop runs to its 6 s limit. That
    // is far longer than the blast of about 1 s, so a late return would be noticed.
    while (!p->IsPooled() && waited < 6.f) {
      w.Tick(0.02f);
      waited += 0.02f;
    }
    EXPECT_EQ(p->IsPooled(), delay >= 0);
    // The copy that stayed out is handed back here, as its launcher would do.
    if (p->IsPooled()) EXPECT_FALSE(p->gameObject()->activeSelf());
    else p->Push();
  }
}

// ------------------------------------------------------------------ fired by a gun

TEST_F(RocketRange, GunFiresAProjectileThatFliesAndExplodesOnTheWall) {
  GameObject* wall = Target(8, 1000, {6, 6, 0.5f});
  auto* h = wall->GetComponent<ObjectHealth>();
  auto* gun = MakeGun<RocketGun>();
  gun->SetBullet(templ);
  std::vector<PhysicsBullet*> fired;
  int healthHits = 0;
  gun->OnFireBulletCallback.Add([&](PhysicsBullet* b) { fired.push_back(b); });
  gun->OnBulletHealthCollisionCallback.Add([&](GameObject*) { ++healthHits; });
  w.Tick(0.02f);

  gun->MakeShoot();
  ASSERT_EQ(fired.size(), 1u);
  // The gun reports its bullets by their base type; the cast shows that the copy kept the
  // projectile's type.
  auto* p = dynamic_cast<PhysicsProjectile*>(fired[0]);
  ASSERT_NE(p, nullptr);
  Frames(5);
  EXPECT_FALSE(p->HasExploded());
  // After 0.1 s it has covered about 2 m and is well short of the wall at 8, so the health must
  // still be full.
  EXPECT_GT(p->transform()->position().z, 1.5f);
  EXPECT_FLOAT_EQ(h->health, 1000);
  UntilExploded(p, 1.f);
  ASSERT_TRUE(p->HasExploded());
  EXPECT_NEAR(p->transform()->position().z, 7.9f, 0.3f);
  // Only the two bands count: the direct hit adds no damage of its own to the 27.
  EXPECT_FLOAT_EQ(h->health, 1000 - 27);
  // Asks only that the gun heard of the hit through its own callback, not how many times.
  EXPECT_GT(healthHits, 0);
  EXPECT_TRUE(p->GetRigidbody()->isKinematic());
}

}  // namespace
}  // namespace weapons_fx_test
