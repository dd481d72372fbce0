// Spent casings: thrown from the ejection port along the throw line, kept off the
// player, fallen to the floor, back in their pool after their time and reused.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "tests/support/log_capture.h"
#include "weapons/animation/weapon_bullet_shell_effect.h"

namespace {

namespace wm = VarnelFPSRuntime::WeaponModules;
using engine::Vec3;

// Throws casings from a weapon 1.5 m above a floor and watches where they go as the world ticks at
// 60 frames a second. Build makes an inactive casing template and a weapon whose effect refers to
// it, so it has to run before ThrowShell, which hands back a casing or null. The tests then follow
// that casing's position, velocity and pooled state over time. The effect and template members
// refer to the latest Build only, while objects from earlier calls stay in the world until
// teardown.
struct Shells : ::testing::Test {
  std::unique_ptr<engine::World> world;
  wm::BulletShell* shellTemplate = nullptr;
  wm::WeaponBulletShellEffect* effect = nullptr;
  engine::GameObject* player = nullptr;

  void SetUp() override {
    engine::Physics::SetGravity({0, -9.81f, 0});
    world = std::make_unique<engine::World>();
    world->MakeCurrent();
    engine::GameObject* floor = world->CreateGameObject("floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>(Vec3(20, 1, 20));
  }
  void TearDown() override { world.reset(); }

  // The effect is given no reference to this object; the tag is what marks it as the player. The
  // box is 2 m tall and centred at y = 1, so it stands on the floor.
  void AddPlayer() {
    player = world->CreateGameObject("player");
    player->SetTag("Player");
    player->transform()->SetPosition({0, 1.f, 0});
    player->AddComponent<engine::BoxCollider>(Vec3(0.6f, 2.f, 0.6f));
  }
  // Both vectors are points relative to the weapon, and the throw runs from the first towards the
  // second: 0.3 to 1.3 on x is a throw along +x. The sphere's radius of 0.5 scaled by 0.02 gives a
  // casing of 1 cm radius.
  void Build(Vec3 throwPoint, Vec3 throwDirection, float lifetime = 0.5f) {
    engine::GameObject* t = world->CreateGameObject("shell");
    t->SetActive(false);
    t->transform()->SetLocalScale(Vec3(0.02f));
    t->AddComponent<engine::SphereCollider>(0.5f);
    auto* body = t->AddComponent<engine::Rigidbody>();
    body->SetMass(0.05f);
    shellTemplate = t->AddComponent<wm::BulletShell>();
    shellTemplate->lifetime = lifetime;
    engine::GameObject* weapon = world->CreateGameObject("weapon");
    weapon->transform()->SetPosition({0, 1.5f, 0});
    effect = weapon->AddComponent<wm::WeaponBulletShellEffect>();
    effect->bulletShell = engine::Ref<wm::BulletShell>(shellTemplate);
    effect->throwPoint = throwPoint;
    effect->throwDirection = throwDirection;
    effect->throwForce = 0.1f;
  }
  // Runs whole frames, so it can overshoot the requested time by up to about one frame.
  void Seconds(float s) {
    for (float t = 0; t < s; t += 1.f / 60.f) world->Tick(1.f / 60.f);
  }
};

TEST_F(Shells, AThrownShellLeavesAlongTheThrowLineAndFallsToTheFloor) {
  // The 3 s lifetime outlasts the 2 s fall, so the casing is still out when its resting height is
  // checked.
  Build({0.3f, 0, 0}, {1.3f, 0, 0}, 3.f);
  wm::BulletShell* s = effect->ThrowShell();
  ASSERT_NE(s, nullptr);
  EXPECT_NEAR(s->transform()->position().x, 0.3f, 1e-4f);
  EXPECT_NEAR(s->transform()->position().y, 1.5f, 1e-4f);
  world->Tick(1.f / 60.f);
  engine::Rigidbody* body = s->GetComponent<engine::Rigidbody>();
  // An impulse of 0.1 on 0.05 kg gives 2 m/s, so the bound of 1 leaves room for losses in the
  // first frame.
  EXPECT_GT(body->velocity().x, 1.f);  // 0.1 N s on 50 g
  Seconds(2.f);
  // The floor's top is at y = 0 and the casing's radius is 0.01, so its centre should rest just
  // above zero; the lower bound catches one that sank through.
  EXPECT_LT(s->transform()->position().y, 0.1f);
  EXPECT_GT(s->transform()->position().y, -0.05f);
  EXPECT_FALSE(s->IsPooled());
}

TEST_F(Shells, ShellsGoBackToTheirPoolAndAreReused) {
  Build({0.3f, 0, 0}, {1.3f, 0, 0});
  wm::BulletShell* a = effect->ThrowShell();
  // Thrown while the first casing is still out, so the pool has to supply a second one.
  wm::BulletShell* b = effect->ThrowShell();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  Seconds(1.f);
  EXPECT_TRUE(a->IsPooled());
  EXPECT_TRUE(b->IsPooled());
  EXPECT_FALSE(a->gameObject()->activeSelf());
  // A long burst needs no more casings than are out at once.
  std::set<wm::BulletShell*> seen{a, b};
  for (int i = 0; i < 10; ++i) {
    wm::BulletShell* c = effect->ThrowShell();
    ASSERT_NE(c, nullptr);
    seen.insert(c);
    // Longer than the 0.5 s lifetime, so each casing is back in the pool before the next throw.
    Seconds(0.6f);
  }
  // The set began with the first two casings, so a size of 2 means ten more throws created no new
  // one.
  EXPECT_EQ(seen.size(), 2u);
  // A reused casing starts its flight afresh.
  wm::BulletShell* again = effect->ThrowShell();
  EXPECT_NEAR(again->transform()->position().y, 1.5f, 1e-4f);
  EXPECT_FALSE(again->IsPooled());
}

struct PointCase {
  const char* name;
  Vec3 point, direction;
};

// The direction is the difference of the two points, here a zero vector, and normalising that by
// its length would divide zero by zero.
TEST_F(Shells, EqualThrowPointsDropTheShellWithoutNaN) {
  const PointCase cases[] = {{"both zero", Vec3(0.f), Vec3(0.f)}, {"both the same", Vec3(0.2f), Vec3(0.2f)}};
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.point, c.direction);
    wm::BulletShell* s = effect->ThrowShell();
    ASSERT_NE(s, nullptr);
    // Several physics frames let a bad impulse spread into position and rotation, where it would
    // show up.
    Seconds(0.2f);
    EXPECT_TRUE(engine::math::IsFinite(s->transform()->position()));
    EXPECT_TRUE(engine::math::IsFinite(s->transform()->rotation()));
    EXPECT_TRUE(engine::math::IsFinite(s->GetComponent<engine::Rigidbody>()->velocity()));
  }
}

TEST_F(Shells, ShellsKeepOffThePlayerAndNeedNone) {
  {
    // Covers only the throw made with no player in the scene, which must work without logging a
    // warning.
    testing_support::WarningCapture quiet;
    Build({0.3f, 0, 0}, {1.3f, 0, 0});
    ASSERT_NE(effect->ThrowShell(), nullptr);
    EXPECT_TRUE(quiet.lines().empty());
  }
  AddPlayer();
  // Built again after the player was added, so this effect belongs to a scene that has one.
  Build({0.3f, 0, 0}, {1.3f, 0, 0});
  wm::BulletShell* s = effect->ThrowShell();
  ASSERT_NE(s, nullptr);
  // Asks the physics engine about this pair of colliders directly, so the result doesn't depend on
  // the casing's path ever touching the player.
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(s->GetComponent<engine::Collider>(),
                                                  player->GetComponent<engine::Collider>()));
}

TEST_F(Shells, NoTemplateThrowsNothing) {
  Build({0.3f, 0, 0}, {1.3f, 0, 0});
  // Only the reference is cleared; the rest of the weapon is set up as usual, so the null result
  // comes from the lack of a template.
  effect->bulletShell.reset();
  EXPECT_EQ(effect->ThrowShell(), nullptr);
}

}  // namespace
