// The zoom dial's arithmetic and the hit registry's delivery.
#include <gtest/gtest.h>

#include <cmath>

#include "game/sniper/closest_enemy.h"
#include "game/sniper/radial_dial.h"
#include "game/sniper/scope_view.h"
#include "tests/game/sniper/sniper_fixture.h"

using namespace outpost;

namespace {

// One dial setting and its three readings. The limits are angles in degrees, value is the angle's
// place between them from 0 to 1, and fov is expected after clamping to the gun's bounds.
struct DialCase {
  const char* name;
  float zMin, zMax, minFOV, zoomFactor, angle;
  float value;
  const char* label;
  float fov;  // with the gun's bounds 8..60
};

class Dial : public ::testing::TestWithParam<DialCase> {};

// The three readings come from the same angle, so a row fails if the label or the view drifts from
// the value.
TEST_P(Dial, AngleGivesValueLabelAndFieldOfView) {
  const DialCase& c = GetParam();
  RadialDial d;
  d.zMin = c.zMin;
  d.zMax = c.zMax;
  d.minFOV = c.minFOV;
  d.zoomFactor = c.zoomFactor;
  d.angle = c.angle;
  EXPECT_FLOAT_EQ(d.Value(), c.value) << c.name;
  EXPECT_EQ(d.Label(), c.label) << c.name;
  const float fov = d.Fov(8, 60);
  // Checked apart from the value below so that a division by zero in a degenerate row shows up as
  // such.
  EXPECT_TRUE(std::isfinite(fov)) << c.name;
  EXPECT_NEAR(fov, c.fov, 1e-3f) << c.name;
}

// In Middle, (180 - 130) / (230 - 130) gives 0.5, the label falls halfway from 4.0X to 2.0X, and
// the view is midway between 10 and 34, at 22. Limits that span nothing must give 0, not 0/0, and
// a minFOV of 0 must still give a finite view, the gun's narrowest.
INSTANTIATE_TEST_SUITE_P(Table, Dial,
                         ::testing::Values(DialCase{"AtMin", 130, 230, 10, 4, 130, 0, "4.0X", 10},
                                           DialCase{"Middle", 130, 230, 10, 4, 180, 0.5f, "2.0X", 22},
                                           DialCase{"AtMax", 130, 230, 10, 4, 230, 1, "0.0X", 34},
                                           DialCase{"ClampedToTheGunsWidest", 130, 230, 2, 4, 230, 1, "0.0X", 60},
                                           DialCase{"ClampedToTheGunsNarrowest", 130, 230, 5, 4, 130, 0, "4.0X", 8},
                                           DialCase{"LimitsSpanNothing", 180, 180, 10, 4, 180, 0, "4.0X", 10},
                                           DialCase{"NoNarrowestView", 130, 230, 0, 4, 180, 0.5f, "2.0X", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialDrag, TurnsByItsSpeedAndTicksOnlyAwayFromTheLimits) {
  RadialDial d;  // 130..230, speed 5, starts at 230
  struct Step { float drag; float angle; bool tick; };
  // Each step starts from the angle the last one left. The final drag does move the dial, from 225
  // to 230, yet gives no tick because it ends on the limit.
  const Step steps[] = {{+1, 230, false}, {-1, 225, true}, {-1, 220, true}, {+1, 225, true}, {+1, 230, false}};
  for (const Step& s : steps) {
    EXPECT_EQ(d.Drag(s.drag), s.tick) << "to " << s.angle;
    EXPECT_FLOAT_EQ(d.angle, s.angle);
  }
  // One step down from 132 would reach 127, so the angle is clamped to 130 and the drag stays
  // silent.
  d.angle = 132;
  EXPECT_FALSE(d.Drag(-1)) << "pressed against the lower limit";
  EXPECT_FLOAT_EQ(d.angle, 130);
  EXPECT_FALSE(d.Drag(std::nanf(""))) << "a broken drag reading turns nothing";
  EXPECT_FLOAT_EQ(d.angle, 130);
}

struct FadeCase {
  const char* name;
  float inFor;  // seconds of fade-in before the fade-out starts
};

class Fade : public ::testing::TestWithParam<FadeCase> {};

// The fade-out starts from what the fade-in reached, and always ends hidden.
TEST_P(Fade, TheFadeOutStartsFromWhereTheFadeInGot) {
  const FadeCase& c = GetParam();
  SightFade f;  // 0.15 s in, 0.1 s out
  f.Start(true);
  // Step stays false throughout a fade-in, even in the Finished row, which runs 0.3 s against a
  // length of 0.15 s; true is kept for a fade-out that has ended. The small margin stops float
  // rounding from adding a step.
  for (float t = 0; t < c.inFor - 1e-6f; t += 0.01f) EXPECT_FALSE(f.Step(0.01f));
  const float reached = f.value;
  EXPECT_GT(reached, 0.f) << c.name;
  f.Start(false);
  EXPECT_FALSE(f.Step(0.01f));
  // One step of 0.01 s is a tenth of the 0.1 s fade-out, so the eased share at 0.1 is taken off
  // the value reached, not off full visibility.
  EXPECT_NEAR(f.value, reached * (1 - SightFade::Ease(0.1f)), 1e-5f) << c.name;
  // The cap turns a fade that never ends into a failed check instead of a hung test.
  int steps = 0;
  while (!f.Step(0.01f) && steps < 100) ++steps;
  EXPECT_LT(steps, 100) << c.name << ": the fade-out ends";
  EXPECT_FLOAT_EQ(f.value, 0.f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Fade,
                         ::testing::Values(FadeCase{"CutShort", 0.05f}, FadeCase{"Finished", 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Zero and negative lengths must not divide or wait: one step reaches the end value, even when the
// time step is NaN.
TEST(FadeLength, AFadeOfNoLengthLandsAtOnce) {
  SightFade f;
  f.durationUp = 0;
  f.durationDown = -1;
  f.Start(true);
  f.Step(0.01f);
  EXPECT_FLOAT_EQ(f.value, 1.f);
  f.Start(false);
  EXPECT_TRUE(f.Step(std::nanf("")));
  EXPECT_FLOAT_EQ(f.value, 0.f);
}

// The expected result is an index into points, or -1 when there is no point to choose.
struct NearestCase {
  const char* name;
  std::vector<engine::Vec3> points;
  int nearest;
};

class Nearest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(Nearest, StrictlyNearerWinsAndBrokenPointsNever) {
  const NearestCase& c = GetParam();
  EXPECT_EQ(NearestIndex({0, 0, 0}, c.points), c.nearest) << c.name;
}

// The tied points are both 3 away, so the earlier index stays. The NaN point comes first, where it
// would become the starting best if it were accepted unchecked.
INSTANTIATE_TEST_SUITE_P(Table, Nearest,
                         ::testing::Values(NearestCase{"None", {}, -1},
                                           NearestCase{"One", {{5, 0, 0}}, 0},
                                           NearestCase{"SecondNearer", {{5, 0, 0}, {0, 0, 2}}, 1},
                                           NearestCase{"TieKeepsTheFirst", {{3, 0, 0}, {0, 3, 0}}, 0},
                                           NearestCase{"NaNNeverWins", {{NAN, 0, 0}, {9, 0, 0}}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

using Registry = sniper_test::SniperWorld;

// The pointer turns to the nearest soldier and, with none, names its own object.
TEST_F(Registry, ThePointerFollowsTheNearestSoldier) {
  engine::GameObject* player = engine::CreateGameObject("Player");
  engine::GameObject* arrowGo = engine::CreateGameObject("Arrow");
  auto* pointer = arrowGo->AddComponent<ClosestEnemy>();
  pointer->Player = player;
  pointer->arrow = arrowGo;
  w->Tick(0.02f);
  EXPECT_EQ(pointer->enemy.get(), arrowGo);
  // The farther soldier is created first, so taking the first one found would fail the check for
  // the nearer.
  engine::GameObject* far = engine::CreateGameObject("Far");
  far->SetTag("Enemy");
  far->transform()->SetPosition({0, 0, 30});
  engine::GameObject* near = engine::CreateGameObject("Near");
  near->SetTag("Enemy");
  near->transform()->SetPosition({10, 0, 0});
  w->Tick(0.02f);
  EXPECT_EQ(pointer->enemy.get(), near);
  // The arrow has not been moved from the origin and the near soldier stands along +x, so facing
  // him makes forward.x about 1.
  EXPECT_NEAR(arrowGo->transform()->forward().x, 1.f, 1e-4f);
  engine::Destroy(near);
  // Two frames pass before the check, so the pointer may still name the destroyed soldier during
  // the first.
  w->Tick(0.02f);
  w->Tick(0.02f);
  EXPECT_EQ(pointer->enemy.get(), far);
}

// Only receivers registered for a message are called; an object or name without one is
// reached by nothing, and "ChangeHealth" climbs to the parents.
TEST_F(Registry, OnlyRegisteredReceiversAreCalled) {
  HitRegistry reg;
  int calls = 0;
  // The receiver is registered for a component type and a message name together; delivery needs
  // both to match, and Send returns how many receivers it reached.
  reg.RegisterFor<sniper_test::HitTally>("OnHit", [&](sniper_test::HitTally& t, const HitMessage&) {
    ++calls;
    ++t.onHit;
  });
  engine::GameObject* parent = engine::CreateGameObject("Soldier");
  parent->AddComponent<sniper_test::HitTally>();
  engine::GameObject* arm = engine::CreateGameObject("Arm", parent->transform());
  engine::GameObject* bare = engine::CreateGameObject("Crate");
  HitMessage m;
  m.value = 30;
  EXPECT_EQ(reg.Send(arm, "OnHit", m), 0) << "the arm has no receiver";
  // Climbing depends on the call, not on the message name: the same message from the same arm
  // stopped there with Send.
  EXPECT_EQ(reg.SendUpwards(arm, "OnHit", m), 1) << "its parent has";
  // Here the component is present but the name is unregistered; the crate below is the reverse,
  // and a null object counts as nobody reached.
  EXPECT_EQ(reg.Send(parent, "Unheard", m), 0);
  EXPECT_EQ(reg.Send(bare, "OnHit", m), 0);
  EXPECT_EQ(reg.Send(nullptr, "OnHit", m), 0);
  // Of the five sends, only the upward one ran the callback.
  EXPECT_EQ(calls, 1);
}

}  // namespace
