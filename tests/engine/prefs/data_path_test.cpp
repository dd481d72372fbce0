/*
 * Checks how the persistent data folder is chosen and created. A table drives the first test: each
 * row sets the override and three environment variables around a new temp folder, then compares
 * the returned path with the expected one and looks for the folder on disk. The override, the
 * variables and the working directory belong to the whole process, so they are put back before the
 * next row or test runs.
 */
#include "engine/prefs/data_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "tests/engine/prefs/test_support.h"

namespace {

using prefs_test::TempFolder;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // The old value is copied before the change because setenv and unsetenv may invalidate the
    // pointer from getenv. A variable that was unset leaves old_ without a value, so the
    // destructor unsets it again instead of setting it to "".
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

struct PathCase {
  const char* name;
  const char* override;  // nullptr: none; every string below is relative to the temp folder
  const char* dataDir;
  const char* xdg;       // starting with '/' means absolute under the temp folder
  const char* home;
  const char* expected;  // "" means ./outpost-data in the working directory
};

TEST(PersistentDataPath, PicksFirstSourceInOrderAndCreatesIt) {
  const PathCase cases[] = {
      {"override beats everything", "set/a/b/", "env", "/xdg", "home", "set/a/b"},
      {"OUTPOST_DATA_DIR beats XDG", nullptr, "env/deep/er", "/xdg", "home", "env/deep/er"},
      {"XDG_DATA_HOME beats HOME", nullptr, nullptr, "/xdg/", "home", "xdg/outpost"},
      {"relative XDG_DATA_HOME is ignored", nullptr, nullptr, "relxdg", "home", "home/.local/share/outpost"},
      {"empty OUTPOST_DATA_DIR is ignored", nullptr, "", nullptr, "home", "home/.local/share/outpost"},
      {"nothing set", nullptr, nullptr, nullptr, nullptr, ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    // Keeps unset and empty apart: nullptr gives no value, "" stays "", and "home" becomes the
    // temp path plus "/home".
    auto under = [&](const char* rel) -> std::optional<std::string> {
      if (!rel) return std::nullopt;
      if (!*rel) return std::string();
      return tmp.path() + (rel[0] == '/' ? "" : "/") + rel;
    };
    // The last fallback is relative: run it inside the temp folder, not the source tree.
    auto oldCwd = std::filesystem::current_path();
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);

    ScopedEnv e1("OUTPOST_DATA_DIR", under(c.dataDir));
    // A relative value such as "relxdg" is passed on bare, since under() would make it absolute
    // and the row would test nothing.
    ScopedEnv e2("XDG_DATA_HOME", c.xdg && c.xdg[0] != '/' ? std::optional<std::string>(c.xdg) : under(c.xdg));
    ScopedEnv e3("HOME", under(c.home));
    engine::SetPersistentDataPath(c.override ? *under(c.override) : "");

    const std::string got = engine::PersistentDataPath();
    const std::string want = *c.expected ? tmp / c.expected : "./outpost-data";
    EXPECT_EQ(got, want);
    EXPECT_TRUE(std::filesystem::is_directory(want));

    engine::SetPersistentDataPath("");
    std::filesystem::current_path(oldCwd);
  }
}

TEST(PersistentDataPath, UncreatableFolderIsReturnedWithOneLogLine) {
  TempFolder tmp;
  prefs_test::Spit(tmp / "file", "x");
  prefs_test::LogCapture log;
  // "file" is a regular file, so no folder can be made below it, even by root. Two lookups share
  // one expected log line.
  engine::SetPersistentDataPath(tmp / "file/sub");
  EXPECT_EQ(engine::PersistentDataPath(), tmp / "file/sub");
  EXPECT_EQ(engine::PersistentDataPath(), tmp / "file/sub");
  EXPECT_EQ(log.lines().size(), 1u);
  engine::SetPersistentDataPath("");
}

}  // namespace
