// Melee: the attack interval, the hit window (a target already on the blade included),
// one hit per target per swing, never the wielder, pushes and marks, the sequence of
// swings and the quick attack from behind a rifle.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/weapons/fx_fixture.h"
#include "tests/support/weapons/quick_item_rig.h"
#include "weapons/melee/melee_attack_system.h"
#include "weapons/melee/melee_weapon.h"

namespace weapons_fx_test {
namespace {

// A wielder (a body box with a health, tagged Player) holding a knife at eye height;
// the blade's trigger reaches half a metre ahead (+z) and brushes the wielder's body.
class MeleeRange : public RangeTest {
 protected:
  // World places matter here: the knife is at y 1.5, z 0, and the blade at z 0.5 with radius 0.3,
  // so it spans z 0.2 to 0.8. The body box ends at z 0.3, which gives a constant overlap that
  // every open window must ignore.
  void SetUp() override {
    RangeTest::SetUp();
    wielder = w.CreateGameObject("player");
    wielder->SetTag("Player");
    wielder->transform()->SetPosition({0, 0.9f, 0});
    wielder->AddComponent<BoxCollider>(Vec3(0.6f, 1.8f, 0.6f));
    auto* h = wielder->AddComponent<ObjectHealth>();
    h->SetMaxHealth(100);
    h->SetHealth(100);
    GameObject* knife = w.CreateGameObject("knife", wielder->transform());
    knife->transform()->SetLocalPosition({0, 0.6f, 0});
    GameObject* bladeGo = w.CreateGameObject("blade", knife->transform());
    bladeGo->transform()->SetLocalPosition({0, 0, 0.5f});
    bladeGo->AddComponent<SphereCollider>(0.3f)->SetIsTrigger(true);
    blade = bladeGo->AddComponent<MeleeWeapon>();
    // Damage 30 against 100 health gives the 70 and 40 seen below. Impulse stays 0 so that only
    // the tests that set it themselves see a push.
    blade->damage = 30;
    blade->impulse = 0;
    blade->decalMapping = mapping;
    attack = knife->AddComponent<MeleeAttackSystem>();
    attack->meleeWeapon = Ref<MeleeWeapon>(blade);
    // This frame moves the clock before a test body starts, so a timed test has to take its own
    // start time.
    w.Tick(0.02f);
  }
  void Frames(int n, float dt = 0.02f) { testing_support::TickFrames(w, n, dt); }
  // A box with a health at `at`; with a free body when `body`.
  GameObject* Victim(Vec3 at, bool withHealth = true, bool body = false) {
    GameObject* g = w.CreateGameObject("victim");
    g->transform()->SetPosition(at);
    g->AddComponent<BoxCollider>(Vec3(0.4f))->SetMaterial(Metal());
    if (withHealth) {
      auto* h = g->AddComponent<ObjectHealth>();
      h->SetMaxHealth(100);
      h->SetHealth(100);
    }
    // Without gravity the only velocity the body can show is the one a hit gave it.
    if (body) g->AddComponent<Rigidbody>()->SetUseGravity(false);
    return g;
  }
  static float HealthOf(GameObject* g) { return g->GetComponent<ObjectHealth>()->health; }
  Vec3 BladeTip() const { return blade->transform()->position(); }

  GameObject* wielder = nullptr;
  MeleeWeapon* blade = nullptr;
  MeleeAttackSystem* attack = nullptr;
};

// ------------------------------------------------------------------ the interval

struct IntervalCase {
  const char* name;
  std::vector<float> presses;   // seconds after the first frame, multiples of 0.25
  // Times at which an accepted press is expected, on the same clock as the presses; a refused
  // press leaves no entry.
  std::vector<float> attacks;
};
void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

class Interval : public MeleeRange, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(Interval, AttacksComeNoOftenerThanOncePerAnimationTime) {
  const IntervalCase& c = GetParam();
  attack->animationTime = 1.f;
  const double start = Time::time();
  std::vector<float> attacks;
  // The callback is the only witness of an accepted attack. Steps of 0.25 are exact in binary and
  // the difference is narrowed to float, so the lists can be compared for equality.
  attack->OnAttackCallback.Add([&] { attacks.push_back(static_cast<float>(Time::time() - start)); });
  // Ticks forward to each press time before pressing. The 1e-6 slack stops a rounding residue from
  // adding a whole extra 0.25 s frame.
  for (float at : c.presses) {
    while (Time::time() - start < at - 1e-6) w.Tick(0.25f);
    attack->Attack();
  }
  EXPECT_EQ(attacks, c.attacks);
}

// The interval is strict: a press at exactly 1 s is refused, one at 1.25 s passes. It also runs
// from the last accepted attack: after 1.25 the press at 2 is only 0.75 s late and is refused,
// though it is 2 s after the first, and 2.5 passes.
INSTANTIATE_TEST_SUITE_P(
    Weapons, Interval,
    ::testing::Values(IntervalCase{"FirstIsNeverBlocked", {0}, {0}},
                      IntervalCase{"HalfwayIsRefusedLaterPasses", {0, 0.5f, 1.25f}, {0, 1.25f}},
                      IntervalCase{"ExactlyOneIntervalIsStillTooSoon", {0, 1.f}, {0}},
                      IntervalCase{"JustPastTheIntervalPasses", {0, 1.f, 1.25f}, {0, 1.25f}},
                      IntervalCase{"EachAttackRestartsTheInterval", {0, 1.25f, 2.f, 2.5f}, {0, 1.25f, 2.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeleeRange, SequentialAttacksGoRoundTheSequence) {
  attack->animationTime = 0.1f;
  attack->attackSequenceLength = 3;
  std::vector<int> order;
  // The index is read inside the callback, so it has to name the attack being made, not the one to
  // come; hence the list begins with 0.
  attack->OnAttackCallback.Add([&] { order.push_back(attack->GetAttackIndex()); });
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(attack->Attack());
    // Ten frames are 0.2 s, twice the animation time, so the interval cannot refuse a press in
    // this loop.
    Frames(10);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
}

// ------------------------------------------------------------------ the hit window

TEST_F(MeleeRange, TargetAlreadyOnTheBladeIsHitWhenTheWindowOpensOncePerWindow) {
  // The box covers z 0.6 to 1.0 and the blade reaches 0.8, so they overlap before any window
  // opens. No later entry can announce this target; opening the window has to find it.
  GameObject* v = Victim(BladeTip() + Vec3(0, 0, 0.3f));
  Frames(5);
  EXPECT_FLOAT_EQ(HealthOf(v), 100) << "the window is shut";
  attack->StartDetection();
  EXPECT_TRUE(attack->IsDetecting());
  Frames(1);
  EXPECT_FLOAT_EQ(HealthOf(v), 70) << "hit as the window opens, though it never entered";
  Frames(10);
  EXPECT_FLOAT_EQ(HealthOf(v), 70) << "once per window";
  attack->StopDetection();
  // The target stays put between the swings, so the second hit shows that the record of who was
  // hit is cleared per window.
  Frames(2);
  attack->StartDetection();
  Frames(1);
  EXPECT_FLOAT_EQ(HealthOf(v), 40) << "the next swing hits again";
  attack->StopDetection();
  // The blade overlapped the wielder's body through both windows, so this is a real exclusion and
  // not a miss.
  EXPECT_FLOAT_EQ(HealthOf(wielder), 100) << "the blade never hits its wielder";
}

TEST_F(MeleeRange, TargetComingIntoAnOpenWindowIsHitAndOneOutsideItIsNot) {
  GameObject* v = Victim({0, 1.5f, 3});
  attack->StartDetection();
  Frames(3);
  EXPECT_FLOAT_EQ(HealthOf(v), 100);
  // The victim has no body and is moved by its transform; the sync hands the new place to physics
  // before the next frames look for contacts.
  v->transform()->SetPosition(BladeTip() + Vec3(0, 0, 0.3f));
  Physics::SyncTransforms();
  Frames(2);
  EXPECT_FLOAT_EQ(HealthOf(v), 70);
  attack->StopDetection();
  // Put at the very centre of the blade, so only the shut window can spare it.
  GameObject* late = Victim(BladeTip());
  Frames(5);
  EXPECT_FLOAT_EQ(HealthOf(late), 100) << "the window is shut again";
}

TEST_F(MeleeRange, WielderReachedDirectlyByEitherHandlerTakesNothing) {
  attack->StartDetection();
  // Both handlers are called by hand, without physics in between. Each has to turn the wielder
  // away itself; filtering only where contacts are gathered would fail here.
  attack->TriggerDetection(wielder->GetComponent<Collider>());
  Collision c;
  c.collider = wielder->GetComponent<Collider>();
  c.gameObject = wielder;
  attack->CollisionDetection(c);
  EXPECT_FLOAT_EQ(HealthOf(wielder), 100);
}

// ------------------------------------------------------------------ pushes and marks

struct PushCase {
  const char* name;
  bool withHealth;
  float offset;  // from the knife along +z; 0 puts the target right on the knife
  bool pushed;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class TriggerPush : public MeleeRange, public ::testing::WithParamInterface<PushCase> {};

// The push direction runs from the knife, not the blade, to the target. At offset 0 that vector
// has no length, and normalizing it blindly would give NaN; the hit must still do its 30 damage
// and simply not push.
TEST_P(TriggerPush, TriggerHitsPushAwayFromTheKnifeAndNeverWithNaN) {
  const PushCase& c = GetParam();
  blade->impulse = 3;
  GameObject* v = Victim(attack->transform()->position() + Vec3(0, 0, c.offset), c.withHealth, true);
  // No window is opened and no frame runs afterwards: the handler deals its damage and changes the
  // velocity within the call.
  attack->TriggerDetection(v->GetComponent<Collider>());
  const Vec3 vel = v->GetComponent<Rigidbody>()->velocity();
  EXPECT_TRUE(math::IsFinite(vel));
  EXPECT_EQ(vel.z > 0.1f, c.pushed) << vel.z;
  EXPECT_NEAR(vel.x, 0, 1e-4f);
  if (c.withHealth) EXPECT_FLOAT_EQ(HealthOf(v), 70);
}

// The case without health shows that the push does not depend on there being something to damage.
INSTANTIATE_TEST_SUITE_P(Weapons, TriggerPush,
                         ::testing::Values(PushCase{"DamagedAndPushed", true, 0.8f, true},
                                           PushCase{"NoHealthOnlyPushed", false, 0.8f, true},
                                           PushCase{"RightOnTheKnifeNotPushed", true, 0.f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeleeRange, ContactHitDamagesPushesAlongTheSwingAndLeavesAMark) {
  blade->impulse = 2;
  // The box starts at z 1.1 while the blade ends at 0.8, so the trigger cannot add a hit and the
  // damage comes from the contact alone.
  GameObject* v = Victim(BladeTip() + Vec3(0, 0, 0.8f), true, true);  // out of the blade's reach
  Collision c;
  c.collider = v->GetComponent<Collider>();
  c.gameObject = v;
  // The contact lies on the near face of the box, z 0.5 + 0.6 = 1.1, with its normal back towards
  // the knife. The push must go the other way, along +z.
  c.contacts = {ContactPoint{BladeTip() + Vec3(0, 0, 0.6f), Vec3(0, 0, -1), 0.f,
                             blade->GetComponent<Collider>(), v->GetComponent<Collider>()}};
  attack->StartDetection();
  attack->CollisionDetection(c);
  EXPECT_FLOAT_EQ(HealthOf(v), 70);
  EXPECT_GT(v->GetComponent<Rigidbody>()->velocity().z, 0.1f);
  EXPECT_EQ(LiveDecals(), 1);
}

// ------------------------------------------------------------------ the quick attack

class QuickAttack : public quick_item_rig::QuickItemRig {
 protected:
  void SetUp() override {
    Build("knife", [](engine::GameObject* g) {
      auto* a = g->AddComponent<MeleeAttackSystem>();
      a->animationTime = 1.f;
      engine::GameObject* b = engine::CreateGameObject("blade", g->transform());
      b->AddComponent<MeleeWeapon>();
    });
    attack = ViewOf(item)->GetComponent<MeleeAttackSystem>();
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the pointer
    // unchecked.
    ASSERT_NE(attack, nullptr);
  }
  MeleeAttackSystem* attack = nullptr;
};

TEST_F(QuickAttack, FromBehindTheRifleTheKnifeComesOutStrikesOnceAndTheRifleReturns) {
  int attacks = 0;
  attack->OnAttackCallback.Add([&] { ++attacks; });
  ASSERT_TRUE(attack->RequestQuickAttack());
  // The first request is accepted before the knife is out, and from then on it holds the place: a
  // second one is refused while it is pending.
  EXPECT_FALSE(attack->RequestQuickAttack()) << "one at a time";
  Settle();
  EXPECT_EQ(inventory->GetEquippedItem(), item);
  EXPECT_EQ(attacks, 1);
  EXPECT_FALSE(attack->RequestQuickAttack()) << "the knife is already in hand";
  // Slightly more than the 1 s animation, after which the knife should give way to the rifle
  // without another call.
  Seconds(1.1f);
  Settle();
  EXPECT_EQ(inventory->GetEquippedItem(), rifle);
  EXPECT_EQ(attacks, 1);
  EXPECT_FALSE(attack->IsAttackBlocked());
  EXPECT_TRUE(attack->RequestQuickAttack()) << "and the next one may come";
}

TEST_F(QuickAttack, PutAwayInTheMiddleOfAQuickAttackLeavesTheNextOneFree) {
  ASSERT_TRUE(attack->RequestQuickAttack());
  Settle();
  // The rifle is called for without waiting out the 1 s animation, so the attack ends by being put
  // away. That path has to clear the block as the normal end does.
  inventory->UseItem(rifle);
  Settle();
  EXPECT_FALSE(attack->IsAttackBlocked());
  EXPECT_TRUE(attack->RequestQuickAttack());
}

TEST_F(QuickAttack, AnotherGunChosenBeforeTheKnifeIsOutLeavesTheNextOneFree) {
  ASSERT_TRUE(attack->RequestQuickAttack());
  // No Settle comes before this, so the request is still waiting for the knife when the choice
  // changes. A request left pending would refuse all later ones.
  inventory->UseItem(rifle);
  Settle();
  EXPECT_FALSE(ViewOf(item)->activeSelf());
  EXPECT_TRUE(attack->RequestQuickAttack());
}

TEST_F(QuickAttack, KnifeWithNoInventoryAboveItRefusesTheQuickAttack) {
  engine::GameObject* loose = world->CreateGameObject("loose");
  loose->SetActive(false);
  auto* a = loose->AddComponent<MeleeAttackSystem>();
  // Switching on and off takes the component once through activation and leaves it inactive, as a
  // knife that is put away, but with no inventory among its parents.
  loose->SetActive(true);
  loose->SetActive(false);
  EXPECT_FALSE(a->RequestQuickAttack());
  // A refusal must leave nothing behind, or the knife would stay blocked by an attack that never
  // began.
  EXPECT_FALSE(a->IsAttackBlocked());
}

}  // namespace
}  // namespace weapons_fx_test
