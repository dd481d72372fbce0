// Particle systems on a scripted clock: every case steps a world with fixed deltas
// and no GPU.
#include <cmath>
#include <limits>

#include "engine/base/mathx.h"
#include "engine/render/particle_system.h"
#include "tests/support/render/render_test_support.h"
#include "tests/support/stepping.h"

using namespace engine;

namespace {

class Particles : public render_test::RenderFixture {
 protected:
  // A system that emits nothing by itself: each case turns on what it tests.
  ParticleSystem* Make(const char* name = "ps", Transform* parent = nullptr) {
    // The system is already playing when AddComponent returns, so the settings below reach a
    // running system. Cases that depend on its start call Stop and Play after changing them.
    auto* ps = world_.CreateGameObject(name, parent)->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 0;
    // Longer than any run in the emission table, so no particle dies there and the live count
    // equals the number emitted.
    ps->main.startLifetime = 10.f;
    ps->main.startSpeed = 1.f;
    ps->main.duration = 5.f;
    // A fixed seed makes the random draws repeat from run to run.
    ps->SetRandomSeed(42);
    return ps;
  }
  // At the default step one second is 20 ticks.
  void Run(float seconds, float dt = 0.05f) { testing_support::TickSeconds(world_, seconds, dt); }
};

struct EmissionCase {
  const char* name;
  float rate;
  // Each burst is time, count, cycles and interval: {0, 4, 3, 0.1} emits 4 particles at 0, 0.1 and
  // 0.2 s, 12 in all.
  std::vector<ParticleBurst> bursts;
  float duration;
  // When false, emission ends with the duration: 10 per second for 0.55 s gives 5, however long
  // the run. When true, the bursts start over with each loop: a 0.5 s loop run for 1.25 s fires at
  // 0, 0.5 and 1.0.
  bool looping;
  // Emission time counts from the end of the delay, so a 1.55 s run with a 0.5 s delay has 1.05 s
  // of emission and yields 10 at ten per second.
  float startDelay;
  float runFor;
  int expected;
};

void PrintTo(const EmissionCase& c, std::ostream* os) { *os << c.name; }

class ParticleEmission : public Particles, public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(ParticleEmission, CountsAfterScriptedTime) {
  const EmissionCase& c = GetParam();
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = c.rate;
  ps->emission.bursts = c.bursts;
  ps->main.duration = c.duration;
  ps->main.looping = c.looping;
  ps->main.startDelay = c.startDelay;
  ps->Stop();
  ps->Play();  // restart so the delay is drawn from the settings above
  Run(c.runFor);
  EXPECT_EQ(ps->particleCount(), c.expected);
}

// Run times and durations sit half a particle away from a whole count, so float
// rounding of the 0.05 s steps cannot tip a case either way.
const EmissionCase kEmission[] = {
    {"RateTenPerSecondForOneSecond", 10, {}, 5, false, 0, 1.05f, 10},
    {"RateStopsAtTheEndOfAOneShotDuration", 10, {}, 0.55f, false, 0, 2.0f, 5},
    {"RateKeepsGoingWhenLooping", 10, {}, 0.5f, true, 0, 2.05f, 20},
    {"BurstAtStart", 0, {{0.f, 30, 1, 0.1f}}, 5, false, 0, 0.2f, 30},
    {"BurstLaterNotYetDue", 0, {{0.5f, 30, 1, 0.1f}}, 5, false, 0, 0.4f, 0},
    {"BurstLaterDue", 0, {{0.5f, 30, 1, 0.1f}}, 5, false, 0, 0.6f, 30},
    {"BurstRepeatsEveryLoop", 0, {{0.f, 5, 1, 0.1f}}, 0.5f, true, 0, 1.25f, 15},
    {"BurstFiresOncePerCycleWithoutLooping", 0, {{0.f, 5, 1, 0.1f}}, 0.5f, false, 0, 1.25f, 5},
    {"BurstCyclesAtAnInterval", 0, {{0.f, 4, 3, 0.1f}}, 5, false, 0, 0.5f, 12},
    {"StartDelayHoldsEmissionBack", 10, {}, 5, false, 0.5f, 0.45f, 0},
    {"StartDelayThenRate", 10, {}, 5, false, 0.5f, 1.55f, 10},
};

INSTANTIATE_TEST_SUITE_P(Table, ParticleEmission, ::testing::ValuesIn(kEmission),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Particles, LifetimesEndParticlesAndOneShotSystemsStopThemselves) {
  ParticleSystem* ps = Make();
  ps->main.looping = false;
  ps->main.duration = 0.2f;
  // Each particle draws its own lifetime from this range.
  ps->main.startLifetime = MinMax(0.3f, 0.6f);
  ps->emission.bursts = {{0.f, 50, 1, 0.1f}};
  ps->Stop();
  ps->Play();
  // One step is enough to fire the burst at time 0, and it is far shorter than the smallest
  // lifetime, so all 50 are present.
  world_.Tick(0.05f);
  ASSERT_EQ(ps->particleCount(), 50);
  for (const auto& p : ps->particles()) {
    EXPECT_GE(p.lifetime, 0.3f);
    EXPECT_LE(p.lifetime, 0.6f);
  }
  // The clock is now at 0.25 s, past the 0.2 s duration but short of the smallest lifetime of 0.3
  // s. That is the window in which the system has stopped emitting yet still counts as playing.
  Run(0.2f);
  EXPECT_TRUE(ps->isPlaying()) << "past its duration but particles still live";
  EXPECT_FALSE(ps->isEmitting());
  for (const auto& p : ps->particles()) EXPECT_LT(p.age, p.lifetime);
  // At 0.7 s even a lifetime of 0.6 s is over. Stop has not been called since the restart, so the
  // system ended by itself.
  Run(0.45f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, StopLetsParticlesFinishOrClearsThem) {
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = 20;
  ps->main.startLifetime = 0.5f;
  // With 20 per second living 0.5 s each, the count settles near 10, well above the 5 asked for
  // below.
  Run(1.f);
  const int live = ps->particleCount();
  ASSERT_GT(live, 5);
  // A plain Stop ends emission and playing at once but leaves the particles, so isPlaying is false
  // while IsAlive is still true.
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->IsAlive());
  EXPECT_EQ(ps->particleCount(), live);
  Run(0.6f);
  EXPECT_EQ(ps->particleCount(), 0) << "no new ones after Stop, the old ones lived out";
  EXPECT_FALSE(ps->IsAlive());

  ps->Play();
  Run(0.5f);
  ASSERT_GT(ps->particleCount(), 0);
  // Clearing takes effect inside the call, with no tick needed.
  ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, PlayStopPauseReachChildrenUnlessAskedNotTo) {
  ParticleSystem* parent = Make("parent");
  ParticleSystem* child = Make("child", parent->transform());
  ParticleSystem* grandchild = Make("grandchild", child->transform());
  for (auto* p : {parent, child, grandchild}) p->emission.rateOverTime = 10;

  parent->Stop();
  EXPECT_FALSE(child->isPlaying());
  EXPECT_FALSE(grandchild->isPlaying());
  parent->Play(false);
  EXPECT_TRUE(parent->isPlaying());
  EXPECT_FALSE(child->isPlaying());
  // The parent is already playing here, and Play must still pass on to its descendants instead of
  // returning early.
  parent->Play();
  EXPECT_TRUE(grandchild->isPlaying());

  Run(0.5f);
  parent->Pause();
  // At 10 per second the next half second would add about 5 particles if the pause had not reached
  // the grandchild.
  const int frozen = grandchild->particleCount();
  Run(0.5f);
  EXPECT_TRUE(grandchild->isPaused());
  EXPECT_EQ(grandchild->particleCount(), frozen);

  parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  parent->Emit(0);
  // Emit works on a stopped system, which leaves the child with particles while the parent has
  // none.
  child->Emit(3);
  EXPECT_FALSE(parent->IsAlive(false));
  EXPECT_TRUE(parent->IsAlive(true)) << "a child still has particles";
  // Clear reaches the children as well; the parent had nothing of its own to remove.
  parent->Clear();
  EXPECT_FALSE(parent->IsAlive(true));
}

TEST_F(Particles, PausedWorldFreezesSimulation) {
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = 10;
  Run(0.5f);
  const int before = ps->particleCount();
  world_.SetPaused(true);
  // The ticks still arrive but carry no simulation time; otherwise this second would add about 10
  // particles.
  Run(1.f);
  EXPECT_EQ(ps->particleCount(), before);
  world_.SetPaused(false);
  Run(0.5f);
  EXPECT_GT(ps->particleCount(), before);
}

TEST_F(Particles, GravityAndWorldSpaceMotion) {
  ParticleSystem* ps = Make();
  ps->main.startSpeed = 0.f;
  ps->main.gravityModifier = 1.f;
  ps->main.simulationSpace = SimulationSpace::World;
  // A point shape adds no spread, so the particle starts exactly at the transform and x can be
  // checked tightly.
  ps->shape.shape = ParticleShape::Point;
  ps->transform()->SetPosition(Vec3(5, 10, 0));
  ps->Emit(1);
  ps->transform()->SetPosition(Vec3(-50, 0, 0));  // world-space particles stay behind
  Run(1.f);
  ASSERT_EQ(ps->particleCount(), 1);
  const auto& p = ps->particles()[0];
  EXPECT_NEAR(p.velocity.y, -9.81f, 0.05f);
  EXPECT_NEAR(p.position.x, 5.f, 1e-4f);
  // Stepping by 0.05 s misses the exact fall by about 0.5 * 9.81 * 0.05 = 0.25 after one second,
  // which the tolerance of 0.35 covers.
  EXPECT_NEAR(p.position.y, 10.f - 0.5f * 9.81f, 0.35f);  // explicit Euler over 20 steps
  EXPECT_LT(ps->bounds().min().y, p.position.y + 0.01f);
}

TEST_F(Particles, SizeAndColourFollowTheirCurvesOverLife) {
  ParticleSystem* ps = Make();
  ps->main.startLifetime = 1.f;
  ps->main.startSize = 2.f;
  ps->overLifetime.sizeEnabled = true;
  ps->overLifetime.size = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
  ps->overLifetime.colorEnabled = true;
  ps->overLifetime.color = ColorGradient(Color(1, 1, 1, 1), Color(1, 0, 0, 0));
  ps->Emit(1);
  Run(0.5f);
  ASSERT_EQ(ps->particleCount(), 1);
  const auto& p = ps->particles()[0];
  // Halfway through its life the curve from 1 to 0 gives 0.5, which scales the start size of 2 to
  // 1. The gradient likewise halves green and alpha, while red is 1 at both ends.
  EXPECT_NEAR(p.size, 1.f, 0.01f);
  EXPECT_NEAR(p.color.g, 0.5f, 0.01f);
  EXPECT_NEAR(p.color.a, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(p.color.r, 1.f);
}

TEST_F(Particles, MaxParticlesCapsEveryKindOfEmission) {
  ParticleSystem* ps = Make();
  ps->main.maxParticles = 25;
  ps->emission.rateOverTime = 1000;
  ps->emission.bursts = {{0.f, 100, 1, 0.1f}};
  // The burst of 100 is cut to 25 at the start. With a 10 s lifetime no place comes free, so
  // neither the rate nor the Emit below can add more.
  Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 25);
  ps->Emit(10);
  EXPECT_EQ(ps->particleCount(), 25);
}

TEST_F(Particles, BadSettingsEmitNothingAndNeverNaN) {
  engine::log::SetConsoleEnabled(false);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = nan;
  ps->main.duration = nan;
  ps->main.simulationSpeed = nan;
  ps->main.gravityModifier = nan;
  Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->main.startLifetime = -1.f;
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->main.startLifetime = 1.f;
  // Unlike a bad lifetime, a bad speed does not stop the particles from being created, so their
  // positions are what needs checking.
  ps->main.startSpeed = MinMax(nan, nan);
  ps->Emit(5);
  // The speed has to be a real number again for the ticks to move the particles. The gravity
  // setting is still NaN, so the position check covers that too.
  ps->main.simulationSpeed = 1.f;
  Run(0.2f);
  ASSERT_EQ(ps->particleCount(), 5);
  for (const auto& p : ps->particles()) EXPECT_TRUE(math::IsFinite(p.position));
}

TEST_F(Particles, PlayOnAwakeAndSimulate) {
  auto* ps = world_.CreateGameObject("auto")->AddComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying()) << "plays as soon as it is enabled";
  ParticleSystem* manual = Make();
  manual->main.playOnAwake = false;
  // The system began playing when it was added, so clearing playOnAwake afterwards does not stop
  // it.
  manual->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  manual->emission.rateOverTime = 10;
  // Simulate moves the system forward without ticking the world. The extra 0.05 s keeps the count
  // half a particle away from 20's neighbours.
  manual->Simulate(2.05f, true, true);
  EXPECT_EQ(manual->particleCount(), 20);
  EXPECT_NEAR(manual->time(), 2.05f, 1e-3f);
}

}  // namespace
