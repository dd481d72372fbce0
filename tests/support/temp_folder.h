#pragma once
// Folders on disk that belong to one test and leave nothing behind.
#include <string>
#include <string_view>

namespace testing_support {

// A fresh folder with a unique name under the test temp dir, removed with everything in
// it afterwards. A test that fails to make one fails, it does not write elsewhere.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "outpost");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// PlayerPrefs opened in a TempFolder of its own, so no test reads or writes the player's
// progress or another test's; closed again before the folder goes.
class PrefsInTemp {
 public:
  PrefsInTemp();
  ~PrefsInTemp();
  PrefsInTemp(const PrefsInTemp&) = delete;
  PrefsInTemp& operator=(const PrefsInTemp&) = delete;

  const std::string& path() const { return folder_.path(); }

 private:
  TempFolder folder_;
};

}  // namespace testing_support
