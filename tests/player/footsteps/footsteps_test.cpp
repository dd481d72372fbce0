// Footsteps: which clip a surface gives, when steps fall for a moving character, and
// that jumps, landings, silence in the air and missing data behave.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "player/controller_systems/controller_enums.h"
#include "player/controller_systems/player_character_controller.h"
#include "player/footsteps/footstep_sound_system.h"
#include "tests/support/stepping.h"

namespace {

using namespace engine;
using VarnelFPSRuntime::SystemModules::FootstepController;
using VarnelFPSRuntime::SystemModules::FootstepSoundMapping;
using VarnelFPSRuntime::SystemModules::FootstepSoundStorage;
using VarnelFPSRuntime::SystemModules::FootstepSoundSystem;
using Kind = FootstepSoundSystem::SoundKind;
using State = VarnelFPSRuntime::SystemModules::ControllerSystems::ControllerState;

// A power of two, so the step is exact in binary and adding it up brings no rounding drift into
// the measured gaps.
constexpr float kDt = 1.f / 64.f;

// States are bit flags, so a combined one such as walking and crouched becomes a single integer
// that an interval row can be matched against.
int Bits(State s) { return static_cast<int>(s); }

// Stands in for a player controller on the character: the test sets what it reports.
struct FakeMover : public Component {
  Vec3 velocity{0.f};
  bool grounded = true;
  int32_t state = Bits(State::Walking);
  CallbackList<> jump, land;
  // The functions capture this component and the two list pointers point into it, so the link is
  // good only while the mover lives; owner names the component they belong to.
  FootstepController Link() {
    FootstepController c;
    c.velocity = [this] { return velocity; };
    c.grounded = [this] { return grounded; };
    c.state = [this] { return state; };
    c.jumpCallback = &jump;
    c.groundedCallback = &land;
    c.owner = Ref<Object>(this);
    return c;
  }
};

// One entry per footstep callback, stamped with world time so that the gaps between steps can be
// measured.
struct Played {
  Kind kind;
  AudioClip* clip;
  double time;
};

// Characters built here report each sound into the shared played list, while OneShots counts what
// the audio system played. Tests compare the two to catch a callback without a sound or a sound
// without a callback.
class FootstepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetConsoleEnabled(false);
    // No sound device is needed, and one-shots are still counted in the stats.
    AudioSystem::ForceNullBackend(true);
    // A fixed seed keeps random clip choices the same from run to run.
    random::InitState(77);
    world = std::make_unique<World>();
    AudioSystem::Of(*world);
    // Clips are told apart by pointer in the checks, which relies on Synth::Get giving the same
    // clip for the same name.
    concrete = Synth::Get("footstep_concrete");
    metal = Synth::Get("footstep_metal");
    wood = Synth::Get("footstep_wood");
    grass = Synth::Get("footstep_grass");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a null
    // clip.
    ASSERT_TRUE(concrete && metal && wood && grass);
    mapping = std::make_shared<FootstepSoundMapping>();
    mapping->SetTag("Concrete", Storage(concrete));
    mapping->SetTag("Metal", Storage(metal));
    mapping->SetTag("Wood", Storage(wood));
    // Grass is reachable only through a material or a terrain layer, never a tag, so a grass
    // result shows which lookup was used.
    mapping->SetMaterial(kGrassMaterial, Storage(grass));
    mapping->SetTexture(0, Storage(grass));
    mapping->SetTexture(1, Storage(metal));
    // Terrain layer 2 deliberately has no entry.
  }
  void TearDown() override {
    // The world goes first, while the console is still quiet, so anything logged during its
    // teardown stays off the output.
    world.reset();
    log::SetConsoleEnabled(true);
  }

  // The same clip serves steps, jumps and landings, so the clip tells the surface and only the
  // reported kind tells the event.
  static std::shared_ptr<FootstepSoundStorage> Storage(AudioClip* c) {
    return std::make_shared<FootstepSoundStorage>(FootstepSoundStorage::Clips{c}, FootstepSoundStorage::Clips{c},
                                                  FootstepSoundStorage::Clips{c});
  }

  GameObject* Box(Vec3 centre, Vec3 size, const char* tag = nullptr) {
    GameObject* g = world->CreateGameObject("box");
    g->transform()->SetPosition(centre);
    g->AddComponent<BoxCollider>(size);
    if (tag) g->SetTag(tag);
    return g;
  }
  // 10 x 10 m flat terrain at the origin, 2 x 2 texture cells: layers 0 1 / 2 1.
  TerrainCollider* Terrain() {
    GameObject* g = world->CreateGameObject("terrain");
    g->SetTag("Terrain");
    auto* t = g->AddComponent<TerrainCollider>(2, 2, std::vector<float>{0, 0, 0, 0}, Vec2(10, 10));
    // Cells run along x first, then z, each 5 m wide. The point x = 2, z = 7 is column 0 of row 1,
    // entry 2 of the list, and so layer 2.
    t->SetTextureMap(2, 2, {0, 1, 2, 1});
    return t;
  }

  FootstepSoundSystem* Character(Vec3 pos, FootstepSoundSystem::ProcessingType mode,
                                 FakeMover** mover = nullptr) {
    GameObject* g = world->CreateGameObject("walker");
    g->SetLayer(8);
    g->transform()->SetPosition(pos);
    g->AddComponent<AudioSource>()->playOnAwake = false;
    auto* fs = g->AddComponent<FootstepSoundSystem>();
    fs->processingType = mode;
    fs->mapping = mapping;
    // Takes clips in order rather than at random, so the choice is repeatable.
    fs->fetchType = FootstepSoundSystem::FetchType::Sequential;
    // Each row is a rate, a window of squared horizontal speed and optionally a state; the first
    // row that fits wins. The crouched row must come first, since a crouched walk at squared speed
    // 3 fits the 0 to 4 row as well. A squared speed of exactly 4 goes to the 0.5 s row.
    fs->intervals = {{0.8f, {0, 100}, Bits(State::Crouched)}, {0.5f, {0, 4}}, {0.3f, {4, 100}}};
    if (mover) {
      *mover = g->AddComponent<FakeMover>();
      // Without a mover argument the character is left with no controller linked by the test.
      fs->SetController((*mover)->Link());
    }
    fs->OnFootstepCallback.Add([this](Kind k, AudioClip* c) { played.push_back({k, c, Time::time()}); });
    return fs;
  }

  void Run(float seconds) { testing_support::TickSeconds(*world, seconds, kDt); }
  uint64_t OneShots() { return AudioSystem::Of(*world).stats().oneShotsPlayed; }
  std::vector<Played> Steps() const {
    std::vector<Played> out;
    for (const auto& p : played)
      if (p.kind == Kind::Step) out.push_back(p);
    return out;
  }

  // One constant is both the key in the mapping and the material set on colliders, so the two
  // agree in every field.
  static inline const PhysicMaterial kGrassMaterial{0.2f, 0.25f, 0.f};
  std::unique_ptr<World> world;
  std::shared_ptr<FootstepSoundMapping> mapping;
  AudioClip *concrete = nullptr, *metal = nullptr, *wood = nullptr, *grass = nullptr;
  std::vector<Played> played;
};

// ------------------------------------------------------------------ surfaces
TEST_F(FootstepsTest, SurfaceTableChoosesTheMappedClip) {
  Terrain();  // x, z in [0, 10]
  Box({-20, -0.5f, 0}, {4, 1, 4}, "Metal");
  Box({-30, -0.5f, 0}, {4, 1, 4}, "Wood");
  Box({-40, -0.5f, 0}, {4, 1, 4})->GetComponent<BoxCollider>()->SetMaterial(kGrassMaterial);
  Box({-50, -0.5f, 0}, {4, 1, 4});  // untagged, default material: unmapped
  // Tag beats material: a metal walkway that happens to share the grass material.
  GameObject* both = Box({-60, -0.5f, 0}, {4, 1, 4}, "Metal");
  both->GetComponent<BoxCollider>()->SetMaterial(kGrassMaterial);
  // A trigger volume over concrete is not the floor.
  Box({-70, -0.5f, 0}, {4, 1, 4}, "Concrete");
  // Spans y from -0.25 to 0.25, covering the concrete's top at 0. A probe that counted triggers
  // would find metal here.
  Box({-70, 0.f, 0}, {4, 0.5f, 4}, "Metal")->GetComponent<BoxCollider>()->SetIsTrigger(true);
  // Outside the culling mask.
  Box({-80, -0.5f, 0}, {4, 1, 4}, "Wood")->SetLayer(9);
  // Terrain whose collider material is mapped, over an unmapped texture: stays silent.
  TerrainCollider* t2 = Terrain();
  // Now covers x from 100 to 110, so the point at x = 102, z = 7 falls on its layer 2, which has
  // no clip. The material below is mapped, which shows that terrain does not fall back to it.
  t2->transform()->SetPosition({100, 0, 0});
  t2->SetMaterial(kGrassMaterial);

  // Parked far from every surface because the lookup takes its position as an argument, and in a
  // mode where no steps fall by themselves.
  FootstepSoundSystem* fs = Character({500, 0, 0}, FootstepSoundSystem::ProcessingType::AnimationEvent);
  struct Case {
    const char* what;
    Vec3 at;
    AudioClip* expect;
  };
  // Boxes have their top at y = 0, so the points lie right on the surface. The last row is the
  // same metal box from half a metre up, which must be out of the probe's reach.
  const Case cases[] = {
      {"terrain layer 0", {2, 0, 2}, grass},
      {"terrain layer 1", {7, 0, 2}, metal},
      {"terrain layer 2 unmapped", {2, 0, 7}, nullptr},
      {"terrain last cell by the far corner", {9.999f, 0, 9.999f}, metal},
      {"terrain over a mapped material", {102, 0, 7}, nullptr},
      {"metal tag", {-20, 0, 0}, metal},
      {"wood tag", {-30, 0, 0}, wood},
      {"material", {-40, 0, 0}, grass},
      {"unmapped box", {-50, 0, 0}, nullptr},
      {"tag before material", {-60, 0, 0}, metal},
      {"trigger ignored", {-70, 0, 0}, concrete},
      {"layer not culled", {-80, 0, 0}, nullptr},
      {"nothing below", {0, 0, -30}, nullptr},
      {"too far above the floor", {-20, 0.5f, 0}, nullptr},
  };
  for (const Case& c : cases) {
    FootstepSoundStorage* s = fs->TryGetSoundsRelativeSurface(c.at);
    // No storage and a storage without a clip both end as null here, the expected value for the
    // silent rows.
    AudioClip* got = s ? fs->TryGetStepClip(s) : nullptr;
    EXPECT_EQ(got, c.expect) << c.what;
  }
  // A NaN position must give no surface instead of a chance hit.
  EXPECT_EQ(fs->TryGetSoundsRelativeSurface({NAN, 0, 0}), nullptr);
}

TEST_F(FootstepsTest, DefaultMappingUsesTheFourSynthSounds) {
  auto m = FootstepSoundMapping::MakeDefault();
  // The order matters twice: each entry is looked up by its tag and, through the running layer
  // counter, as terrain layers 0 to 3.
  const std::pair<const char*, AudioClip*> tags[] = {{"Concrete", concrete}, {"Metal", metal}, {"Wood", wood}, {"Grass", grass}};
  int layer = 0;
  for (const auto& [tag, clip] : tags) {
    ASSERT_TRUE(m->ContainsTag(tag)) << tag;
    EXPECT_EQ(m->GetTag(tag)->GetNextStepClip(), clip) << tag;
    EXPECT_EQ(m->GetTexture(layer++)->GetRandomLandClip(), clip) << tag;
  }
  // The first layer past the four defaults has no entry.
  EXPECT_FALSE(m->ContainsTexture(4));
}

// ------------------------------------------------------------------ clip choice
TEST(FootstepStorage, SequentialStartsAtTheSecondClipAndWraps) {
  AudioClip* a = Synth::Get("footstep_concrete");
  AudioClip* b = Synth::Get("footstep_metal");
  AudioClip* c = Synth::Get("footstep_wood");
  // The lists are steps, jumps and landings in that order; the jump list is left empty on purpose.
  FootstepSoundStorage s({a, b, c}, {}, {a});
  // The index moves on before the clip is read. From 0 it goes to 1 and gives b, then c, then
  // wraps to a.
  const AudioClip* expect[] = {b, c, a, b, c};
  for (const AudioClip* e : expect) EXPECT_EQ(s.GetNextStepClip(), e);
  EXPECT_EQ(s.GetNextJumpClip(), nullptr);
  EXPECT_EQ(s.GetRandomJumpClip(), nullptr);
  EXPECT_EQ(s.GetNextLandClip(), a);
  // Past the end of a three-clip list, the index must lead back to the first clip rather than read
  // outside the list.
  s.stepIndex = 99;  // a stale index from a longer list
  EXPECT_EQ(s.GetNextStepClip(), a);
}

TEST(FootstepStorage, RandomNeverRepeatsTheLastClip) {
  random::InitState(5);
  AudioClip* a = Synth::Get("footstep_concrete");
  AudioClip* b = Synth::Get("footstep_metal");
  AudioClip* c = Synth::Get("footstep_wood");
  // With two clips, never repeating means strict alternation, so a single repeat in fifty draws
  // fails.
  FootstepSoundStorage two({a, b}, {}, {});
  AudioClip* last = two.GetRandomStepClip();
  for (int i = 0; i < 50; ++i) {
    AudioClip* now = two.GetRandomStepClip();
    ASSERT_NE(now, last);
    last = now;
  }
  FootstepSoundStorage three({a, b, c}, {}, {});
  int seen[3] = {};
  // Null matches no clip, so the first draw passes the check.
  last = nullptr;
  for (int i = 0; i < 300; ++i) {
    AudioClip* now = three.GetRandomStepClip();
    ASSERT_NE(now, last);
    seen[now == a ? 0 : now == b ? 1 : 2]++;
    last = now;
  }
  // An even spread gives about 100 each in 300 draws; 60 leaves room for chance but catches a clip
  // that is hardly ever chosen.
  for (int n : seen) EXPECT_GT(n, 60);
  // With one clip the rule against repeats has to give way, or the second draw would have nothing
  // to return.
  FootstepSoundStorage one({c}, {}, {});
  EXPECT_EQ(one.GetRandomStepClip(), c);
  EXPECT_EQ(one.GetRandomStepClip(), c);
}

// ------------------------------------------------------------------ intervals
TEST_F(FootstepsTest, IntervalTableByStateAndSpeed) {
  // The velocity is only reported and the character stays where it is, so the floor under it is
  // the same for all cases.
  Box({0, -0.5f, 0}, {200, 1, 200}, "Concrete");
  struct Case {
    const char* what;
    int32_t state;
    Vec3 velocity;
    float rate;  // 0: the first step only, then none
  };
  // Speeds are squared and only horizontal: 6 and 6 give 72, the fall of 3 left out. A speed of 11
  // gives 121, above the last window's 100, so after the first step no rate applies.
  const Case cases[] = {
      {"walk, speed^2 3", Bits(State::Walking), {0, 0, std::sqrt(3.f)}, 0.5f},
      {"window edge 4 belongs to the first", Bits(State::Walking), {0, 0, 2}, 0.5f},
      {"run, speed^2 9", Bits(State::Running), {3, 0, 0}, 0.3f},
      {"sprint, speed^2 72 with a fall", Bits(State::Sprinting), {6, -3, 6}, 0.3f},
      {"crouched walk, speed^2 3", Bits(State::Walking | State::Crouched), {0, 0, std::sqrt(3.f)}, 0.8f},
      {"above every window", Bits(State::Sprinting), {11, 0, 0}, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    played.clear();
    FakeMover* mover = nullptr;
    FootstepSoundSystem* fs = Character({0, 0, 0}, FootstepSoundSystem::ProcessingType::Interval, &mover);
    mover->state = c.state;
    mover->velocity = c.velocity;
    Run(3.f);
    auto steps = Steps();
    ASSERT_GE(steps.size(), 1u);
    EXPECT_EQ(steps[0].clip, concrete);
    EXPECT_FLOAT_EQ(fs->GetCurrentRate(), c.rate);
    if (c.rate == 0.f) {
      EXPECT_EQ(steps.size(), 1u);
    } else {
      // A lower bound with one step of slack: for the 0.8 s rate, 3 / 0.8 is 3.75, cut to 3, less
      // 1 is 2.
      EXPECT_GE(steps.size(), static_cast<size_t>(3.f / c.rate) - 1);
      // A step falls on the first tick at or after its rate. 0.3 s is 19.2 ticks, so only a gap of
      // 20 ticks, 0.3125 s, lies between the two bounds.
      for (size_t i = 1; i < steps.size(); ++i) {
        const float gap = steps[i].time - steps[i - 1].time;
        EXPECT_GE(gap, c.rate - 1e-4f);
        EXPECT_LE(gap, c.rate + kDt + 1e-4f);
      }
    }
    // The old walker has to be gone before the next case, or its steps would land in the same
    // list; the tick lets the destruction take effect.
    Destroy(fs->gameObject());
    world->Tick(kDt);
  }
}

TEST_F(FootstepsTest, StandingStillOrInTheAirMakesNoSteps) {
  Box({0, -0.5f, 0}, {200, 1, 200}, "Concrete");
  FakeMover* mover = nullptr;
  Character({0, 0, 0}, FootstepSoundSystem::ProcessingType::Interval, &mover);
  // The one-shot count is compared against this starting value, so a sound that skipped the
  // callback would show too.
  const uint64_t before = OneShots();
  mover->velocity = {0, 0, 0};
  Run(5.f);
  mover->velocity = {0, -4, 0};  // falling straight down, no horizontal speed
  Run(2.f);
  mover->velocity = {3, 0, 0};
  mover->grounded = false;  // airborne over the floor
  Run(2.f);
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(OneShots(), before);

  // Landing: its own sound, and the first step comes one interval later rather than
  // on top of it.
  mover->grounded = true;
  mover->land.Invoke();
  // No tick has run since the landing, so the sound comes from within the callback itself.
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].kind, Kind::Land);
  EXPECT_EQ(played[0].clip, concrete);
  // 0.2 s is short of the 0.3 s interval, and the next run brings the total to 0.4 s, past one
  // interval but not two, so exactly one step is due.
  Run(0.2f);  // speed^2 9: 0.3 s steps
  EXPECT_TRUE(Steps().empty());
  Run(0.2f);
  EXPECT_EQ(Steps().size(), 1u);
  EXPECT_EQ(OneShots(), before + played.size());
}

TEST_F(FootstepsTest, JumpAndLandSoundsFollowTheSurface) {
  Box({0, -0.5f, 0}, {4, 1, 4}, "Metal");
  Box({10, -0.5f, 0}, {4, 1, 4}, "Wood");
  FakeMover* mover = nullptr;
  FootstepSoundSystem* fs = Character({0, 0, 0}, FootstepSoundSystem::ProcessingType::AnimationEvent, &mover);
  // One tick before the lists are invoked, so the footsteps component has had an update; in this
  // mode it adds no step of its own.
  world->Tick(kDt);
  mover->jump.Invoke();
  // Moved with no tick in between: the surface must be looked up when the callback fires, not
  // remembered from the last update.
  fs->transform()->SetPosition({10, 0, 0});
  mover->land.Invoke();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].kind, Kind::Jump);
  EXPECT_EQ(played[0].clip, metal);
  EXPECT_EQ(played[1].kind, Kind::Land);
  EXPECT_EQ(played[1].clip, wood);
  // Once destroyed the footsteps leave the mover's lists.
  Destroy(fs);
  world->Tick(kDt);
  // Only the footsteps component was destroyed. The mover lives on, so its lists can still be
  // read, and an entry left in them would call into a dead object.
  EXPECT_TRUE(mover->jump.Empty());
  EXPECT_TRUE(mover->land.Empty());
}

TEST_F(FootstepsTest, PausedTimeDisabledComponentAndBadIntervalsStaySafe) {
  Box({0, -0.5f, 0}, {200, 1, 200}, "Concrete");
  FakeMover* mover = nullptr;
  FootstepSoundSystem* fs = Character({0, 0, 0}, FootstepSoundSystem::ProcessingType::Interval, &mover);
  mover->velocity = {1, 0, 1};
  // A zero, a negative and a NaN rate never match; the last window does.
  fs->intervals = {{0.f, {0, 100}}, {-1.f, {0, 100}}, {NAN, {0, 100}}, {0.4f, {0, 100}}};
  // The first step falls at once, and 0.1 s is too short for a second at the 0.4 s rate.
  Run(0.1f);
  ASSERT_EQ(Steps().size(), 1u);
  EXPECT_FLOAT_EQ(fs->GetCurrentRate(), 0.4f);

  world->SetTimeScale(0.f);
  // With the time scale at zero these three seconds add nothing to world time, so no steps may
  // fall and none may be owed afterwards.
  Run(3.f);
  EXPECT_EQ(Steps().size(), 1u);
  world->SetTimeScale(1.f);
  // Together with the 0.1 s before the pause this makes 0.6 s of running time, past 0.4 but short
  // of 0.8, so just one more step.
  Run(0.5f);
  EXPECT_EQ(Steps().size(), 2u);

  fs->SetEnabled(false);
  Run(2.f);
  EXPECT_EQ(Steps().size(), 2u);
  fs->SetEnabled(true);  // restarts: the next movement pass steps at once
  Run(0.1f);
  EXPECT_EQ(Steps().size(), 3u);

  mover->velocity = {NAN, 0, 0};
  // At 0.4 s a step, a second would bring at least two if a NaN speed matched the window.
  Run(1.f);
  EXPECT_EQ(Steps().size(), 3u);
}

// ------------------------------------------------------------------ missing data
TEST_F(FootstepsTest, MissingMappingOrClipSkipsWithOneLogLine) {
  // Replaces the fixture's metal entry, so the surface is found but has nothing to play, a
  // different reason from having no entry at all.
  mapping->SetTag("Metal", std::make_shared<FootstepSoundStorage>());  // no clips
  Box({0, -0.5f, 0}, {4, 1, 4}, "Metal");
  Box({10, -0.5f, 0}, {4, 1, 4});  // unmapped
  std::vector<std::string> lines;
  // Keeps only the footsteps lines, so other logging cannot upset the count. The text is copied,
  // since a view need not outlive the call.
  const uint64_t token = log::AddListener([&](LogLevel, std::string_view m) {
    if (m.find("[Footsteps]") != std::string_view::npos) lines.emplace_back(m);
  });
  struct Case {
    const char* name;
    Vec3 at;
    const char* why;
  };
  const Case cases[] = {{"empty-storage walker", {0, 0, 0}, "no clip"},
                        {"unmapped walker", {10, 0, 0}, "no mapped surface"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    FakeMover* mover = nullptr;
    FootstepSoundSystem* fs = Character(c.at, FootstepSoundSystem::ProcessingType::Interval, &mover);
    // Squared speed 9 means a step every 0.3 s, so about ten attempts fail during the run and
    // still share one line.
    mover->velocity = {3, 0, 0};
    fs->gameObject()->SetName(c.name);
    const uint64_t before = OneShots();
    Run(3.f);
    // Fails for the same missing data but as a different kind of sound, which gives the second
    // line.
    mover->land.Invoke();
    fs->PlayFootstepSound(1.f);  // wrong mode: ignored
    EXPECT_EQ(OneShots(), before);
    EXPECT_TRUE(played.empty());
    // One line for the steps, one for the landing; never one per step.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    Destroy(fs->gameObject());
    world->Tick(kDt);
  }
  // The listener holds a reference to the local lines vector, so it has to be removed before the
  // function returns.
  log::RemoveListener(token);

  // No mapping at all, no audio source, no mover: nothing plays, nothing breaks.
  GameObject* g = world->CreateGameObject("bare");
  auto* bare = g->AddComponent<FootstepSoundSystem>();
  bare->processingType = FootstepSoundSystem::ProcessingType::Interval;
  Run(1.f);
  // The mode is Interval and nothing is mapped, so the call has to return without touching the
  // absent source or mapping.
  bare->PlayFootstepSound(1.f);
  EXPECT_FALSE(bare->HasController());
  EXPECT_EQ(bare->TryGetSoundsRelativeSurface({0, 0, 0}), nullptr);
}

// ------------------------------------------------------------------ other triggers
TEST_F(FootstepsTest, AnimationEventsNeedAClipWeightAboveHalf) {
  Box({0, -0.5f, 0}, {4, 1, 4}, "Wood");
  FakeMover* mover = nullptr;
  FootstepSoundSystem* fs = Character({0, 0, 0}, FootstepSoundSystem::ProcessingType::AnimationEvent, &mover);
  world->Tick(kDt);
  // The limit is strict, so exactly 0.5 stays silent, and NaN is silent too because it compares as
  // greater than nothing.
  const std::pair<float, bool> weights[] = {{0.4f, false}, {0.5f, false}, {NAN, false}, {0.51f, true}, {1.f, true}};
  size_t expected = 0;
  for (const auto& [w, plays] : weights) {
    fs->PlayFootstepSound(w);
    expected += plays ? 1 : 0;
    EXPECT_EQ(played.size(), expected) << "weight " << w;
  }
  // Even a full weight makes no sound while the mover reports that it is off the ground.
  mover->grounded = false;
  fs->PlayFootstepSound(1.f);
  EXPECT_EQ(played.size(), expected);
}

TEST_F(FootstepsTest, ProceduralFeetSoundOncePerTouchDown) {
  Box({0, -0.5f, 0}, {4, 1, 4}, "Metal");
  // No mover is passed, so these steps come from the feet alone.
  FootstepSoundSystem* fs = Character({0, 0, 0}, FootstepSoundSystem::ProcessingType::Procedural);
  GameObject* left = CreateGameObject("left", fs->transform());
  GameObject* right = CreateGameObject("right", fs->transform());
  // 0.02 m above the floor counts as planted, while the right foot at 0.5 m is lifted.
  left->transform()->SetLocalPosition({-0.2f, 0.02f, 0});
  right->transform()->SetLocalPosition({0.2f, 0.5f, 0});
  fs->leftFoot = left->transform();
  fs->rightFoot = right->transform();
  Run(0.5f);
  EXPECT_EQ(Steps().size(), 1u);  // the planted left foot, once
  // The feet change places: the right one touching down makes the second step, and lifting the
  // left one readies it to sound again when it comes down for the third.
  right->transform()->SetLocalPosition({0.2f, 0.05f, 0});
  left->transform()->SetLocalPosition({-0.2f, 0.5f, 0});
  Run(0.5f);
  left->transform()->SetLocalPosition({-0.2f, 0.f, 0});
  Run(0.5f);
  EXPECT_EQ(Steps().size(), 3u);
  for (const auto& s : Steps()) EXPECT_EQ(s.clip, metal);
  // A foot that no longer exists must be skipped, neither sounding nor being read.
  Destroy(left);
  Run(0.1f);
  EXPECT_EQ(Steps().size(), 3u);
}

// The real layered player controller is found on its own and its jump and landing
// reach the footsteps.
TEST_F(FootstepsTest, RealControllerJumpAndLanding) {
  using VarnelFPSRuntime::SystemModules::ControllerSystems::PlayerCharacterController;
  Physics::SetGravity({0, -9.81f, 0});
  Box({0, -0.5f, 0}, {40, 1, 40}, "Concrete");
  GameObject* g = world->CreateGameObject("player");
  g->SetActive(false);
  g->SetLayer(8);
  g->transform()->SetPosition({0, 0.05f, 0});
  auto* body = g->AddComponent<CharacterController>();
  body->SetHeight(1.8f);
  body->SetRadius(0.35f);
  auto* pc = g->AddComponent<PlayerCharacterController>();
  pc->readTouchControls = false;
  g->AddComponent<AudioSource>()->playOnAwake = false;
  auto* fs = g->AddComponent<FootstepSoundSystem>();
  // No controller is linked by hand here; the component has to find the one on its own object.
  fs->mapping = mapping;
  fs->OnFootstepCallback.Add([this](Kind k, AudioClip* c) { played.push_back({k, c, Time::time()}); });
  g->SetActive(true);
  // Starts 0.05 m above the floor and gets at most 64 ticks, one second, to settle, so a body that
  // never lands fails the check below instead of looping forever.
  for (int i = 0; i < 64 && !pc->IsGrounded(); ++i) world->Tick(kDt);
  ASSERT_TRUE(pc->IsGrounded());
  ASSERT_TRUE(fs->HasController());
  // Its own callbacks reach the footsteps (how the body jumps is the controller's
  // business and tested there).
  played.clear();
  // The callbacks are invoked directly after the list was cleared, so exactly these two sounds are
  // expected, whatever was heard while settling.
  pc->OnJumpCallback.Invoke();
  pc->OnGroundedCallback.Invoke();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].kind, Kind::Jump);
  EXPECT_EQ(played[1].kind, Kind::Land);
  EXPECT_EQ(played[1].clip, concrete);
  // The controller going first leaves the footsteps with no dangling lists.
  Destroy(pc);
  world->Tick(kDt);
  EXPECT_FALSE(fs->HasController());
  // A further tick after the controller is gone, to run an update with nothing left to follow.
  world->Tick(kDt);
}

}  // namespace
