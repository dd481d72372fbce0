// Sources, one-shots, the listener and temporary sources on the silent backend,
// stepped with a manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/scene/game_object.h"
#include "tests/engine/audio/audio_test_support.h"

using namespace engine;
using audio_test::AudioWorld;
using audio_test::Flat;
using audio_test::LogCount;

namespace {

using SourceStates = AudioWorld;

TEST_F(SourceStates, NothingToSetUpForTheSilentBackend) {
  // Source() turns playOnAwake off, so nothing sounds until a test calls Play.
  AudioSource* s = Source(Flat(1));
  EXPECT_EQ(System().backend(), AudioSystem::Backend::Null);
  EXPECT_EQ(System().deviceName(), "null");
  s->Play();
  EXPECT_TRUE(s->isPlaying());
}

// A plain TEST, since the AudioWorld fixture would force the silent backend itself. With that
// switch off, the variable alone decides.
TEST(SilentBackend, EnvironmentVariableForcesItWithoutTouchingOpenAL) {
  AudioSystem::ForceNullBackend(false);
  setenv("OUTPOST_AUDIO", "null", 1);
  {
    World w;
    EXPECT_EQ(AudioSystem::Of(w).backend(), AudioSystem::Backend::Null);
  }
  // The environment belongs to the whole process, so a leftover value would reach later tests.
  unsetenv("OUTPOST_AUDIO");
}

TEST_F(SourceStates, PlayPauseUnpauseStopAndTheEndOfTheClip) {
  AudioSource* s = Source(Flat(1));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);

  s->Play();
  EXPECT_TRUE(s->isPlaying());
  Run(0.5f);
  EXPECT_FLOAT_EQ(s->time(), 0.5f);

  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // Longer than the clip itself, so a play-head that crept on while paused would show.
  Run(2);
  EXPECT_FLOAT_EQ(s->time(), 0.5f);

  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  Run(0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.75f);
  // Reaches 0.875 s, one step short of the end.
  Run(0.125f);
  EXPECT_TRUE(s->isPlaying());
  Run(0.125f);  // one second of play in all
  EXPECT_FALSE(s->isPlaying());
  // Running out rewinds the play-head, so the next Play starts from the beginning.
  EXPECT_EQ(s->time(), 0);
  EXPECT_EQ(System().stats().voices, 0);

  // Play while playing starts over; Stop ends it at once.
  s->Play();
  Run(0.5f);
  s->Play();
  EXPECT_EQ(s->time(), 0);
  Run(0.25f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);

  // Time set while stopped is where the next Play starts.
  s->SetTime(0.75f);
  s->Play();
  EXPECT_FLOAT_EQ(s->time(), 0.75f);
  // Only the last quarter of the clip was left to play.
  Run(0.25f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SourceStates, LoopingWrapsUntilStopped) {
  AudioSource* s = Source(Flat(1));
  s->loop = true;
  s->Play();
  // Two whole passes of the 1 s clip and half of a third, so the play-head reads 0.5.
  Run(2.5f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.5f);
  s->loop = false;  // the current pass is the last
  // From 0.5 to 0.875, still inside the last pass; the next step reaches 1 and ends it.
  Run(0.375f);
  EXPECT_TRUE(s->isPlaying());
  Run(0.125f);
  EXPECT_FALSE(s->isPlaying());
}

// Audio runs on real time: the game's time scale changes nothing, pitch does.
TEST_F(SourceStates, ClipEndsAfterItsLengthOfUnscaledTimeOverPitch) {
  struct Case {
    float timeScale, pitch, seconds;
  };
  // The expected time is clip length over pitch: 1 / 2 = 0.5 s and 1 / 0.5 = 2 s. A time scale of
  // 0 must not hold the sound back.
  const Case cases[] = {{1, 1, 1}, {0, 1, 1}, {0.25f, 1, 1}, {4, 1, 1}, {1, 2, 0.5f}, {0, 0.5f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", pitch " << c.pitch);
    world->SetTimeScale(c.timeScale);
    AudioSource* s = Source(Flat(1));
    s->SetPitch(c.pitch);
    s->Play();
    // Stops one step short, so the pair of checks pins the end to a single 1/8 s step.
    Run(c.seconds - 0.125f);
    EXPECT_TRUE(s->isPlaying());
    Run(0.125f);
    EXPECT_FALSE(s->isPlaying());
    Destroy(s->gameObject());
    // A tick of no length lets the destruction go through before the next case without moving the
    // clock.
    world->Tick(0);
  }
}

// A sound started during a frame has not played any of that frame's delta yet.
struct PlaysInUpdate : Component {
  AudioSource* source = nullptr;
  // Without this flag every Update would restart the clip and its time would stay at 0.
  bool done = false;
  void Update() override {
    if (!done) source->Play();
    done = true;
  }
};

TEST_F(SourceStates, PlayDuringAFrameStartsCountingFromTheNext) {
  AudioSource* s = Source(Flat(1));
  s->gameObject()->AddComponent<PlaysInUpdate>()->source = s;
  // Play happens inside this tick, so its 0.25 s must not count; the second tick is the first that
  // does.
  world->Tick(0.25f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  world->Tick(0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.25f);
}

TEST_F(SourceStates, PlayOnAwakeDisableAndDestroy) {
  auto clip = Flat(1);
  auto* go = world->CreateGameObject("speaker");
  // Switched off before the source is added, so the clip is already set when playOnAwake takes
  // effect.
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->SetClip(clip);
  EXPECT_FALSE(s->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());  // playOnAwake

  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  {
    LogCount logs;
    s->Play();  // refused: disabled
    // The repeat is refused as well but adds no second log line.
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(logs.count(), 1u);
  }
  // Enabling counts as waking: playOnAwake starts the clip again without a call to Play.
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());
  s->PlayOneShot(clip);
  // The clip and the one-shot each take a voice.
  EXPECT_EQ(System().stats().voices, 2);

  Destroy(go);
  world->Tick(0.125f);
  EXPECT_EQ(System().stats().voices, 0);
  Run(2);  // nothing left pointing at the dead source
}

TEST_F(SourceStates, ChangingTheClipStopsIt) {
  AudioSource* s = Source(Flat(1));
  s->Play();
  s->PlayOneShot(Flat(1));
  s->SetClip(Flat(2));
  // isPlaying is also true for a sounding one-shot, so it is only checked after Stop has ended
  // that too.
  EXPECT_EQ(s->activeOneShots(), 1);  // one-shots carry on
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->clip()->length(), 2);
}

TEST_F(SourceStates, NaNSettingsAreRefused) {
  AudioSource* s = Source(Flat(1));
  LogCount logs;
  s->SetVolume(NAN);
  s->SetPitch(NAN);
  s->SetSpatialBlend(NAN);
  s->SetTime(NAN);
  s->PlayOneShot(Flat(1), NAN);
  // The refused values leave the defaults in place, and each of the five calls logs once.
  EXPECT_EQ(s->volume(), 1);
  EXPECT_EQ(s->pitch(), 1);
  EXPECT_EQ(s->spatialBlend(), 0);
  EXPECT_EQ(s->activeOneShots(), 0);
  EXPECT_EQ(logs.count(), 5u);
  // A negative pitch is adjusted rather than refused, so it comes after the log count.
  s->SetPitch(-2);  // no reverse play: clamped to the slowest
  EXPECT_GT(s->pitch(), 0);
}

using OneShots = AudioWorld;

TEST_F(OneShots, OverlapCountAndEndOnTheirOwn) {
  AudioSource* s = Source(Flat(1));
  auto shot = Flat(0.5f, "shot");
  s->PlayOneShot(shot);
  s->PlayOneShot(shot, 0.5f);
  s->PlayOneShot(shot);
  EXPECT_EQ(s->activeOneShots(), 3);
  EXPECT_TRUE(s->isPlaying());  // one-shots count as playing
  EXPECT_EQ(s->time(), 0);      // but are not the clip
  Run(0.25f);
  s->Play();  // the clip does not cut the one-shots
  s->PlayOneShot(shot);
  EXPECT_EQ(s->activeOneShots(), 4);
  // At 0.5 s the first three shots end together. The fourth started at 0.25 s and has 0.25 s left.
  Run(0.25f);
  EXPECT_EQ(s->activeOneShots(), 1);
  EXPECT_TRUE(s->isPlaying());

  s->Pause();  // holds one-shots too
  EXPECT_FALSE(s->isPlaying());
  // Twice the shot's whole length, so it survives only if Pause really holds it.
  Run(1);
  EXPECT_EQ(s->activeOneShots(), 1);
  s->UnPause();
  Run(0.25f);
  EXPECT_EQ(s->activeOneShots(), 0);
  EXPECT_TRUE(s->isPlaying());  // the clip, 0.5 s in

  s->PlayOneShot(shot);
  s->Stop();  // stops everything
  EXPECT_EQ(s->activeOneShots(), 0);
  EXPECT_FALSE(s->isPlaying());
  // Three shots, one more beside the clip and one cut by Stop. Ending early through Stop does not
  // count as dropped.
  EXPECT_EQ(System().stats().oneShotsPlayed, 5u);
  EXPECT_EQ(System().stats().oneShotsDropped, 0u);
}

TEST_F(OneShots, VoiceLimitCutsTheLeastImportantFirst) {
  auto clip = Flat(1);
  AudioSource* music = Source(clip);
  // Lower numbers matter more: music at 0 comes first, the gun keeps the default in between, and
  // ambience at 200 gives way to both.
  music->SetPriority(0);
  AudioSource* gun = Source(clip);
  AudioSource* ambience = Source(clip);
  ambience->SetPriority(200);
  System().SetMaxVoices(2);

  music->Play();
  gun->PlayOneShot(clip);
  // Gives the first shot some age, so there is an older one to pick.
  Run(0.125f);
  gun->PlayOneShot(clip);  // equal priority: the older one-shot gives way
  EXPECT_EQ(gun->activeOneShots(), 1);
  EXPECT_EQ(System().stats().oneShotsDropped, 1u);
  ambience->PlayOneShot(clip);  // less important than all that sounds: refused
  EXPECT_EQ(ambience->activeOneShots(), 0);
  EXPECT_EQ(System().stats().oneShotsDropped, 2u);
  EXPECT_TRUE(music->isPlaying());

  ambience->Play();  // a clip is kept going unheard rather than refused
  EXPECT_TRUE(ambience->isPlaying());
  AudioStats st = System().stats();
  // Music, the gun's second shot and the ambience are all alive, but only two are mixed under the
  // limit.
  EXPECT_EQ(st.voices, 3);
  EXPECT_EQ(st.mixedVoices, 2);

  // Brings the music to 0.125 + 0.875 = 1 s, its end. The gun's second shot and the ambience both
  // started at 0.125 s, so they have a step left and share the two channels.
  Run(0.875f);  // the music ends first and hands its channel to the ambience
  EXPECT_FALSE(music->isPlaying());
  st = System().stats();
  EXPECT_EQ(st.voices, 2);
  EXPECT_EQ(st.mixedVoices, 2);
  EXPECT_TRUE(ambience->isPlaying());
  // Both gun shots count as played, including the one cut short, which is therefore in the dropped
  // count as well. The refused ambience shot is only in the latter.
  EXPECT_EQ(st.oneShotsPlayed, 2u);
}

using Mixing = AudioWorld;

TEST_F(Mixing, SourcesFollowTheirTransformAndTheListener) {
  AudioListener* ear = Ear();
  AudioSource* s = Source(Flat(5), {0, 0, 10});
  s->SetSpatialBlend(1);
  s->SetMinDistance(1);
  s->SetMaxDistance(100);
  s->SetVolume(0.8f);
  s->Play();
  world->Tick(0.125f);
  // Gain is volume times minimum distance over distance: 0.8 * 1 / 10. At 20 units it halves to
  // 0.8 * 0.05. Each change is followed by a tick before the gain is read.
  EXPECT_NEAR(s->effectiveGain(), 0.8f * 0.1f, 1e-5f);
  s->transform()->SetPosition({0, 0, 20});
  world->Tick(0.125f);
  EXPECT_NEAR(s->effectiveGain(), 0.8f * 0.05f, 1e-5f);
  // Moving the ear instead of the source leaves them 2 units apart, hence 1 / 2.
  ear->transform()->SetPosition({0, 0, 18});
  world->Tick(0.125f);
  EXPECT_NEAR(s->effectiveGain(), 0.8f * 0.5f, 1e-5f);

  s->SetSpatialBlend(0.5f);  // half way to 2-D
  world->Tick(0.125f);
  // Half way between the 3-D gain of 0.5 and the 2-D gain of 1.
  EXPECT_NEAR(s->effectiveGain(), 0.8f * 0.75f, 1e-5f);
  s->SetSpatialBlend(0);
  // With no spatial blend, distance drops out, so the rolloff curve makes no difference.
  s->SetRolloffMode(AudioRolloffMode::Linear);
  world->Tick(0.125f);
  EXPECT_NEAR(s->effectiveGain(), 0.8f, 1e-5f);

  AudioListener::SetVolume(0.5f);
  s->mute = true;
  world->Tick(0.125f);
  EXPECT_EQ(s->effectiveGain(), 0);
  EXPECT_TRUE(s->isPlaying());  // muted, not stopped
  s->mute = false;
  world->Tick(0.125f);
  // Source volume times listener volume, 0.8 * 0.5.
  EXPECT_NEAR(s->effectiveGain(), 0.4f, 1e-5f);
}

TEST_F(Mixing, ListenerPauseHoldsAllButThoseThatIgnoreIt) {
  Ear();
  AudioSource* game = Source(Flat(1));
  AudioSource* menu = Source(Flat(1));
  menu->ignoreListenerPause = true;
  game->Play();
  menu->Play();
  // Set before the first tick, so the held source must still read exactly 0 afterwards.
  AudioListener::SetPause(true);
  Run(0.5f);
  EXPECT_EQ(game->time(), 0);
  EXPECT_FLOAT_EQ(menu->time(), 0.5f);
  EXPECT_TRUE(game->isPlaying());  // held, not paused by the game
  AudioListener::SetPause(false);
  Run(0.25f);
  EXPECT_FLOAT_EQ(game->time(), 0.25f);
}

TEST_F(Mixing, BackgroundingTheAppHoldsEverySound) {
  Ear();
  AudioSource* s = Source(Flat(1));
  // Set to show that pausing the world outranks it: this source would play through a listener
  // pause.
  s->ignoreListenerPause = true;
  s->Play();
  Run(0.25f);
  world->SetPaused(true);
  Run(1);
  EXPECT_FLOAT_EQ(s->time(), 0.25f);
  world->SetPaused(false);
  Run(0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.5f);
}

using ClipAtPoint = AudioWorld;

TEST_F(ClipAtPoint, TemporaryObjectGoesAfterTheClipInRealTime) {
  // The scale of 0 is the telling one: a removal timed by scaled game time would never come.
  for (float timeScale : {1.f, 0.f, 0.25f, 4.f}) {
    SCOPED_TRACE(testing::Message() << "time scale " << timeScale);
    world->SetTimeScale(timeScale);
    AudioSource* s = AudioSource::PlayClipAtPoint(Flat(0.5f), {3, 0, 4}, 0.7f);
    ASSERT_TRUE(s);
    // The Ref turns false once the object is destroyed, while the raw pointer s must not be used
    // after that.
    Ref<GameObject> go(s->gameObject());
    EXPECT_EQ(go->transform()->position(), Vec3(3, 0, 4));
    EXPECT_EQ(s->spatialBlend(), 1);
    EXPECT_FLOAT_EQ(s->volume(), 0.7f);
    EXPECT_TRUE(s->isPlaying());
    Run(0.375f);
    EXPECT_TRUE(go);
    // 0.375 + 0.125 reaches the clip's 0.5 s, and the object has to go within that same step.
    Run(0.125f);
    EXPECT_FALSE(go);
    EXPECT_EQ(System().stats().voices, 0);
  }
  LogCount logs;
  EXPECT_FALSE(AudioSource::PlayClipAtPoint(nullptr, {0, 0, 0}));
  EXPECT_EQ(logs.count(), 1u);
}

TEST_F(ClipAtPoint, TheClipOutlivesItsLastHandle) {
  AudioSource* s = nullptr;
  {
    auto clip = Flat(0.5f);
    // The local handle ends with this block, leaving the source to keep the clip alive.
    s = AudioSource::PlayClipAtPoint(clip, {0, 0, 0});
  }
  ASSERT_TRUE(s->clip());
  // 0.5 s at Flat's 1 kHz.
  EXPECT_EQ(s->clip()->samples(), 500);
  Run(1);
  // The test creates no object of its own, so an empty world shows the temporary one has gone.
  EXPECT_EQ(world->ObjectCount(), 0u);
}

}  // namespace
