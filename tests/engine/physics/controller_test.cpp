#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// A 2 m tall, 0.5 m radius controller standing on the floor at the origin.
class ControllerTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Floor(w);
    player = w.CreateGameObject("player");
    player->transform()->SetPosition({0, 0.1f, 0});
    cc = player->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    rec = player->AddComponent<Recorder>();
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 5; ++i) cc->Move({0, -0.2f, 0});
  }
  // Walks `steps` frames of `perFrame` with a little gravity, like a game would.
  void Walk(Vec3 perFrame, int steps) {
    for (int i = 0; i < steps; ++i) cc->Move(perFrame + Vec3(0, -0.05f, 0));
  }
  float Feet() const { return player->transform()->position().y; }
  GameObject* player;
  CharacterController* cc;
  Recorder* rec;
};

TEST_F(ControllerTest, StandsOnTheFloorGrounded) {
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Feet(), 0, cc->skinWidth() + 1e-3f);
  EXPECT_GE(Feet(), 0);
  EXPECT_GT(rec->controllerHits, 0);
  EXPECT_EQ(rec->lastHit.gameObject->name(), "floor");
  EXPECT_NEAR(rec->lastHit.normal.y, 1, 1e-3f);
  EXPECT_NEAR(rec->lastHit.moveDirection.y, -1, 1e-3f);
}

struct StepCase {
  const char* name;
  float stepHeight;
  bool climbs;
};
class StepCases : public ControllerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepCases, StepOffsetDecides) {
  const StepCase& c = GetParam();
  Box(w, {0, c.stepHeight * 0.5f, 4}, {4, c.stepHeight, 4}, QuatIdentity(), 0, "step");  // front face at z = 2
  Walk({0, 0, 0.05f}, 80);  // 4 m forward
  if (c.climbs) {
    EXPECT_NEAR(Feet(), c.stepHeight, cc->skinWidth() + 0.01f);
    EXPECT_GT(player->transform()->position().z, 2.5f);
    EXPECT_TRUE(cc->isGrounded());
  } else {
    EXPECT_LT(Feet(), 0.1f);
    EXPECT_NEAR(player->transform()->position().z, 2.f - cc->radius(), cc->skinWidth() + 0.02f);
    EXPECT_TRUE(cc->collisionFlags() & kCollisionSides);
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, StepCases,
                         ::testing::Values(StepCase{"LowStep", 0.2f, true}, StepCase{"JustBelowOffset", 0.28f, true},
                                           StepCase{"AboveOffset", 0.4f, false}, StepCase{"Wall", 3.f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, SlidesAlongAWallAt45Degrees) {
  // A wall through (0, *, 3) running diagonally: its face normal is (-1, 0, -1)/sqrt2.
  Box(w, {0, 1.5f, 3}, {20, 3, 1}, math::Euler(0, 45, 0), 0, "wall");
  Walk({0, 0, 0.05f}, 100);  // 5 m straight at it
  const Vec3 p = player->transform()->position();
  EXPECT_TRUE(cc->collisionFlags() & kCollisionSides);
  // Slid to the -X side along the wall, not stopped dead and not through it.
  EXPECT_LT(p.x, -1.f);
  const Vec3 n = math::SafeNormalize(Vec3(-1, 0, -1));
  const float gap = math::Dot(p - Vec3(0, 0, 3), n) - 0.5f;  // from the wall face
  EXPECT_NEAR(gap, cc->radius(), cc->skinWidth() + 0.02f);
  // Sliding keeps the component of the motion along the wall: about cos 45 of it.
  const float along = math::Dot(p, math::SafeNormalize(Vec3(-1, 0, 1)));
  EXPECT_GT(along, 1.5f);
}

TEST_F(ControllerTest, FlagsForFloorWallAndCeiling) {
  Box(w, {0, 2.6f, 0}, {4, 0.2f, 4}, QuatIdentity(), 0, "ceiling");  // underside at 2.5
  Box(w, {1.5f, 1.5f, 0}, {1, 3, 4}, QuatIdentity(), 0, "wall");     // face at x = 1
  // Each move starts from standing on the floor (grounded), so sideways moves step up
  // and land again: they touch the floor too.
  struct Case {
    const char* name;
    Vec3 start;
    Vec3 motion;
    CollisionFlags expect;
  } cases[] = {
      {"down onto the floor", {0, 0, 0}, {0, -0.1f, 0}, kCollisionBelow},
      {"into the wall", {0, 0, 0}, {0.8f, 0, 0}, kCollisionSides | kCollisionBelow},
      {"up into the ceiling", {0, 0, 0}, {0, 0.8f, 0}, kCollisionAbove},
      {"into the wall and down", {0, 0, 0}, {0.6f, -0.1f, 0}, kCollisionSides | kCollisionBelow},
      {"along the floor", {0, 0, 0}, {-0.2f, 0, 0}, kCollisionBelow},
      {"in the air, nothing in the way", {-5, 3, 0}, {-0.2f, 0, 0}, kCollisionNone},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    player->transform()->SetPosition({0, 0.02f, 0});
    Settle();
    player->transform()->SetPosition(player->transform()->position() + c.start);
    EXPECT_EQ(cc->Move(c.motion), c.expect);
    EXPECT_EQ(cc->collisionFlags(), c.expect);
    EXPECT_EQ(cc->isGrounded(), (c.expect & kCollisionBelow) != 0);
  }
  // The ceiling stopped the head: top of the capsule just under it.
  player->transform()->SetPosition({0, 0.02f, 0});
  cc->Move({0, 1, 0});
  EXPECT_NEAR(Feet() + 2.f, 2.5f, cc->skinWidth() + 0.01f);
}

TEST_F(ControllerTest, SlopesBelowTheLimitHoldAndSteeperOnesSlide) {
  struct Case {
    float degrees;
    bool holds;
  } cases[] = {{25, true}, {40, true}, {55, false}, {70, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    World local;
    Floor(local);
    // A ramp rising towards +Z; the controller is dropped on its middle.
    const Quat tilt = math::Euler(-c.degrees, 0, 0);
    Box(local, {0, 8, 10}, {6, 1, 30}, tilt, 0, "ramp");
    GameObject* p = local.CreateGameObject("p");
    auto* ctl = p->AddComponent<CharacterController>();
    ctl->SetCenter({0, 1, 0});
    const float surfaceAt10 = 8.f + 0.5f / std::cos(math::Deg2Rad(c.degrees));
    p->transform()->SetPosition({0, surfaceAt10 + 0.8f, 10});
    for (int i = 0; i < 10; ++i) ctl->Move({0, -0.2f, 0});  // gravity-like
    const Vec3 landed = p->transform()->position();
    for (int i = 0; i < 30; ++i) ctl->Move({0, -0.2f, 0});
    const Vec3 after = p->transform()->position();
    if (c.holds) {
      EXPECT_TRUE(ctl->isGrounded());
      EXPECT_NEAR(math::Distance(landed, after), 0, 1e-3f);
    } else {
      EXPECT_FALSE(ctl->isGrounded());
      EXPECT_TRUE(ctl->collisionFlags() & kCollisionSides);
      EXPECT_LT(after.z, landed.z - 0.5f);  // downhill
      EXPECT_LT(after.y, landed.y - 0.5f);
    }
    // Walking uphill: the gentle ramp is climbed, the steep one is not.
    const float zBefore = p->transform()->position().z;
    for (int i = 0; i < 20; ++i) ctl->Move({0, -0.1f, 0.1f});
    if (c.holds) EXPECT_GT(p->transform()->position().z, zBefore + 1.5f);
    else EXPECT_LT(p->transform()->position().z, zBefore + 0.3f);
  }
}

TEST_F(ControllerTest, ResizeUnderARoofPushesOutOnlyWhereThereIsRoom) {
  // Crouched (1 m) in a 1.5 m high tunnel: standing up can't fit, so nothing moves and
  // nothing goes through the floor or the roof.
  Box(w, {0, 2, 0}, {6, 1, 6}, QuatIdentity(), 0, "roof");  // underside at 1.5
  cc->SetHeight(1);
  cc->SetCenter({0, 0.5f, 0});
  Settle();
  const Vec3 crouched = player->transform()->position();
  cc->SetHeight(2);
  cc->SetCenter({0, 1, 0});
  const Vec3 p = player->transform()->position();
  EXPECT_TRUE(math::IsFinite(p));
  EXPECT_GE(p.y, -0.01f);
  EXPECT_LE(p.y + 0.2f, 1.5f);
  EXPECT_NEAR(math::Distance(p, crouched), 0, 0.01f);

  // Out in the open, a centre moved down into the floor is pushed back up out of it.
  player->transform()->SetPosition({10, 0.05f, 0});
  cc->SetHeight(2);
  cc->SetCenter({0, 0.5f, 0});  // bottom now half a metre under the floor
  EXPECT_NEAR(player->transform()->position().y + 0.5f - 1.f, 0.f, 0.01f);
  // Moves still behave afterwards.
  Settle();
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(ControllerTest, VelocityIsDisplacementOverFrameTime) {
  w.Tick(0.02f);  // deltaTime 0.02
  cc->Move({0.1f, -0.01f, 0});
  EXPECT_NEAR(cc->velocity().x, 0.1f / 0.02f, 1e-3f);
  EXPECT_NEAR(cc->velocity().y, 0, 0.02f);  // the floor took the downward part
  w.SetTimeScale(0);
  w.Tick(0.02f);  // deltaTime 0
  cc->Move({0.1f, 0, 0});
  EXPECT_EQ(cc->velocity(), Vec3(0.f));
  // Below the minimum move distance nothing moves at all.
  const Vec3 before = player->transform()->position();
  cc->Move({0.0005f, 0, 0});
  EXPECT_EQ(player->transform()->position(), before);
}

TEST_F(ControllerTest, OthersSeeItButTriggersDoNotBlockIt) {
  GameObject* zone = Box(w, {0, 1, 2}, {2, 2, 1}, QuatIdentity(), 0, "zone");
  zone->GetComponent<Collider>()->SetIsTrigger(true);
  auto* zoneRec = zone->AddComponent<Recorder>();
  Walk({0, 0, 0.05f}, 40);  // walks through the trigger
  EXPECT_GT(player->transform()->position().z, 1.9f);
  w.Tick(0.02f);
  EXPECT_EQ(zoneRec->triggerEnter, 1);
  RaycastHit hit;
  const Vec3 at = cc->WorldCenter();
  ASSERT_TRUE(Physics::Raycast(at + Vec3(-5, 0, 0), {1, 0, 0}, &hit));
  EXPECT_EQ(hit.collider, cc);
  EXPECT_NEAR(hit.distance, 5.f - cc->radius(), 5e-3f);
  cc->SetDetectCollisions(false);
  EXPECT_FALSE(Physics::Raycast(at + Vec3(-5, 0, 0), {1, 0, 0}, &hit, 10));
}

TEST_F(ControllerTest, DynamicBodiesAreNotPushed) {
  GameObject* crate = DynamicBox(w, {0, 0.5f, 2}, {1, 1, 1});
  Simulate(w, 0.5f);
  const Vec3 before = crate->transform()->position();
  Walk({0, 0, 0.05f}, 40);
  Simulate(w, 0.2f);
  EXPECT_NEAR(math::Distance(crate->transform()->position(), before), 0, 0.01f);
  EXPECT_LT(player->transform()->position().z, 1.5f - cc->radius() + 0.1f);
}

}  // namespace
}  // namespace physics_test
