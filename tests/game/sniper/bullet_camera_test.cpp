// The bullet camera in a bare world: flights of any length take the same game time and
// land once, however they end; the world's time and the player's view always come back.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/shake/camera_shaker.h"
#include "game/sniper/cam_shake_handler.h"
#include "game/sniper/speed_streaks.h"
#include "tests/game/sniper/sniper_fixture.h"

using namespace outpost;
using sniper_test::HitTally;

namespace {

struct BulletCam : sniper_test::SniperWorld {
  void SetUp() override {
    SniperWorld::SetUp();
    gun->doSlomo = true;
    gun->bulletDestroyTime = 1.f;
  }
  // Fires and returns the bullet the view rides.
  Bullet* Fire() {
    gun->Shoot();
    return gun->bulletInFlight();
  }
  void ExpectViewBack(const char* what) {
    EXPECT_FLOAT_EQ(Scale(), 1.f) << what;
    EXPECT_TRUE(gun->camerasShown()) << what;
    EXPECT_TRUE(cam->enabled()) << what;
    EXPECT_TRUE(gun->gunModel->activeSelf()) << what;
    EXPECT_FALSE(gun->slomoRunning()) << what;
    EXPECT_EQ(gun->bulletInFlight(), nullptr) << what;
  }
};

struct FlightCase {
  const char* name;
  float distance;
};

class BulletFlight : public BulletCam, public ::testing::WithParamInterface<FlightCase> {};

// At time scale 1 (no slow-motion timer), a flight of any length, under a metre too,
// takes 1/11.7 of a game second and lands its hit once.
TEST_P(BulletFlight, ArrivesInAFixedGameTimeWhateverTheDistance) {
  const FlightCase& c = GetParam();
  gun->doSlomo = false;  // only to keep the timer out; the bullet is launched by hand
  auto* target = Ahead(c.distance);
  w->Tick(0.01f);
  engine::RaycastHit rh;
  ASSERT_TRUE(engine::Physics::Raycast(cam->transform()->position(), cam->transform()->forward(), &rh, 500.f));
  ShotHit hit{rh.point, rh.normal, rh.distance, rh.gameObject, rh.rigidbody};
  Bullet* b = SpawnBullet(cam->transform()->position(), rh.point - cam->transform()->position());
  b->destroyTime = 5.f;
  b->Launch(gun, hit);
  engine::Ref<Bullet> alive(b);
  const double start = w->time().time;
  int frames = 0;
  while (alive && frames < 1000) {
    w->Tick(0.001f);
    ++frames;
  }
  ASSERT_FALSE(alive) << c.name << ": the bullet ended";
  const double flight = w->time().time - start;
  EXPECT_NEAR(flight, 1.0 / kBulletFlightRate, 0.004) << c.name;
  EXPECT_EQ(target->GetComponent<HitTally>()->onHit, 1) << c.name;
  EXPECT_FLOAT_EQ(target->GetComponent<HitTally>()->healthChange, -gun->damage) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, BulletFlight,
                         ::testing::Values(FlightCase{"FarAway", 300}, FlightCase{"Near", 30},
                                           FlightCase{"UnderAMetre", 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
  const char* name;
  enum How { Arrival, Contact, DestroyTime } how;
};

class BulletEnd : public BulletCam, public ::testing::WithParamInterface<EndCase> {};

// However the flight ends, the hit lands once and the view comes back.
TEST_P(BulletEnd, LandsOnceAndGivesTheViewBack) {
  const EndCase& c = GetParam();
  auto* target = Ahead(40);
  if (c.how == EndCase::DestroyTime) gun->bulletDestroyTime = 0.004f;  // well inside the first phase
  w->Tick(0.01f);
  Bullet* b = Fire();
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(cam->enabled()) << "the bullet's camera is the one that draws";
  EXPECT_FLOAT_EQ(Scale(), kSlomoFirst);
  engine::Ref<Bullet> alive(b);
  if (c.how == EndCase::Contact) {
    w->Tick(0.01f);
    b->OnCollisionEnter(engine::Collision{});
    b->OnCollisionEnter(engine::Collision{});
  }
  Real(8.f, 0.02f);
  EXPECT_FALSE(alive) << c.name;
  EXPECT_EQ(target->GetComponent<HitTally>()->onHit, 1) << c.name;
  ExpectViewBack(c.name);
  Real(4.f, 0.02f);
  EXPECT_FLOAT_EQ(Scale(), 1.f) << c.name << ": no slow-motion step of that flight is left to run";
}

INSTANTIATE_TEST_SUITE_P(Table, BulletEnd,
                         ::testing::Values(EndCase{"Arrival", EndCase::Arrival}, EndCase{"Contact", EndCase::Contact},
                                           EndCase{"DestroyTime", EndCase::DestroyTime}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole bullet-camera shot on the real clock: slow phases, the arrival effect, and
// time scale 1 once the bullet has landed.
TEST_F(BulletCam, AShotIsFollowedToItsTargetAndTimeComesBack) {
  auto* target = Ahead(60);
  w->CreateGameObject("ShakePivot")->AddComponent<VarnelFPSRuntime::SystemModules::ControllerModules::CameraShaker>();
  auto* shake = w->CreateGameObject("CamShakeHandler")->AddComponent<CamShakeHandler>();
  w->Tick(0.01f);
  gun->fireHeld = true;
  w->Tick(0.01f);
  Bullet* b = gun->bulletInFlight();
  ASSERT_NE(b, nullptr);
  engine::Ref<Bullet> alive(b);
  engine::GameObject* blur = w->Find(kBlurPlaneName);
  ASSERT_NE(blur, nullptr) << "the flight shows its speed streaks";
  EXPECT_TRUE(blur->activeInHierarchy());
  gun->fireHeld = true;
  Real(0.5f);
  EXPECT_FLOAT_EQ(Scale(), kSlomoFirst);
  EXPECT_EQ(gun->shotsFired(), 1) << "the gun takes no orders while the view rides its bullet";
  gun->fireHeld = false;
  Real(2.f);
  EXPECT_FLOAT_EQ(Scale(), kSlomoSecond);
  EXPECT_TRUE(alive);
  EXPECT_FALSE(shake->IsShaking());
  Real(0.7f);
  EXPECT_FLOAT_EQ(Scale(), kSlomoLast);
  ASSERT_TRUE(alive) << "the last phase shows the bullet reaching its target";
  EXPECT_TRUE(shake->IsShaking()) << "the view trembles as the bullet arrives";
  EXPECT_FLOAT_EQ(shake->current()->magnitude(), kArrivalShakeMagnitude);
  EXPECT_TRUE(b->transform()->GetChild(kImpactPhaseChild)->gameObject()->activeSelf());
  EXPECT_FALSE(blur->activeSelf()) << "the streaks clear for the arrival";
  Real(2.f);
  EXPECT_FALSE(alive);
  EXPECT_EQ(target->GetComponent<HitTally>()->onHit, 1);
  ExpectViewBack("after the landing");
}

// A second shot keeps the first one's hit: each bullet lands where its own shot struck.
TEST_F(BulletCam, ASecondShotDoesNotMoveTheFirstBulletsHit) {
  auto* a = Target({0, 1.6f, 20}, "A");
  auto* bTarget = Target({20, 1.6f, 0}, "B");
  w->Tick(0.01f);
  Bullet* first = Fire();
  ASSERT_NE(first, nullptr);
  const engine::Vec3 firstPoint = first->hitPoint();
  engine::Ref<Bullet> firstAlive(first);
  camGo->transform()->SetEulerAngles({0, 90, 0});
  w->Tick(0.01f);
  Bullet* second = Fire();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  EXPECT_EQ(firstAlive->hitPoint(), firstPoint);
  Real(10.f, 0.02f);
  EXPECT_EQ(a->GetComponent<HitTally>()->onHit, 1);
  EXPECT_EQ(bTarget->GetComponent<HitTally>()->onHit, 1);
  ExpectViewBack("after both bullets");
}

struct GoneCase {
  const char* name;
  bool target, gunObject;
};

class BulletGone : public BulletCam, public ::testing::WithParamInterface<GoneCase> {};

// The target or the gun may be destroyed while the bullet flies: nothing reads either
// after that, and time still comes back.
TEST_P(BulletGone, ATargetOrGunDestroyedMidFlightIsNeverRead) {
  const GoneCase& c = GetParam();
  auto* target = Ahead(30);
  w->Tick(0.01f);
  Bullet* b = Fire();
  ASSERT_NE(b, nullptr);
  engine::Ref<Bullet> alive(b);
  Real(0.3f);
  if (c.target) engine::Destroy(target);
  if (c.gunObject) engine::Destroy(gun->gameObject());
  Real(8.f, 0.02f);
  EXPECT_FALSE(alive) << c.name;
  EXPECT_FLOAT_EQ(Scale(), 1.f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, BulletGone,
                         ::testing::Values(GoneCase{"Target", true, false}, GoneCase{"Gun", false, true},
                                           GoneCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
