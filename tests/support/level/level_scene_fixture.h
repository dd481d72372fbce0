#pragma once
// A fresh world with the game's scenes registered, a throw-away progress store and no
// sound card: what every headless play of a level scene starts from.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/base/random.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"
#include "game/scenes/scenes.h"
#include "tests/support/temp_folder.h"

namespace level_test {

class LevelSceneTest : public ::testing::Test {
 private:
  testing_support::TempFolder folder_;

 protected:
  // The store's folder, named after the suite (`tag`) and made unique, so that suites
  // running side by side never share one.
  const std::string dir;
  std::unique_ptr<engine::World> w;
  explicit LevelSceneTest(const std::string& tag) : folder_("outpost-" + tag), dir(folder_.path()) {}
  void SetUp() override {
    // The game seeds its random numbers from the clock; a test plays the same fight
    // every run, so a failure can be seen again.
    engine::random::InitState(20261226);
    engine::PlayerPrefs::Open(dir);
    engine::AudioSystem::ForceNullBackend(true);
    outpost::RegisterGameScenes();
    w = std::make_unique<engine::World>();
  }
  void TearDown() override {
    w.reset();
    engine::PlayerPrefs::Close();
  }
};

}  // namespace level_test
