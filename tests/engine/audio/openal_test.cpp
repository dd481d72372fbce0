// The real OpenAL path, through OpenAL Soft's silent output driver, which opens on
// machines without sound hardware. Skipped where even that can't open.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/synth.h"
#include "engine/scene/game_object.h"
#include "tests/engine/audio/audio_test_support.h"

using namespace engine;
using audio_test::LogCount;

namespace {

TEST(OpenAlBackend, SilentDriverPlaysEverythingAndSurvivesReopening) {
  setenv("ALSOFT_DRIVERS", "null", 0);  // a developer's own choice of driver wins
  unsetenv("OUTPOST_AUDIO");
  AudioSystem::ForceNullBackend(false);
  AudioListener::SetVolume(1);
  AudioListener::SetPause(false);
  LogCount logs;  // any OpenAL error is logged as a warning

  // The device closes with the last world and opens again for the next: clips made
  // before must upload again rather than use buffers of the old device.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    World w;
    AudioSystem& sys = AudioSystem::Of(w);
    if (sys.backend() != AudioSystem::Backend::OpenAL) GTEST_SKIP() << "OpenAL opened no device here";
    EXPECT_NE(sys.deviceName(), "null");

    auto* ear = w.CreateGameObject("ear");
    ear->AddComponent<AudioListener>();
    ear->transform()->SetEulerAngles({0, 30, 0});
    auto* go = w.CreateGameObject("speaker");
    go->transform()->SetPosition({5, 0, 2});
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(Synth::Get("footstep_metal"));
    s->SetSpatialBlend(1);
    s->Play();
    s->PlayOneShot(Synth::Get("headshot"), 0.5f);
    w.Tick(0.05f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(sys.stats().mixedVoices, 2);

    s->Pause();
    w.Tick(0.05f);
    EXPECT_TRUE(s->isPaused());
    s->UnPause();
    s->SetTime(0.1f);
    s->SetSpatialBlend(0.5f);
    s->SetRolloffMode(AudioRolloffMode::Linear);
    AudioListener::SetPause(true);
    w.Tick(0.05f);
    AudioListener::SetPause(false);
    for (int i = 0; i < 14; ++i) w.Tick(0.05f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(sys.stats().voices, 0);

    // A clip dropped once it has played frees its buffer cleanly.
    {
      auto temp = AudioClip::Create("temp", std::vector<float>(441, 0.3f), 1, 44100);
      s->PlayOneShot(temp);
      for (int i = 0; i < 3; ++i) w.Tick(0.05f);
    }
    Ref<GameObject> point(AudioSource::PlayClipAtPoint(Synth::Get("hit_metal"), {0, 0, 3})->gameObject());
    sys.SetMaxVoices(2);
    for (int i = 0; i < 4; ++i) s->PlayOneShot(Synth::Get("shot_smg"));
    EXPECT_EQ(sys.stats().mixedVoices, 2);
    for (int i = 0; i < 20 && point; ++i) w.Tick(0.05f);
    EXPECT_FALSE(point);

    // Left sounding when the world goes.
    s->loop = true;
    s->Play();
    w.Tick(0.05f);
  }
  EXPECT_EQ(logs.count(), 0u) << (logs.lines().empty() ? "" : logs.lines().front());
}

}  // namespace
