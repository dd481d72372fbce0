// Ladder climbing on the real capsule bodies and physics, for both controller
// families and the rigid-body controller: getting on (and the cases that must not), up
// and off at the top, down from the top and off at the foot, letting go when the
// ladder or the climbing component goes away, a paused clock and odd settings.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "player/controller_modules/fp_rigidbody_controller.h"
#include "player/ladder/interactive_ladder.h"
#include "player/ladder/ladder_climb_system.h"
#include "tests/support/player/controller_families.h"

namespace player_test {
namespace {

using cm::InteractiveLadder;
using cm::LadderClimbSystem;
using Phase = cm::LadderClimbLocomotion::Phase;

// The course: a platform whose floor is 3 m up (z 1 .. 5), and a ladder against its
// south edge (or its north edge) facing away from it, its top level with the floor.
constexpr float kPlatformTop = 3.f;

template <class F>
class LadderTest : public FamilyWorld<F> {
 protected:
  using Base = FamilyWorld<F>;
  void SetUp() override {
    Base::SetUp();
    this->Box({0, kPlatformTop - 0.15f, 3}, {4, 0.3f, 4}, "platform");
    ladderGo = MakeLadder(/*north=*/false);
    ladders = this->player->template AddComponent<LadderClimbSystem>();
    Place({0, 0.05f, -1.5f});
  }
  GameObject* MakeLadder(bool north) {
    GameObject* g = this->world->CreateGameObject(north ? "ladder-n" : "ladder-s");
    g->transform()->SetPosition({0, 0, north ? 5.1f : 0.9f});
    g->transform()->SetEulerAngles({0, north ? 0.f : 180.f, 0});
    auto* box = g->template AddComponent<BoxCollider>(Vec3(0.7f, kPlatformTop, 0.1f));
    box->SetCenter({0, kPlatformTop / 2, 0});
    g->template AddComponent<InteractiveLadder>();
    return g;
  }
  void Place(Vec3 feet) {
    this->player->transform()->SetPosition(feet);
    this->Frames(2);
  }
  Vec3 Pos() const { return this->player->transform()->position(); }
  // Steps until `done` or `limit` seconds; true when done.
  template <class Done>
  bool RunUntil(Done done, float limit) {
    for (float t = 0; t < limit; t += kDt) {
      if (done()) return true;
      this->Frame();
    }
    return done();
  }
  bool ClimbUpAndOff() {
    this->c->scripted = {0, 1};
    if (!RunUntil([&] { return ladders->IsClimbing(); }, 2.f)) return false;
    if (!RunUntil([&] { return !ladders->IsClimbing(); }, 6.f)) return false;
    this->c->scripted = {0, 0};
    this->Seconds(0.5f);
    return true;
  }

  GameObject* ladderGo = nullptr;
  LadderClimbSystem* ladders = nullptr;
};

using Families = ::testing::Types<FirstPersonFamily, LayeredFamily>;
TYPED_TEST_SUITE(LadderTest, Families, FamilyName);

TYPED_TEST(LadderTest, ClimbsUpAndGetsOffOntoThePlatform) {
  int started = 0, stopped = 0;
  this->ladders->OnStartClimbCallback.Add([&] { ++started; });
  this->ladders->OnStopClimbCallback.Add([&] { ++stopped; });
  this->c->scripted = {0, 1};
  ASSERT_TRUE(this->RunUntil([&] { return this->ladders->IsClimbing(); }, 2.f)) << "pushing forward at the ladder";
  EXPECT_EQ(this->ladders->GetLadder(), this->ladderGo->template GetComponent<InteractiveLadder>());
  // Half-way up the body hangs on the ladder's face, in front of it, not on the ground.
  ASSERT_TRUE(this->RunUntil([&] { return this->Pos().y > 1.5f; }, 3.f));
  EXPECT_FALSE(this->c->IsGrounded());
  EXPECT_LT(this->Pos().z, 0.85f - 0.3f);
  EXPECT_NEAR(this->Pos().x, 0.f, 0.05f);
  ASSERT_TRUE(this->RunUntil([&] { return !this->ladders->IsClimbing(); }, 6.f)) << "gets off at the top";
  this->c->scripted = {0, 0};
  this->Seconds(0.5f);
  EXPECT_NEAR(this->Pos().y, kPlatformTop, 0.1f);
  EXPECT_GT(this->Pos().z, 1.0f + 0.35f) << "the whole capsule stands on the platform";
  EXPECT_TRUE(this->c->IsGrounded());
  EXPECT_TRUE(this->ladders->IsRecentlyClimbed());
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 1);
  // The controller moves the body again: walk on across the platform.
  const float z = this->Pos().z;
  this->c->scripted = {0, 1};
  this->Seconds(0.3f);
  EXPECT_GT(this->Pos().z, z + 0.5f);
  EXPECT_NEAR(this->Pos().y, kPlatformTop, 0.1f);
}

TYPED_TEST(LadderTest, ConditionsThatDoNotStartAClimb) {
  struct Case {
    const char* name;
    Vec3 feet;
    Vec2 input;
    bool markerOnLadder;
  } cases[] = {
      {"standing still at the ladder", {0, 0.05f, 0.3f}, {0, 0}, true},
      {"backing away from it", {0, 0.05f, 0.3f}, {0, -1}, true},
      {"only strafing along it", {0, 0.05f, 0.3f}, {1, 0}, true},
      {"the ladder behind the player", {0, 0.05f, 1.6f}, {0, 1}, true},
      {"a plain wall, no ladder marker", {0, 0.05f, 0.3f}, {0, 1}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (!k.markerOnLadder) engine::Destroy(this->ladderGo->template GetComponent<InteractiveLadder>());
    this->Frames(1);
    this->Place(k.feet);
    this->c->scripted = k.input;
    this->Seconds(1.f);
    EXPECT_FALSE(this->ladders->IsClimbing());
    EXPECT_LT(this->Pos().y, 0.3f);
    this->c->scripted = {0, 0};
  }
}

TYPED_TEST(LadderTest, ClimbsDownFromTheTopAndGetsOffAtTheFoot) {
  // A second ladder on the platform's north edge: walking forward off the top onto it
  // (facing away from its face) climbs down.
  engine::Destroy(this->ladderGo);
  GameObject* north = this->MakeLadder(/*north=*/true);
  this->Place({0, kPlatformTop + 0.05f, 3.f});
  ASSERT_TRUE(this->c->IsGrounded());
  this->c->scripted = {0, 1};
  ASSERT_TRUE(this->RunUntil([&] { return this->ladders->IsClimbing(); }, 2.f)) << "walking onto the ladder's top";
  EXPECT_EQ(this->ladders->GetLadder(), north->template GetComponent<InteractiveLadder>());
  ASSERT_TRUE(this->RunUntil([&] { return this->Pos().y < 1.5f; }, 4.f)) << "forward, facing out, goes down";
  EXPECT_GT(this->Pos().z, 5.15f + 0.3f) << "outside the ladder, clear of the platform";
  ASSERT_TRUE(this->RunUntil([&] { return !this->ladders->IsClimbing(); }, 4.f)) << "lets go at the foot";
  EXPECT_LT(this->Pos().y, 0.3f) << "once the ground probe finds the floor";
  this->c->scripted = {0, 0};
  this->Seconds(0.3f);
  EXPECT_TRUE(this->c->IsGrounded());
  EXPECT_LT(this->Pos().y, 0.1f);
}

TYPED_TEST(LadderTest, ReversingOnTheLadderAndSteppingDownAtTheFoot) {
  this->c->scripted = {0, 1};
  ASSERT_TRUE(this->RunUntil([&] { return this->Pos().y > 1.f; }, 3.f));
  ASSERT_TRUE(this->ladders->IsClimbing());
  // Let go of the stick: the climber stays put on the ladder.
  this->c->scripted = {0, 0};
  this->Seconds(0.2f);
  const float y = this->Pos().y;
  this->Seconds(0.5f);
  EXPECT_NEAR(this->Pos().y, y, 0.02f);
  EXPECT_TRUE(this->ladders->IsClimbing());
  // Pull back: down to the ground and off.
  this->c->scripted = {0, -1};
  ASSERT_TRUE(this->RunUntil([&] { return !this->ladders->IsClimbing(); }, 3.f));
  EXPECT_LT(this->Pos().y, 0.3f);
  this->c->scripted = {0, 0};
  this->Seconds(0.3f);
  EXPECT_TRUE(this->c->IsGrounded());
  EXPECT_LT(this->Pos().y, 0.1f);
}

// Each way a climb can be cut short releases the player to its controller, which then
// moves (here: drops) the body again.
TYPED_TEST(LadderTest, CutShortTheClimbReleasesThePlayer) {
  struct Case {
    const char* name;
    std::function<void()> cut;
  } cases[] = {
      {"the ladder is destroyed", [this] { engine::Destroy(this->ladderGo); }},
      {"the ladder's collider is destroyed", [this] { engine::Destroy(this->ladderGo->template GetComponent<BoxCollider>()); }},
      {"the climbing component is switched off", [this] { this->ladders->SetEnabled(false); }},
      {"the climbing component is destroyed", [this] { engine::Destroy(this->ladders); }},
      {"the jump button",
       [] {
         in::touch::TouchControls::DeclareButton("Jump");
         in::touch::TouchControls::PressButton("Jump", 0);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    this->Build();
    this->Box({0, kPlatformTop - 0.15f, 3}, {4, 0.3f, 4}, "platform");
    this->ladderGo = this->MakeLadder(false);
    this->ladders = this->player->template AddComponent<LadderClimbSystem>();
    this->Place({0, 0.05f, -1.5f});
    this->c->scripted = {0, 1};
    ASSERT_TRUE(this->RunUntil([&] { return this->Pos().y > 1.5f; }, 3.f));
    this->c->scripted = {0, 0};
    LadderClimbSystem* climbing = this->ladders;
    k.cut();
    this->Frames(2);
    in::touch::TouchControls::ReleaseAll();
    if (this->player->template GetComponent<LadderClimbSystem>()) EXPECT_FALSE(climbing->IsClimbing());
    // Released: it falls back to the floor and walks.
    ASSERT_TRUE(this->RunUntil([&] { return this->c->IsGrounded() && this->Pos().y < 0.15f; }, 3.f));
    const Vec3 at = this->Pos();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    this->c->scripted = {0, -1};
    this->Seconds(0.3f);
    EXPECT_LT(this->Pos().z, at.z - 0.3f) << "the controller moves the body again";
    this->c->scripted = {0, 0};
  }
}

TYPED_TEST(LadderTest, APausedClockHoldsTheClimberAndResumes) {
  this->c->scripted = {0, 1};
  ASSERT_TRUE(this->RunUntil([&] { return this->Pos().y > 1.f; }, 3.f));
  this->world->SetTimeScale(0.f);
  const Vec3 at = this->Pos();
  this->Seconds(1.f);
  EXPECT_EQ(this->Pos(), at) << "no climbing while the world stands still";
  EXPECT_TRUE(this->ladders->IsClimbing());
  const Vec3 v = this->c->GetVelocity();
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  this->world->SetTimeScale(1.f);
  this->Seconds(0.5f);
  EXPECT_GT(this->Pos().y, at.y + 0.3f);
}


TYPED_TEST(LadderTest, OddLaddersAndSettingsNeverPoisonThePosition) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool reachesTop;  // else it stays on the ladder's foot, not moving
  } cases[] = {
      {"a climbing speed that is not a number",
       [this] { this->ladders->ladderClimbLocomotion.speed = std::nanf(""); }, false},
      {"a negative climbing speed", [this] { this->ladders->ladderClimbLocomotion.speed = -3.f; }, false},
      {"an infinite climbing speed",
       [this] { this->ladders->ladderClimbLocomotion.speed = std::numeric_limits<float>::infinity(); }, false},
      {"a ladder marker facing straight up",
       [this] { this->ladderGo->template GetComponent<InteractiveLadder>()->rotationOffset = {-90, 0, 0}; }, true},
      {"an offset that is not a number",
       [this] { this->ladders->ladderClimbLocomotion.offset = std::nanf(""); }, true},
      {"free climbing",
       [this] {
         this->ladders->ladderClimbLocomotion.climbDirection = cm::LadderClimbLocomotion::ClimbDirection::Free;
       },
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    this->Build();
    this->Box({0, kPlatformTop - 0.15f, 3}, {4, 0.3f, 4}, "platform");
    this->ladderGo = this->MakeLadder(false);
    this->ladders = this->player->template AddComponent<LadderClimbSystem>();
    k.setUp();
    this->Place({0, 0.05f, -1.5f});
    // Up to the ladder, then forward and to the side until off it.
    bool climbed = false;
    for (int i = 0; i < 400; ++i) {
      climbed = climbed || this->ladders->IsClimbing();
      const bool off = climbed && !this->ladders->IsClimbing();
      this->c->scripted = off ? Vec2(0, 0) : i < 60 ? Vec2(0, 1) : Vec2(0.5f, 1);
      this->Frame();
      const Vec3 p = this->Pos();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << i;
      ASSERT_GT(p.y, -0.1f) << "never through the floor";
      if (this->ladders->IsClimbing()) ASSERT_LT(std::abs(p.x), 0.7f) << "never off the ladder sideways";
    }
    this->c->scripted = {0, 0};
    if (k.reachesTop) {
      EXPECT_FALSE(this->ladders->IsClimbing());
      EXPECT_NEAR(this->Pos().y, kPlatformTop, 0.1f);
    } else {
      EXPECT_TRUE(this->ladders->IsClimbing());
      EXPECT_LT(this->Pos().y, 0.5f);
    }
    // Whatever happened, a jump press lets go and the controller has the body again.
    in::touch::TouchControls::DeclareButton("Jump");
    in::touch::TouchControls::PressButton("Jump", 0);
    this->Frames(2);
    in::touch::TouchControls::ReleaseAll();
    EXPECT_FALSE(this->ladders->IsClimbing());
    this->Seconds(2.f);
    EXPECT_TRUE(this->c->IsGrounded());
  }
}

// The first-person rigid-body controller climbs too: no gravity drags it off the
// ladder, and it stands on the platform afterwards.
class RigidLadder : public WorldTest {};

TEST_F(RigidLadder, ARigidBodyPlayerClimbsUpAndOff) {
  Floor();
  Box({0, kPlatformTop - 0.15f, 3}, {4, 0.3f, 4}, "platform");
  GameObject* ladder = world->CreateGameObject("ladder");
  ladder->transform()->SetPosition({0, 0, 0.9f});
  ladder->transform()->SetEulerAngles({0, 180, 0});
  ladder->AddComponent<BoxCollider>(Vec3(0.7f, kPlatformTop, 0.1f))->SetCenter({0, kPlatformTop / 2, 0});
  ladder->AddComponent<InteractiveLadder>();

  struct Scripted : cm::FPRigidbodyController {
    Vec2 scripted{0, 0};
    void ReadInput() override { inputVector = scripted; }
  };
  GameObject* player = world->CreateGameObject("player");
  player->SetActive(false);
  player->SetLayer(playerLayer);
  player->transform()->SetPosition({0, 0.02f, -1.5f});
  player->AddComponent<Rigidbody>()->SetMass(80);
  player->AddComponent<CapsuleCollider>(0.35f, 1.8f)->SetCenter({0, 0.9f, 0});
  auto* c = player->AddComponent<Scripted>();
  auto* ladders = player->AddComponent<LadderClimbSystem>();
  player->SetActive(true);
  auto pos = [&] { return player->transform()->position(); };
  auto runUntil = [&](auto done, float limit) {
    for (float t = 0; t < limit; t += kDt) {
      if (done()) return true;
      Frame();
    }
    return done();
  };
  Seconds(0.3f);
  c->scripted = {0, 1};
  ASSERT_TRUE(runUntil([&] { return ladders->IsClimbing(); }, 2.f));
  EXPECT_FALSE(player->GetComponent<Rigidbody>()->useGravity());
  ASSERT_TRUE(runUntil([&] { return pos().y > 1.5f; }, 4.f));
  // Holding still on the ladder: no sagging.
  c->scripted = {0, 0};
  Seconds(0.2f);
  const float y = pos().y;
  Seconds(0.5f);
  EXPECT_NEAR(pos().y, y, 0.02f);
  c->scripted = {0, 1};
  ASSERT_TRUE(runUntil([&] { return !ladders->IsClimbing(); }, 6.f));
  c->scripted = {0, 0};
  Seconds(0.5f);
  EXPECT_NEAR(pos().y, kPlatformTop, 0.1f);
  EXPECT_GT(pos().z, 1.35f);
  EXPECT_TRUE(c->IsGrounded());
}

// Just off a ladder, pushing forward at it again does not grab it at once: the player
// steps away first (the probe loses the ladder), then it grabs again.
TYPED_TEST(LadderTest, GrabsAgainOnlyAfterSteppingAway) {
  this->c->scripted = {0, 1};
  ASSERT_TRUE(this->RunUntil([&] { return this->Pos().y > 0.8f; }, 3.f));
  this->c->scripted = {0, -1};
  ASSERT_TRUE(this->RunUntil([&] { return !this->ladders->IsClimbing(); }, 3.f));
  this->c->scripted = {0, 1};
  this->Seconds(0.5f);
  EXPECT_FALSE(this->ladders->IsClimbing()) << "still at the ladder it just left";
  this->c->scripted = {0, -1};
  this->Seconds(0.3f);
  this->c->scripted = {0, 1};
  EXPECT_TRUE(this->RunUntil([&] { return this->ladders->IsClimbing(); }, 2.f));
}

// The first-person family's camera turns slower and pitches within narrower limits on
// the ladder, and gets its own settings back afterwards.
using FirstPersonLadder = LadderTest<FirstPersonFamily>;
TEST_F(FirstPersonLadder, TheCameraIsNarrowedWhileClimbing) {
  VarnelFPSRuntime::FPCameraControl* cam = c->GetFPCameraControl();
  cam->sensitivity = {175, 150};
  cam->verticalRotationLimits = {-80, 85};
  c->scripted = {0, 1};
  ASSERT_TRUE(RunUntil([&] { return ladders->IsClimbing(); }, 2.f));
  EXPECT_EQ(cam->sensitivity, ladders->cameraSensitivity);
  EXPECT_EQ(cam->verticalRotationLimits, ladders->clampCameraVerticalRotation);
  ASSERT_TRUE(RunUntil([&] { return !ladders->IsClimbing(); }, 6.f));
  EXPECT_EQ(cam->sensitivity, Vec2(175, 150));
  EXPECT_EQ(cam->verticalRotationLimits, Vec2(-80, 85));
}

}  // namespace
}  // namespace player_test
