#pragma once
// A settings system of a test's own: its persistent folder is a temporary one, so the
// four section files live under <tmp>/Config/ and vanish with the test.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/prefs/data_path.h"
#include "settings/system/settings_system.h"
#include "tests/support/temp_folder.h"

namespace settings_test {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetPersistentDataPath(folder_.path());
    VarnelFPSRuntime::SettingsSystem::ResetForTests();
  }
  void TearDown() override {
    VarnelFPSRuntime::SettingsSystem::ResetForTests();
    engine::SetPersistentDataPath("");
  }
  std::string SectionFile(const std::string& file) const { return folder_.path() + "/Config/" + file + ".txt"; }
  std::string ConfigDir() const { return folder_.path() + "/Config"; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // A fresh start on the same folder: what the next run of the game would see.
  static void Restart() {
    VarnelFPSRuntime::SettingsSystem::ResetForTests();
    VarnelFPSRuntime::SettingsSystem::Initialize();
  }

  testing_support::TempFolder folder_{"settings"};
};

}  // namespace settings_test
