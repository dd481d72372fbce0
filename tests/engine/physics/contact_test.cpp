#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

enum class Ending { DisableCollider, DestroyObject, MoveAway };

struct ContactCase {
  const char* name;
  bool trigger;
  Ending ending;
};

// A kinematic probe box sits in (or on) a static zone; both carry recorders. The probe
// is then taken away in one of three ways.
class ContactCases : public PhysicsTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactCases, EnterOnceStayThenExit) {
  const ContactCase& c = GetParam();
  GameObject* zone = Box(w, {0, 0, 0}, {2, 2, 2}, QuatIdentity(), 0, "zone");
  zone->GetComponent<BoxCollider>()->SetIsTrigger(c.trigger);
  auto* zoneRec = zone->AddComponent<Recorder>();

  // Trigger case: a kinematic body overlaps the zone. Contact case: a dynamic body
  // resting on the zone's top face.
  GameObject* probe = c.trigger ? Box(w, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, QuatIdentity(), 0, "probe")
                                : DynamicBox(w, {0, 1.5f, 0}, {1, 1, 1}, 1.f, "probe");
  if (c.trigger) probe->AddComponent<Rigidbody>()->SetIsKinematic(true);
  auto* probeRec = probe->AddComponent<Recorder>();
  Ref<Recorder> probeRef(probeRec);

  Simulate(w, 0.2f);
  int& zoneEnter = c.trigger ? zoneRec->triggerEnter : zoneRec->collisionEnter;
  int& zoneStay = c.trigger ? zoneRec->triggerStay : zoneRec->collisionStay;
  int& zoneExit = c.trigger ? zoneRec->triggerExit : zoneRec->collisionExit;
  EXPECT_EQ(zoneEnter, 1);
  EXPECT_GE(zoneStay, 5);
  EXPECT_EQ(zoneExit, 0);
  EXPECT_EQ(c.trigger ? probeRec->triggerEnter : probeRec->collisionEnter, 1);
  EXPECT_EQ(zoneRec->lastOther, probe->GetComponent<Collider>());
  if (!c.trigger) {
    EXPECT_EQ(zoneRec->lastCollision.rigidbody, probe->GetComponent<Rigidbody>());
    ASSERT_GT(zoneRec->lastCollision.contactCount(), 0);
    EXPECT_GT(probeRec->collisionEnter, 0);
  }

  switch (c.ending) {
    case Ending::DisableCollider: probe->GetComponent<Collider>()->SetEnabled(false); break;
    case Ending::DestroyObject: Destroy(probe); break;
    case Ending::MoveAway: probe->GetComponent<Rigidbody>()->SetPosition({10, 10, 10}); break;
  }
  const int probeCallsBefore = probeRef ? probeRec->triggerExit + probeRec->collisionExit : 0;
  Simulate(w, 0.1f);
  EXPECT_EQ(zoneEnter, 1);
  EXPECT_EQ(zoneExit, 1);
  if (c.ending == Ending::DestroyObject) {
    EXPECT_FALSE(probeRef);           // nothing was ever called on the dead recorder
    EXPECT_EQ(zoneRec->lastOther, nullptr);  // and the exit names no dead collider
  } else {
    EXPECT_EQ(probeRec->triggerExit + probeRec->collisionExit, probeCallsBefore + 1);
  }
  const int stays = zoneStay;
  Simulate(w, 0.1f);
  EXPECT_EQ(zoneStay, stays);  // no stays after the exit
  EXPECT_EQ(zoneExit, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ContactCases,
    ::testing::Values(ContactCase{"TriggerDisable", true, Ending::DisableCollider},
                      ContactCase{"TriggerDestroy", true, Ending::DestroyObject},
                      ContactCase{"TriggerLeave", true, Ending::MoveAway},
                      ContactCase{"CollisionDisable", false, Ending::DisableCollider},
                      ContactCase{"CollisionDestroy", false, Ending::DestroyObject},
                      ContactCase{"CollisionLeave", false, Ending::MoveAway}),
    [](const auto& info) { return std::string(info.param.name); });

// A receiver that destroys the other object the moment it hears of it: that object's
// own components must not hear anything afterwards, and nothing crashes.
struct Destroyer : Component {
  void OnTriggerEnter(Collider* other) override {
    if (other) Destroy(other->gameObject());
  }
};

TEST_F(PhysicsTest, NothingReachesAComponentDestroyedDuringDelivery) {
  GameObject* zone = Box(w, {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<Destroyer>();
  GameObject* probe = Box(w, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  probe->AddComponent<Rigidbody>()->SetIsKinematic(true);
  Ref<Recorder> rec(probe->AddComponent<Recorder>());
  Simulate(w, 0.1f);
  EXPECT_FALSE(rec);
}

TEST_F(PhysicsTest, DisabledReceiverHearsNothingButTheOthersDo) {
  GameObject* zone = Box(w, {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* off = zone->AddComponent<Recorder>();
  auto* on = zone->AddComponent<Recorder>();
  off->SetEnabled(false);
  GameObject* probe = Box(w, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  probe->AddComponent<Rigidbody>()->SetIsKinematic(true);
  Simulate(w, 0.1f);
  EXPECT_EQ(off->triggerEnter, 0);
  EXPECT_EQ(on->triggerEnter, 1);
}

TEST_F(PhysicsTest, BodyObjectHearsItsChildColliders) {
  GameObject* floor = Floor(w);
  (void)floor;
  GameObject* body = w.CreateGameObject("body");
  body->transform()->SetPosition({0, 2, 0});
  auto* rec = body->AddComponent<Recorder>();
  GameObject* child = w.CreateGameObject("foot", body->transform());
  child->transform()->SetLocalPosition({0, -0.5f, 0});
  child->AddComponent<SphereCollider>(0.25f);
  body->AddComponent<Rigidbody>();
  Simulate(w, 1.5f);
  EXPECT_EQ(rec->collisionEnter, 1);
  EXPECT_NEAR(body->transform()->position().y, 0.75f, 0.02f);
  EXPECT_NEAR(body->GetComponent<Rigidbody>()->centerOfMass().y, -0.5f, 1e-4f);
}

TEST(MaterialCombine, Modes) {
  using M = PhysicMaterialCombine;
  struct Case {
    M a, b;
    float expect;
  } cases[] = {
      {M::Average, M::Average, 0.5f}, {M::Minimum, M::Average, 0.2f}, {M::Average, M::Multiply, 0.16f},
      {M::Maximum, M::Minimum, 0.8f}, {M::Multiply, M::Maximum, 0.8f}, {M::Minimum, M::Minimum, 0.2f},
  };
  for (auto& c : cases) EXPECT_NEAR(CombineMaterialValue(0.2f, c.a, 0.8f, c.b), c.expect, 1e-6f);
}

// A bouncy ball on a dead floor: the combine mode decides how high it comes back.
TEST_F(PhysicsTest, BounceCombineIsHonouredPerContact) {
  struct Case {
    PhysicMaterialCombine mode;
    float minPeak, maxPeak;
  } cases[] = {
      {PhysicMaterialCombine::Minimum, -1.f, 1.55f},  // min(1, 0) = 0: it stays down
      {PhysicMaterialCombine::Average, 1.5f, 2.8f},   // 0.5: a quarter of the drop height
      {PhysicMaterialCombine::Maximum, 5.5f, 7.6f},   // 1: nearly all the way back
  };
  GameObject* floor = Floor(w);
  PhysicMaterial dead;
  dead.bounciness = 0;
  floor->GetComponent<Collider>()->SetMaterial(dead);
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* ball = DynamicSphere(w, {0, 7.5f, 0}, 0.5f);  // 7 m drop
    PhysicMaterial bouncy;
    bouncy.bounciness = 1;
    bouncy.bounceCombine = c.mode;
    ball->GetComponent<Collider>()->SetMaterial(bouncy);
    float peak = -1;
    bool bounced = false;
    for (int i = 0; i < 200; ++i) {
      w.Tick(0.02f);
      const float vy = ball->GetComponent<Rigidbody>()->velocity().y;
      if (vy > 0.5f) bounced = true;
      if (bounced) peak = std::max(peak, ball->transform()->position().y);
    }
    EXPECT_GE(peak, c.minPeak);
    EXPECT_LE(peak, c.maxPeak);
    Destroy(ball);
    w.Tick(0.02f);
  }
}

// A box shoved along the floor: friction combine decides how far it slides.
TEST_F(PhysicsTest, FrictionCombineIsHonouredPerContact) {
  struct Case {
    PhysicMaterialCombine mode;
    float minSlide, maxSlide;
  } cases[] = {
      {PhysicMaterialCombine::Minimum, 8.f, 100.f},  // min(0, 1) = 0: it keeps going
      {PhysicMaterialCombine::Average, 0.8f, 2.f},   // 0.5: v^2 / (2 g mu) = 1.02 m
      {PhysicMaterialCombine::Maximum, 0.3f, 0.8f},  // 1: about half that
  };
  GameObject* floor = Floor(w);
  PhysicMaterial grippy;
  grippy.dynamicFriction = grippy.staticFriction = 1;
  floor->GetComponent<Collider>()->SetMaterial(grippy);
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* box = DynamicBox(w, {0, 0.5f, -10}, {1, 1, 1});
    PhysicMaterial ice;
    ice.dynamicFriction = ice.staticFriction = 0;
    ice.frictionCombine = c.mode;
    box->GetComponent<Collider>()->SetMaterial(ice);
    Simulate(w, 0.3f);  // settle
    box->GetComponent<Rigidbody>()->SetVelocity({0, 0, 3.16f});
    Simulate(w, 3.f);
    const float slid = box->transform()->position().z + 10;
    EXPECT_GE(slid, c.minSlide);
    EXPECT_LE(slid, c.maxSlide);
    Destroy(box);
    w.Tick(0.02f);
  }
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// What a hit reports as its speed is the closing speed before the step answered it: by
// the time the step is over, the bodies have already stopped or bounced apart, and a
// crate thrown at 12 m/s would read as a nudge.
struct ImpactCase {
  const char* name;
  float speed;
  float bounce;
};
class ImpactSpeed : public PhysicsTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ImpactSpeed, EnterReportsTheClosingSpeedBeforeTheHit) {
  const ImpactCase& c = GetParam();
  GameObject* wall = Box(w, {0, 0, 0}, {1, 4, 4}, QuatIdentity(), 0, "wall");
  auto* wallRec = wall->AddComponent<Recorder>();
  GameObject* crate = DynamicBox(w, {-1.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, 20.f, "crate");
  auto* rb = crate->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  if (c.bounce > 0) {
    PhysicMaterial bouncy;
    bouncy.bounciness = c.bounce;
    bouncy.bounceCombine = PhysicMaterialCombine::Maximum;
    crate->GetComponent<BoxCollider>()->SetMaterial(bouncy);
  }
  rb->SetVelocity({c.speed, 0, 0});
  auto* crateRec = crate->AddComponent<Recorder>();
  Simulate(w, 0.5f);
  ASSERT_EQ(wallRec->collisionEnter, 1);
  ASSERT_EQ(crateRec->collisionEnter, 1);
  EXPECT_NEAR(glm::length(wallRec->lastCollision.relativeVelocity), c.speed, c.speed * 0.15f);
  EXPECT_LT(wallRec->lastCollision.relativeVelocity.x, 0.f) << "the wall's velocity minus the crate's";
  EXPECT_GT(crateRec->lastCollision.relativeVelocity.x, 0.f);
}

INSTANTIATE_TEST_SUITE_P(Physics, ImpactSpeed,
                         ::testing::Values(ImpactCase{"Slow", 2.f, 0.f}, ImpactCase{"Thrown", 12.f, 0.f},
                                           ImpactCase{"ThrownBouncy", 12.f, 0.9f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
