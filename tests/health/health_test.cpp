#include "tests/support/level/level_fixture.h"

using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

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

}  // namespace
