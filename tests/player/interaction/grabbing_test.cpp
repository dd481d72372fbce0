// Picking up, carrying, dropping and throwing a loose object, and what breaks the hold.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "player/interaction/grab_joint.h"
#include "player/interaction/grabbing_system.h"
#include "tests/support/stepping.h"

namespace {

using VarnelFPSRuntime::GrabbingSystem;
using VarnelFPSRuntime::GrabJoint;
// A step of 0.02 s, so Seconds(0.1f) spans five steps and Seconds(0.04f) two.
constexpr float kDt = 1.f / 50.f;

// Each test gets a player capsule with a camera at eye height and a GrabbingSystem. The callbacks
// only count, so a test acts on hands or a crate and then compares the counters with IsGrabbing.
class Grabbing : public ::testing::Test {
 protected:
  // Also called by hand inside the case loops, so it must rebuild everything from nothing. The
  // assignment destroys the previous world before the new one is made current.
  void SetUp() override {
    engine::log::SetConsoleEnabled(false);
    world = std::make_unique<engine::World>();
    world->MakeCurrent();
    grabs = drops = throws = breaks = 0;
    player = world->CreateGameObject("Player");
    player->AddComponent<engine::CapsuleCollider>(0.3f, 1.8f)->SetCenter({0, 0.9f, 0});
    camera = world->CreateGameObject("Camera", player->transform());
    camera->transform()->SetLocalPosition({0, 1.6f, 0});
    hands = player->AddComponent<GrabbingSystem>();
    // The same transform gives the view and carries the load, so a joint's anchor is read in
    // camera space.
    hands->playerCamera = engine::Ref<engine::Transform>(camera->transform());
    hands->attachBody = engine::Ref<engine::Transform>(camera->transform());
    hands->OnGrabCallback.Add([this](engine::GameObject*) { ++grabs; });
    hands->OnDropCallback.Add([this] { ++drops; });
    hands->OnThrowCallback.Add([this] { ++throws; });
  }
  void TearDown() override { world.reset(); }
  // A 10 kg crate `distance` metres in front of the eye.
  GrabJoint* Crate(float distance, const char* name = "Crate") {
    engine::GameObject* go = world->CreateGameObject(name);
    // The box reaches 0.25 m from its centre, so the near face lies at distance: for 1.4 the
    // centre is at z 1.65.
    go->transform()->SetPosition({0, 1.6f, distance + 0.25f});
    go->AddComponent<engine::BoxCollider>(engine::Vec3(0.5f));
    go->AddComponent<engine::Rigidbody>()->SetMass(10);
    auto* j = go->AddComponent<GrabJoint>();
    // With the player at the origin the crate is held at (0, 1.3, 1.2), a little below the eye.
    j->anchor = {0, -0.3f, 1.2f};
    // All crates share this counter, so a test with two of them must check it after each knock.
    j->OnBreakCallback.Add([this] { ++breaks; });
    return j;
  }
  void Seconds(float s) { testing_support::TickSeconds(*world, s, kDt); }

  std::unique_ptr<engine::World> world;
  engine::GameObject *player = nullptr, *camera = nullptr;
  GrabbingSystem* hands = nullptr;
  int grabs = 0, drops = 0, throws = 0, breaks = 0;
};

TEST_F(Grabbing, ReachesOnlyWithinItsRange) {
  struct Case {
    float distance;
    bool grabbed;
  };
  // The reach ends somewhere between these two distances.
  for (const Case c : {Case{1.4f, true}, Case{1.6f, false}}) {
    SCOPED_TRACE(c.distance);
    SetUp();
    Crate(c.distance);
    Seconds(0.1f);
    EXPECT_EQ(hands->TryGrab(), c.grabbed);
    EXPECT_EQ(hands->IsGrabbing(), c.grabbed);
    EXPECT_EQ(grabs, c.grabbed ? 1 : 0);
  }
}

TEST_F(Grabbing, AHeldObjectFollowsTheCarrierWithoutGravity) {
  GrabJoint* j = Crate(1.f);
  Seconds(0.1f);
  ASSERT_TRUE(hands->TryGrab());
  // The carrier jumps 2 m aside at once. The hold must survive this and bring the crate to about
  // (2, 1.3, 1.2).
  player->transform()->SetPosition({2, 0, 0});
  Seconds(2);
  const engine::Vec3 want = camera->transform()->TransformPoint(j->anchor);
  EXPECT_LT(glm::length(j->transform()->position() - want), 0.1f);
  EXPECT_FALSE(j->GetRigidbody()->useGravity());
  EXPECT_EQ(breaks, 0);
}

TEST_F(Grabbing, DropAndThrowLetGoThrowPushesAlongTheView) {
  GrabJoint* j = Crate(1.f);
  Seconds(0.1f);
  ASSERT_TRUE(hands->TryGrab());
  Seconds(0.5f);
  hands->Drop();
  EXPECT_EQ(drops, 1);
  EXPECT_FALSE(hands->IsGrabbing());
  EXPECT_TRUE(j->GetRigidbody()->useGravity());
  EXPECT_FALSE(j->IsConnected());

  Seconds(0.5f);
  // The dropped crate has been falling, so it is put back before the eye and stopped, or its fall
  // would carry on into the throw.
  j->transform()->SetPosition({0, 1.6f, 1.2f});
  j->GetRigidbody()->SetVelocity({0, 0, 0});
  Seconds(0.05f);
  ASSERT_TRUE(hands->TryGrab());
  hands->Throw();
  EXPECT_EQ(throws, 1);
  EXPECT_EQ(drops, 1) << "a throw is not a drop";
  EXPECT_FALSE(hands->IsGrabbing());
  Seconds(0.04f);
  // 20 N s on 10 kg: about 2 m/s along the view.
  EXPECT_NEAR(j->GetRigidbody()->velocity().z, 2.f, 0.4f);
}

TEST_F(Grabbing, DropWithNothingHeldDoesNothing) {
  hands->Drop();
  hands->Throw();
  hands->GrabOrDrop();  // nothing in front either
  // The counters never go down, so a sum of zero means that none of the callbacks ran.
  EXPECT_EQ(drops + throws + grabs, 0);
}

TEST_F(Grabbing, PulledTooFarTheHoldBreaks) {
  GrabJoint* j = Crate(1.f);
  Seconds(0.1f);
  ASSERT_TRUE(hands->TryGrab());
  Seconds(0.5f);
  // Stuck behind something while the carrier walks on.
  player->transform()->SetPosition({0, 0, -3});
  j->GetRigidbody()->SetIsKinematic(false);
  // Three steps are enough for the break, which also has to count as one drop.
  Seconds(0.06f);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(drops, 1);
  EXPECT_FALSE(hands->IsGrabbing());
}

TEST_F(Grabbing, AHardKnockBreaksOnlyTheHeldObject) {
  struct Case {
    float speed;
    bool breaks;
  };
  // The limit is inclusive: 14.9 holds and exactly 15 breaks.
  for (const Case c : {Case{14.9f, false}, Case{15.f, true}}) {
    SCOPED_TRACE(c.speed);
    SetUp();
    GrabJoint* held = Crate(1.f, "Held");
    GrabJoint* lying = Crate(4.f, "Lying");
    Seconds(0.1f);
    ASSERT_TRUE(hands->TryGrab());
    // The collision is made up and handed over directly, so the speed is exact and no real contact
    // is needed.
    engine::Collision knock;
    knock.relativeVelocity = {0, 0, c.speed};
    lying->OnCollisionEnter(knock);
    EXPECT_EQ(breaks, 0) << "the object lying about has no hold to break";
    held->OnCollisionEnter(knock);
    EXPECT_EQ(breaks, c.breaks ? 1 : 0);
    EXPECT_EQ(hands->IsGrabbing(), !c.breaks);
  }
}

}  // namespace
