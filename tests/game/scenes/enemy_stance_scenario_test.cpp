// A soldier of the real level scene standing astride a step or on a slope: its feet on
// the ground under each of them, its body let down so the lower foot reaches, its
// blocking capsule shortened by the feet's height difference, and both hands on the
// rifle (the off hand on the fore-grip).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game/figures/soldier.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/progress/db.h"
#include "game/scenes/enemy_soldier.h"
#include "game/scenes/enemy_soldier_ik.h"
#include "game/scenes/scenes.h"
#include "tests/support/level/level_scene_fixture.h"
#include "tests/support/stepping.h"

using namespace outpost;
using engine::HumanBodyBones;
using engine::Vec3;

namespace {

constexpr float kDt = 1.f / 60.f;
// An open stretch of the yard, away from crates, houses and the player's start.
const Vec3 kSpot{-3.f, 0.f, -12.f};

struct EnemyStance : level_test::LevelSceneTest {
  EnemyStance() : LevelSceneTest("enemy-stance") {}

  void Load() {
    DB::Mode_ID(0);
    DB::SetModeLocalLevel(0, 1);
    ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
    testing_support::TickFrames(*w, 3, kDt);
    ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
    GamePlay_UI_Manager::ins()->StartQuest();
    testing_support::TickFrames(*w, 2, kDt);
  }
  // Ground on the map's layer: a block standing on the yard, rotated by `tilt` about
  // the soldier's forward axis, its top `height` above the yard at its centre. A metre
  // thick and sunk into the yard (a thin box answers rays a few millimetres off).
  engine::GameObject* Ground(Vec3 center, Vec3 size, float height, float tiltDegrees = 0.f) {
    engine::GameObject* g = engine::CreatePrimitive(engine::PrimitiveType::Cube, nullptr, "test ground");
    g->transform()->SetPosition({center.x, YardTop() + height - 0.5f, center.z});
    g->transform()->SetEulerAngles({0, 0, tiltDegrees});
    g->transform()->SetLocalScale({size.x, 1.f, size.z});
    g->AddComponent<engine::BoxCollider>();
    engine::Physics::SyncTransforms();
    return g;
  }
  static float YardTop() {
    engine::RaycastHit hit;
    EXPECT_TRUE(engine::Physics::Raycast(kSpot + Vec3(0, 5, 0), {0, -1, 0}, &hit, 10.f, engine::Layers::Bit(0)));
    return hit.point.y;
  }
  // The ground right under a point, on the map's layer.
  static float GroundUnder(Vec3 p) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(p + Vec3(0, 1.f, 0), {0, -1, 0}, &hit, 3.f, engine::Layers::Bit(0))) return NAN;
    return hit.point.y;
  }
};

TEST_F(EnemyStance, FeetOnTheGroundUnderEachAndHandsOnTheRifle) {
  Load();
  struct Case {
    const char* what;
    Vec3 center, size;
    float height, tilt, capsuleDrop;
  } cases[] = {
      // The slab's edge runs along the soldier's middle, under its left foot only.
      {"a 0.2 m step under the left foot", kSpot + Vec3(-1.f, 0, 0), {2.f, 1, 2.f}, 0.2f, 0.f, 0.35f},
      {"a 0.12 m kerb under the right foot", kSpot + Vec3(1.f, 0, 0), {2.f, 1, 2.f}, 0.12f, 0.f, 0.21f},
      {"a slope falling to the left", kSpot, {3.f, 1, 3.f}, 0.1f, 8.f, 0.f},
      {"the level yard", kSpot, {0.f, 1, 0.f}, 0.f, 0.f, 0.f},
  };
  for (const Case& c : cases) {
    engine::GameObject* ground = c.size.x > 0.f ? Ground(c.center, c.size, c.height, c.tilt) : nullptr;
    EnemySetup s;
    s.position = kSpot;
    engine::GameObject* enemy = BuildEnemyTemplate(s);
    ASSERT_NE(enemy, nullptr);
    enemy->GetComponent<EnemyAISwitch>()->Sleep();  // stands where it is put
    auto* stance = enemy->GetComponent<EnemySoldierIK>();
    ASSERT_NE(stance, nullptr);
    auto* anim = enemy->GetComponentInChildren<engine::Animator>();
    testing_support::TickSeconds(*w, 1.f, kDt);

    const float drop = c.capsuleDrop > 0.f ? c.capsuleDrop : 1.75f * stance->GetFootDelta();
    if (c.capsuleDrop > 0.f) EXPECT_NEAR(stance->GetFootDelta() * 1.75f, c.capsuleDrop, 0.01f) << c.what;
    EXPECT_NEAR(stance->GetCapsuleCollider()->height(), 1.8f - drop, 0.01f) << c.what;
    EXPECT_NEAR(stance->bodySink(), drop * 0.5f, 0.01f) << c.what;
    for (HumanBodyBones b : {HumanBodyBones::LeftFoot, HumanBodyBones::RightFoot}) {
      const Vec3 ankle = anim->GetBoneTransform(b)->position();
      EXPECT_NEAR(ankle.y - stance->footOffset, GroundUnder(ankle), 0.03f)
          << c.what << ": " << (b == HumanBodyBones::LeftFoot ? "left" : "right") << " sole";
    }
    namespace p = figures::soldier_paths;
    const engine::Transform* body = anim->transform();
    EXPECT_LT(engine::math::Distance(anim->GetBoneTransform(HumanBodyBones::LeftHand)->position(),
                                     body->Find(p::kRifleSupport)->position()),
              0.02f)
        << c.what << ": the off hand on the fore-grip";
    EXPECT_LT(engine::math::Distance(anim->GetBoneTransform(HumanBodyBones::RightHand)->position(),
                                     body->Find(p::kRifleGrip)->position()),
              0.02f)
        << c.what << ": the grip hand on the pistol grip";

    w->Destroy(enemy);
    if (ground) w->Destroy(ground);
    testing_support::TickFrames(*w, 2, kDt);
  }
}

// Set going, the walk has the feet and the capsule stands tall at once, the figure
// coming back up; fallen, the clips have the feet and the capsule stands tall too.
TEST_F(EnemyStance, MovingOrFallenTheCapsuleStandsTall) {
  Load();
  engine::GameObject* step = Ground(kSpot + Vec3(-1.f, 0, 0), {2.f, 1, 2.f}, 0.2f);
  struct Case {
    const char* what;
    bool walk;
  } cases[] = {{"walking off", true}, {"falling dead", false}};
  for (const Case& c : cases) {
    EnemySetup s;
    s.position = kSpot;
    s.route = {kSpot + Vec3(0, 0, 6.f), kSpot + Vec3(4.f, 0, 6.f)};
    engine::GameObject* enemy = BuildEnemyTemplate(s);
    ASSERT_NE(enemy, nullptr);
    enemy->GetComponent<EnemyAISwitch>()->Sleep();
    auto* stance = enemy->GetComponent<EnemySoldierIK>();
    auto* anim = enemy->GetComponentInChildren<engine::Animator>();
    testing_support::TickSeconds(*w, 1.f, kDt);
    ASSERT_NEAR(stance->GetCapsuleCollider()->height(), 1.45f, 0.01f) << c.what;
    if (c.walk) {
      // Woken, it sets off on its beat.
      enemy->GetComponent<EnemyAISwitch>()->WakeUp();
      ASSERT_LT(testing_support::TickUntil(*w, kDt, 300, [&] { return stance->GetHorizontalVelocity() > 0.1f; }), 300);
      w->Tick(kDt);
    } else {
      anim->SetBool("Dead", true);
      testing_support::TickSeconds(*w, 0.5f, kDt);
    }
    EXPECT_NEAR(stance->GetCapsuleCollider()->height(), 1.8f, 1e-4f) << c.what;
    testing_support::TickSeconds(*w, 1.f, kDt);
    EXPECT_NEAR(stance->bodySink(), 0.f, 0.005f) << c.what << ": the figure is back up";
    w->Destroy(enemy);
    testing_support::TickFrames(*w, 2, kDt);
  }
  w->Destroy(step);
}

}  // namespace
