// Hitboxes: armour soaks hits up, the bonus lands on bare parts, what is left reaches
// the character's health; head shots switch the effect on and play the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "health/health.h"
#include "health/hitbox/hitbox.h"

using namespace engine;
using VarnelFPSRuntime::SystemModules::HealthModules::Hitbox;
using VarnelFPSRuntime::SystemModules::HealthModules::IHeadShotSound;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

namespace {

struct Target {
  World w;
  ObjectHealth* health = nullptr;
  Hitbox* hitbox = nullptr;
  std::vector<float> received;  // what reached the health, hit by hit

  Target() {
    GameObject* body = w.CreateGameObject("Body");
    health = body->AddComponent<ObjectHealth>();
    health->SetMaxHealth(10000);
    health->SetHealth(10000);
    health->AddOnTakeDamageCallback([this](float a) { received.push_back(a); });
    GameObject* part = w.CreateGameObject("Part", body->transform());
    hitbox = part->AddComponent<Hitbox>();
    hitbox->Initialize(health);
  }
};

struct ArmourCase {
  const char* name;
  float protection;
  float bonus;
  std::vector<float> hits;
  std::vector<float> expected;  // damage reaching the health, one entry per hit that reached it
  float protectionAfter;
};

TEST(Hitbox, ArmourAndBonusTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ArmourCase cases[] = {
      {"fresh part soaks 25 then passes the excess, then all", 25, 0, {10, 10, 10, 10}, {0, 0, 5, 10}, 0},
      {"bare part adds the bonus", 0, 100, {20}, {120}, 0},
      {"excess through armour carries no bonus", 5, 100, {20, 20}, {15, 120}, 0},
      {"an exact soak still reports a zero hit", 10, 0, {10, 1}, {0, 1}, 0},
      {"negative damage counts by size", 0, 0, {-30}, {30}, 0},
      {"immune part never passes damage", -1, 100, {10, 50}, {}, -1},
      {"non-finite damage is dropped", 0, 0, {nan, INFINITY, 7}, {7}, 0},
  };
  log::SetConsoleEnabled(false);
  for (const ArmourCase& c : cases) {
    SCOPED_TRACE(c.name);
    Target t;
    t.hitbox->SetProtection(c.protection);
    t.hitbox->SetMultiplier(c.bonus);
    for (float h : c.hits) t.hitbox->TakeDamage(h);
    EXPECT_EQ(t.received, c.expected);
    EXPECT_FLOAT_EQ(t.hitbox->GetProtection(), c.protectionAfter);
    float dealt = 0;
    for (float r : c.expected) dealt += r;
    EXPECT_FLOAT_EQ(t.health->GetHealth(), 10000 - dealt);
    EXPECT_TRUE(std::isfinite(t.hitbox->GetProtection()));
  }
  log::SetConsoleEnabled(true);
}

TEST(Hitbox, ForwardsLifeAndKillsThroughThePart) {
  Target t;
  t.health->SetHealth(100);
  t.hitbox->SetProtection(0);
  t.hitbox->SetMultiplier(50);  // a head shot's bonus
  EXPECT_TRUE(t.hitbox->IsAlive());
  EXPECT_FLOAT_EQ(t.hitbox->GetHealth(), 100);
  t.hitbox->TakeDamage(60);
  EXPECT_FALSE(t.hitbox->IsAlive());
  EXPECT_FLOAT_EQ(t.hitbox->GetHealth(), 0);
  EXPECT_EQ(t.hitbox->GetTargetHealth(), t.health);
}

TEST(Hitbox, WithoutHealthIgnoresHitsAndShowsDisabled) {
  World w;
  GameObject* part = w.CreateGameObject("Loose");
  auto* hb = part->AddComponent<Hitbox>();
  EXPECT_FALSE(hb->enabled());
  hb->TakeDamage(40);  // no target: nothing to reach, nothing to crash on
  EXPECT_FLOAT_EQ(hb->GetProtection(), 25);
  EXPECT_FALSE(hb->IsAlive());
  EXPECT_FLOAT_EQ(hb->GetHealth(), 0);

  auto* health = w.CreateGameObject("Owner")->AddComponent<ObjectHealth>();
  hb->Initialize(health);
  EXPECT_TRUE(hb->enabled());
  // The flag does not gate damage: a disabled part with a health still forwards.
  hb->SetEnabled(false);
  hb->SetProtection(0);
  hb->TakeDamage(30);
  EXPECT_FLOAT_EQ(health->GetHealth(), 120);
}

TEST(Hitbox, CheckHeadShowsEffectAndPlaysSoundOnlyForHeadShots) {
  struct Sound : IHeadShotSound {
    int plays = 0;
    void PlayHeadShot() override { ++plays; }
  } sound;
  Target t;
  GameObject* fx = t.w.CreateGameObject("HeadshotFx");
  fx->SetActive(false);
  t.hitbox->HeadshotObj = fx;

  Hitbox::SetHeadShotSound(&sound);
  t.hitbox->CheckHead(false);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_EQ(sound.plays, 0);
  t.hitbox->CheckHead(true);
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_EQ(sound.plays, 1);

  // No audio manager and an effect object already gone: still fine.
  Hitbox::SetHeadShotSound(nullptr);
  Destroy(fx);
  t.w.Tick(0.02f);
  t.hitbox->CheckHead(true);
  EXPECT_EQ(sound.plays, 1);
  EXPECT_TRUE(t.received.empty());  // a head check alone deals no damage
}

}  // namespace
