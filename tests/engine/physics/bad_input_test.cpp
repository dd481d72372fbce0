/*
 * Feeds NaN, infinite, huge, zero and negative values to bodies, colliders, a joint, the character
 * controller and the scene queries, and checks that the simulation carries on. The fixture builds
 * one small scene and counts log messages of Warning level and above. A single test then runs a
 * table of pokes against that same scene, ticking the world after each and checking poses and
 * speeds. State left by one case carries into the next, so the order of the table matters to the
 * checks at the end.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "engine/scene/magnitude_limits.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// Everything here feeds garbage in. Each case must be refused (or be a harmless no-op),
// log rather than throw, and leave every pose and velocity in the world finite and
// the scene still simulating.
class BadInput : public PhysicsTest {
 protected:
  // Runs before the test body and leaves a valid scene that has already been stepped once, so the
  // first poke meets live bodies and not freshly created ones.
  void SetUp() override {
    PhysicsTest::SetUp();
    // Refusals are expected by the dozen here, so they are kept off the console; the listener
    // below still has to receive them, or the final count would fail.
    log::SetConsoleEnabled(false);
    // The lambda captures this, so it must not outlive the fixture: TearDown removes it by the
    // token kept here.
    token = log::AddListener([this](LogLevel l, std::string_view) {
      if (l >= LogLevel::Warning) ++warnings;
    });
    Floor(w);
    crate = DynamicBox(w, {0, 2, 0}, {1, 1, 1});
    rb = crate->GetComponent<Rigidbody>();
    player = w.CreateGameObject("player");
    player->transform()->SetPosition({5, 0.1f, 0});
    cc = player->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    capsuleObj = w.CreateGameObject("capsule");
    capsuleObj->transform()->SetPosition({-5, 1, 0});
    // Two metres tall and centred at y 1, so it spans y 0 to 2 and starts out standing on the
    // floor.
    capsule = capsuleObj->AddComponent<CapsuleCollider>(0.5f, 2.f);
    w.Tick(0.02f);
  }
  void TearDown() override {
    log::RemoveListener(token);
    PhysicsTest::TearDown();
  }
  // Covers the crate's full motion state and the controller's position and velocity. A single NaN
  // in one of them would spread to whatever it touches on later steps.
  bool AllFinite() {
    return math::IsFinite(crate->transform()->position()) && math::IsFinite(crate->transform()->rotation()) &&
           math::IsFinite(rb->velocity()) && math::IsFinite(rb->angularVelocity()) &&
           math::IsFinite(player->transform()->position()) && math::IsFinite(cc->velocity());
  }
  // Finite is not enough: a kept 3e38 overflows at the next product.
  bool AllInRange() {
    // Rotation has no range limit here, as a usable quaternion needs only the finite check in
    // AllFinite.
    return limits::Within(crate->transform()->position(), limits::kMaxCoordinate) &&
           limits::Within(rb->velocity(), limits::kMaxSpeed) && limits::Within(rb->angularVelocity(), limits::kMaxSpeed) &&
           limits::Within(player->transform()->position(), limits::kMaxCoordinate) &&
           limits::Within(cc->velocity(), limits::kMaxSpeed);
  }
  // Plain pointers filled in by SetUp. No case destroys these objects, which lets the lambdas use
  // them through the whole table.
  GameObject *crate, *player, *capsuleObj;
  Rigidbody* rb;
  CharacterController* cc;
  CapsuleCollider* capsule;
  uint64_t token = 0;
  // Only ever goes up. A case is judged by the difference across it, not by the value itself.
  int warnings = 0;
};

// Each entry is one bad call, run in table order on the shared scene. Accepted changes persist:
// the controller keeps its 0.3 height and the capsule its 0.2 height, and the last checks depend
// on that.
TEST_F(BadInput, RefusedAndTheWorldStaysFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float huge = 3e38f;  // finite, and overflows at the first product
  // Just one component is bad in each vector, and not always the same one, so a check that looked
  // at x alone would let vinf through.
  const Vec3 vnan(nan, 0, 0), vinf(0, inf, 0), vhuge(huge, 0, 0);
  struct Case {
    const char* name;
    // Runs later, inside the loop, and captures by reference. Query cases carry their own EXPECT
    // on the returned value, since a query leaves nothing in the world to inspect.
    std::function<void()> poke;
    bool logs;  // a refusal is logged (zero vectors are simply no-ops)
  } cases[] = {
      {"NaN body position", [&] { rb->SetPosition(vnan); }, true},
      {"inf body position", [&] { rb->SetPosition(vinf); }, true},
      {"NaN rotation", [&] { rb->SetRotation(Quat(nan, 0, 0, 1)); }, true},
      {"NaN velocity", [&] { rb->SetVelocity(vnan); }, true},
      {"inf angular velocity", [&] { rb->SetAngularVelocity(vinf); }, true},
      {"NaN force", [&] { rb->AddForce(vnan, ForceMode::Impulse); }, true},
      {"inf torque", [&] { rb->AddTorque(vinf); }, true},
      {"force at NaN point", [&] { rb->AddForceAtPosition({1, 0, 0}, vnan); }, true},
      {"NaN explosion", [&] { rb->AddExplosionForce(nan, {0, 0, 0}, 5); }, true},
      {"explosion at inf", [&] { rb->AddExplosionForce(10, vinf, 5); }, true},
      {"explosion at the centre of mass", [&] { rb->AddExplosionForce(10, rb->worldCenterOfMass(), 5); }, false},
      {"NaN move position", [&] { rb->MovePosition(vnan); }, true},
      {"zero mass", [&] { rb->SetMass(0); }, true},
      {"NaN mass", [&] { rb->SetMass(nan); }, true},
      {"NaN gravity", [&] { Physics::SetGravity(vnan); }, true},
      {"NaN controller move", [&] { cc->Move(vnan); }, true},
      {"inf controller move", [&] { cc->Move(vinf); }, true},
      {"zero controller move", [&] { cc->Move({0, 0, 0}); }, false},
      {"controller radius zero", [&] { cc->SetRadius(0); }, true},
      {"controller height NaN", [&] { cc->SetHeight(nan); }, true},
      {"controller shorter than twice its radius", [&] { cc->SetHeight(0.3f); cc->Move({0, -0.5f, 0}); }, false},
      {"capsule shorter than twice its radius", [&] { capsule->SetHeight(0.2f); }, false},
      {"capsule negative height", [&] { capsule->SetHeight(-1); }, true},
      {"NaN collider centre", [&] { capsule->SetCenter(vnan); }, true},
      {"NaN box size", [&] { crate->GetComponent<BoxCollider>()->SetSize(vnan); }, true},
      {"negative sphere radius", [&] { capsuleObj->AddComponent<SphereCollider>(-1.f); }, true},
      {"mesh with bad indices", [&] { capsuleObj->AddComponent<MeshCollider>(std::vector<Vec3>{{0, 0, 0}}, std::vector<int>{0, 1, 2}); }, true},
      {"terrain with NaN height", [&] { capsuleObj->AddComponent<TerrainCollider>(2, 2, std::vector<float>{0, nan, 0, 0}, Vec2(1, 1)); }, true},
      {"NaN ray origin", [&] { EXPECT_FALSE(Physics::Raycast(vnan, {0, -1, 0})); }, true},
      {"NaN ray direction", [&] { EXPECT_FALSE(Physics::Raycast({0, 5, 0}, vnan)); }, true},
      {"zero ray direction", [&] { EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, 0, 0})); }, false},
      {"NaN ray distance", [&] { EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, nullptr, nan)); }, true},
      {"zero-length sphere sweep", [&] { EXPECT_FALSE(Physics::SphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, nullptr, 0)); }, false},
      {"zero-direction sphere sweep", [&] { EXPECT_FALSE(Physics::SphereCast({0, 5, 0}, 0.5f, {0, 0, 0})); }, false},
      {"negative sweep radius", [&] { EXPECT_FALSE(Physics::SphereCast({0, 5, 0}, -1, {0, -1, 0})); }, true},
      {"NaN overlap radius", [&] { EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, nan).empty()); }, true},
      {"degenerate capsule cast", [&] { EXPECT_TRUE(Physics::CapsuleCast({0, 5, 0}, {0, 5, 0}, 0.2f, {0, -1, 0})); }, false},
      {"linecast of zero length", [&] { EXPECT_FALSE(Physics::Linecast({0, 5, 0}, {0, 5, 0})); }, false},
      {"NaN viewport point", [&] { EXPECT_TRUE(math::IsFinite(Physics::ViewportRay({0, 0, 0}, QuatIdentity(), 60, 1, {nan, 0}).direction)); }, true},
      {"zero aspect viewport", [&] { EXPECT_TRUE(math::IsFinite(Physics::ViewportRay({0, 0, 0}, QuatIdentity(), 60, 0, {1, 1}).direction)); }, false},
      {"zero joint axis", [&] { crate->AddComponent<HingeJoint>()->SetAxis({0, 0, 0}); }, true},
      {"huge body position", [&] { rb->SetPosition(vhuge); }, true},
      {"huge move position", [&] { rb->MovePosition({0, 1e30f, 0}); }, true},
      {"huge velocity", [&] { rb->SetVelocity(vhuge); }, true},
      {"huge angular velocity", [&] { rb->SetAngularVelocity({0, huge, 0}); }, true},
      {"huge impulse", [&] { rb->AddForce({0, huge, 0}, ForceMode::Impulse); }, true},
      {"huge velocity change", [&] { rb->AddRelativeForce(vhuge, ForceMode::VelocityChange); }, true},
      {"huge force at a point", [&] { rb->AddForceAtPosition({0, huge, 0}, rb->worldCenterOfMass(), ForceMode::Impulse); }, true},
      {"huge torque", [&] { rb->AddTorque({huge, 0, 0}, ForceMode::VelocityChange); }, true},
      {"huge explosion", [&] { rb->AddExplosionForce(huge, {0, 0, 0}, 5); }, true},
      {"huge controller move", [&] { cc->Move(vhuge); }, true},
      {"huge controller speed", [&] { cc->SimpleMove({0, 0, huge}); }, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the poke, so that warnings from the three ticks count against this case too.
    const int before = warnings;
    c.poke();
    // A bad value may be stored quietly and do harm only when a step uses it; three steps give it
    // time to reach the poses and velocities checked next.
    for (int i = 0; i < 3; ++i) w.Tick(0.02f);
    EXPECT_TRUE(AllFinite());
    EXPECT_TRUE(AllInRange());
    // Log keys are once-only, so only the first refusal of a kind is counted here.
    if (!c.logs) {
      // Quiet cases can be checked exactly: neither the call nor the steps after it may log a
      // warning.
      EXPECT_EQ(warnings, before);
    }
  }
  // A lower bound only, because a repeated refusal of the same kind may stay silent and the exact
  // total depends on how the log keys are shared.
  EXPECT_GT(warnings, 10);
  // The world still works: the crate settles on the floor, the controller stands.
  Simulate(w, 3.f);
  // Half the height of the 1 m crate above a floor whose top is at y 0.
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
  // Up to 1 m of downward travel in small moves, enough to press the controller onto the floor it
  // stands near.
  for (int i = 0; i < 5; ++i) cc->Move({0, -0.2f, 0});
  EXPECT_TRUE(cc->isGrounded());
  // Half height is the larger of 0.2 / 2 = 0.1 and the radius 0.5. The original height of 2 would
  // give 1, so this also shows that the short height was kept and the later -1 refused.
  EXPECT_NEAR(capsule->bounds().extents.y, 0.5f, 1e-4f);  // a 0.2 m tall capsule is a ball
}

}  // namespace
}  // namespace physics_test
