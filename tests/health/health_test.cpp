#include "tests/support/level/level_fixture.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/physics/physics.h"
#include "health/health.h"

using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;
using namespace outpost;

namespace {

struct HealthFixture : ::testing::Test {
  engine::World w;
  ObjectHealth* h = nullptr;
  std::vector<std::string> order;
  void SetUp() override {
    h = w.CreateGameObject("crate")->AddComponent<ObjectHealth>();
    h->OnDeadCallback.Add([this] { order.push_back("dead"); });
    h->OnTakeDamageCallback.Add([this](float a) { order.push_back("damage " + std::to_string(int(a))); });
    h->OnReviveCallback.Add([this] { order.push_back("revive"); });
  }
};

TEST_F(HealthFixture, KillingBlowOrderAndDestroy) {
  auto tok = ObjectHealth::AddOnStreakCallback([this] { order.push_back("streak"); });
  engine::Ref<engine::GameObject> go(h->gameObject());
  h->TakeDamage(200);
  EXPECT_EQ(h->GetHealth(), 0);
  EXPECT_FALSE(h->IsAlive());
  EXPECT_EQ(order, (std::vector<std::string>{"dead", "streak", "damage 200"}));
  h->TakeDamage(5);  // damage to the dead repeats the death step, not the streak
  EXPECT_EQ(order.back(), "damage 5");
  EXPECT_EQ(std::count(order.begin(), order.end(), "streak"), 1);
  EXPECT_EQ(std::count(order.begin(), order.end(), "dead"), 2);
  w.Tick(0.01f);
  EXPECT_FALSE(go);
  ObjectHealth::RemoveOnStreakCallback(tok);
}

struct HealCase {
  const char* name;
  float start, min, max;
  std::function<void(ObjectHealth*)> act;
  float expected;
};

class Healing : public ::testing::TestWithParam<HealCase> {};
TEST_P(Healing, Table) {
  engine::World w;
  auto c = GetParam();
  auto* h = w.CreateGameObject("x")->AddComponent<ObjectHealth>();
  h->SetMaxHealth(c.max);
  h->SetMinHealth(c.min);
  h->health = c.start;
  c.act(h);
  EXPECT_FLOAT_EQ(h->GetHealth(), c.expected) << c.name;
}
const HealCase kHeal[] = {
    {"NegativeDamageHeals", 100, 0, 150, [](ObjectHealth* h) { h->TakeDamage(-20); }, 120},
    {"ApplyNegativeHealsByMagnitude", 100, 0, 150, [](ObjectHealth* h) { h->ApplyHealth(-30); }, 130},
    {"HealCapsAtMax", 140, 0, 150, [](ObjectHealth* h) { h->ApplyHealth(50); }, 150},
    {"MinimumHolds", 50, 10, 150, [](ObjectHealth* h) { h->TakeDamage(500); }, 10},
    {"LoweringMaxDoesNotReclamp", 100, 0, 50, [](ObjectHealth*) {}, 100},
    {"MaxBelowMinClampsToTheMinimum", 50, 20, 10, [](ObjectHealth* h) { h->TakeDamage(1); }, 20},
    {"NaNDamageIgnored", 100, 0, 150, [](ObjectHealth* h) { h->TakeDamage(std::nanf("")); }, 100},
    {"InfiniteHealIgnored", 100, 0, 150, [](ObjectHealth* h) { h->ApplyHealth(INFINITY); }, 100},
};
INSTANTIATE_TEST_SUITE_P(T, Healing, ::testing::ValuesIn(kHeal), [](const auto& i) { return std::string(i.param.name); });

TEST_F(HealthFixture, MinHealthSetterAndNegativeDamageReportsItsAmount) {
  h->SetMinHealth(-5);
  EXPECT_EQ(h->GetMinHealth(), 0);
  h->health = 100;
  h->TakeDamage(-20);
  EXPECT_EQ(order, (std::vector<std::string>{"damage -20"}));
}

// Where a hit came from is told by its dealer just before the damage; the HUD asks in
// that hit's handler. A note from an earlier frame belongs to an earlier hit.
TEST_F(HealthFixture, TheSourceOfAHitAnswersOnlyInItsOwnFrame) {
  engine::Vec3 from{0.f};
  EXPECT_FALSE(h->TryGetDamageSource(from)) << "nothing noted yet";
  w.Tick(0.1f);
  h->NoteDamageSource({1, 2, 3});
  engine::Vec3 seen{0.f};
  h->OnTakeDamageCallback.Add([&](float) { h->TryGetDamageSource(seen); });
  h->TakeDamage(5);
  EXPECT_EQ(seen, engine::Vec3(1, 2, 3));
  w.Tick(0.1f);
  EXPECT_FALSE(h->TryGetDamageSource(from)) << "a frame later";
  h->NoteDamageSource({std::nanf(""), 0, 0});
  EXPECT_FALSE(h->TryGetDamageSource(from)) << "a broken position is refused";
}

TEST_F(HealthFixture, ReviveFromExactlyZero) {
  h->SetMinHealth(0);
  // A subclass that does not destroy itself on death can come back.
  class Revivable : public ObjectHealth {
   protected:
    void OnDead() override {}
  };
  auto* r = w.CreateGameObject("r")->AddComponent<Revivable>();
  int revived = 0;
  r->OnReviveCallback.Add([&] { ++revived; });
  r->TakeDamage(150);
  r->ApplyHealth(10);
  EXPECT_EQ(revived, 1);
  EXPECT_TRUE(r->IsAlive());
  r->ApplyHealth(10);  // not from zero: no second revive
  EXPECT_EQ(revived, 1);
}

TEST(HealthGunDrop, FourthFirstDeathActivatesRifleAndResets) {
  level_test::PrefsInTemp prefs;
  engine::World w;
  auto s = level_test::BuildLevelScene({10});
  w.Tick(0.01f);
  std::vector<engine::GameObject*> rifles;
  for (int i = 0; i < 5; ++i) {
    auto* d = level_test::SpawnDummy("d", {0, 0, 0});
    auto* rifle = engine::CreateGameObject("rifle");
    rifle->SetActive(false);
    d->Rifle = rifle;
    rifles.push_back(rifle);
    d->TakeDamage(1000);
    d->TakeDamage(1000);  // a second blow to the dead counts nothing more
  }
  EXPECT_FALSE(rifles[2]->activeSelf());
  EXPECT_TRUE(rifles[3]->activeSelf());
  EXPECT_FALSE(rifles[4]->activeSelf());
  EXPECT_EQ(s.gm->counterForGunDrop, 1);
}

// The game's gun-drop counter is registered by its owner; a destroyed owner is no
// longer counted into, and a live one registered after it is.
struct DropCounter : engine::Component, VarnelFPSRuntime::SystemModules::HealthModules::IGunDropCounter {
  int counter = 0;
  static inline int touched = 0;
  int& CounterForGunDrop() override {
    ++touched;
    return counter;
  }
};

TEST_F(HealthFixture, GunDropCountsOnlyIntoALiveRegistrant) {
  auto* first = w.CreateGameObject("game")->AddComponent<DropCounter>();
  ObjectHealth::SetGunDropCounter(first);
  DropCounter::touched = 0;
  h->TakeDamage(500);
  EXPECT_EQ(first->counter, 1);
  engine::Destroy(first->gameObject());
  w.Tick(0.01f);
  DropCounter::touched = 0;
  auto* crate = w.CreateGameObject("crate 2")->AddComponent<ObjectHealth>();
  crate->TakeDamage(500);
  EXPECT_EQ(DropCounter::touched, 0) << "the destroyed counter is not called";

  auto* second = w.CreateGameObject("game 2")->AddComponent<DropCounter>();
  ObjectHealth::SetGunDropCounter(second);
  w.CreateGameObject("crate 3")->AddComponent<ObjectHealth>()->TakeDamage(500);
  EXPECT_EQ(second->counter, 1);
  ObjectHealth::SetGunDropCounter(nullptr);
  w.CreateGameObject("crate 4")->AddComponent<ObjectHealth>()->TakeDamage(500);
  EXPECT_EQ(second->counter, 1) << "cleared: nothing counts";
}

// A shot's ray hit reaches the damageable on the collider's object or, failing that,
// on the nearest of its parents: a soldier's limb colliders hurt the soldier, a part
// with its own damageable (a hitbox) takes the blow itself, a wall takes nothing.
struct OwnDamageable : engine::Component, VarnelFPSRuntime::SystemModules::HealthModules::IDamageable {
  float taken = 0;
  void TakeDamage(float amount) override { taken += amount; }
  void CheckHead(bool) override {}
};

TEST(SendDamageByRayHit, FindsTheDamageableOnTheHitObjectOrItsParents) {
  using VarnelFPSRuntime::CoreModules::TypeExtensions::TransformExtensions;
  engine::log::SetConsoleEnabled(false);
  engine::World w;
  w.MakeCurrent();
  // Along +Z at x = 0, 2, 4, 6: a body, a limb under a body, a hitbox under a body, a wall.
  auto body = [&](const char* name, float x) {
    engine::GameObject* g = w.CreateGameObject(name);
    g->transform()->SetPosition({x, 0, 5});
    auto* h = g->AddComponent<ObjectHealth>();
    h->SetMaxHealth(100);
    h->health = 100;
    return g;
  };
  engine::GameObject* torso = body("torso", 0);
  torso->AddComponent<engine::BoxCollider>(engine::Vec3(1));
  engine::GameObject* soldier = body("soldier", 2);
  engine::GameObject* arm = w.CreateGameObject("arm", w.CreateGameObject("shoulder", soldier->transform())->transform());
  arm->AddComponent<engine::BoxCollider>(engine::Vec3(1));
  engine::GameObject* armoured = body("armoured", 4);
  engine::GameObject* plate = w.CreateGameObject("plate", armoured->transform());
  plate->AddComponent<engine::BoxCollider>(engine::Vec3(1));
  auto* hitbox = plate->AddComponent<OwnDamageable>();
  engine::GameObject* wall = w.CreateGameObject("wall");
  wall->transform()->SetPosition({6, 0, 5});
  wall->AddComponent<engine::BoxCollider>(engine::Vec3(1));
  w.Tick(0.02f);

  struct Case {
    const char* name;
    float x;
    bool sent;
    engine::GameObject* hurt;  // whose ObjectHealth lost 30, if any
  };
  const Case cases[] = {
      {"the body itself", 0, true, torso},
      {"a limb under the body", 2, true, soldier},
      {"a part with its own damageable", 4, true, nullptr},
      {"a wall", 6, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({c.x, 0, 0}, {0, 0, 1}, &hit, 20.f));
    EXPECT_EQ(TransformExtensions::SendDamage(hit, 30), c.sent);
    if (c.hurt) EXPECT_FLOAT_EQ(c.hurt->GetComponent<ObjectHealth>()->GetHealth(), 70.f);
  }
  EXPECT_FLOAT_EQ(hitbox->taken, 30.f);
  EXPECT_FLOAT_EQ(armoured->GetComponent<ObjectHealth>()->GetHealth(), 100.f) << "the part's own damageable took it";
  EXPECT_FALSE(TransformExtensions::SendDamage(engine::RaycastHit{}, 30)) << "a hit on nothing";
  engine::log::SetConsoleEnabled(true);
}

// A level held in a static is torn down at exit after the streak list was first used,
// and its streak counter unsubscribes then: the list must still be there.
void SubscribeToStreaksFromAStaticAndExit() {
  struct Subscribers {
    std::array<engine::CallbackToken, 4> tokens{};
    ~Subscribers() {
      for (engine::CallbackToken t : tokens) ObjectHealth::RemoveOnStreakCallback(t);
    }
  };
  static Subscribers subs;  // made before the list, so destroyed after it
  std::array<char, 256> big{};  // kept out of the callbacks' own small buffers
  for (engine::CallbackToken& t : subs.tokens) t = ObjectHealth::AddOnStreakCallback([big] { (void)big; });
  std::exit(0);
}

// Run in a fresh process, so the list is first made inside it.
TEST(StreakCallbacks, StillThereForStaticsUnsubscribingAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SubscribeToStreaksFromAStaticAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
