// Timelines on a manual clock: transform keys, activation ranges, sound and event cues,
// the three ways of ending, time scale 0, and targets that go away mid-play.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/timeline_player.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "tests/support/log_capture.h"

using namespace engine;

namespace {

// A long clip, so every one-shot a cue starts is still sounding when counted.
AudioClipPtr LongClip() { return AudioClip::Create("long", std::vector<float>(20000, 0.5f), 1, 1000); }

// Each test builds tracks on `asset`, starts `player` or places it with SetTime, then feeds frame
// lengths through Frames and reads the leaf, the lamp, the audio source and the counters. The
// event handlers write into the fixture's own members, so a row that needs clean counts calls
// Fresh first and adds its tracks afterwards.
class Timeline : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    // The world goes first, so its audio source is torn down while the null backend is still
    // forced.
    world.reset();
    AudioSystem::ForceNullBackend(false);
  }
  // A new world for each row of a table.
  void Fresh() {
    // Destroys the previous world before building the next. From here until they are assigned
    // again, the raw object pointers below refer to objects that are gone.
    world.reset();
    AudioSystem::ForceNullBackend(true);
    world = std::make_unique<World>();
    // The longest step in these tests is 7 seconds, so under this ceiling it reaches the player
    // whole instead of being cut short.
    world->time().maximumDeltaTime = 10.f;  // some cases jump on purpose
    leaf = world->CreateGameObject("leaf");
    lamp = world->CreateGameObject("lamp");
    GameObject* speaker = world->CreateGameObject("speaker");
    source = speaker->AddComponent<AudioSource>();
    source->playOnAwake = false;
    player = world->CreateGameObject("director")->AddComponent<TimelinePlayer>();
    asset = std::make_shared<TimelineAsset>();
    player->asset = asset;
    // These handlers capture the fixture, which outlives the world because TearDown resets the
    // world first.
    player->OnPlayed.Add([this] { ++played; });
    player->OnStopped.Add([this] { ++stopped; });
    played = stopped = 0;
    world->Tick(0);
  }
  // A cue on both kinds of cue track at each time; `fired[i]` counts the event's calls.
  void Cues(std::vector<float> times) {
    // Sound cues and markers share the same times, so the number of sounding one-shots can be
    // checked against TotalFired. Call this once per world: a second call would reset `fired`
    // while the earlier markers still count into it.
    TimelineAudioTrack& sound = asset->AddAudioTrack(source);
    TimelineEventTrack& events = asset->AddEventTrack();
    fired.assign(times.size(), 0);
    for (size_t i = 0; i < times.size(); ++i) {
      sound.AddCue(times[i], LongClip());
      // The index is captured by value, since the marker runs long after the loop has ended.
      events.AddMarker(times[i], "cue", [this, i] { ++fired[i]; });
    }
  }
  // A position track from x = 0 at 0 to x = `length` at `length`, linear.
  TimelineTransformTrack& Slide(float length) {
    TimelineTransformTrack& t = asset->AddTransformTrack(leaf->transform());
    // Replaces the track's default easing with an empty curve, which gives linear movement, so x
    // equals the elapsed time in seconds up to `length`.
    t.ease = AnimationCurve();
    t.AddKey(0, {0, 0, 0}, {0, 0, 0});
    t.AddKey(length, {length, 0, 0}, {0, 0, 0});
    return t;
  }
  void Frames(const std::vector<float>& steps) {
    for (float dt : steps) world->Tick(dt);
  }
  int TotalFired() const {
    int n = 0;
    for (int f : fired) n += f;
    return n;
  }
  float X() const { return leaf->transform()->localPosition().x; }

  std::unique_ptr<World> world;
  // The world owns these objects. The pointers are good until Fresh, TearDown or a Destroy call.
  GameObject* leaf = nullptr;
  GameObject* lamp = nullptr;
  AudioSource* source = nullptr;
  TimelinePlayer* player = nullptr;
  // Shared with the player. A test that swaps in a new asset must also assign it to
  // `player->asset`, or the player goes on with the old one.
  TimelineAssetPtr asset;
  std::vector<int> fired;
  int played = 0, stopped = 0;
};

TEST_F(Timeline, TransformKeysInterpolateWithTheirEasing) {
  struct Case {
    const char* what;
    bool eased;
    float time;
    float x;
    float yaw;
  };
  // Keys lie at 0 and 2 seconds, so time 0.5 is a fraction of 0.25: linear x is 4 * 0.25 = 1 and
  // yaw 90 * 0.25 = 22.5. The default ease follows 3t² - 2t³, which turns 0.25 into 0.15625, hence
  // x 0.625 and yaw 14.0625.
  const Case cases[] = {
      {"first key", false, 0.f, 0.f, 0.f},         {"a quarter, linear", false, 0.5f, 1.f, 22.5f},
      {"half way, linear", false, 1.f, 2.f, 45.f},  {"last key", false, 2.f, 4.f, 90.f},
      {"after the last key holds", false, 2.f, 4.f, 90.f},
      {"a quarter, eased starts slow", true, 0.5f, 0.625f, 14.0625f},
      {"half way, eased", true, 1.f, 2.f, 45.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asset = std::make_shared<TimelineAsset>();
    player->asset = asset;
    TimelineTransformTrack& t = asset->AddTransformTrack(leaf->transform());
    if (!c.eased) t.ease = AnimationCurve();
    t.AddKey(2, {4, 1, 0}, {0, 90, 0});
    t.AddKey(0, {0, 1, 0}, {0, 0, 0});  // out of order on purpose: the track sorts
    // SetTime poses the leaf at once, with neither Play nor a tick.
    player->SetTime(c.time);
    EXPECT_NEAR(X(), c.x, 1e-4f);
    EXPECT_NEAR(leaf->transform()->localPosition().y, 1.f, 1e-5f);
    EXPECT_NEAR(math::EulerAngles(leaf->transform()->localRotation()).y, c.yaw, 1e-2f);
  }
}

TEST_F(Timeline, KeysAtOneTimeJumpAndNonsenseKeysCuesAndRangesAreRefused) {
  testing_support::WarningCapture quiet;
  TimelineTransformTrack& t = asset->AddTransformTrack(leaf->transform());
  t.AddKey(0, {0, 0, 0}, {0, 0, 0});
  t.AddKey(1, {1, 0, 0}, {0, 0, 0});
  t.AddKey(1, {5, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(t.AddKey(NAN, {9, 0, 0}, {0, 0, 0}));
  EXPECT_FALSE(t.AddKey(0.5f, {INFINITY, 0, 0}, {0, 0, 0}));
  EXPECT_FALSE(t.AddKey(0.5f, {0, 0, 0}, {NAN, 0, 0}));
  EXPECT_FALSE(t.AddKey(-1, {0, 0, 0}, {0, 0, 0}));
  // Both keys at time 1 are kept. Of two keys at the same time, the one added later decides the
  // pose there, which is why x reads 5 and not 1 below.
  EXPECT_EQ(t.keys().size(), 3u);
  // Cues, markers and ranges the same way, and a marker with no code to call.
  TimelineAudioTrack& sound = asset->AddAudioTrack(source);
  EXPECT_FALSE(sound.AddCue(NAN, LongClip()));
  EXPECT_FALSE(sound.AddCue(0.5f, LongClip(), INFINITY));
  TimelineEventTrack& events = asset->AddEventTrack();
  EXPECT_FALSE(events.AddMarker(INFINITY, "late", [] {}));
  EXPECT_FALSE(events.AddMarker(0.5f, "empty", {}));
  TimelineActivationTrack& shown = asset->AddActivationTrack(lamp);
  EXPECT_FALSE(shown.AddRange(2, 1));
  EXPECT_FALSE(shown.AddRange(0, NAN));
  EXPECT_TRUE(sound.cues().empty() && events.markers().empty() && shown.ranges().empty());
  // The length comes from the last accepted key, at 1. Had the reversed range from 2 to 1 been
  // stored, it could have moved the end to 2.
  EXPECT_FLOAT_EQ(static_cast<float>(player->duration()), 1.f) << "nothing refused stretches the timeline";
  player->SetTime(1);
  EXPECT_FLOAT_EQ(X(), 5.f);
  player->SetTime(NAN);  // refused: the pose stays
  EXPECT_FLOAT_EQ(X(), 5.f);
}

TEST_F(Timeline, ActivationFollowsTheRangesAndHoldsARangeThatReachesTheEnd) {
  TimelineActivationTrack& a = asset->AddActivationTrack(lamp);
  a.AddRange(1, 2);
  a.AddRange(3, 4);
  struct Case {
    float time;
    bool active;
  };
  // A range includes its start and excludes its end, so the lamp is off at 2. Time 4 is the
  // exception: it is also the end of the timeline, and there the range stays on.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{1.5f, true}, Case{2, false}, Case{2.5f, false},
                       Case{3, true}, Case{3.9f, true}, Case{4, true}}) {
    SCOPED_TRACE(c.time);
    player->SetTime(c.time);
    EXPECT_EQ(lamp->activeSelf(), c.active);
  }
}

TEST_F(Timeline, EachCueFiresOncePerPassEvenWhenAFrameJumpsOverIt) {
  struct Case {
    const char* what;
    TimelineWrapMode wrap;
    std::vector<float> steps;
    std::vector<int> firedEach;  // for cues at 0, 0.5 and 1 (the end)
    bool playingAfter;
  };
  // In the 0.75 loop, Play fires the cue at 0 and the frames reach 0.75, 1.5 and 2.25. The first
  // passes 0.5, the second passes 1, 0 and 0.5, the third passes 1 and 0, giving 3, 2, 2. A jump
  // of 3.25 finishes the first lap and enters the last one up to 0.25. The whole laps between fire
  // nothing, giving 2, 1, 1.
  const Case cases[] = {
      {"small frames", TimelineWrapMode::None, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
       {1, 1, 1}, false},
      {"a frame on each cue's time", TimelineWrapMode::None, {0.5f, 0.5f}, {1, 1, 1}, false},
      {"one frame past the end", TimelineWrapMode::None, {7.f}, {1, 1, 1}, false},
      {"hold keeps still at the end", TimelineWrapMode::Hold, {0.4f, 3.f, 3.f, 3.f}, {1, 1, 1}, true},
      {"loop goes round", TimelineWrapMode::Loop, {0.75f, 0.75f, 0.75f}, {3, 2, 2}, true},
      {"loop jumping laps at once", TimelineWrapMode::Loop, {3.25f}, {2, 1, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Cues({0.f, 0.5f, 1.f});
    player->wrapMode = c.wrap;
    player->Play();
    Frames(c.steps);
    EXPECT_EQ(fired, c.firedEach);
    // Holds because each cue time starts one sound and calls one marker, and the clips outlast
    // even the longest row.
    EXPECT_EQ(source->activeOneShots(), TotalFired());
    EXPECT_EQ(player->isPlaying(), c.playingAfter);
    EXPECT_EQ(stopped, c.playingAfter ? 0 : 1);
  }
}

TEST_F(Timeline, TheEndByWrapMode) {
  struct Case {
    TimelineWrapMode wrap;
    float step;
    float x;
    double time;
    bool playing;
  };
  // The slide is 2 seconds long and the step 2.5. None leaves the leaf at the end pose but rewinds
  // the clock to 0, Hold stops the clock at 2, and Loop carries the extra 0.5 into the next lap.
  for (const Case c : {Case{TimelineWrapMode::None, 2.5f, 2.f, 0.0, false},
                       Case{TimelineWrapMode::Hold, 2.5f, 2.f, 2.0, true},
                       Case{TimelineWrapMode::Loop, 2.5f, 0.5f, 0.5, true}}) {
    SCOPED_TRACE(static_cast<int>(c.wrap));
    Fresh();
    Slide(2);
    player->wrapMode = c.wrap;
    player->Play();
    world->Tick(c.step);
    EXPECT_NEAR(X(), c.x, 1e-5f);
    EXPECT_NEAR(player->time(), c.time, 1e-5);
    EXPECT_EQ(player->isPlaying(), c.playing);
    EXPECT_EQ(played, 1);
  }
}

TEST_F(Timeline, ATimelineOfNoLengthEndsAtOnce) {
  for (TimelineWrapMode wrap : {TimelineWrapMode::None, TimelineWrapMode::Loop, TimelineWrapMode::Hold}) {
    SCOPED_TRACE(static_cast<int>(wrap));
    Fresh();
    TimelineTransformTrack& t = asset->AddTransformTrack(leaf->transform());
    t.AddKey(0, {3, 0, 0}, {0, 0, 0});
    Cues({0.f});
    player->wrapMode = wrap;
    player->Play();
    // No tick has run since Play, so Play itself applies the pose, fires the cue at 0 and, except
    // under Hold, ends the timeline. Loop ends too, as there is no lap to repeat.
    EXPECT_EQ(player->duration(), 0.0);
    EXPECT_FLOAT_EQ(X(), 3.f);
    EXPECT_EQ(fired, std::vector<int>{1});
    const bool holds = wrap == TimelineWrapMode::Hold;
    EXPECT_EQ(player->isPlaying(), holds);
    EXPECT_EQ(stopped, holds ? 0 : 1);
    Frames({0.1f, 0.1f, 0.1f});
    EXPECT_EQ(fired, std::vector<int>{1});
    // Wrapping the time by a length of 0 would give NaN, which would then spread into the pose.
    EXPECT_TRUE(std::isfinite(player->time()));
    EXPECT_FLOAT_EQ(X(), 3.f);
  }
}

TEST_F(Timeline, TimeScaleZeroHoldsAGameTimePlayerButNotAnUnscaledOne) {
  for (TimelineUpdateMode mode : {TimelineUpdateMode::GameTime, TimelineUpdateMode::UnscaledGameTime}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Fresh();
    Slide(2);
    Cues({0.5f});
    player->timeUpdateMode = mode;
    player->Play();
    // Four frames of 0.25 add up to 1 second of unscaled time, enough to slide to x = 1 and pass
    // the cue at 0.5. In game time they add up to nothing, yet the player still counts as playing.
    world->SetTimeScale(0);
    Frames({0.25f, 0.25f, 0.25f, 0.25f});
    const bool moves = mode == TimelineUpdateMode::UnscaledGameTime;
    EXPECT_NEAR(X(), moves ? 1.f : 0.f, 1e-5f);
    EXPECT_EQ(fired, std::vector<int>{moves ? 1 : 0});
    EXPECT_TRUE(player->isPlaying());
  }
}

TEST_F(Timeline, StopResetsPauseKeepsAndPlayingAgainFiresTheCuesAgain) {
  Slide(2);
  Cues({0.25f});
  player->Play();
  Frames({0.5f});
  EXPECT_EQ(fired, std::vector<int>{1});

  player->Pause();
  Frames({0.5f, 0.5f});
  EXPECT_NEAR(player->time(), 0.5, 1e-6);
  EXPECT_TRUE(player->isPaused());
  player->Play();  // a paused player resumes
  // Resuming continues from 0.5 and does not raise OnPlayed again.
  EXPECT_EQ(played, 1);
  Frames({0.25f});
  EXPECT_NEAR(player->time(), 0.75, 1e-6);

  player->Stop();
  player->Stop();
  // The second Stop finds the player already stopped and raises no further event.
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(player->time(), 0.0);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_NEAR(X(), 0.75f, 1e-5f);  // stopping leaves the objects where they are
  Frames({0.5f});
  EXPECT_NEAR(X(), 0.75f, 1e-5f);

  player->Play();
  Frames({0.5f});
  EXPECT_EQ(fired, std::vector<int>{2});
  EXPECT_EQ(played, 2);
}

TEST_F(Timeline, TargetsDestroyedMidPlayAreSkipped) {
  Slide(2);
  asset->AddActivationTrack(lamp).AddRange(0, 1);
  Cues({1.f, 1.5f});
  player->Play();
  Frames({0.5f});
  world->Destroy(leaf);
  world->Destroy(lamp);
  // Takes the audio source with it, so the cues at 1 and 1.5 have nothing to play on, while the
  // markers at those times must still fire.
  world->Destroy(source->gameObject());
  Frames({0.5f, 0.5f, 0.5f, 0.5f});
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(fired, (std::vector<int>{1, 1}));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(stopped, 1);
}

TEST_F(Timeline, ACallbackThatStopsOrRestartsThePlayerCutsOffTheRestOfTheFrame) {
  Cues({0.5f, 0.6f, 1.f});
  // The stop sits on its own track between two cues of other tracks, so the result depends on cues
  // running in time order across tracks: 0.5 fires, 0.55 stops, 0.6 and 1 are dropped. The sound
  // begun at 0.5 plays on after the stop.
  asset->AddEventTrack().AddMarker(0.55f, "stop", [this] { player->Stop(); });
  player->Play();
  Frames({2.f});
  EXPECT_EQ(fired, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(source->activeOneShots(), 1);
  EXPECT_EQ(stopped, 1);
  EXPECT_FALSE(player->isPlaying());

  Fresh();
  Cues({0.5f, 1.f});
  int restarts = 0;
  asset->AddEventTrack().AddMarker(0.25f, "again", [&] {
    // Play on a running player starts over from 0, raising OnPlayed but not OnStopped. Only the
    // first call restarts, otherwise the marker would send the player back on each pass and the
    // cue at 0.5 would never be reached.
    if (restarts++ == 0) player->Play();
  });
  player->Play();
  Frames({1.5f});
  EXPECT_EQ(played, 2);
  EXPECT_EQ(fired, (std::vector<int>{0, 0}));
  // The remaining 1.25 seconds of the frame are discarded, not played from the new start.
  EXPECT_EQ(player->time(), 0.0);
  EXPECT_EQ(stopped, 0);
  Frames({0.6f});
  EXPECT_EQ(restarts, 2);
  EXPECT_EQ(fired, (std::vector<int>{1, 0}));
}

}  // namespace
