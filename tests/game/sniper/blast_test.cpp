// The rockets, bombs, barrels and blasts in a bare world with real physics: a barrel
// goes up on its sixth bullet and only once, a blast hurts a character once however
// many body parts it reaches, a cluster's children, a seeker whose target is destroyed
// mid-flight, direct against blast damage, and the camera shake in slow motion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "camera/shake/camera_shaker.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/sniper/atom_bomb.h"
#include "game/sniper/blast_templates.h"
#include "game/sniper/cam_shake_handler.h"
#include "game/sniper/explosion.h"
#include "game/sniper/explosion_barrel.h"
#include "game/sniper/hit_boxes_container.h"
#include "game/sniper/projectile.h"
#include "health/health.h"
#include "health/hitbox/hitbox.h"
#include "tests/game/sniper/sniper_fixture.h"

using namespace outpost;

namespace {

namespace hm = VarnelFPSRuntime::SystemModules::HealthModules;
using sniper_test::HitTally;

// Steps a physics world by hand and checks what explosions, and the things that set them off, do
// to their surroundings. The fixture registers the blast templates before each test and offers
// helpers to step time, count blasts and build a victim whose body parts share one health.
// Parameterised tests run one script over a table of cases, while the plain ones each play a scene
// of their own. Time moves only through ticks, so a scene places its objects, steps frames for
// physics and timers to act, and then reads counters, health or weak references that turn false
// once their object is destroyed.
constexpr float kFrame = 1.f / 60.f;

class Blasts : public sniper_test::SniperWorld {
 protected:
  void SetUp() override {
    SniperWorld::SetUp();
    RegisterBlastTemplates();
  }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) w->Tick(dt);
  }
  int Count(const char* name) {
    int n = 0;
    // The comparison adds 1 for a blast object with this name and 0 for another, so blasts from
    // other templates do not count.
    for (auto* e : w->FindObjectsOfType<Explosion>(true)) n += e->gameObject()->name() == name;
    return n;
  }
  // A character of `parts` body parts in a row up from `at`, each a hitbox with no
  // armour, forwarding to one health of 1000.
  hm::ObjectHealth* Figure(engine::Vec3 at, int parts, float firstArmour = 0) {
    engine::GameObject* root = w->CreateGameObject("Figure");
    root->transform()->SetPosition(at);
    auto* health = root->AddComponent<hm::ObjectHealth>();
    health->SetMaxHealth(1000);
    health->SetHealth(1000);
    for (int i = 0; i < parts; ++i) {
      engine::GameObject* part = w->CreateGameObject("Part" + std::to_string(i), root->transform());
      // The step of 0.15 is smaller than the 0.2 box, so neighbouring parts overlap. Twelve parts
      // put their centres from 0 to 1.65 above the root.
      part->transform()->SetLocalPosition({0, 0.15f * static_cast<float>(i), 0});
      part->AddComponent<engine::BoxCollider>(engine::Vec3(0.2f));
      auto* hb = part->AddComponent<hm::Hitbox>();
      // Only the lowest part can carry armour. The blast test relies on this, as it sets its blast
      // off underneath the figure.
      hb->SetProtection(i == 0 ? firstArmour : 0.f);
      // The hitboxes all lead to the same health, so a blast that paid out per part would hurt a
      // figure of twelve parts twelve times.
      hb->Initialize(health);
    }
    root->AddComponent<HitBoxesContainer>();
    return health;
  }
};

// ------------------------------------------------------------------ barrels

struct BarrelCase {
  const char* door;  // how the bullets reach it
  int bullets;
  bool exploded;
  int counted;  // a round flies through a blown barrel; a hit handed to it still counts
};

class BarrelBullets : public Blasts, public ::testing::WithParamInterface<BarrelCase> {};

// Sends the given number of hits through one of three doors, then reads the counter, the flag, the
// blasts in the world and the health of a bystander. The three doors must agree on the sixth hit
// and differ only in whether a seventh is counted.
TEST_P(BarrelBullets, GoesUpOnTheSixthBulletAndOnlyOnce) {
  const BarrelCase& c = GetParam();
  ExplosionBarrel* barrel = BuildExplosionBarrel({0, 0, 10});
  // A weak reference, because the barrel object may be gone by the last check and the raw pointer
  // could not tell.
  engine::Ref<engine::GameObject> barrelGo(barrel->gameObject());
  // Close enough to be caught by the blast, yet 1.2 to the side of the line x = 0 along which the
  // rounds fly.
  hm::ObjectHealth* standing = Figure({1.2f, 0, 10}, 6);
  Frames(2);
  const std::string door = c.door;
  for (int i = 0; i < c.bullets; ++i) {
    if (door == "ray gun") {
      // What a ray gun does with what its ray struck.
      auto* damageable = barrel->gameObject()->GetComponent<hm::IDamageable>();
      ASSERT_NE(damageable, nullptr);
      damageable->TakeDamage(35);
      Frames(1);
    } else if (door == "hit message") {
      // This message carries 250 where the ray gun deals 35, yet five of either leave the barrel
      // whole and the sixth blows it: hits are counted, not damage added up.
      HitRegistry::Game().Send(barrel->gameObject(), kOnHitMessage, HitMessage{250, engine::Vec3(0), engine::Vec3(0), {}});
      Frames(1);
    } else {
      // A flying round tagged "bullet" striking it.
      engine::GameObject* round = w->CreateGameObject("round");
      round->SetTag("bullet");
      round->transform()->SetPosition({0, 0.6f, 8});
      round->AddComponent<engine::SphereCollider>(0.03f);
      auto* body = round->AddComponent<engine::Rigidbody>();
      body->SetUseGravity(false);
      // At 40 a second the round moves about 0.67 per frame, many times its 0.03 radius.
      // Continuous detection keeps it from jumping past the surface between two steps.
      body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
      body->SetVelocity({0, 0, 40});
      const int before = barrel->counter;
      // Stops as soon as the hit is counted. A seventh round finds a blown barrel that no longer
      // counts contacts, so the loop then runs its full 30 frames, half a second, which is still
      // within the second before the barrel goes.
      for (int f = 0; f < 30 && barrel->counter == before; ++f) Frames(1);
      // The round is removed before the next one starts, so it cannot bounce back and be counted
      // again.
      engine::Destroy(round);
      Frames(1);
    }
  }
  Frames(3);
  EXPECT_EQ(barrel->counter, c.counted);
  EXPECT_EQ(barrel->exploded, c.exploded);
  EXPECT_EQ(Count(kBarrelBlastPrefab), c.exploded ? 1 : 0) << "one blast, however many bullets follow";
  EXPECT_FLOAT_EQ(standing->GetHealth(), c.exploded ? 900.f : 1000.f) << "the one beside it is hurt by one blast";
  // 70 frames are about 1.17 seconds, just past the second a blown barrel stays in the world.
  Frames(70);
  EXPECT_EQ(static_cast<bool>(barrelGo), !c.exploded) << "a blown barrel is gone a second later";
}

INSTANTIATE_TEST_SUITE_P(Doors, BarrelBullets,
                         ::testing::Values(BarrelCase{"ray gun", 5, false, 5}, BarrelCase{"ray gun", 6, true, 6},
                                           BarrelCase{"ray gun", 7, true, 7}, BarrelCase{"hit message", 5, false, 5},
                                           BarrelCase{"hit message", 6, true, 6}, BarrelCase{"hit message", 7, true, 7},
                                           BarrelCase{"contact", 5, false, 5}, BarrelCase{"contact", 6, true, 6},
                                           BarrelCase{"contact", 7, true, 6}),
                         [](const auto& i) {
                           // Test names may hold only letters, digits and underscores, so "ray
                           // gun" with 6 bullets becomes "ray_gun_6". The count keeps the names of
                           // one door unique.
                           std::string n = std::string(i.param.door) + "_" + std::to_string(i.param.bullets);
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(Blasts, ABarrelIgnoresContactsOfAnythingButBullets) {
  ExplosionBarrel* barrel = BuildExplosionBarrel({0, 0, 10});
  engine::GameObject* crate = w->CreateGameObject("crate");
  engine::Collision bump;
  bump.gameObject = crate;
  // The contact is handed over directly, without physics. Ten of them exceed the six that would
  // blow the barrel, so only the crate's missing "bullet" tag can keep the counter at 0.
  for (int i = 0; i < 10; ++i) barrel->OnCollisionEnter(bump);
  EXPECT_EQ(barrel->counter, 0);
  EXPECT_FALSE(barrel->exploded);
}

// ------------------------------------------------------------------ one blast, one victim

struct PartsCase {
  int parts;
  float firstArmour;  // armour of the part nearest the blast
  float taken;
};

class BlastOnce : public Blasts, public ::testing::WithParamInterface<PartsCase> {};

TEST_P(BlastOnce, ACharacterTakesOneBlastOnceWhateverItsBodyParts) {
  const PartsCase& c = GetParam();
  hm::ObjectHealth* h = Figure({0, 0, 5}, c.parts, c.firstArmour);
  Frames(2);
  // The centre lies 0.3 below the lowest part, which makes that part the nearest. With twelve
  // parts the highest centre is 1.95 away, well inside the radius of 4, so the blast reaches them
  // all.
  const BlastResult r = DeliverBlast({0, -0.3f, 5}, 4.f, 100.f);
  EXPECT_EQ(r.characters, 1);
  EXPECT_FLOAT_EQ(1000.f - h->GetHealth(), c.taken);
}

// Damage of 100 must cost 100 whether 1, 4 or 12 parts are reached. In the last case the nearest
// part has 25 armour, so 100 - 25 = 75 is taken, although eleven parts without armour are reached
// too.
INSTANTIATE_TEST_SUITE_P(Parts, BlastOnce,
                         ::testing::Values(PartsCase{1, 0, 100}, PartsCase{4, 0, 100}, PartsCase{12, 0, 100},
                                           PartsCase{12, 25, 75}));

TEST_F(Blasts, ABlastHurtsOnlyWithinItsSphereAndRefusesBadValues) {
  hm::ObjectHealth* near = Figure({0, 0, 3}, 5);
  hm::ObjectHealth* far = Figure({0, 0, 12}, 5);
  Frames(2);
  EXPECT_EQ(DeliverBlast({0, 0.3f, 0}, 4.f, 100.f).characters, 1);
  EXPECT_FLOAT_EQ(near->GetHealth(), 900.f);
  EXPECT_FLOAT_EQ(far->GetHealth(), 1000.f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The near figure already stands at 900, so a damage of -50 that got through would show as
  // healing. An infinite radius that got through would reach the far figure as well.
  for (auto [radius, damage] : {std::pair{nan, 100.f}, std::pair{4.f, nan}, std::pair{inf, 100.f},
                                std::pair{4.f, -50.f}, std::pair{0.f, 100.f}}) {
    DeliverBlast({0, 0.3f, 0}, radius, damage);
    EXPECT_FLOAT_EQ(near->GetHealth(), 900.f) << radius << " " << damage;
    EXPECT_FLOAT_EQ(far->GetHealth(), 1000.f) << radius << " " << damage;
  }
}

// ------------------------------------------------------------------ cluster bombs

struct ClusterCase {
  int clusterBombNum;
  int children;
};

class ClusterChildren : public Blasts, public ::testing::WithParamInterface<ClusterCase> {};

TEST_P(ClusterChildren, ACountOfNLeavesOneMore) {
  const ClusterCase& c = GetParam();
  // A count of n gives n + 1 children, so 6 gives 7. Negative counts are treated as 0 and give 1,
  // and 100000 stops at kMostClusters.
  EXPECT_EQ(Projectile::ClusterCount(c.clusterBombNum), c.children);
  // Played: a cluster bomb that names itself as its children's template.
  static const char* kSelf = "TestClusterSelf";
  engine::World::RegisterPrefab(kSelf, [] {
    engine::GameObject* g = engine::CreateGameObject(kSelf);
    auto* p = g->AddComponent<Projectile>();
    p->projectileType = Projectile::ProjectileType::ClusterBomb;
    p->clusterBomb = kSelf;
    p->initialForce = 0;
    p->speed = 0;
    // 0.1 seconds is six frames: the first bomb outlives the two frames before it is exploded by
    // hand, and its children are still there to be counted one frame after they appear.
    p->lifetime = 0.1f;
    return g;
  });
  engine::GameObject* first = Launch(kSelf, {0, 50, 0}, engine::QuatIdentity());
  ASSERT_NE(first, nullptr);
  // Set on this bomb alone, not in the template, so the children are built with the default count.
  first->GetComponent<Projectile>()->clusterBombNum = c.clusterBombNum;
  Frames(2);
  first->GetComponent<Projectile>()->Explode({0, 50, 0});
  Frames(1);
  EXPECT_EQ(static_cast<int>(w->FindObjectsOfType<Projectile>().size()), c.children);
  // The template names itself as its own child, so this mark is what tells a child from the first
  // bomb. Without that distinction each expiring child would spawn more and the world would never
  // empty.
  for (Projectile* p : w->FindObjectsOfType<Projectile>()) EXPECT_TRUE(p->fromCluster);
  Frames(30);  // the children's lifetime runs out: they explode without children of their own
  EXPECT_TRUE(w->FindObjectsOfType<Projectile>().empty());
}

INSTANTIATE_TEST_SUITE_P(Counts, ClusterChildren,
                         ::testing::Values(ClusterCase{0, 1}, ClusterCase{1, 2}, ClusterCase{6, 7}, ClusterCase{-4, 1},
                                           ClusterCase{100000, Projectile::kMostClusters}));

// ------------------------------------------------------------------ seekers

TEST_F(Blasts, ASeekerWhoseTargetIsDestroyedMidFlightTurnsToTheNextOrKeepsItsHeading) {
  auto target = [&](engine::Vec3 at) {
    engine::GameObject* g = w->CreateGameObject("Soldier");
    g->SetTag("Enemy");
    g->transform()->SetPosition(at);
    return g;
  };
  // This one wins at the start by angle and by distance: about 4 degrees off the seeker's heading
  // and 30 away, against about 51 degrees and 32 for the other.
  engine::GameObject* ahead = target({2, 0, 30});
  engine::GameObject* aside = target({25, 0, 20});
  engine::GameObject* go = w->CreateGameObject("Seeker");
  auto* seeker = go->AddComponent<Projectile>();
  seeker->projectileType = Projectile::ProjectileType::Seeker;
  seeker->initialForce = 0;
  seeker->speed = 5;
  seeker->seekRate = 2;
  seeker->targetListUpdateRate = 100;  // the list keeps the destroyed one
  Frames(10);
  EXPECT_EQ(seeker->ChooseTarget(), ahead);
  EXPECT_GT(go->transform()->forward().x, 0.f) << "turning towards the one ahead";

  engine::Destroy(ahead);
  // Asked before the next tick, while the destroyed soldier is still in the list, so the choice
  // itself has to pass over an object that is on its way out.
  EXPECT_EQ(seeker->ChooseTarget(), aside) << "one going this frame is no longer chased";
  Frames(1);
  // The list is not rebuilt during the test, which lasts about a second against an update rate of
  // 100. It therefore keeps both entries, and the first merely reads as empty.
  ASSERT_EQ(seeker->enemyList.size(), 2u);
  EXPECT_FALSE(seeker->enemyList[0]) << "the list holds it weakly";
  Frames(20);
  EXPECT_EQ(seeker->ChooseTarget(), aside);

  engine::Destroy(aside);
  Frames(1);
  EXPECT_EQ(seeker->ChooseTarget(), nullptr);
  const engine::Vec3 heading = go->transform()->forward();
  Frames(30);
  const engine::Vec3 after = go->transform()->forward();
  // For unit vectors a dot product of 1 means the same direction. The tolerance allows a drift of
  // less than one degree over the 30 frames.
  EXPECT_NEAR(glm::dot(heading, after), 1.f, 1e-4f) << "with nothing to chase it flies straight on";
  EXPECT_FALSE(seeker->exploded());
}

TEST_F(Blasts, ASeekerIgnoresWhatIsStraightBehindIt) {
  engine::GameObject* behind = w->CreateGameObject("Soldier");
  behind->SetTag("Enemy");
  behind->transform()->SetPosition({0, 0, -20});
  auto* seeker = w->CreateGameObject("Seeker")->AddComponent<Projectile>();
  seeker->projectileType = Projectile::ProjectileType::Seeker;
  seeker->initialForce = 0;
  Frames(2);
  // The soldier has the right tag and is the only candidate, so the empty answer comes from its
  // place at 180 degrees to the heading.
  EXPECT_EQ(seeker->ChooseTarget(), nullptr);
}

// ------------------------------------------------------------------ direct and blast damage

struct DamageCase {
  Projectile::DamageType type;
  float healthChange;
};

class StrikeDamage : public Blasts, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(StrikeDamage, DirectHurtsWhatItStrikesAndABlastLeavesItToTheExplosion) {
  engine::GameObject* box = Target({0, 1, 6});
  engine::GameObject* go = w->CreateGameObject("Rocket");
  go->transform()->SetPosition({0, 1, 2});
  go->AddComponent<engine::SphereCollider>(0.1f);
  auto* body = go->AddComponent<engine::Rigidbody>();
  body->SetUseGravity(false);
  body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
  auto* p = go->AddComponent<Projectile>();
  p->damageType = GetParam().type;
  p->initialForce = 0;
  // With no launch force this speed alone carries the rocket over the 4 units to the box, in about
  // 12 frames. The 120 of the loop below are only a limit for a rocket that never strikes.
  p->speed = 20;
  engine::Ref<Projectile> alive(p);
  for (int i = 0; i < 120 && alive; ++i) Frames(1);
  EXPECT_FALSE(alive) << "it explodes on the box";
  auto* tally = box->GetComponent<HitTally>();
  // Both types report exactly one hit. They differ in the health change sent with it: -100 for a
  // direct strike and 0 when the damage is left to the explosion.
  EXPECT_EQ(tally->onHit, 1);
  EXPECT_FLOAT_EQ(tally->healthChange, GetParam().healthChange);
}

INSTANTIATE_TEST_SUITE_P(Types, StrikeDamage,
                         ::testing::Values(DamageCase{Projectile::DamageType::Direct, -100.f},
                                           DamageCase{Projectile::DamageType::Explosion, 0.f}));

TEST_F(Blasts, ALifetimeThatRunsOutOrIsNotANumberExplodesIt) {
  for (float lifetime : {0.5f, std::numeric_limits<float>::quiet_NaN()}) {
    auto* p = w->CreateGameObject("Rocket")->AddComponent<Projectile>();
    p->initialForce = 0;
    p->speed = 0;
    p->lifetime = lifetime;
    engine::Ref<Projectile> alive(p);
    Frames(2);
    // Half a second is 30 frames, so that rocket is alive after 2 and gone after 42. A lifetime
    // that is not a number must end it within the first 2, since a plain comparison with such a
    // value is false and would never let it expire.
    EXPECT_EQ(static_cast<bool>(alive), std::isfinite(lifetime)) << lifetime;
    Frames(40);
    EXPECT_FALSE(alive) << lifetime;
  }
}

TEST_F(Blasts, MultipliersRefuseWhatIsNotANumber) {
  auto* p = w->CreateGameObject("Rocket")->AddComponent<Projectile>();
  p->MultiplyDamage(2);
  p->MultiplyInitialForce(0.5f);
  p->MultiplyDamage(std::numeric_limits<float>::quiet_NaN());
  p->MultiplyInitialForce(std::numeric_limits<float>::infinity());
  // The starting values are 100 and 1000, so the accepted factors 2 and 0.5 give 200 and 500. The
  // refused ones must leave these results as they are.
  EXPECT_FLOAT_EQ(p->damage, 200.f);
  EXPECT_FLOAT_EQ(p->initialForce, 500.f);
}

// ------------------------------------------------------------------ the templates in flight

TEST_F(Blasts, ARocketFromItsTemplateFliesOutAndKillsAFigureItStrikes) {
  hm::ObjectHealth* h = Figure({0, 1, 12}, 3);
  // Lowered from 1000 so that a single rocket is enough to kill.
  h->SetHealth(100);
  int deaths = 0;
  h->OnDeadCallback.Add([&] { ++deaths; });
  // The height of 1.15 matches the middle one of the three parts, and the identity rotation points
  // the rocket along z towards the figure.
  engine::GameObject* rocket = Launch(kRocketPrefab, {0, 1.15f, 0}, engine::QuatIdentity());
  ASSERT_NE(rocket, nullptr);
  engine::Ref<engine::GameObject> alive(rocket);
  for (int i = 0; i < 300 && alive; ++i) Frames(1);
  EXPECT_FALSE(alive);
  EXPECT_EQ(deaths, 1);
}

TEST_F(Blasts, AnAtomBombHandsWhatItLandsOnAHitAndABarrelCountsIt) {
  engine::GameObject* box = Target({0, 0.5f, 0});
  Launch(kAtomBombPrefab, {0, 3, 0}, engine::QuatIdentity());
  // The loop ends at the first hit, within two seconds at most. Further hits may come in the same
  // frame, so the check below asks for at least one.
  for (int i = 0; i < 120 && box->GetComponent<HitTally>()->onHit == 0; ++i) Frames(1);
  EXPECT_GE(box->GetComponent<HitTally>()->onHit, 1);
  EXPECT_FLOAT_EQ(box->GetComponent<HitTally>()->healthChange, 0.f) << "a hit, not a health change";

  ExplosionBarrel* barrel = BuildExplosionBarrel({6, 0, 0});
  Frames(1);
  Launch(kAtomBombPrefab, {6, 3, 0}, engine::QuatIdentity());
  for (int i = 0; i < 120 && barrel->counter == 0; ++i) Frames(1);
  EXPECT_GE(barrel->counter, 1);
}

// ------------------------------------------------------------------ camera shake

TEST_F(Blasts, AShakeLastsItsRealTimeInSlowMotionAndARestartReplacesIt) {
  w->CreateGameObject("ShakePivot")->AddComponent<VarnelFPSRuntime::SystemModules::ControllerModules::CameraShaker>();
  auto* handler = w->CreateGameObject("Shake")->AddComponent<CamShakeHandler>();
  ASSERT_EQ(CamShakeHandler::ins(), handler);
  auto* second = w->CreateGameObject("Shake2")->AddComponent<CamShakeHandler>();
  EXPECT_EQ(CamShakeHandler::ins(), handler) << "the first one created";
  Frames(1);
  handler->Start_Shaking(1.f, 0.05f);
  // Kept to look at the old shake after the restart, so the handler must not free a stopped shake
  // as soon as it is replaced.
  const PositionTremble* first = handler->current();
  handler->Start_Shaking(1.f, 0.05f);
  EXPECT_TRUE(first->IsFinished()) << "the running one is stopped first";
  w->SetTimeScale(0.1f);
  float most = 0;
  for (int i = 0; i < 90; ++i) {  // 0.9 real seconds
    // Each tick is 0.01 real seconds but only 0.001 scaled, so a shake that followed the slowed
    // clock would have used just 0.09 of its second by the end of this loop.
    w->Tick(0.01f);
    const engine::Vec3 p = handler->current()->GetCurrentDisplacement().position;
    // Remembers the largest offset on either axis. It has to stay within the requested 0.05 but
    // rise above zero, which shows that the shake really moved.
    most = std::max({most, std::fabs(p.x), std::fabs(p.y)});
    EXPECT_FLOAT_EQ(p.z, 0.f);
  }
  EXPECT_TRUE(handler->IsShaking());
  EXPECT_LE(most, 0.05f);
  EXPECT_GT(most, 0.f);
  // Brings the real time to 1.1 seconds, past the shake's end, and the short tick after it gives
  // the handler one more frame to notice.
  w->Tick(0.2f);
  w->Tick(0.01f);
  EXPECT_FALSE(handler->IsShaking()) << "over after one real second at a tenth of the speed";
  handler->Start_Shaking(std::numeric_limits<float>::quiet_NaN(), 5.f);
  w->Tick(0.01f);
  EXPECT_FALSE(handler->IsShaking()) << "a duration that is not a number is no shake";
  engine::Destroy(handler->gameObject());
  // The second handler goes as well, so the null below is checked with no handler left in the
  // world.
  engine::Destroy(second->gameObject());
  Frames(1);
  EXPECT_EQ(CamShakeHandler::ins(), nullptr);
}

}  // namespace
