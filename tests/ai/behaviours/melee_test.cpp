// Close combat: attacks start once the enemy stands within reach, the hit lands after
// the wind-up only if the target is still in reach, attacks follow their order, and
// an empty attack list or a dead enemy does nothing.
#include <vector>

#include "ai/behaviours/ai_melee_combat_behaviour.h"
#include "behaviours_support.h"

namespace behaviours_test {
namespace {

using VarnelFPSRuntime::AIModules::Behaviour::AIMeleeCombatBehaviour;
using Attack = AIMeleeCombatBehaviour::AttackStateProperties;

// Runs a melee enemy in the small level and checks when its swings start, when they hurt and in
// what order they come. Building a scene puts the player, by default, 1 m in front of the enemy,
// hooks up the attack and hit callbacks, then wakes the enemy in its melee state. The tests tick
// the world and compare the recorded game times and indices with the player's health. The
// callbacks keep a pointer to the scene, so a scene must stay where it was built.
struct MeleeScene {
  Level l;
  GameObject* player = nullptr;
  std::shared_ptr<AIMeleeCombatBehaviour> melee = std::make_shared<AIMeleeCombatBehaviour>();
  Enemy e;
  std::vector<float> attacks, hits;  // game times
  std::vector<int> order;

  explicit MeleeScene(std::vector<Attack> list, Vec3 playerAt = {0, 0, -7}) {
    player = l.Target(playerAt);
    melee->attackStateProperties = std::move(list);
    // Hooked up before the enemy is made, so no attack can start unrecorded.
    melee->OnAttackCallback.Add([this](int i) {
      attacks.push_back(l.w.time().time);
      order.push_back(i);
    });
    melee->OnHitCallback.Add([this](int) { hits.push_back(l.w.time().time); });
    e = l.MakeEnemy({0, 0, -8}, 0, {player}, [this](Enemy& en) {
      Level::Set(*en.controller, {{"Melee", melee}, {"Idle", std::make_shared<AIIdleBehaviour>()}}, "Melee");
    });
  }
  float Health() { return player->GetComponent<ObjectHealth>()->GetHealth(); }
};

Attack Swing(int damage, float time = 1.0f, float damageTime = 0.4f) {
  Attack a;
  a.state = "Swing";
  a.time = time;
  a.damageTime = damageTime;
  a.damageAmount = damage;
  return a;
}

TEST(AIMelee, HitsInReachAtTheRateOfItsAttacks) {
  const float dt = 0.01f;
  MeleeScene s({Swing(10)});
  s.l.Seconds(5.05f, dt);
  ASSERT_GE(s.attacks.size(), 4u);
  ASSERT_LE(s.attacks.size(), 5u);
  // The run may end inside the last wind-up, so hits may equal attacks or be one short: 5 attacks
  // allow 5 hits or 4, not 3.
  ASSERT_EQ(s.hits.size(), s.attacks.size() - (s.hits.size() < s.attacks.size() ? 1 : 0));
  for (size_t i = 0; i < s.hits.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(s.hits[i] - s.attacks[i], 0.4f, dt + 1e-3f) << "the hit lands after the wind-up";
    if (i + 1 < s.attacks.size()) {
      const float gap = s.attacks[i + 1] - s.attacks[i];
      EXPECT_GE(gap, 1.0f - 1e-3f);
      EXPECT_LE(gap, 1.0f + 3 * dt + 1e-3f);
    }
  }
  // This player has no hitbox to add to the damage, so 5 hits of 10 leave 950.
  EXPECT_FLOAT_EQ(s.Health(), 1000 - 10.f * static_cast<float>(s.hits.size()));
}

TEST(AIMelee, ATargetThatStepsOutOfReachDuringTheWindUpTakesNoDamage) {
  MeleeScene s({Swing(10)});
  ASSERT_TRUE(s.l.Until([&] { return !s.attacks.empty(); }, 1));
  s.player->transform()->SetPosition({0, 0, -5});  // 3 m away
  // Two seconds outlast the rest of the 0.4 s wind-up and the moment a second swing would be due.
  s.l.Seconds(2);
  EXPECT_TRUE(s.hits.empty());
  EXPECT_FLOAT_EQ(s.Health(), 1000);
  EXPECT_EQ(s.attacks.size(), 1u) << "out of reach: no new attack";
}

TEST(AIMelee, AttacksFollowTheirOrder) {
  using Order = AIMeleeCombatBehaviour::AttackState;
  struct Case {
    const char* name;
    Order order;
    int count;
    std::vector<int> expected;
  };
  // The index moves on before the first swing, so three attacks open with 1, while a single one
  // wraps back to 0.
  const Case cases[] = {
      {"sequential starts after the first", Order::Sequental, 3, {1, 2, 0, 1, 2}},
      {"sequential with one attack", Order::Sequental, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeleeScene s(std::vector<Attack>(static_cast<size_t>(c.count), Swing(1, 0.3f, 0.1f)));
    s.melee->attackState = c.order;
    ASSERT_TRUE(s.l.Until([&] { return s.order.size() >= c.expected.size(); }, 10));
    s.order.resize(c.expected.size());
    EXPECT_EQ(s.order, c.expected);
  }
  // Random stays inside the list.
  MeleeScene s(std::vector<Attack>(3, Swing(1, 0.2f, 0.1f)));
  ASSERT_TRUE(s.l.Until([&] { return s.order.size() >= 20; }, 20));
  for (int i : s.order) EXPECT_TRUE(i >= 0 && i < 3) << i;
}

TEST(AIMelee, NextAttackIndexWithNoAttacksStaysWhereItIs) {
  AIMeleeCombatBehaviour m;
  for (auto order : {AIMeleeCombatBehaviour::AttackState::Random, AIMeleeCombatBehaviour::AttackState::Sequental}) {
    m.attackState = order;
    EXPECT_EQ(m.FetchAttackStateIndex(0), 0);
    // Index 2 is past the end of an empty list, yet it comes back unchanged: with no count to wrap
    // by, there is nothing to move on to.
    EXPECT_EQ(m.FetchAttackStateIndex(2), 2);
  }
}

TEST(AIMelee, AnEmptyAttackListIsSkipped) {
  MeleeScene s({});
  s.l.Seconds(3);
  EXPECT_TRUE(s.attacks.empty());
  EXPECT_FLOAT_EQ(s.Health(), 1000);
  EXPECT_FALSE(s.e.agent->isStopped()) << "never held for an attack it has not got";
  // Attacks given later are used.
  s.melee->attackStateProperties = {Swing(7)};
  s.l.Seconds(1);
  EXPECT_FALSE(s.attacks.empty());
}

TEST(AIMelee, ADeadOrSwitchedOffEnemyLandsNoHit) {
  for (bool sleep : {true, false}) {
    SCOPED_TRACE(sleep ? "killed in its wind-up" : "switched off in its wind-up");
    MeleeScene s({Swing(10)});
    // Returns as soon as the swing has started, so the interruption falls within its 0.4 s
    // wind-up.
    ASSERT_TRUE(s.l.Until([&] { return !s.attacks.empty(); }, 1));
    if (sleep) s.e.controller->Sleep(true);
    else s.e.controller->SetEnabled(false);
    s.l.Seconds(3);
    EXPECT_TRUE(s.hits.empty());
    EXPECT_EQ(s.attacks.size(), 1u);
    EXPECT_FLOAT_EQ(s.Health(), 1000);
    // Unlike a switch to another behaviour, neither way of stopping the controller frees the
    // agent.
    EXPECT_TRUE(s.e.agent->isStopped()) << "stays where it stood";
  }
}

}  // namespace
}  // namespace behaviours_test
