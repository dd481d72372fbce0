// Grenades: the throw on press or on release, the bands and the obstacle test of the
// blast, the fuse and the pool, and the quick throw from behind a rifle.
#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "camera/shake/camera_shaker.h"
#include "engine/render/renderer.h"
#include "health/hitbox/hitbox.h"
#include "player/common/input_links.h"
#include "tests/support/weapons/fx_fixture.h"
#include "tests/support/weapons/quick_item_rig.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/grenades/grenade_throw_system.h"
#include "weapons/grenades/physics_grenade.h"

namespace weapons_fx_test {
namespace {

using VarnelFPSRuntime::SystemModules::ControllerModules::CameraShaker;
using Phase = engine::input::InputActionPhase;
using Callback = GrenadeThrowSystem::InputCallback;
namespace links = VarnelFPSRuntime::SystemModules::InputLinks;

constexpr int kWallLayer = 3;

// A grenade template that hangs where it is put (no gravity) with a one-second fuse,
// a mesh, and two overlapping bands: 0-3 m for 20 and 0-10 m for 7.
class GrenadeRange : public RangeTest {
 protected:
  // The base fixture goes first, since the template is built in its world and popped from its
  // pool. The template is inactive while its parts are added and is never switched on, so its own
  // fuse does not burn.
  void SetUp() override {
    RangeTest::SetUp();
    GameObject* g = w.CreateGameObject("grenade");
    g->SetActive(false);
    g->SetLayer(kShellLayer);
    g->AddComponent<SphereCollider>(0.05f);
    g->AddComponent<Rigidbody>()->SetUseGravity(false);
    // The mesh is a child of the grenade, so a copy brings a mesh of its own that can be hidden
    // without touching this one.
    mesh = CreatePrimitive(PrimitiveType::Sphere, nullptr, "mesh", g->transform())->GetComponent<Renderer>();
    templ = g->AddComponent<PhysicsGrenade>();
    templ->timer = 1.f;
    templ->grenadeMeshes = {Ref<Renderer>(mesh)};
    // The order matters: the bands overlap from 0 to 3 m and the first that holds the distance
    // wins, so the narrow, stronger band has to stand before the wide one.
    templ->distanceSettings = {DistanceSettings({0, 3}, 20, 0, 0), DistanceSettings({0, 10}, 7, 0, 0)};
    w.Tick(0.02f);
  }

  // A frame lasts 0.02 s here, so 50 frames make up the one-second fuse.
  void Frames(int n) { testing_support::TickFrames(w, n, 0.02f); }

  // Takes a copy from the pool and makes sure it is active, because the pool may hand it out
  // switched off. The fuse is not lit; that is left to PullPin().
  PhysicsGrenade* Pop(Vec3 at = {0, 0.1f, 0}) {
    auto* p = pool->CreateOrPop<PhysicsGrenade>(templ, at, QuatIdentity());
    if (p && !p->gameObject()->activeSelf()) p->gameObject()->SetActive(true);
    return p;
  }
  // A box with a health standing on the ground `d` metres along +x, 2 m tall.
  GameObject* Victim(float d, float health = 100, const char* tag = "Untagged") {
    // The box is made at 0 and then moved, so its middle is 1 m up and its 2 m of height reach
    // down to the ground.
    GameObject* g = Target(0, health, {0.5f, 2.f, 0.5f});
    g->transform()->SetPosition({d, 1.f, 0});
    g->SetTag(tag);
    return g;
  }
  GameObject* Wall(float x, float height) {
    GameObject* g = w.CreateGameObject("wall");
    g->SetLayer(kWallLayer);
    // Raised by half its height, so the wall stands on the ground: one of 2.5 m has its middle at
    // 1.25 m.
    g->transform()->SetPosition({x, height * 0.5f, 0});
    g->AddComponent<BoxCollider>(Vec3(0.2f, height, 4.f));
    return g;
  }
  // Stops on the very frame of the blast, before the grenade goes back to the pool. If the time
  // runs out it just returns, so a caller that depends on the blast must check HasExploded()
  // itself.
  void UntilExploded(PhysicsGrenade* p, float seconds = 2.f) {
    for (float t = 0; t < seconds && !p->HasExploded(); t += 0.02f) w.Tick(0.02f);
  }
  // Only for objects made with an ObjectHealth; the component is used without a check.
  static float HealthOf(GameObject* g) { return g->GetComponent<ObjectHealth>()->health; }

  // A throw system on its own object (no inventory) with `grenades` left.
  GrenadeThrowSystem* Thrower(int grenades, Callback callback = Callback::Pressed) {
    GameObject* g = w.CreateGameObject("hand");
    g->transform()->SetPosition({0, 1.5f, 0});
    auto* ammo = g->AddComponent<AmmoSystem>();
    ammo->maxAmmoCount = 10;
    ammo->ammoCount = grenades;
    auto* t = g->AddComponent<GrenadeThrowSystem>();
    t->grenade = Ref<PhysicsGrenade>(templ);
    t->inputCallback = callback;
    t->animationTime = 0.5f;
    t->force = 2.f;
    t->ammoSystem = Ref<AmmoSystem>(ammo);
    return t;
  }

  PhysicsGrenade* templ = nullptr;
  Renderer* mesh = nullptr;
};

// ------------------------------------------------------------------ the throw input

struct InputCase {
  // The phases are sent in the order listed. The two results are kept apart because announcing a
  // throw and starting its timing are separate steps.
  const char* name;
  Callback callback;
  int grenades;
  std::vector<Phase> phases;
  int throwStarted;
  bool timingStarted;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class ThrowInput : public GrenadeRange, public ::testing::WithParamInterface<InputCase> {};

TEST_P(ThrowInput, TimingStartsOnPressOrOnReleaseAsChosen) {
  const InputCase& c = GetParam();
  GrenadeThrowSystem* t = Thrower(c.grenades, c.callback);
  int started = 0, timed = 0;
  // Two counters, one for each event, show how often each fired and not merely that it did.
  t->OnThrowStarted.Add([&] { ++started; });
  t->OnAnimationTimeStartedCallback.Add([&] { ++timed; });
  // No frame passes between the phases, so the results below come from the input handler alone. A
  // released button reads 0, a held one 1.
  for (Phase p : c.phases) t->OnAttackInput(links::MakeContext(p, p == Phase::Canceled ? 0.f : 1.f));
  EXPECT_EQ(started, c.throwStarted);
  EXPECT_EQ(t->IsThrowing(), c.timingStarted);
  // The timing may start once at most, however many phases the press went through.
  EXPECT_EQ(timed, c.timingStarted ? 1 : 0);
}

// Started announces the throw in both modes. The timing then waits for Performed when set to
// Pressed and for Canceled when set to Released. With no grenade left neither event fires.
INSTANTIATE_TEST_SUITE_P(
    Weapons, ThrowInput,
    ::testing::Values(
        InputCase{"PressedStartsOnPress", Callback::Pressed, 3, {Phase::Started, Phase::Performed}, 1, true},
        InputCase{"PressedIgnoresTheRelease", Callback::Pressed, 3, {Phase::Started, Phase::Canceled}, 1, false},
        InputCase{"ReleasedOnlyAnnouncesWhileHeld", Callback::Released, 3, {Phase::Started, Phase::Performed}, 1,
                  false},
        InputCase{"ReleasedStartsOnRelease", Callback::Released, 3,
                  {Phase::Started, Phase::Performed, Phase::Canceled}, 1, true},
        InputCase{"NoGrenadeLeftDoesNothing", Callback::Pressed, 0, {Phase::Started, Phase::Performed}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrenadeRange, QuickPressesWhileATimingRunsStartItOnce) {
  GrenadeThrowSystem* t = Thrower(3);
  int timed = 0;
  t->OnAnimationTimeStartedCallback.Add([&] { ++timed; });
  // Four presses two frames apart take 0.16 s, all inside the 0.5 s timing that the first one
  // started.
  for (int i = 0; i < 4; ++i) {
    t->OnAttackInput(links::MakeContext(Phase::Performed, 1));
    Frames(2);
  }
  EXPECT_EQ(timed, 1);
  // 30 frames are 0.6 s, and the presses that were ignored must not have made the timing longer.
  Frames(30);  // the timing is over
  t->OnAttackInput(links::MakeContext(Phase::Performed, 1));
  EXPECT_EQ(timed, 2);
}

// ------------------------------------------------------------------ Throw()

TEST_F(GrenadeRange, RepeatedThrowsSpendOneGrenadeEachFlyAlongTheAimAndReuseThePool) {
  // Four grenades: three thrown in a row, a fourth to show that the pool is reused, and then a
  // throw with none left.
  GrenadeThrowSystem* t = Thrower(4);
  GameObject* aim = w.CreateGameObject("aim");
  // A quarter turn about the vertical axis swings the forward direction from +z to +x.
  aim->transform()->SetRotation(math::Euler(0, 90, 0));  // towards +x
  t->throwDirection = Ref<Transform>(aim->transform());
  std::vector<PhysicsGrenade*> thrown;
  std::vector<PhysicsGrenade*> announced;
  t->OnThrowCallback.Add([&](PhysicsGrenade* g) { announced.push_back(g); });
  for (int i = 0; i < 3; ++i) {
    thrown.push_back(t->Throw());
    ASSERT_NE(thrown.back(), nullptr);
    // Throw() lights the fuse itself; nobody calls PullPin() here.
    EXPECT_TRUE(thrown.back()->IsFuseBurning());
    Frames(1);
  }
  // The callback hands over the same grenade that Throw() returns, once for each throw and in the
  // same order.
  EXPECT_EQ(announced, thrown);
  EXPECT_EQ(t->ammoSystem->ammoCount, 1);
  // None of the three has gone off yet, so the pool cannot serve one twice and must hand out three
  // separate copies.
  EXPECT_EQ(std::set<PhysicsGrenade*>(thrown.begin(), thrown.end()).size(), 3u) << "three in the air at once";
  const Vec3 v = thrown.front()->GetRigidbody()->velocity();
  // The speed lies along the aim. The vertical part stays at zero because the template has gravity
  // switched off.
  EXPECT_GT(v.x, 1.f);
  EXPECT_NEAR(v.y, 0.f, 1e-3f);
  // 1.4 s, past the one-second fuse of even the last grenade thrown.
  Frames(70);
  for (auto* g : thrown) EXPECT_TRUE(g->IsPooled()) << "spent, back in the pool";
  PhysicsGrenade* again = t->Throw();
  ASSERT_NE(again, nullptr);
  // The fourth grenade has to be one of the first three. A new object here would mean that spent
  // grenades are not reused.
  EXPECT_NE(std::find(thrown.begin(), thrown.end(), again), thrown.end()) << "a pooled copy, not a new one";
  EXPECT_EQ(t->ammoSystem->ammoCount, 0);
  EXPECT_EQ(t->Throw(), nullptr) << "none left";
}

TEST_F(GrenadeRange, ThrowWithADirectionScaledToNothingStaysFinite) {
  GrenadeThrowSystem* t = Thrower(1);
  GameObject* aim = w.CreateGameObject("aim");
  // A transform scaled to zero can lose its direction, and normalising a zero vector gives NaN.
  aim->transform()->SetLocalScale(Vec3(0));
  t->throwDirection = Ref<Transform>(aim->transform());
  // The refused value leaves the thrower with the force of 2 it was built with.
  t->SetForce(std::numeric_limits<float>::quiet_NaN());  // refused
  PhysicsGrenade* g = t->Throw();
  ASSERT_NE(g, nullptr);
  // A few physics steps, so that a bad velocity would have spread to the position as well.
  Frames(3);
  EXPECT_TRUE(math::IsFinite(g->GetRigidbody()->velocity()));
  EXPECT_TRUE(math::IsFinite(g->transform()->position()));
}

// ------------------------------------------------------------------ the blast

struct BandCase {
  // The target starts with 100 health, so 80 means the first band's 20 was taken, 93 the second's
  // 7, and 73 would mean that both were.
  const char* name;
  float distance;
  float healthAfter;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class Bands : public GrenadeRange, public ::testing::WithParamInterface<BandCase> {};

TEST_P(Bands, OnlyTheFirstBandHoldingTheDistanceApplies) {
  const BandCase& c = GetParam();
  GameObject* v = Victim(c.distance);
  // Level with the middle of the target, so the distance in the table is the straight line between
  // the two. At 3 m the first band still applies, its upper limit included; at 5 m only the second
  // does.
  PhysicsGrenade* g = Pop({0, 1.f, 0});
  ASSERT_TRUE(g->PullPin());
  UntilExploded(g);
  ASSERT_TRUE(g->HasExploded());
  EXPECT_FLOAT_EQ(HealthOf(v), c.healthAfter);
}

INSTANTIATE_TEST_SUITE_P(Weapons, Bands,
                         ::testing::Values(BandCase{"InBothTheFirstWins", 2, 80},
                                           BandCase{"OnTheFirstsEdge", 3, 80},
                                           BandCase{"OnlyTheSecond", 5, 93},
                                           BandCase{"BeyondTheRadius", 11, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// A character of several body parts, each a hitbox forwarding to one health, with a
// blocking collider of its own nearest the blast: one blast hurts it once.
class BodyParts : public GrenadeRange, public ::testing::WithParamInterface<int> {};

TEST_P(BodyParts, ACharacterTakesOneBlastOnceWhateverItsBodyParts) {
  GameObject* root = w.CreateGameObject("figure");
  root->transform()->SetPosition({2, 0, 0});
  auto* health = root->AddComponent<ObjectHealth>();
  // Enough health that repeated damage would show in full: ten parts hurt one by one would leave
  // 800 and not 980.
  health->SetMaxHealth(1000);
  health->SetHealth(1000);
  GameObject* blocker = w.CreateGameObject("blocker", root->transform());
  // Its near face is at x = 1.85, in front of the parts, whose faces begin at 1.9. It belongs to
  // the figure, so it must neither shield the figure nor count as a further hit.
  blocker->transform()->SetLocalPosition({-0.1f, 1.f, 0});
  blocker->AddComponent<BoxCollider>(Vec3(0.1f));
  for (int i = 0; i < GetParam(); ++i) {
    GameObject* part = w.CreateGameObject("part", root->transform());
    // Ten parts reach from 0.3 to 1.65 m up. At 0.15 apart and 0.2 tall they overlap, as the limbs
    // of a body do.
    part->transform()->SetLocalPosition({0, 0.3f + 0.15f * static_cast<float>(i), 0});
    part->AddComponent<BoxCollider>(Vec3(0.2f));
    auto* hb = part->AddComponent<VarnelFPSRuntime::SystemModules::HealthModules::Hitbox>();
    // No protection, so the hitbox passes the damage on undiminished and the result can be
    // compared exactly.
    hb->SetProtection(0);
    hb->Initialize(health);
  }
  PhysicsGrenade* g = Pop({0, 1.f, 0});
  ASSERT_TRUE(g->PullPin());
  UntilExploded(g);
  ASSERT_TRUE(g->HasExploded());
  EXPECT_FLOAT_EQ(health->GetHealth(), 980.f) << "the first band's 20, once";
}

INSTANTIATE_TEST_SUITE_P(Weapons, BodyParts, ::testing::Values(1, 4, 10));

struct CoverCase {
  // `damaged` asks only whether the target lost health, not how much.
  const char* name;
  float wallHeight;  // 0: no wall
  bool selfShielding;
  bool damaged;
};
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class Cover : public GrenadeRange, public ::testing::WithParamInterface<CoverCase> {};

// The grenade lies on the ground, the target stands 4 m away with its middle 1 m up.
TEST_P(Cover, AWallBetweenShieldsOnlyWhenItRisesAcrossTheLine) {
  const CoverCase& c = GetParam();
  // The wall stands halfway. The line from the grenade at 0.1 m to the target's middle at 1 m
  // passes it at about 0.55 m, so a wall of 0.4 m stays under the line and one of 2.5 m cuts it.
  if (c.wallHeight > 0) Wall(2, c.wallHeight);
  GameObject* v = Victim(4);
  PhysicsGrenade* g = Pop();
  // Set on the copy before the pin is pulled, so the coming blast already goes by it.
  g->targetsShieldThemselves = c.selfShielding;
  g->PullPin();
  UntilExploded(g);
  EXPECT_EQ(HealthOf(v) < 100, c.damaged) << HealthOf(v);
}

INSTANTIATE_TEST_SUITE_P(Weapons, Cover,
                         ::testing::Values(CoverCase{"TargetNeverShieldsItselfByDefault", 0, false, true},
                                           CoverCase{"SelfShieldingWhenAskedFor", 0, true, false},
                                           CoverCase{"LowWallShieldsNothingAboveIt", 0.4f, false, true},
                                           CoverCase{"HighWallShields", 2.5f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrenadeRange, PlayerBehindAHighWallIsShakenButUnhurtAndNoShakerMeansNoShake) {
  Wall(2, 2.5f);
  // The Player tag is what sets this target apart. The wall keeps the damage off, but the shake
  // has to come through it.
  GameObject* player = Victim(4, 100, "Player");
  PhysicsGrenade* g = Pop();
  g->PullPin();
  UntilExploded(g);
  EXPECT_FLOAT_EQ(HealthOf(player), 100);
  // The search includes inactive objects, so a shaker made and switched off by the blast would be
  // found too.
  EXPECT_EQ(w.FindObjectOfType<CameraShaker>(true), nullptr) << "a blast never makes a shaker";

  auto* shaker = w.FindWithTag("MainCamera")->AddComponent<CameraShaker>();
  // Gives the spent grenade time to go back to the pool and the new shaker time to start before
  // the second blast.
  Frames(5);
  g = Pop();
  g->PullPin();
  UntilExploded(g);
  EXPECT_FLOAT_EQ(HealthOf(player), 100);
  // At 4 m only the band from 0 to 10 m holds the player, so there is one shake; the first blast,
  // which had no shaker, has left nothing to catch up on.
  EXPECT_EQ(shaker->activeShakes.size(), 1u) << "the second band's shake only";
}

// ------------------------------------------------------------------ fuse and pool

TEST_F(GrenadeRange, FuseBurnsOnceHidesTheMeshAndTheSpentGrenadeReturnsAFrameLaterForReuse) {
  GameObject* v = Victim(2);
  PhysicsGrenade* g = Pop();
  EXPECT_TRUE(g->PullPin());
  // A second pull is refused and reported as such, so a caller can tell that it did not light the
  // fuse.
  EXPECT_FALSE(g->PullPin()) << "already burning";
  auto* copyMesh = g->GetMeshes().front().get();
  ASSERT_NE(copyMesh, nullptr);
  EXPECT_NE(copyMesh, mesh) << "the copy hides its own mesh, not the template's";
  // 0.9 s, just short of the one-second fuse.
  Frames(45);
  EXPECT_FALSE(g->HasExploded()) << "not before the fuse is out";
  UntilExploded(g);
  ASSERT_TRUE(g->HasExploded());
  EXPECT_FALSE(copyMesh->enabled());
  // On the frame of the blast the grenade is spent but not yet pooled, so whoever handles the
  // explosion can still read it.
  EXPECT_FALSE(g->IsPooled()) << "the push waits for the next frame";
  Frames(2);
  EXPECT_TRUE(g->IsPooled());
  EXPECT_FALSE(g->IsFuseBurning());
  // From 0.1 m above the ground the target's middle is about 2.2 m away, inside the first band:
  // 100 - 20 = 80.
  EXPECT_FLOAT_EQ(HealthOf(v), 80);

  PhysicsGrenade* again = Pop();
  // Everything from here on checks that the first use left no trace: the mesh is shown, the
  // exploded mark is gone and the pin can be pulled again.
  EXPECT_EQ(again, g);
  EXPECT_TRUE(copyMesh->enabled()) << "shown again for its next throw";
  EXPECT_FALSE(again->HasExploded());
  EXPECT_TRUE(again->PullPin());
  UntilExploded(again);
  // The second blast takes the full 20 once more, 80 - 20 = 60, so a target hurt by the first is
  // not passed over by the next.
  EXPECT_FLOAT_EQ(HealthOf(v), 60);
  EXPECT_TRUE(mesh->enabled()) << "the template is never touched";
}

TEST_F(GrenadeRange, GrenadePushedBackBeforeItsFuseIsOutNeverExplodes) {
  GameObject* v = Victim(2);
  PhysicsGrenade* g = Pop();
  g->PullPin();
  // 0.2 s into the fuse, then the push while it is still burning.
  Frames(10);
  g->Push();
  // 1.6 s more, well past the moment the fuse would have run out. The world goes on ticking, so
  // the push itself has to stop the countdown.
  Frames(80);
  EXPECT_FALSE(g->HasExploded());
  EXPECT_FLOAT_EQ(HealthOf(v), 100);
}

TEST_F(GrenadeRange, AccessorsRefuseWhatNoBlastCanUse) {
  // A refused value must leave the old one standing: the fuse stays at the fixture's one second
  // and the radius at 10.
  templ->SetTimer(-1);
  templ->SetTimer(std::numeric_limits<float>::infinity());
  templ->SetCoverageRadius(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(templ->GetTimer(), 1.f);
  EXPECT_FLOAT_EQ(templ->GetCoverageRadius(), 10.f);
  EXPECT_EQ(templ->GetDistanceSettingsCount(), 2u);
  // With two bands index 2 is the first one past the end. Reading there gives an empty result and
  // writing further out is refused, with no band added.
  EXPECT_FALSE(templ->GetDistanceSetting(2).has_value());
  EXPECT_FALSE(templ->SetDistanceSetting(5, DistanceSettings{}));
  // Checked with ASSERT, because the next line reads through the optional and an empty one must
  // end the test first.
  ASSERT_TRUE(templ->GetDistanceSetting(1).has_value());
  EXPECT_FLOAT_EQ(templ->GetDistanceSetting(1)->damage, 7.f);
}

// ------------------------------------------------------------------ the quick throw

class QuickThrow : public quick_item_rig::QuickItemRig {
 protected:
  void SetUp() override {
    // The rig calls this with the object the item's parts belong on. No grenade to throw is set,
    // so a test that wants real throws has to give one with SetGrenade().
    Build("grenade", [this](engine::GameObject* g) {
      auto* ammo = g->AddComponent<AmmoSystem>();
      ammo->maxAmmoCount = 5;
      ammo->ammoCount = grenades;
      auto* t = g->AddComponent<GrenadeThrowSystem>();
      t->animationTime = 0.5f;
      t->ammoSystem = engine::Ref<AmmoSystem>(ammo);
    });
    // The thrower sits on the item's view, not on the item itself.
    thrower = ViewOf(item)->GetComponent<GrenadeThrowSystem>();
    ASSERT_NE(thrower, nullptr);
  }
  // Read while SetUp() builds the item, so a change made in a test body comes too late; there the
  // ammo system's own count has to be set.
  int grenades = 2;
  GrenadeThrowSystem* thrower = nullptr;
};

TEST_F(QuickThrow, FromBehindTheRifleTheGrenadeComesOutThrowsAndTheRifleReturns) {
  ASSERT_EQ(inventory->GetEquippedItem(), rifle);
  int started = 0;
  thrower->OnThrowStarted.Add([&] { ++started; });
  ASSERT_TRUE(thrower->RequestQuickThrow());
  // The first request is still waiting for the rifle to go down, and it already blocks a second.
  EXPECT_FALSE(thrower->RequestQuickThrow()) << "one at a time";
  Settle();
  EXPECT_EQ(inventory->GetEquippedItem(), item);
  // The throw was started by the request alone; no attack input was sent.
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(thrower->IsThrowing());
  // Longer than the 0.5 s timing, after which the rifle is brought back without being asked for.
  Seconds(0.6f);
  Settle();
  EXPECT_EQ(inventory->GetEquippedItem(), rifle) << "the rifle is back after the throw's time";
  EXPECT_FALSE(thrower->IsThrowBlocked());
  EXPECT_TRUE(thrower->RequestQuickThrow()) << "and the next one may come";
}

TEST_F(QuickThrow, QuickThrowsInARowEachThrowOneUntilNoneIsLeft) {
  // A pooled grenade to throw, and the release moment right as the timing starts.
  engine::GameObject* shell = world->CreateGameObject("shell");
  shell->SetActive(false);
  shell->AddComponent<SphereCollider>(0.05f);
  shell->AddComponent<Rigidbody>()->SetUseGravity(false);
  thrower->SetGrenade(shell->AddComponent<PhysicsGrenade>());
  std::vector<PhysicsGrenade*> thrown;
  // Throws at the moment the timing starts, so each round that gets that far spends one grenade.
  // Failed throws are left out of the list.
  thrower->OnAnimationTimeStartedCallback.Add([&] {
    if (PhysicsGrenade* g = thrower->Throw()) thrown.push_back(g);
  });
  for (int round = 0; round < 3; ++round) {
    // Two grenades, so rounds 0 and 1 are accepted and round 2 is refused.
    EXPECT_EQ(thrower->RequestQuickThrow(), round < 2) << "round " << round;
    Seconds(0.8f);
    Settle();
    // This holds for the refused round too: with nothing to throw the rifle must not be put away.
    EXPECT_EQ(inventory->GetEquippedItem(), rifle) << "round " << round;
  }
  EXPECT_EQ(thrown.size(), 2u);
  EXPECT_EQ(thrower->ammoSystem->ammoCount, 0);
}

TEST_F(QuickThrow, PutAwayInTheMiddleOfAQuickThrowLeavesTheNextOneFree) {
  ASSERT_TRUE(thrower->RequestQuickThrow());
  Settle();
  ASSERT_TRUE(thrower->IsThrowing());
  inventory->UseItem(rifle);  // a number key in the middle of the throw
  Settle();
  // Putting the grenade away has to lift the block, since the timing that would have ended the
  // throw was cut short.
  EXPECT_FALSE(thrower->IsThrowBlocked());
  EXPECT_TRUE(thrower->RequestQuickThrow());
  Settle();
  EXPECT_EQ(inventory->GetEquippedItem(), item);
}

TEST_F(QuickThrow, AnotherGunChosenBeforeTheGrenadeIsOutLeavesTheNextOneFree) {
  ASSERT_TRUE(thrower->RequestQuickThrow());
  // No settling in between, so the grenade's view is not out yet. Clearing the request only when
  // that view is put away would miss this case and block the next throw.
  inventory->UseItem(rifle);  // a number key while the rifle is still going down
  Settle();
  EXPECT_FALSE(ViewOf(item)->activeSelf()) << "the grenade never came out";
  EXPECT_TRUE(thrower->RequestQuickThrow());
  Settle();
  EXPECT_EQ(inventory->GetEquippedItem(), item);
}

TEST_F(QuickThrow, RefusedWithNoGrenadeWithTheGrenadeInHandOrWithNoInventory) {
  thrower->ammoSystem->ammoCount = 0;
  EXPECT_FALSE(thrower->RequestQuickThrow());
  EXPECT_EQ(inventory->GetEquippedItem(), rifle);
  // Filled up again, so that the next refusal can only come from the grenade being in hand.
  thrower->ammoSystem->ammoCount = 2;

  inventory->UseItem(item);
  Settle();
  EXPECT_FALSE(thrower->RequestQuickThrow()) << "already held: the attack input throws it";
  EXPECT_FALSE(thrower->IsThrowBlocked());

  // A thrower with no player and no inventory above it.
  engine::GameObject* loose = world->CreateGameObject("loose");
  auto* ammo = loose->AddComponent<AmmoSystem>();
  ammo->maxAmmoCount = 1;
  // One grenade is there, so a lack of ammo cannot be what makes the request fail.
  ammo->ammoCount = 1;
  loose->SetActive(false);
  auto* t = loose->AddComponent<GrenadeThrowSystem>();
  t->ammoSystem = engine::Ref<AmmoSystem>(ammo);
  // On and off once, so the thrower has been through its waking and is then inactive, as a grenade
  // that is not in hand would be.
  loose->SetActive(true);
  loose->SetActive(false);
  EXPECT_FALSE(t->RequestQuickThrow());
  // A refused request must leave no block behind.
  EXPECT_FALSE(t->IsThrowBlocked());
}

}  // namespace
}  // namespace weapons_fx_test
