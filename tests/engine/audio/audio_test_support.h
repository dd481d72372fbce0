#pragma once
// Shared bits for the audio tests: a silent-backend world and a log line counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/stepping.h"

namespace audio_test {

using LogCount = testing_support::WarningCapture;

// A clip of constant level: length in seconds at 1 kHz, so lengths are exact.
inline engine::AudioClipPtr Flat(float seconds, const char* name = "flat") {
  return engine::AudioClip::Create(name, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.5f), 1, 1000);
}

class AudioWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AudioSystem::ForceNullBackend(true);
    engine::AudioListener::SetVolume(1);
    engine::AudioListener::SetPause(false);
    world = std::make_unique<engine::World>();
  }
  void TearDown() override {
    world.reset();
    engine::AudioSystem::ForceNullBackend(false);
    engine::AudioListener::SetVolume(1);
    engine::AudioListener::SetPause(false);
  }

  engine::AudioSource* Source(const engine::AudioClipPtr& clip, engine::Vec3 pos = {0, 0, 0}) {
    auto* go = world->CreateGameObject("source");
    go->transform()->SetPosition(pos);
    auto* s = go->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->SetClip(clip);
    return s;
  }
  engine::AudioListener* Ear(engine::Vec3 pos = {0, 0, 0}) {
    auto* go = world->CreateGameObject("ear");
    go->transform()->SetPosition(pos);
    return go->AddComponent<engine::AudioListener>();
  }
  // Steps of 1/8 s: exact in binary, so play-heads land on exact values.
  void Run(float seconds, float step = 0.125f) {
    testing_support::TickFor(*world, seconds - 1e-6f, step);
  }
  engine::AudioSystem& System() { return engine::AudioSystem::Of(*world); }

  std::unique_ptr<engine::World> world;
};

}  // namespace audio_test
