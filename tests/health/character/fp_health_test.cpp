// The player's health: camera kicks by the damage taken, and damage from hard impacts.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "camera/shake/camera_shaker.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "health/character/fp_health.h"

namespace {

using VarnelFPSRuntime::DamageShake;
using VarnelFPSRuntime::FPHealth;
using VarnelFPSRuntime::VelocityDamage;
using VarnelFPSRuntime::SystemModules::ControllerModules::CameraShaker;

// A power of two is exact in binary floating point, so summing these steps adds no rounding error.
constexpr float kDt = 1.f / 64.f;

// Only the range is set, so the other DamageShake defaults must give a visible kick that ends
// within about a second.
DamageShake Kick(float from, float to) {
  DamageShake s;
  s.damageRange = {from, to};
  return s;
}

class PlayerHealthWorld : public ::testing::Test {
 protected:
  engine::World w;
  CameraShaker* shaker = nullptr;

  void SetUp() override {
    engine::GameObject* pivot = w.CreateGameObject("ShakePivot");
    shaker = pivot->AddComponent<CameraShaker>();
  }
  FPHealth* Player(std::vector<DamageShake> kicks, std::vector<VelocityDamage> impacts = {}) {
    engine::GameObject* go = w.CreateGameObject("Player");
    // Kept inactive until its health and tables are filled in, so activation never sees a
    // half-configured player.
    go->SetActive(false);
    auto* h = go->AddComponent<FPHealth>();
    // Far above the largest finite damage in the tables, 101, so no such row kills the player.
    h->health = 1000;
    h->SetMaxHealth(1000);
    h->damageShakes = std::move(kicks);
    h->SetVelocityDamageProperties(std::move(impacts));
    go->SetActive(true);
    w.Tick(kDt);
    return h;
  }
};

struct KickCase {
  const char* name;
  float damage;
  size_t kicks;
};

// GoogleTest finds this by name lookup; without it a failing row would print as raw bytes.
void PrintTo(const KickCase& c, std::ostream* os) { *os << c.name; }

class CameraKick : public PlayerHealthWorld, public ::testing::WithParamInterface<KickCase> {};

TEST_P(CameraKick, EveryShakeWhoseRangeHoldsTheDamageKicksOnce) {
  const KickCase& c = GetParam();
  // The ranges overlap from 5 to 10, leave a gap between 50 and 100, and end in a single point.
  // Damage 5 therefore kicks twice, 70 not at all and 100 once.
  auto* h = Player({Kick(0, 10), Kick(5, 50), Kick(100, 100)});
  h->TakeDamage(c.damage);
  // Counted before any tick, because finished shakes leave the list in later frames.
  EXPECT_EQ(shaker->activeShakes.size(), c.kicks) << c.name;
  // A kick moves the camera and comes back to rest.
  w.Tick(kDt);
  w.Tick(kDt);
  if (c.kicks) EXPECT_NE(shaker->transform()->localRotation(), engine::QuatIdentity()) << c.name;
  // 64 steps of 1/64 s make one more second, by which time the list must be empty.
  for (int i = 0; i < 64; ++i) w.Tick(kDt);
  EXPECT_TRUE(shaker->activeShakes.empty()) << c.name;
}

const KickCase kKicks[] = {
    {"Zero", 0, 1},
    {"InTheFirst", 3, 1},
    {"LowerEndOfTheSecond", 5, 2},
    {"UpperEndOfTheFirst", 10, 2},
    {"InTheSecond", 30, 1},
    {"BetweenTheRanges", 70, 0},
    {"ExactlyAHundred", 100, 1},
    {"Above", 101, 0},
    {"HealingKicksNothing", -5, 0},
    {"NaN", NAN, 0},
    {"Infinite", INFINITY, 0},
};
// Row names become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Table, CameraKick, ::testing::ValuesIn(kKicks),
                         [](const auto& i) { return std::string(i.param.name); });

struct ImpactCase {
  const char* name;
  float speed;
  bool enabled;
  float damage;
  size_t kicks;
};

void PrintTo(const ImpactCase& c, std::ostream* os) { *os << c.name; }

class ImpactDamage : public PlayerHealthWorld, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ImpactDamage, EveryEntryWhoseSpeedRangeHoldsTheImpactHurts) {
  const ImpactCase& c = GetParam();
  // Speed 10 ends one range and starts the other, so the player loses 10 + 25 = 35. Both amounts
  // fit the 0 to 100 kick range and land as separate hits, hence two shakes rather than one.
  auto* h = Player({Kick(0, 100)}, {VelocityDamage(10, {5, 10}), VelocityDamage(25, {10, 20})});
  // Disabled only after setup has run, so the direct call below must itself respect the flag.
  h->SetEnabled(c.enabled);
  h->CalculateVelocityDamage(c.speed);
  EXPECT_FLOAT_EQ(h->GetHealth(), 1000 - c.damage) << c.name;
  EXPECT_EQ(shaker->activeShakes.size(), c.kicks) << c.name << ": an impact kicks the camera like any hit";
}

const ImpactCase kImpacts[] = {
    {"Standing", 0, true, 0, 0},
    {"JustTooSlow", 4.99f, true, 0, 0},
    {"LowerEnd", 5, true, 10, 1},
    {"Inside", 7, true, 10, 1},
    {"SharedEndHitsBoth", 10, true, 35, 2},
    {"UpperEnd", 20, true, 25, 1},
    {"TooFastForTheTable", 20.5f, true, 0, 0},
    {"Negative", -7, true, 0, 0},
    {"NaN", NAN, true, 0, 0},
    {"Disabled", 7, false, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, ImpactDamage, ::testing::ValuesIn(kImpacts),
                         [](const auto& i) { return std::string(i.param.name); });

// A contact hurts by the length of the relative velocity, whatever its direction.
TEST_F(PlayerHealthWorld, AContactHurtsByItsRelativeSpeed) {
  auto* h = Player({}, {VelocityDamage(10, {5, 10}), VelocityDamage(25, {10, 20})});
  engine::Collision hit;
  // The length is sqrt(36 + 0 + 64) = 10, the shared end, so both entries hurt. Either axis alone,
  // 6 or 8, would cost only 10.
  hit.relativeVelocity = {6, 0, -8};
  h->OnCollisionEnter(hit);
  EXPECT_FLOAT_EQ(h->GetHealth(), 1000 - 35);
}

}  // namespace
