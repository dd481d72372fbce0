// Ray, ray-shotgun, physics and physics-shotgun shots against a target with a health.
#include <cmath>

#include "tests/support/weapons/fx_fixture.h"
#include "weapons/projectiles/physics_shooting.h"
#include "weapons/projectiles/ray_shooting.h"

namespace weapons_fx_test {
namespace {

// The trigger logic is the base class's; these pull it straight to the shot.
struct RayGun : WeaponRayShotgunShootingSystem {
  using WeaponRayShotgunShootingSystem::MakeShoot;
};
struct BulletGun : WeaponPhysicsShotgunShootingSystem {
  using WeaponPhysicsShotgunShootingSystem::MakeShoot;
};

struct Counts {
  int hits = 0, healthHits = 0, kills = 0;
};

// ------------------------------------------------------------------ ray

struct RayCase {
  const char* name;
  float range;
  float health;
  float damage;
  int shots;
  float healthAfter;
  int hits, healthHits, kills;
};

class RayShots : public RangeTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayShots, DamageEventsAndMark) {
  const RayCase& c = GetParam();
  GameObject* target = Target(10, c.health);
  auto* h = target->GetComponent<ObjectHealth>();
  auto* gun = MakeGun<RayGun>();
  auto item = std::make_shared<BulletItem>();
  item->damage = c.damage;
  item->decalMapping = mapping;
  gun->SetBulletItem(item);
  gun->SetFireRange(c.range);
  Counts n;
  gun->OnFireHitCallback.Add([&](const RaycastHit&) { ++n.hits; });
  gun->OnHealthHitCallback.Add([&](GameObject*) { ++n.healthHits; });
  gun->OnHealthKillCallback.Add([&](GameObject*) { ++n.kills; });
  w.Tick(0.02f);

  for (int i = 0; i < c.shots; ++i) gun->MakeShoot();  // one frame: the corpse is still there
  EXPECT_FLOAT_EQ(h->health, c.healthAfter);
  EXPECT_EQ(n.hits, c.hits);
  EXPECT_EQ(n.healthHits, c.healthHits);
  EXPECT_EQ(n.kills, c.kills);
  EXPECT_EQ(LiveDecals(), c.hits);
  if (c.hits > 0) {
    // The mark lies on the near face, facing back at the shooter, riding on the target.
    auto decals = w.FindObjectsOfType<DecalObject>();
    DecalObject* d = nullptr;
    for (auto* x : decals)
      if (x != decalTemplate) d = x;
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->transform()->position().z, 10.f, 1e-3f);
    const Vec3 f = d->transform()->forward();
    EXPECT_NEAR(f.z, -1.f, 1e-3f);
    EXPECT_EQ(d->transform()->parent(), target->transform());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Weapons, RayShots,
    ::testing::Values(RayCase{"Wounds", 500, 100, 30, 1, 70, 1, 1, 0},
                      RayCase{"BeyondRange", 9, 100, 30, 1, 100, 0, 0, 0},
                      RayCase{"KillsOnceThenCorpseIsQuiet", 500, 50, 30, 3, 0, 3, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ ray shotgun

struct PelletCase {
  const char* name;
  Vec2 variance;
  int balls;
  float health;
  int kills;
};

class Pellets : public RangeTest, public ::testing::WithParamInterface<PelletCase> {};

TEST_P(Pellets, EachPelletLandsInsideTheSpreadAndKillsCountOnce) {
  const PelletCase& c = GetParam();
  GameObject* wall = Target(10, c.health, {40, 40, 0.5f});
  auto* h = wall->GetComponent<ObjectHealth>();
  auto* gun = MakeGun<RayGun>();
  auto item = std::make_shared<ShotgunBulletItem>();
  item->damage = 10;
  item->ballNumber = c.balls;
  item->ballVariance = c.variance;
  gun->SetBulletItem(item);
  std::vector<Vec3> points;
  int kills = 0;
  gun->OnFireHitCallback.Add([&](const RaycastHit& hit) { points.push_back(hit.point); });
  gun->OnHealthKillCallback.Add([&](GameObject*) { ++kills; });
  w.Tick(0.02f);

  gun->MakeShoot();
  ASSERT_EQ(static_cast<int>(points.size()), c.balls);
  EXPECT_FLOAT_EQ(h->health, std::max(0.f, c.health - 10.f * c.balls));
  EXPECT_EQ(kills, c.kills);
  // Direction (0,0,1) + g with |g_i| <= v meets the plane z = 10 within 10 v / (1 - v)
  // of the axis (the muzzle sits 0.2 m low).
  const float v = std::max(std::fabs(c.variance.x), std::fabs(c.variance.y));
  const float bound = 10.f * v / (1.f - v) + 1e-3f;
  for (const Vec3& p : points) {
    EXPECT_TRUE(math::IsFinite(p));
    EXPECT_LE(std::fabs(p.x), bound);
    EXPECT_LE(std::fabs(p.y + 0.2f), bound);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Weapons, Pellets,
    ::testing::Values(PelletCase{"EightPellets", {-0.05f, 0.05f}, 8, 1000, 0},
                      PelletCase{"KillByManyPelletsCountsOnce", {-0.05f, 0.05f}, 8, 30, 1},
                      PelletCase{"NoBallsFireNothing", {-0.05f, 0.05f}, 0, 100, 0},
                      // Empty windows must end at once and still fire straight-ish pellets.
                      PelletCase{"EqualBounds", {0.02f, 0.02f}, 4, 1000, 0},
                      PelletCase{"InvertedBounds", {0.1f, -0.1f}, 4, 1000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ physics bullets

class BulletRange : public RangeTest {
 protected:
  void SetUp() override {
    RangeTest::SetUp();
    // Bullets of one burst start inside each other; the game keeps shells apart.
    Physics::IgnoreLayerCollision(kShellLayer, kShellLayer, true);
    PhysicsCollisionMatrix::Rebuild();
    GameObject* b = w.CreateGameObject("bullet");
    b->SetActive(false);
    b->SetLayer(kShellLayer);
    b->AddComponent<SphereCollider>(0.05f);
    auto* body = b->AddComponent<Rigidbody>();
    body->SetMass(5.f);  // about 10 m/s from the default impulse
    body->SetUseGravity(false);
    templ = b->AddComponent<PhysicsBullet>();
    item = std::make_shared<BulletItem>();
    item->damage = 40;
    item->decalMapping = mapping;
    templ->bulletItem = item;
    gun = MakeGun<BulletGun>();
    gun->SetBullet(templ);
    gun->OnBulletCollisionCallback.Add([this](GameObject*) { ++n.hits; });
    gun->OnBulletHealthCollisionCallback.Add([this](GameObject*) { ++n.healthHits; });
    gun->OnBulletHealthCollisionKillCallback.Add([this](GameObject*) { ++n.kills; });
    gun->OnFireBulletCallback.Add([this](PhysicsBullet* p) { fired.push_back(p); });
    w.Tick(0.02f);
  }
  int Idle() const {
    auto* c = pool->GetPoolContainer(templ);
    return c ? c->GetLength() : 0;
  }

  PhysicsBullet* templ = nullptr;
  std::shared_ptr<BulletItem> item;
  BulletGun* gun = nullptr;
  Counts n;
  std::vector<PhysicsBullet*> fired;
};

TEST_F(BulletRange, PooledBulletFliesHitsDamagesAndReturnsOnceThenIsReused) {
  GameObject* target = Target(10, 100);
  auto* h = target->GetComponent<ObjectHealth>();
  engine::Ref<GameObject> alive(target);

  gun->MakeShoot();
  ASSERT_EQ(fired.size(), 1u);
  PhysicsBullet* first = fired[0];
  Simulate(0.3f);
  EXPECT_FALSE(first->IsPooled());  // still on its way
  EXPECT_FLOAT_EQ(h->health, 100);
  Simulate(1.5f);
  EXPECT_FLOAT_EQ(h->health, 60);
  EXPECT_TRUE(first->IsPooled());
  EXPECT_EQ(Idle(), 1);
  EXPECT_EQ(n.hits, 1);
  EXPECT_EQ(n.healthHits, 1);
  EXPECT_EQ(LiveDecals(), 1);
  // The weapon's handlers left with the push: nothing piles up on the pooled copy.
  EXPECT_EQ(first->OnCollisionCallback.Count(), 0u);
  EXPECT_EQ(first->OnHealthCollisionCallback.Count(), 0u);
  EXPECT_EQ(first->OnHealthCollisionKillCallback.Count(), 0u);
  EXPECT_EQ(first->OnBeforePushCallback.Count(), 0u);

  // The second shot takes the same copy; it reports once, and the kill once.
  gun->MakeShoot();
  gun->MakeShoot();  // a second copy is made while the first flies
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[1], first);
  EXPECT_EQ(first->OnCollisionCallback.Count(), 1u);
  Simulate(2.f);
  EXPECT_FALSE(alive);  // killed: the target destroys itself, so its health is gone too
  EXPECT_EQ(n.hits, 3);
  EXPECT_EQ(n.kills, 1);
  EXPECT_EQ(Idle(), 2);
}

TEST_F(BulletRange, TwoContactsInOneStepDamageOnceAndStoreTheCopyOnce) {
  GameObject* a = Target(10, 100);
  GameObject* b = Target(12, 100);
  gun->MakeShoot();
  PhysicsBullet* bullet = fired.at(0);
  auto contactWith = [](GameObject* g) {
    Collision c;
    c.collider = g->GetComponent<Collider>();
    c.gameObject = g;
    c.transform = g->transform();
    ContactPoint p;
    p.point = g->transform()->position();
    p.normal = {0, 0, -1};
    p.otherCollider = c.collider;
    c.contacts.push_back(p);
    return c;
  };
  bullet->OnCollisionEnter(contactWith(a));
  bullet->OnCollisionEnter(contactWith(b));
  EXPECT_FLOAT_EQ(a->GetComponent<ObjectHealth>()->health, 60);
  EXPECT_FLOAT_EQ(b->GetComponent<ObjectHealth>()->health, 100);
  EXPECT_EQ(n.hits, 1);  // heard by the weapon although the push unhooked it
  EXPECT_EQ(Idle(), 1);
  bullet->Push();  // and a late manual push stores nothing more
  EXPECT_EQ(Idle(), 1);
}

TEST_F(BulletRange, KillsAreCountedPerTargetEvenUnderOneFolder) {
  GameObject* folder = w.CreateGameObject("dummies");
  GameObject* a = Target(10, 30);
  GameObject* b = Target(10, 30);
  a->transform()->SetParent(folder->transform(), true);
  b->transform()->SetParent(folder->transform(), true);
  // Body parts of one target share it.
  GameObject* arm = w.CreateGameObject("arm", a->transform());
  arm->AddComponent<ObjectHealth>()->SetHealth(0.5f);
  KillLedger ledger;
  EXPECT_TRUE(ledger.MarkDead(a));
  EXPECT_TRUE(ledger.MarkDead(b));
  EXPECT_FALSE(ledger.MarkDead(arm));
  ledger.MarkAlive(a);
  EXPECT_TRUE(ledger.MarkDead(arm));
}

struct AimCase {
  const char* name;
  float wallZ;  // <= 0: no wall
  bool convergesOnCrosshair;
};

class Aim : public BulletRange, public ::testing::WithParamInterface<AimCase> {};

TEST_P(Aim, BulletConvergesOnCrosshairOrFliesAlongTheView) {
  const AimCase& c = GetParam();
  if (c.wallZ > 0) Target(c.wallZ, 100, {40, 40, 0.1f})->SetLayer(0);
  w.Tick(0.02f);
  const Vec3 d = gun->CalculateShootDirection();
  ASSERT_TRUE(math::IsFinite(d));
  if (c.convergesOnCrosshair) {
    const Vec3 expected = math::SafeNormalize(Vec3(0, 0, c.wallZ) - Vec3(0, -0.2f, 0.5f));
    EXPECT_NEAR(math::Distance(math::SafeNormalize(d), expected), 0.f, 1e-3f);
  } else {
    EXPECT_NEAR(math::Distance(math::SafeNormalize(d), Vec3(0, 0, 1)), 0.f, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(Weapons, Aim,
                         ::testing::Values(AimCase{"WallAt30m", 30, true}, AimCase{"NothingAhead", 0, false},
                                           AimCase{"WallNearerThanMuzzle", 0.4f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletRange, ShotgunFiresEveryPelletWithinTheSpread) {
  auto pellets = std::make_shared<ShotgunBulletItem>();
  pellets->ballNumber = 6;
  pellets->ballVariance = {-0.1f, 0.1f};
  templ->bulletItem = pellets;
  gun->MakeShoot();
  ASSERT_EQ(fired.size(), 6u);
  for (PhysicsBullet* p : fired) {
    const Vec3 f = p->transform()->forward();
    ASSERT_TRUE(math::IsFinite(f));
    // Each offset component is at most 0.1, so the pellet leans at most that far per axis.
    EXPECT_LE(std::fabs(f.x / f.z), 0.1f / 0.9f + 1e-4f);
    EXPECT_LE(std::fabs(f.y / f.z), 0.1f / 0.9f + 1e-4f);
    EXPECT_NEAR(math::Distance(p->transform()->position(), Vec3(0, -0.2f, 0.5f)), 0.f, 1e-4f);
  }
}

}  // namespace
}  // namespace weapons_fx_test
