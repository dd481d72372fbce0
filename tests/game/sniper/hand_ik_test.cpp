// The character's hands on the sniper's grips: pinned there within a frame while the IK
// is on, let go during a reload and taken back after it (also when a reload is cut short),
// the look-at only while aiming; the timed emitter and the attachments.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/sniper/gun_attachment.h"
#include "game/sniper/gun_script.h"
#include "game/sniper/hand_ik.h"
#include "game/sniper/my_game_manager.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/db.h"
#include "tests/support/temp_folder.h"
#include "game/sniper/sniper_gun.h"
#include "tests/support/anim/anim_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/stepping.h"

namespace {

using namespace engine;
using outpost::HandIK;

class HandsOnGrips : public ::testing::Test {
 protected:
  World w;
  anim_test::StickFigure fig{w};
  Animator* anim = nullptr;
  HandIK* ik = nullptr;
  GameObject* right = nullptr;
  GameObject* left = nullptr;

  void SetUp() override {
    w.MakeCurrent();
    anim = fig.root->AddComponent<Animator>();
    anim->SetAvatar(fig.avatar);
    anim->SetController(anim_test::IdleWithIK());
    ik = fig.root->AddComponent<HandIK>();
    // The grips ride on the figure, in front of its chest, within the arms' reach.
    right = w.CreateGameObject("trigger-grip", fig.root->transform());
    right->transform()->SetLocalPosition({0.12f, 1.25f, 0.3f});
    right->transform()->SetLocalEulerAngles({0, 0, -80});
    left = w.CreateGameObject("fore-grip", fig.root->transform());
    left->transform()->SetLocalPosition({-0.05f, 1.3f, 0.45f});
    left->transform()->SetLocalEulerAngles({0, 0, 80});
    ik->rightHandTarget = right->transform();
    ik->leftHandTarget = left->transform();
  }
  Transform* Bone(HumanBodyBones b) const { return anim->GetBoneTransform(b); }
  float RightGap() const { return math::Distance(Bone(HumanBodyBones::RightHand)->position(), right->transform()->position()); }
  float LeftGap() const { return math::Distance(Bone(HumanBodyBones::LeftHand)->position(), left->transform()->position()); }
};

TEST_F(HandsOnGrips, BothHandsAreOnTheirGripsAfterOneFrameAndStayThere) {
  ik->ikActive = true;
  w.Tick(0.02f);
  EXPECT_LT(RightGap(), 5e-3f);
  EXPECT_LT(LeftGap(), 5e-3f);
  EXPECT_LT(math::Angle(Bone(HumanBodyBones::RightHand)->rotation(), right->transform()->rotation()), 2.f);
  // The figure walks and turns; the grips go with it and so do the hands, at once, also
  // on a frame of no time.
  fig.root->transform()->SetPosition({1, 0, 2});
  fig.root->transform()->SetRotation(math::Euler(0, 40, 0));
  w.Tick(0.f);
  EXPECT_LT(RightGap(), 5e-3f);
  EXPECT_LT(LeftGap(), 5e-3f);
}

TEST_F(HandsOnGrips, OffTheHandsFollowTheAnimationAndAGoneGripLetsGo) {
  struct Case {
    const char* name;
    bool active;
    bool rightGone;
    bool rightOn, leftOn;
  } cases[] = {
      {"off", false, false, false, false},
      {"on", true, false, true, true},
      {"right grip gone", true, true, false, true},
  };
  for (const Case& c : cases) {
    ik->ikActive = c.active;
    if (c.rightGone) engine::Destroy(right);
    w.Tick(0.02f);
    w.Tick(0.02f);
    EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::RightHand), c.rightOn ? 1.f : 0.f) << c.name;
    EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::LeftHand), c.leftOn ? 1.f : 0.f) << c.name;
    if (c.leftOn) EXPECT_LT(LeftGap(), 5e-3f) << c.name;
    if (!c.leftOn) EXPECT_GT(LeftGap(), 0.05f) << c.name << ": the hand is where the animation has it";
    EXPECT_TRUE(math::IsFinite(Bone(HumanBodyBones::RightHand)->position())) << c.name;
  }
}

TEST_F(HandsOnGrips, TheLookAtIsOnOnlyWhileAiming) {
  GameObject* target = w.CreateGameObject("aim");
  target->transform()->SetPosition({2, 1.6f, 5});
  ik->lookObj = target->transform();
  ik->ikActive = true;
  bool aiming = false;
  w.Tick(0.02f);
  EXPECT_TRUE(math::IsFinite(Bone(HumanBodyBones::Head)->rotation()));
  const Quat still = Bone(HumanBodyBones::Head)->rotation();
  ik->aiming = [&] { return aiming; };
  w.Tick(0.02f);
  EXPECT_LT(math::Angle(Bone(HumanBodyBones::Head)->rotation(), still), 0.5f) << "not aiming: the head keeps its pose";
  aiming = true;
  w.Tick(0.02f);
  EXPECT_GT(math::Angle(Bone(HumanBodyBones::Head)->rotation(), still), 2.f) << "aiming: the head turns to the target";
}

// The sniper in the character's hands: a reload lets go of the grips and takes them back
// after it; a reload cut short by putting the gun away gives them back too.
TEST_F(HandsOnGrips, AReloadLetsGoOfTheGripsAndTakesThemBack) {
  GameObject* cam = w.CreateGameObject("view", fig.root->transform());
  cam->transform()->SetLocalPosition({0, 1.6f, 0});
  auto* gun = outpost::BuildSniper(cam->transform())->GetComponent<outpost::GunController>();
  w.Tick(0.02f);
  EXPECT_EQ(gun->ikPass.get(), ik) << "found on the root of the gun's hierarchy";
  EXPECT_EQ(gun->soldierAnim.get(), anim);
  EXPECT_TRUE(ik->ikActive) << "the hands hold the gun from the start";
  while (gun->mag.CanFire()) gun->Shoot();
  gun->Reload();
  w.Tick(0.02f);
  EXPECT_TRUE(gun->isReloading);
  EXPECT_FALSE(ik->ikActive);
  testing_support::TickFor(w, outpost::GunController::kReloadSeconds + 0.1f, 0.02f);
  EXPECT_FALSE(gun->isReloading);
  EXPECT_TRUE(ik->ikActive);
  EXPECT_LT(RightGap(), 5e-3f);

  while (gun->mag.CanFire()) gun->Shoot();
  gun->Reload();
  w.Tick(0.02f);
  ASSERT_FALSE(ik->ikActive);
  gun->gameObject()->SetActive(false);
  EXPECT_TRUE(ik->ikActive) << "holstered mid-reload, the hands go back on the grips";
}

// A character whose HandIK has no grips of its own takes the sniper's: both hands are on
// the gun after its first frames, wherever the view holds it.
TEST_F(HandsOnGrips, HandsWithoutGripsTakeTheSnipersAndHoldThem) {
  ik->rightHandTarget.reset();
  ik->leftHandTarget.reset();
  GameObject* view = w.CreateGameObject("view", fig.root->transform());
  view->transform()->SetLocalPosition({-0.12f, 1.5f, -0.05f});  // the grips within the arms' reach
  auto* gun = outpost::BuildSniper(view->transform())->GetComponent<outpost::GunController>();
  w.Tick(0.02f);
  w.Tick(0.02f);
  ASSERT_EQ(ik->rightHandTarget.get(), gun->rightGrip.get());
  ASSERT_EQ(ik->leftHandTarget.get(), gun->leftGrip.get());
  EXPECT_LT(math::Distance(Bone(HumanBodyBones::RightHand)->position(), gun->rightGrip->position()), 5e-3f);
  EXPECT_LT(math::Distance(Bone(HumanBodyBones::LeftHand)->position(), gun->leftGrip->position()), 5e-3f);
}

TEST(GunScriptTimer, FiresOnceADelayOfGameTimeAndABrokenDelayDoesNotStopIt) {
  World w;
  w.MakeCurrent();
  struct Case {
    float delay;
    float dt;
    int frames;
    int shots;
  } cases[] = {
      {0.5f, 0.1f, 26, 6},  // at 0, 0.5, 1.0, ... 2.5
      {0.5f, 0.f, 10, 1},   // time stands still: the first shot only
      {NAN, 0.1f, 11, 3},   // a broken delay counts as the default half second
      {-1.f, 0.1f, 5, 5},   // none: every frame
  };
  for (const Case& c : cases) {
    GameObject* g = w.CreateGameObject("turret");
    auto* s = g->AddComponent<outpost::GunScript>();
    s->fireDelay = c.delay;
    s->nextFireTime = w.time().time;
    for (int i = 0; i < c.frames; ++i) w.Tick(c.dt);
    EXPECT_EQ(s->shotsFired(), c.shots) << c.delay << " at " << c.dt;
    EXPECT_TRUE(std::isfinite(s->nextFireTime));
    engine::Destroy(g);
    w.Tick(0.f);
  }
}

TEST(GunAttachments, AreAllPutAwayOnTheFirstFrame) {
  World w;
  w.MakeCurrent();
  testing_support::LogCapture log;
  GameObject* gun = w.CreateGameObject("gun");
  auto* a = gun->AddComponent<outpost::GunAttachment>();
  a->gunID = 3;
  for (const char* n : {"scope1", "scope2"}) a->scope.push_back(w.CreateGameObject(n, gun->transform()));
  a->silencer.push_back(w.CreateGameObject("silencer", gun->transform()));
  a->scope.push_back({});  // an empty slot is skipped
  w.Tick(0.02f);
  for (const auto& o : a->scope)
    if (o) EXPECT_FALSE(o->activeSelf());
  EXPECT_FALSE(a->silencer[0]->activeSelf());
  EXPECT_EQ(log.Count("Gun3AppliedAttatchments"), 1);
}

// The rig's gun choice: the stored index, the test override, and an index that names no
// gun of the rig, which draws the first gun instead of reaching past the list.
TEST(RigGunChoice, PutsOutTheChosenGunAndOnlyIt) {
  testing_support::TempFolder folder{"outpost-rig-gun"};
  engine::PlayerPrefs::Open(folder.path());
  struct Case {
    const char* name;
    int stored;
    bool testing;
    int testGunId;
    int want;
  } cases[] = {
      {"stored second", 1, false, 0, 1},
      {"stored third", 2, false, 0, 2},
      {"testing overrides", 2, true, 0, 0},
      {"stored past the rig", 7, false, 0, 0},
      {"stored negative", -3, false, 0, 0},
      {"test id past the rig", 0, true, 9, 0},
  };
  for (const Case& c : cases) {
    World w;
    w.MakeCurrent();
    testing_support::LogCapture log;
    engine::PlayerPrefs::SetInt(outpost::DB::kGlobalGunIndex, c.stored);
    GameObject* rig = w.CreateGameObject("rig");
    auto* m = rig->AddComponent<outpost::MyGameManager>();
    m->testing = c.testing;
    m->testGunId = c.testGunId;
    std::vector<outpost::GunController*> guns;
    for (int i = 0; i < 3; ++i) {
      GameObject* g = w.CreateGameObject("gun" + std::to_string(i), rig->transform());
      guns.push_back(g->AddComponent<outpost::GunController>());
      m->Guns.push_back(g->transform());
    }
    w.Tick(0.02f);
    EXPECT_EQ(outpost::MyGameManager::instance(), m) << c.name;
    EXPECT_EQ(m->currentGunIndex, c.want) << c.name;
    EXPECT_EQ(m->currentGun.get(), guns[static_cast<size_t>(c.want)]) << c.name;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(guns[static_cast<size_t>(i)]->gameObject()->activeSelf(), i == c.want) << c.name << " gun " << i;
  }
  engine::PlayerPrefs::Close();
}

}  // namespace
