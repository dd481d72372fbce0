// The procedural motions of a held weapon: the look sway's direction and smoothing,
// the per-state pose chosen by the controller's exact state, and the effect list's
// order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "player/controller_systems/controller_enums.h"
#include "weapons/animation/override_weapon_transformation.h"
#include "weapons/animation/weapon_effects.h"

namespace {

namespace wm = VarnelFPSRuntime::WeaponModules;
using engine::Vec3;
using S = VarnelFPSRuntime::SystemModules::ControllerSystems::ControllerState;

// Signed degrees about one axis of a small rotation.
Vec3 SignedEuler(const engine::Quat& q) {
  // Fold each angle into the range above -180 up to 180, so that a small turn the other way keeps
  // its sign: 355 becomes -5, while exactly 180 stays as it is.
  Vec3 e = engine::math::EulerAngles(q);
  for (int i = 0; i < 3; ++i)
    if (e[i] > 180.f) e[i] -= 360.f;
  return e;
}

// Each test gets a world of its own, made current before the first object is created in it. The
// hinge is a raw pointer to something that world holds, so it is good only while the fixture
// lives.
struct Motion : ::testing::Test {
  engine::World world;
  engine::Transform* hinge = nullptr;
  void SetUp() override {
    world.MakeCurrent();
    hinge = world.CreateGameObject("hinge")->transform();
  }
};

// Only signs are expected here, so these cases hold for whatever reach the sway is set to; the
// exact amounts are checked in the next test.
struct SwayCase {
  const char* name;
  float horizontal, vertical;
  float x, y;          // sign of the hinge's offset (0: none)
  float pitch, yaw;    // sign of its turn
};

TEST_F(Motion, SwayLagsTheWeaponBehindTheLook) {
  const SwayCase cases[] = {
      {"turn right", 1, 0, -1, 0, 0, -1},
      {"turn left", -1, 0, 1, 0, 0, 1},
      {"look up", 0, 1, 0, 1, 1, 0},
      {"look down", 0, -1, 0, -1, -1, 0},
      {"still", 0, 0, 0, 0, 0, 0},
  };
  for (const SwayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The hinge is shared by all the cases, so it goes back to rest first; otherwise the offset
    // left by "turn right" would be the starting point of "turn left".
    hinge->SetLocalPosition(Vec3(0.f));
    hinge->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    wm::WeaponSwayEffect sway;
    sway.hinge = engine::Ref<engine::Transform>(hinge);
    // Two seconds of frames. At a position rate of 3 each frame closes 3/60 of the gap, so about
    // 0.95^120, or 0.2 percent, is left and the sign is beyond doubt.
    for (int i = 0; i < 120; ++i) sway.Sway(c.horizontal, c.vertical, 1.f / 60.f);
    const Vec3 p = hinge->localPosition();
    const Vec3 e = SignedEuler(hinge->localRotation());
    // Anything under 1e-4 counts as zero, so rounding on an axis that should stay still is not
    // read as a direction.
    auto sign = [](float v) { return std::fabs(v) < 1e-4f ? 0.f : (v > 0 ? 1.f : -1.f); };
    EXPECT_EQ(sign(p.x), c.x);
    EXPECT_EQ(sign(p.y), c.y);
    EXPECT_EQ(sign(e.x), c.pitch);
    EXPECT_EQ(sign(e.y), c.yaw);
  }
}

TEST_F(Motion, FullInputSettlesOnTheDesignedOffsetAndTurn) {
  wm::WeaponSwayEffect sway;
  sway.hinge = engine::Ref<engine::Transform>(hinge);
  // Ten seconds, long enough for the smoothing's remainder to fall far below the tolerances.
  for (int i = 0; i < 600; ++i) sway.Sway(1.f, 0.f, 1.f / 60.f);
  EXPECT_NEAR(hinge->localPosition().x, -0.1f, 1e-3f);
  EXPECT_NEAR(SignedEuler(hinge->localRotation()).y, -5.f, 0.05f);
  // Input past full deflection is clamped.
  for (int i = 0; i < 600; ++i) sway.Sway(7.f, 0.f, 1.f / 60.f);
  // The same sway goes on from its settled pose. Taken in proportion, an input of 7 would have
  // pulled it to -0.7 by now.
  EXPECT_NEAR(hinge->localPosition().x, -0.1f, 1e-3f);
}

struct FrameCase {
  const char* name;
  float dt;
};

TEST_F(Motion, ALongFrameLandsOnTheTargetAndAStillClockHoldsThePose) {
  // rotationSmooth 7.5 times a quarter-second frame is almost 2: the turn must stop at
  // the target, not swing on past it; the position (rate 3) gets there from 1/3 s on.
  const FrameCase cases[] = {{"quarter second", 0.25f}, {"one second", 1.f}, {"ten seconds", 10.f}};
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    hinge->SetLocalPosition(Vec3(0.f));
    hinge->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    wm::WeaponSwayEffect sway;
    sway.hinge = engine::Ref<engine::Transform>(hinge);
    sway.Sway(1.f, 1.f, c.dt);
    // The share of the way covered in one step, capped at the whole: 0.25 s gives 0.75, so x ends
    // at -0.075 and y at 0.0375, while one and ten seconds both give 1.
    const float f = std::min(1.f, 3.f * c.dt);
    EXPECT_NEAR(hinge->localPosition().x, -0.1f * f, 1e-4f);
    EXPECT_NEAR(hinge->localPosition().y, 0.05f * f, 1e-4f);
    const Vec3 e = SignedEuler(hinge->localRotation());
    // The turn is complete in every case, since even the shortest frame gives 7.5 * 0.25 = 1.875,
    // which is capped at 1.
    EXPECT_NEAR(e.x, 5.f, 0.02f);
    EXPECT_NEAR(e.y, -5.f, 0.02f);
  }
  hinge->SetLocalPosition(Vec3(0.f));
  wm::WeaponSwayEffect sway;
  sway.hinge = engine::Ref<engine::Transform>(hinge);
  // No time has passed, so full input may not move the hinge at all; hence the exact comparison.
  sway.Sway(1.f, 0.f, 0.f);
  EXPECT_EQ(hinge->localPosition(), Vec3(0.f));
}

TEST_F(Motion, UnreadableInputNeverReachesThePose) {
  wm::WeaponSwayEffect sway;
  sway.hinge = engine::Ref<engine::Transform>(hinge);
  // First a bad look with a good frame time, then a good look with a bad frame time, on one sway:
  // anything unusable kept from the first call would spoil the second as well.
  sway.Sway(NAN, INFINITY, 1.f / 60.f);
  sway.Sway(0.5f, 0.5f, NAN);
  EXPECT_TRUE(engine::math::IsFinite(hinge->localPosition()));
  EXPECT_TRUE(engine::math::IsFinite(hinge->localRotation()));
}

struct PresetCase {
  const char* name;
  S state;
  bool ownRates;
  Vec3 expected;
};

TEST_F(Motion, ThePoseIsChosenByTheExactStateValue) {
  const Vec3 sprintPose{-0.1f, -0.1f, 0.f};
  const Vec3 start{0.05f, 0.05f, 0.05f};
  // The combined value still contains the Sprinting bits, so a test by mask would find the preset;
  // only a comparison of the whole value misses it.
  const auto walkingSprint = static_cast<S>(static_cast<int32_t>(S::Walking) | static_cast<int32_t>(S::Sprinting));
  const PresetCase cases[] = {
      {"the state itself", S::Sprinting, true, sprintPose},
      // Sprinting while walking is a different value: no pose for it, back to rest.
      {"the state with another flag", walkingSprint, true, Vec3(0.f)},
      {"another state", S::Idle, true, Vec3(0.f)},
      // Without rates of its own the component leaves the hinge where it is.
      {"another state without own rates", S::Idle, false, start},
  };
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* g = world.CreateGameObject("pose");
    auto* o = g->AddComponent<wm::OverrideWeaponTransformation>();
    o->hinge = engine::Ref<engine::Transform>(hinge);
    wm::OverrideWeaponTransformation::Preset p;
    p.position = sprintPose;
    p.eulerAngles = {0.f, -20.f, 0.f};
    o->SetPreset(S::Sprinting, p);
    if (c.ownRates) o->positionSmooth = o->rotationSmooth = 10.f;
    // The start differs from both the sprint pose and rest, so holding still, returning to rest
    // and reaching the pose give three different results.
    hinge->SetLocalPosition(start);
    for (int i = 0; i < 240; ++i) o->Step(c.state, 1.f / 60.f);
    const Vec3 at = hinge->localPosition();
    EXPECT_NEAR(at.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(at.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(at.z, c.expected.z, 1e-3f);
    // Each case puts a new component on the same hinge, so the old one is removed before the next
    // is made.
    engine::Destroy(g);
  }
}

// An effect that records its calls into a shared log.
class Recorder : public wm::WeaponEffect {
 public:
  Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  // A missing weapon is logged under another word, so the expected list also proves that a real
  // transform was handed over.
  void Initialize(engine::Transform* weapon) override { log_->push_back(name_ + (weapon ? " init" : " init-null")); }
  void Tick(float) override { log_->push_back(name_ + " tick"); }
  void OnEnable() override { log_->push_back(name_ + " on"); }
  void OnDisable() override { log_->push_back(name_ + " off"); }

 private:
  std::string name_;
  // Not owned; the log must outlive every call made on this recorder.
  std::vector<std::string>* log_;
};

TEST_F(Motion, EffectsRunInListOrderThroughTheirLife) {
  std::vector<std::string> log;
  engine::GameObject* g = world.CreateGameObject("weapon");
  // Kept inactive while it is put together, so the list is already filled when the object first
  // wakes.
  g->SetActive(false);
  auto* fx = g->AddComponent<wm::WeaponEffectsSystem>();
  // The empty slot in the middle must be skipped without keeping "b" from its turn.
  fx->effects = {std::make_shared<Recorder>("a", &log), nullptr, std::make_shared<Recorder>("b", &log)};
  g->SetActive(true);
  world.Tick(1.f / 60.f);
  g->SetActive(false);
  // Each phase runs through the whole list before the next begins: "b" is initialised before "a"
  // is enabled. The single world tick gives one tick for each effect.
  const std::vector<std::string> expected = {"a init", "b init", "a on", "b on", "a tick", "b tick", "a off", "b off"};
  EXPECT_EQ(log, expected);
}

}  // namespace
