/*
 * Checks how rigid bodies move from step to step: resting and sleep, forces, frozen axes,
 * collision filtering, fast bodies, kinematic motion, teleports, interpolation, joints and
 * cloning. Each test builds a small scene with the fixture's helpers, drives it through Rigidbody
 * or Transform, advances time in 0.02 s steps and compares the result with a value worked out by
 * hand. Where an exact speed or distance matters, gravity is switched off before the bodies are
 * made.
 */
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// The tilted start makes the box land on a corner or edge, so it has to topple flat and lose its
// spin before it can pass.
TEST_F(PhysicsTest, DroppedBoxComesToRestOnTheFloor) {
  Floor(w);
  GameObject* crate = DynamicBox(w, {0, 3, 0}, {1, 1, 1});
  crate->transform()->SetRotation(math::Euler(20, 30, 10));
  auto* rb = crate->GetComponent<Rigidbody>();
  // The fall itself takes about 0.7 s; the rest is time to settle and then fall asleep.
  Simulate(w, 4.f);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
  EXPECT_LT(math::Magnitude(rb->velocity()), 0.05f);
  EXPECT_TRUE(rb->IsSleeping());
  // Resting face down: the box's up axis is one of the world axes.
  const Vec3 up = crate->transform()->up();
  // Any of the six faces may end up down, so the largest component is taken without its sign. A
  // value of 0.99 allows a tilt of about 8 degrees.
  EXPECT_GT(std::max({std::abs(up.x), std::abs(up.y), std::abs(up.z)}), 0.99f);
  // Waking must show at once, with no step in between.
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PhysicsTest, ExplosionFallsOffLinearlyAndStopsAtItsRadius) {
  Physics::SetGravity({0, 0, 0});
  // Spheres of radius 0.5 whose surfaces are 0, 2, 4, 6, 8 and 10 m from the blast.
  const float surface[] = {0, 2, 4, 6, 8, 10};
  std::vector<Rigidbody*> bodies;
  for (float d : surface) {
    // The centre is placed one radius beyond d, which puts the nearest surface point exactly d
    // from the blast. Falloff is measured to that point, not to the centre.
    GameObject* g = DynamicSphere(w, {d + 0.5f, 0, 0}, 0.5f);
    bodies.push_back(g->GetComponent<Rigidbody>());
  }
  const float force = 10.f, radius = 8.f;
  // The velocities are read back without a tick, so the spheres have no chance to run into each
  // other and blur the result.
  for (Rigidbody* rb : bodies) rb->AddExplosionForce(force, {0, 0, 0}, radius, 0, ForceMode::Impulse);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(surface[i]);
    // At 2 m this gives 10 * (1 - 2/8) = 7.5 m/s and at 6 m 2.5 m/s. The sphere at exactly 8 m
    // already gets nothing.
    const float expect = surface[i] >= radius ? 0.f : force * (1.f - surface[i] / radius);  // mass 1
    EXPECT_NEAR(bodies[i]->velocity().x, expect, 1e-3f);
    EXPECT_NEAR(bodies[i]->velocity().y, 0, 1e-4f);
  }
  // An upwards modifier lifts a body that is level with the blast.
  GameObject* g = DynamicSphere(w, {0, 0, 3}, 0.5f);
  auto* rb = g->GetComponent<Rigidbody>();
  rb->AddExplosionForce(force, {0, 0, 0}, radius, 2.f, ForceMode::VelocityChange);
  EXPECT_GT(rb->velocity().y, 0.5f);
  EXPECT_GT(rb->velocity().z, 0.5f);
}

// Force and Impulse divide by mass; Force and Acceleration multiply by the step length. The four
// expected speeds are therefore 0.1, 0.2, 5 and 10 m/s.
TEST_F(PhysicsTest, ForceModesScaleWithMassAndTime) {
  Physics::SetGravity({0, 0, 0});
  struct Case {
    ForceMode mode;
    float expectSpeed;  // after one 0.02 s step, mass 2, input 10
  } cases[] = {
      {ForceMode::Force, 10.f / 2.f * 0.02f},
      {ForceMode::Acceleration, 10.f * 0.02f},
      {ForceMode::Impulse, 10.f / 2.f},
      {ForceMode::VelocityChange, 10.f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* g = DynamicBox(w, {0, 0, 0}, {1, 1, 1}, 2.f);
    auto* rb = g->GetComponent<Rigidbody>();
    rb->SetAngularDrag(0);
    rb->AddForce({10, 0, 0}, c.mode);
    w.Tick(0.02f);
    EXPECT_NEAR(rb->velocity().x, c.expectSpeed, 1e-3f);
    // Every case spawns at the origin, so the old box has to be gone before the next one appears
    // or the overlap would push both.
    Destroy(g);
    w.Tick(0.02f);
  }
}

TEST_F(PhysicsTest, ConstraintsFreezeAxes) {
  Floor(w);
  GameObject* g = DynamicBox(w, {0, 2, 0}, {1, 1, 1});
  auto* rb = g->GetComponent<Rigidbody>();
  // X and Z stay free to move, while the push along X and the torque below test both sides of the
  // mask.
  rb->SetConstraints(kFreezePositionY | kFreezeRotation);
  rb->AddForce({5, 0, 0}, ForceMode::VelocityChange);
  rb->AddTorque({0, 0, 20}, ForceMode::VelocityChange);
  Simulate(w, 0.5f);
  // Gravity is still on: an unfrozen box would have dropped about 1.2 m in this half second.
  EXPECT_NEAR(g->transform()->position().y, 2.f, 1e-4f);
  // At 5 m/s for 0.5 s the box covers about 2.5 m; the looser bound leaves room for drag.
  EXPECT_GT(g->transform()->position().x, 2.f);
  EXPECT_LT(math::Angle(g->transform()->rotation(), QuatIdentity()), 0.01f);
}

TEST_F(PhysicsTest, LayerMatrixAndIgnoredPairsLetThingsFallThrough) {
  GameObject* floor = Floor(w);
  GameObject* onNine = DynamicBox(w, {-3, 1, 0}, {1, 1, 1});
  onNine->SetLayer(9);
  GameObject* pairIgnored = DynamicBox(w, {3, 1, 0}, {1, 1, 1});
  GameObject* normal = DynamicBox(w, {0, 1, 0}, {1, 1, 1});
  // Set as (9, 0) and read back as (0, 9): the order of the layers must not matter. The collider
  // pair below is swapped in the same way.
  Physics::IgnoreLayerCollision(9, 0);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 9));
  Physics::IgnoreCollision(pairIgnored->GetComponent<Collider>(), floor->GetComponent<Collider>());
  EXPECT_TRUE(Physics::GetIgnoreCollision(floor->GetComponent<Collider>(), pairIgnored->GetComponent<Collider>()));
  Simulate(w, 1.f);
  // One second of free fall is nearly 5 m, so a box that passes through the floor ends far below
  // -1.
  EXPECT_LT(onNine->transform()->position().y, -1.f);
  EXPECT_LT(pairIgnored->transform()->position().y, -1.f);
  // The control case: without it, a floor that stopped nothing would pass the two checks above.
  EXPECT_NEAR(normal->transform()->position().y, 0.5f, 0.03f);
}

// A fast small body in continuous mode must stop at a thin wall whatever layers the two
// are on; the layer matrix still lets it pass where the layers ignore each other.
TEST_F(PhysicsTest, ContinuousBodyStopsAtAThinWallOnAnyLayerTheMatrixAllows) {
  struct Case {
    int bulletLayer, wallLayer;
    bool ignored, hits;
  };
  const Case cases[] = {{0, 0, false, true}, {12, 10, false, true}, {12, 0, false, true},
                        {5, 9, false, true}, {12, 10, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bulletLayer) + " -> " + std::to_string(c.wallLayer));
    World world;
    Physics::SetGravity({0, 0, 0});
    // Clears the whole matrix so that no ignored pair from elsewhere can affect this case; only
    // the pair under test is set again afterwards.
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b < 32; ++b) Physics::IgnoreLayerCollision(a, b, false);
    if (c.ignored) Physics::IgnoreLayerCollision(c.bulletLayer, c.wallLayer, true);
    GameObject* wall = Box(world, {0, 0, 10}, {4, 4, 0.1f}, QuatIdentity(), c.wallLayer, "wall");
    auto* seen = wall->AddComponent<Recorder>();
    GameObject* bullet = DynamicSphere(world, {0, 0, 0}, 0.02f);
    bullet->SetLayer(c.bulletLayer);
    auto* rb = bullet->GetComponent<Rigidbody>();
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    rb->SetUseGravity(false);
    world.Tick(0.02f);
    // The step ends fall at z 0, 6 and 12, while the wall fills only 9.95 to 10.05. Testing end
    // positions alone would never see it, so the path between them must be swept.
    rb->SetVelocity({0, 0, 300});  // 6 m a step against a 10 cm wall
    Simulate(world, 0.2f);
    // Both checks follow c.hits, so the ignored pair must produce no contact and also end up
    // beyond the wall.
    EXPECT_EQ(seen->collisionEnter > 0, c.hits);
    EXPECT_EQ(bullet->transform()->position().z < 10.f, c.hits);
  }
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushes) {
  Floor(w);
  GameObject* pusher = Box(w, {-2, 0.5f, 0}, {1, 1, 1});
  auto* k = pusher->AddComponent<Rigidbody>();
  k->SetIsKinematic(true);
  GameObject* crate = DynamicBox(w, {0, 0.5f, 0}, {1, 1, 1});
  Simulate(w, 0.2f);
  // Fifty steps of 0.04 m carry the pusher 2 m, from x -2 to 0.
  for (int i = 0; i < 50; ++i) {
    k->MovePosition(k->position() + Vec3(0.04f, 0, 0));  // 2 m/s
    w.Tick(0.02f);
  }
  EXPECT_NEAR(pusher->transform()->position().x, 0.f, 1e-3f);
  // The pusher's front face stops at x 0.5, so a crate pushed clear has its centre near 1 or
  // beyond; 0.9 allows a little overlap.
  EXPECT_GT(crate->transform()->position().x, 0.9f);
  // Moving the transform directly moves the body too.
  pusher->transform()->SetPosition({5, 0.5f, 5});
  RaycastHit hit;
  // No tick runs after the transform edit, so the query itself has to see the new pose. The ray
  // meets the pusher's top at y 1 before the floor.
  ASSERT_TRUE(Physics::Raycast({5, 3, 5}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.gameObject, pusher);
}

TEST_F(PhysicsTest, TeleportAndTransformEditsMoveDynamicBodies) {
  Physics::SetGravity({0, 0, 0});
  GameObject* g = DynamicBox(w, {0, 0, 0}, {1, 1, 1});
  auto* rb = g->GetComponent<Rigidbody>();
  rb->SetVelocity({1, 0, 0});
  w.Tick(0.02f);
  rb->SetPosition({10, 0, 0});
  // The teleport reaches the transform immediately, before the next step.
  EXPECT_EQ(g->transform()->position(), Vec3(10, 0, 0));
  w.Tick(0.02f);
  // Velocity survives the teleport: 10 + 1 * 0.02 = 10.02.
  EXPECT_NEAR(g->transform()->position().x, 10.02f, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 1.f, 1e-4f);
  g->transform()->SetPosition({-5, 0, 0});
  w.Tick(0.02f);
  // An edit made through the transform is picked up by the next step, which then adds its own 0.02
  // m.
  EXPECT_NEAR(g->transform()->position().x, -4.98f, 1e-4f);
}

TEST_F(PhysicsTest, InterpolatedBodyShowsAPoseBetweenSteps) {
  Physics::SetGravity({0, 0, 0});
  GameObject* g = DynamicBox(w, {0, 0, 0}, {1, 1, 1});
  auto* rb = g->GetComponent<Rigidbody>();
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb->SetVelocity({1, 0, 0});
  w.Tick(0.02f);
  w.Tick(0.02f);
  w.Tick(0.01f);  // half a step into the next one: shown halfway between the last two
  // Two full steps put the body at 0.02 and then 0.04; with half a step left over, the shown pose
  // is midway, at 0.03. The body's own position stays at the simulated 0.04.
  EXPECT_NEAR(g->transform()->position().x, 0.03f, 2e-3f);
  EXPECT_NEAR(rb->position().x, 0.04f, 1e-4f);
  w.Tick(0.01f);
  // The third step is now complete, with no time left over, so the transform shows the start of
  // that step, 0.04, while the body is a step ahead.
  EXPECT_NEAR(g->transform()->position().x, 0.04f, 2e-3f);
}

TEST_F(PhysicsTest, JointsHoldBodiesTogetherWithinLimits) {
  // Hinge: a door hung on a world hinge swings about Y and keeps its distance.
  GameObject* door = DynamicBox(w, {1, 2, 0}, {2, 2, 0.1f});
  auto* hinge = door->AddComponent<HingeJoint>();
  // In the door's own space: its centre is at x 1, so the hinge lies on its edge at world (0, 2,
  // 0).
  hinge->SetAnchor({-1, 0, 0});
  hinge->SetAxis({0, 1, 0});
  hinge->SetLimits(true, -45, 45);
  // Pushes the free edge, 2 m from the hinge, so that the impulse turns the door.
  door->GetComponent<Rigidbody>()->AddForceAtPosition({0, 0, 3}, {2, 2, 0}, ForceMode::Impulse);
  Simulate(w, 1.5f);
  const Vec3 p = door->transform()->position();
  EXPECT_NEAR(math::Distance(p, Vec3(0, 2, 0)), 1.f, 0.05f);
  EXPECT_NEAR(p.y, 2.f, 0.05f);
  // Angle of the door's centre around the hinge, without sign so that the direction of swing does
  // not matter. The bounds show that it moved and that the 45 degree limit held with a little
  // give.
  const float swung = std::abs(math::Rad2Deg(std::atan2(p.z, p.x)));
  EXPECT_GT(swung, 20.f);
  EXPECT_LT(swung, 50.f);

  // Cone-twist: a lower arm hangs from an upper arm; gravity must not pull it apart
  // and the swing stays inside the cone.
  GameObject* upper = DynamicBox(w, {10, 5, 0}, {0.2f, 1, 0.2f});
  // Kinematic, so gravity cannot move it and the elbow stays at a known point.
  upper->GetComponent<Rigidbody>()->SetIsKinematic(true);
  GameObject* lower = DynamicBox(w, {10.5f, 4.5f, 0}, {1, 0.2f, 0.2f});  // sticks out sideways
  auto* elbow = lower->AddComponent<CharacterJoint>();
  elbow->SetConnectedBody(upper->GetComponent<Rigidbody>());
  // The lower arm's left end, at world (10, 4.5, 0), which is also the bottom of the upper arm.
  elbow->SetAnchor({-0.5f, 0, 0});
  elbow->SetAxis({1, 0, 0});
  elbow->SetLimits(-10, 10, 30, 30);
  Simulate(w, 2.f);
  const Vec3 anchorW = lower->transform()->TransformPoint({-0.5f, 0, 0});
  // The anchor carried back to world space must still be at the elbow; any distance is how far the
  // joint has been pulled apart.
  EXPECT_NEAR(math::Distance(anchorW, Vec3(10, 4.5f, 0)), 0, 0.05f);
  // Measured from the sideways start. Gravity should bring the arm down to about the 30 degree
  // limit, and the bounds allow for softness on either side.
  const float droop = math::Angle(lower->transform()->right(), axis::Right);
  EXPECT_GT(droop, 15.f);
  EXPECT_LT(droop, 40.f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, ClonedBodyGetsItsOwnShapeAndBody) {
  Floor(w);
  GameObject* crate = DynamicBox(w, {0, 0.5f, 0}, {1, 1, 1}, 3.f);
  Simulate(w, 0.3f);
  const Vec3 at(4, 3, 0);
  // The position is passed by pointer and replaces the original's, so the copy starts in the air,
  // 4 m to the side.
  GameObject* copy = w.Clone(crate, &at);
  ASSERT_NE(copy, nullptr);
  auto* rb = copy->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 3.f);
  // With a shared state, the copy's fall would drag the original along with it.
  EXPECT_NE(rb->physicsState(), crate->GetComponent<Rigidbody>()->physicsState());
  Simulate(w, 1.5f);
  EXPECT_NEAR(copy->transform()->position().y, 0.5f, 0.03f);  // fell on its own
  EXPECT_NEAR(crate->transform()->position().x, 0.f, 0.01f);  // the original stayed
}

}  // namespace
}  // namespace physics_test
