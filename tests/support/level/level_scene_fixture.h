#pragma once
// A fresh world with the game's scenes registered, a throw-away progress store and no
// sound card: what every headless play of a level scene starts from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"
#include "game/scenes/scenes.h"

namespace level_test {

class LevelSceneTest : public ::testing::Test {
 protected:
  std::string dir;
  std::unique_ptr<engine::World> w;
  // Names the store's folder, so suites running side by side never share one.
  explicit LevelSceneTest(std::string tag) : tag_(std::move(tag)) {}
  void SetUp() override {
    dir = (std::filesystem::temp_directory_path() / ("outpost-" + tag_ + "-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::PlayerPrefs::Open(dir);
    engine::AudioSystem::ForceNullBackend(true);
    outpost::RegisterGameScenes();
    w = std::make_unique<engine::World>();
  }
  void TearDown() override {
    w.reset();
    engine::PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
  }

 private:
  std::string tag_;
};

}  // namespace level_test
