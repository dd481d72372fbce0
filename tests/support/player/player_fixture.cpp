/*
 * Gives a test its own preferences folder, named by process id and test name, emptied before the
 * store opens and deleted after it closes.
 */
#include "tests/support/player/player_fixture.h"

#include <unistd.h>

#include "engine/prefs/pref_store.h"

namespace player_test {

PrefsInTemp::PrefsInTemp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir = (std::filesystem::temp_directory_path() /
         ("outpost-player-" + std::to_string(::getpid()) + "-" + (info ? info->name() : "none")))
            .string();
  // A reused process id could find an old folder here.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  PlayerPrefs::Open(dir);
}

PrefsInTemp::~PrefsInTemp() {
  PlayerPrefs::Close();
  std::filesystem::remove_all(dir);
}

}  // namespace player_test
