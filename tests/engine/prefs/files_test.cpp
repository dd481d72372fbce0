/*
 * Exercises the file helpers against real files in a temp folder: writing atomically, reading a
 * whole file and moving a bad file aside. Each test prepares a state on disk, calls a helper, and
 * checks its result and what is left on disk. Failures and moves must also log an exact number of
 * lines, counted from where the test creates its LogCapture.
 */
#include "engine/prefs/files.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <set>

#include "tests/engine/prefs/test_support.h"

namespace {

using prefs_test::FilesStartingWith;
using prefs_test::LogCapture;
using prefs_test::Slurp;
using prefs_test::Spit;
using prefs_test::TempFolder;

TEST(AtomicWriteFile, WritesReplacesAndReadsBackExactBytes) {
  TempFolder tmp;
  const std::string path = tmp / "settings.json";
  // The explicit length keeps the bytes after the embedded NUL: a, NUL, b, 0xff and newline make
  // 5. Without it the string would end after "a".
  const std::string binary("a\0b\xff\n", 5);
  // All four go to the same path, so each write after the first replaces a file. The empty string
  // must read back as a present, empty value, not as a missing file.
  for (const std::string& data : {std::string("first"), binary, std::string(), std::string(200000, 'z')}) {
    ASSERT_TRUE(engine::AtomicWriteFile(path, data));
    auto back = engine::ReadFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, data);
  }
  // No temp file is left behind after success.
  EXPECT_EQ(FilesStartingWith(tmp.path(), "settings.json"), std::vector<std::string>{"settings.json"});
}

TEST(AtomicWriteFile, FailureLogsOnceAndKeepsTheOldFile) {
  TempFolder tmp;
  const std::string path = tmp / "settings.json";
  Spit(path, "old contents");

  struct Case {
    const char* name;
    std::string target;
  } cases[] = {
      {"folder missing", tmp / "missing/settings.json"},
      // A directory where the temp file must go: open fails even for root.
      {"temp path blocked", path},
  };
  std::filesystem::create_directory(path + ".tmp");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(engine::AtomicWriteFile(c.target, "new contents"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(Slurp(path), "old contents");
  }
  // A failed write must not create the parent folder either.
  EXPECT_FALSE(std::filesystem::exists(tmp / "missing"));
}

TEST(ReadFile, MissingIsSilentOtherErrorsLog) {
  TempFolder tmp;
  LogCapture log;
  EXPECT_FALSE(engine::ReadFile(tmp / "nope").has_value());
  EXPECT_TRUE(log.lines().empty());
  // On Linux a folder can be opened read-only and fails only at the read, so checking the open
  // alone would miss this.
  EXPECT_FALSE(engine::ReadFile(tmp.path()).has_value());  // a folder
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(MoveAside, NeverReplacesAnEarlierFileAndKeepsBytes) {
  TempFolder tmp;
  const std::string path = tmp / "prefs.sqlite";
  LogCapture log;

  // Squat the names of this second and the next two, so the calls below must step
  // around an existing file whatever the clock does.
  std::set<std::string> blockers;
  for (int dt = 0; dt < 3; ++dt) {
    std::time_t t = std::time(nullptr) + dt;
    std::tm tm{};
    // The stamp has to be in UTC and in the format MoveAside uses, or the blockers would not
    // collide with its names.
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string name = path + ".corrupt-" + stamp;
    Spit(name, "blocker");
    blockers.insert(name);
  }

  // The optional trailing number allows for a name that is already taken.
  const std::regex shape(R"(.*/prefs\.sqlite\.corrupt-\d{8}-\d{6}(-\d+)?)");
  std::set<std::string> moved;
  for (int i = 0; i < 3; ++i) {
    const std::string bytes = "bad file " + std::to_string(i);
    Spit(path, bytes);
    std::string to = engine::MoveAside(path, "test");
    ASSERT_FALSE(to.empty());
    EXPECT_TRUE(std::regex_match(to, shape)) << to;
    EXPECT_FALSE(blockers.count(to)) << to;
    // Calls within one second share a stamp, so insert() reporting a duplicate means an earlier
    // file's name was handed out again.
    EXPECT_TRUE(moved.insert(to).second) << "name reused: " << to;
    EXPECT_EQ(Slurp(to), bytes);
    // The source must be gone, which tells a move from a copy.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  for (const std::string& b : blockers) EXPECT_EQ(Slurp(b), "blocker");
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST(MoveAside, MissingFileReturnsEmptyWithOneLine) {
  TempFolder tmp;
  LogCapture log;
  EXPECT_EQ(engine::MoveAside(tmp / "absent", "test"), "");
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
