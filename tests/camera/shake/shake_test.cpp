// Camera shakes: bounce, kick, Perlin noise with its envelope, attenuation, the
// shaker and the shake builder.
#include <algorithm>
#include <cmath>
#include <string>
#include <memory>
#include <vector>

#include "camera/shake/camera_shake.h"
#include "camera/shake/camera_shaker.h"
#include "tests/support/player/player_fixture.h"

namespace player_test {
namespace {

namespace vs = VarnelFPSRuntime::SystemModules;
using vs::Attenuator;
using vs::BounceShake;
using vs::CameraShakeBuilder;
using vs::Degree;
using vs::Displacement;
using vs::Envelope;
using vs::KickShake;
using vs::PerlinShake;
using vs::ControllerModules::CameraShaker;

// Adds metres to degrees, so the number means nothing alone. It serves to compare two waypoints of
// one shake, whose position and rotation shrink by the same factor.
float Size(const Displacement& d) { return math::Magnitude(d.position) + math::Magnitude(d.eulerAngles); }

// Strength is 1 up to the clipping distance of 10, then falls as 1 - (distance - 10) / falloff,
// raised to the degree. At 35 m that is 1 - 25 / 50 = 0.5, giving 0.25 for quadratic and 0.125 for
// cubic, and at 60 m it reaches 0. A zero falloff must become a step at 10 m, not a division by
// zero. A zero in the axes multiplier drops that axis from the distance.
TEST(Attenuation, StrengthFallsOffWithDistance) {
  struct Case {
    const char* name;
    Vec3 source;
    Degree degree;
    Vec3 axes;
    float falloff;
    float strength;
  } cases[] = {
      {"at the camera", {0, 0, 0}, Degree::Quadratic, {1, 1, 1}, 50, 1.f},
      {"at the clipping distance", {0, 0, 10}, Degree::Quadratic, {1, 1, 1}, 50, 1.f},
      {"35 m, quadratic", {0, 0, 35}, Degree::Quadratic, {1, 1, 1}, 50, 0.25f},
      {"35 m, linear", {35, 0, 0}, Degree::Linear, {1, 1, 1}, 50, 0.5f},
      {"35 m, cubic", {0, 35, 0}, Degree::Cubic, {1, 1, 1}, 50, 0.125f},
      {"60 m: nothing", {0, 0, 60}, Degree::Quadratic, {1, 1, 1}, 50, 0.f},
      {"far above, height ignored", {0, 500, 0}, Degree::Quadratic, {1, 0, 1}, 50, 1.f},
      {"no falloff: a hard edge, inside", {0, 0, 9}, Degree::Quadratic, {1, 1, 1}, 0, 1.f},
      {"no falloff: a hard edge, outside", {0, 0, 11}, Degree::Quadratic, {1, 1, 1}, 0, 0.f},
  };
  for (const Case& c : cases) {
    // The clipping distance is left at its default, so the rows rely on that being 10.
    Attenuator::StrengthAttenuationSettings s;
    s.falloffDegree = c.degree;
    s.axesMultiplier = c.axes;
    s.falloffScale = c.falloff;
    EXPECT_FLOAT_EQ(Attenuator::Strength(s, c.source, {0, 0, 0}), c.strength) << c.name;
  }
}

// Five bounces make six swings, the last one going back to rest. Waypoint i has the size (1 - i /
// 5) squared times the first: 1, 0.64, 0.36, 0.16, 0.04, 0. A source 35 m away scales them all by
// 0.25, as in the attenuation table.
TEST(Bounce, SixSwingsShrinkingQuadratically) {
  // A fixed seed makes the random directions the same on every run.
  random::InitState(7);
  struct Case {
    const char* name;
    std::optional<Vec3> source;
    float attenuation;
  } cases[] = {{"no source", std::nullopt, 1.f}, {"source 35 m away", Vec3(0, 0, 35), 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BounceShake::Settings s;  // 5 bounces at 25 per second
    s.attenuation = Attenuator::StrengthAttenuationSettings{};
    BounceShake shake(s, c.source);
    shake.Initialize({0, 0, 0}, QuatIdentity());
    std::vector<Displacement> waypoints{shake.CurrentWaypoint()};
    int updates = 0;
    // The limit on updates turns a shake that never ends into a failed count instead of a hang.
    while (!shake.IsFinished() && updates < 100) {
      const int before = shake.BounceIndex();
      shake.Update(0.01f, {0, 0, 0}, QuatIdentity());  // 4 updates per 0.04 s swing
      ++updates;
      // A waypoint is recorded only when the index moves on, so each swing adds one entry. The
      // step that finishes the shake is left out because no new swing begins there.
      if (shake.BounceIndex() != before && !shake.IsFinished()) waypoints.push_back(shake.CurrentWaypoint());
    }
    EXPECT_EQ(updates, 24);  // 6 swings of 0.04 s
    ASSERT_EQ(waypoints.size(), 6u);
    EXPECT_NEAR(math::Magnitude(waypoints[0].position), 0.05f * c.attenuation, 1e-6f);
    EXPECT_NEAR(math::Magnitude(waypoints[0].eulerAngles), 0.1f * c.attenuation, 1e-6f);
    const float k2[] = {1.f, 0.64f, 0.36f, 0.16f, 0.04f, 0.f};
    for (size_t i = 1; i < 6; ++i)
      EXPECT_NEAR(Size(waypoints[i]), Size(waypoints[0]) * k2[i], 1e-6f) << "swing " << i + 1;
    EXPECT_EQ(shake.GetCurrentDisplacement(), Displacement::zero());
    // The axes multiplier keeps the bounce in x/y position and roll.
    for (auto& w : waypoints) {
      EXPECT_EQ(w.position.z, 0.f);
      EXPECT_EQ(w.eulerAngles.x, 0.f);
      EXPECT_EQ(w.eulerAngles.y, 0.f);
    }
  }
}

// A swing lasts one over the frequency, so zero would divide by zero. With no bounces either, a
// single update must end the shake with a finite displacement.
TEST(Bounce, ZeroFrequencyAndZeroBouncesEndWithoutNaN) {
  BounceShake::Settings s(0.05f, 0.1f, 0.f, 0);
  BounceShake shake(s);
  shake.Initialize({0, 0, 0}, QuatIdentity());
  shake.Update(0.01f, {}, QuatIdentity());
  EXPECT_TRUE(shake.IsFinished());
  EXPECT_TRUE(math::IsFinite(shake.GetCurrentDisplacement().position));
}

// The default kick rises for 0.05 s and falls for 0.2 s. With steps of 0.01 s the peak can land on
// the fifth or sixth update, depending on rounding, so the time limits allow about one step either
// way.
TEST(Kick, OutInTheAttackBackInTheRelease) {
  KickShake shake(KickShake::Settings{}, Displacement({0, 0, 0}, {3, 0, 0}));
  shake.Initialize({0, 0, 0}, QuatIdentity());
  float t = 0, peakAt = -1, restAt = -1;
  float peak = 0;
  while (!shake.IsFinished() && t < 1) {
    shake.Update(0.01f, {}, QuatIdentity());
    t += 0.01f;
    const float x = shake.GetCurrentDisplacement().eulerAngles.x;
    if (x > peak) {
      peak = x;
      peakAt = t;
    }
    if (shake.IsFinished()) restAt = t;
  }
  EXPECT_FLOAT_EQ(peak, 1.f);  // the direction is normalised, then scaled by the strength
  EXPECT_GE(peakAt, 0.05f - 1e-4f);
  EXPECT_LE(peakAt, 0.06f + 1e-4f);
  EXPECT_GE(restAt - peakAt, 0.2f - 0.011f);
  EXPECT_LE(restAt - peakAt, 0.2f + 0.011f);
  EXPECT_EQ(shake.GetCurrentDisplacement(), Displacement::zero());
}

// A source exactly at the camera gives no direction to push in, and normalising that zero vector
// must not produce NaN. The kick still runs its course with no movement; 40 updates are 0.4 s,
// longer than the 0.25 s it lasts.
TEST(Kick, ASourceAtTheCameraGivesNoMovementAndZeroTimesJumpToTheEnd) {
  KickShake still(KickShake::Settings{}, Vec3(1, 2, 3), true);
  still.Initialize({1, 2, 3}, QuatIdentity());
  for (int i = 0; i < 40; ++i) {
    still.Update(0.01f, {1, 2, 3}, QuatIdentity());
    EXPECT_EQ(still.GetCurrentDisplacement(), Displacement::zero());
  }
  EXPECT_TRUE(still.IsFinished());

  // Zero and negative times both count as instant: the first update reaches the peak and the
  // second ends the kick.
  KickShake::Settings instant;
  instant.attackTime = 0;
  instant.releaseTime = -1;
  KickShake k(instant, Displacement({0, 0, 0}, {1, 0, 0}));
  k.Initialize({}, QuatIdentity());
  k.Update(0.01f, {}, QuatIdentity());
  EXPECT_FLOAT_EQ(k.GetCurrentDisplacement().eulerAngles.x, 1.f);
  k.Update(0.01f, {}, QuatIdentity());
  EXPECT_TRUE(k.IsFinished());
}

class ShakeWorld : public WorldTest {};

// The envelope rises at 10 per second, reaching 1 after 0.1 s, and then decays at 1 per second for
// another second. Intensity is the amplitude raised to the degree, here cubed, and is checked on
// every step.
TEST_F(ShakeWorld, AutomaticEnvelopeRisesSustainsAndDecays) {
  Envelope e({10.f, 0.f, 1.f, Degree::Cubic}, 1.f, Envelope::ControlMode::Auto);
  float t = 0, fullAt = -1, endAt = -1;
  while (!e.IsFinished() && t < 3) {
    Frame();
    e.Update(kDt);
    t += kDt;
    // Keeps only the first moment of full amplitude, from which the decay is timed. The limits
    // allow for whole frames.
    if (fullAt < 0 && e.Amplitude() == 1.f) fullAt = t;
    if (e.IsFinished()) endAt = t;
    EXPECT_FLOAT_EQ(e.Intensity(), e.Amplitude() * e.Amplitude() * e.Amplitude());
  }
  EXPECT_NEAR(fullAt, 0.1f, kDt + 1e-4f);
  EXPECT_NEAR(endAt - fullAt, 1.f, 2 * kDt + 1e-4f);
}

// In manual mode the amplitude moves to its target and stays there without ending. Only Finish
// starts the decay: from 0.5 at 2 per second it takes 0.25 s, or 16 frames, so 32 are plenty.
TEST_F(ShakeWorld, ManualEnvelopeHoldsUntilFinished) {
  Envelope e({10.f, 0.f, 2.f, Degree::Linear}, 0.f, Envelope::ControlMode::Manual);
  e.SetTargetAmplitude(0.5f);
  Seconds(1.f);
  for (int i = 0; i < 64; ++i) {
    Frame();
    e.Update(kDt);
  }
  EXPECT_FLOAT_EQ(e.Amplitude(), 0.5f);
  EXPECT_FALSE(e.IsFinished());
  e.Finish();
  e.SetTargetAmplitude(1.f);  // ignored once finishing
  for (int i = 0; i < 32; ++i) {
    Frame();
    e.Update(kDt);
  }
  EXPECT_TRUE(e.IsFinished());
  Envelope f({}, 1.f, Envelope::ControlMode::Manual);
  // Ends the envelope without a single update, unlike Finish, which still lets it decay.
  f.FinishImmediately();
  EXPECT_TRUE(f.IsFinished());
}

// Noise stays within 0.5 either way, so each axis is limited to half its strength. The envelope
// takes about 1.1 s, or some 70 frames, which leaves slack below the limit of 90. The lower limit
// on the biggest movement makes sure the shake did something.
TEST_F(ShakeWorld, PerlinTremblesWithinItsStrengthAndEnds) {
  PerlinShake::Settings s;
  s.noiseModes = {{12, 1}, {30, 0.5f}};
  PerlinShake shake(s, 1.f);
  shake.Initialize({}, QuatIdentity());
  float biggest = 0;
  int frames = 0;
  while (!shake.IsFinished() && frames < 400) {
    Frame();
    shake.Update(kDt, {}, QuatIdentity());
    ++frames;
    const Displacement d = shake.GetCurrentDisplacement();
    ASSERT_LE(std::fabs(d.eulerAngles.x), 1.f + 1e-4f);  // strength 2 × noise within ±0.5
    ASSERT_LE(std::fabs(d.eulerAngles.z), 0.4f + 1e-4f);
    EXPECT_EQ(d.position, Vec3(0));
    biggest = std::max(biggest, math::Magnitude(d.eulerAngles));
  }
  EXPECT_TRUE(shake.IsFinished());
  EXPECT_GT(biggest, 0.05f);
  EXPECT_LT(frames, 90);  // 0.1 s up, 1 s down

  // At 60 m the attenuation is exactly zero, so the displacement must be exactly zero on each
  // frame, not merely small.
  PerlinShake::Settings far = s;
  far.attenuation = Attenuator::StrengthAttenuationSettings{};
  PerlinShake distant(far, 1.f, Vec3(0, 0, 60));
  distant.Initialize({}, QuatIdentity());
  for (int i = 0; i < 20; ++i) {
    Frame();
    distant.Update(kDt, {}, QuatIdentity());
    EXPECT_EQ(distant.GetCurrentDisplacement(), Displacement::zero());
  }
}

// Kick A lasts 0.25 s and kick B a full second, so the checks see both running, then B alone, then
// none. The pivot must come back to rest once the list is empty; otherwise the last offset would
// stay in the view.
TEST_F(ShakeWorld, ShakerSumsRunningShakesAndDropsFinishedOnes) {
  GameObject* pivot = world->CreateGameObject("pivot");
  auto* shaker = pivot->AddComponent<CameraShaker>();
  shaker->strengthMultiplier = 2;
  auto kickA = std::make_shared<KickShake>(KickShake::Settings{}, Displacement({0, 0, 0}, {1, 0, 0}));
  KickShake::Settings longer;
  longer.attackTime = 0.5f;
  longer.releaseTime = 0.5f;
  longer.strength = Displacement({1, 1, 1}, {1, 1, 1});
  // B moves along y while A only rotates, so the y position compared below comes from B and shows
  // the multiplier of 2 at work.
  auto kickB = std::make_shared<KickShake>(longer, Displacement({0, 1, 0}, {0, 1, 0}));
  CameraShaker::Shake(kickA);  // the singleton: this shaker
  shaker->RegisterShake(kickB);
  EXPECT_EQ(shaker->activeShakes.size(), 2u);
  Frames(5);
  // Read after the frames have run, so it holds the same displacements the shaker used for the
  // pivot in its last update.
  const Displacement sum = kickA->GetCurrentDisplacement() + kickB->GetCurrentDisplacement();
  EXPECT_NEAR(pivot->transform()->localPosition().y, 2 * sum.position.y, 1e-5f);
  Seconds(0.5f);
  EXPECT_EQ(shaker->activeShakes.size(), 1u);  // the short kick is over
  Seconds(1.f);
  EXPECT_TRUE(shaker->activeShakes.empty());
  EXPECT_EQ(pivot->transform()->localPosition(), Vec3(0));
  EXPECT_NEAR(math::Angle(pivot->transform()->localRotation(), QuatIdentity()), 0.f, 1e-4f);
}

TEST_F(ShakeWorld, BuilderPlaysItsBuildsOnceOrLoopsWithoutRepeating) {
  GameObject* g = world->CreateGameObject("builder");
  // Activation starts the builder playing, so the builds and the loop setting are filled in first.
  g->SetActive(false);
  auto* b = g->AddComponent<CameraShakeBuilder>();
  b->loop = false;
  CameraShakeBuilder::Build kick;
  kick.algorithm = CameraShakeBuilder::Build::Algorithm::Kick;
  // The delay is 16 frames, so the kick starts and ends well inside the 64 frames watched below.
  kick.delay = 0.25f;
  CameraShakeBuilder::Build bounce;
  bounce.algorithm = CameraShakeBuilder::Build::Algorithm::Bounce;
  b->builds = {kick, bounce};
  g->SetActive(true);
  Frame();
  EXPECT_TRUE(b->IsPlaying());
  float moved = 0;
  for (int i = 0; i < 64; ++i) {
    Frame();
    moved = std::max(moved, math::Angle(g->transform()->localRotation(), QuatIdentity()));
  }
  EXPECT_GT(moved, 0.1f);  // the kick turns the view: it has a direction
  EXPECT_FALSE(b->IsPlaying());
  // IsPlaying turns false once no builds are left to start, but shakes already started may still
  // be running. Another second lets them finish before the list is checked.
  Seconds(1.f);
  EXPECT_TRUE(b->activeShakes.empty());
  EXPECT_NEAR(math::Angle(g->transform()->localRotation(), QuatIdentity()), 0.f, 1e-4f);

  // Looping at random over two builds: never the same one twice in a row.
  b->loop = true;
  b->fetchType = CameraShakeBuilder::FetchType::Random;
  for (auto& x : b->builds) x.delay = 0;
  // Starts the sequence again, since the unlooped run before has ended.
  b->Execute();
  std::vector<std::shared_ptr<vs::ICameraShake>> seen;  // held, so no address is reused
  std::string order;
  for (int i = 0; i < 200; ++i) {
    Frame();
    // A shake stays in the list for many frames. Only its first sighting adds a letter, K for a
    // kick or B for anything else, so `order` spells the sequence in which shakes started.
    for (auto& sh : b->activeShakes) {
      if (std::find(seen.begin(), seen.end(), sh) != seen.end()) continue;
      seen.push_back(sh);
      order += dynamic_cast<const KickShake*>(sh.get()) ? 'K' : 'B';
    }
  }
  // Without enough shakes the checks for repeats would pass on an almost empty string. With two
  // builds and no repeats the letters must alternate, so a "KK" or "BB" anywhere means a build was
  // picked twice running.
  EXPECT_GT(order.size(), 40u);
  EXPECT_EQ(order.find("KK"), std::string::npos) << order;
  EXPECT_EQ(order.find("BB"), std::string::npos) << order;
  EXPECT_TRUE(b->IsPlaying());
}

}  // namespace
}  // namespace player_test
