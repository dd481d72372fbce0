#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "engine/prefs/pref_store.h"

namespace testing_support {

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern = (std::filesystem::path(testing::TempDir()) / (std::string(prefix) + "-XXXXXX")).string();
  if (char* made = mkdtemp(pattern.data())) path_ = made;
  EXPECT_FALSE(path_.empty()) << "mkdtemp failed for " << pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

PrefsInTemp::PrefsInTemp() : folder_("outpost-prefs") {
  // The failed folder has already failed the test; an empty path is no folder of its own.
  if (!folder_.path().empty()) engine::PlayerPrefs::Open(folder_.path());
}

PrefsInTemp::~PrefsInTemp() { engine::PlayerPrefs::Close(); }

}  // namespace testing_support
