/*
 * Checks that typed key-value preferences written through a store land in an SQLite file and read
 * back exactly, with their type. Fixture tests open a store in a TempFolder, write through the
 * setters, read back in the same session, then close and open again so that the second read has to
 * come from the file. Where the file itself matters, QueryText inspects or alters it over a
 * connection of its own. The later tests cover a store without a usable file, a change of folder,
 * and the static PlayerPrefs functions, which share state between calls and so need closing before
 * and after.
 */
#include "engine/prefs/pref_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <variant>

#include "engine/prefs/data_path.h"
#include "tests/engine/prefs/test_support.h"

namespace {

using prefs_test::LogCapture;
using prefs_test::QueryText;
using prefs_test::TempFolder;
using namespace std::string_literals;

using Value = std::variant<int, float, std::string>;

// Picks the setter from the alternative the variant holds, so a case table can mix types and still
// go through the typed interface.
void Set(engine::PrefStore& s, const std::string& key, const Value& v) {
  bool ok = std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        // The choice has to be made at compile time: with a plain if, the SetString branch would
        // also be compiled for int and float, which do not convert to a string.
        if constexpr (std::is_same_v<T, int>) return s.SetInt(key, x);
        else if constexpr (std::is_same_v<T, float>) return s.SetFloat(key, x);
        else return s.SetString(key, x);
      },
      v);
  EXPECT_TRUE(ok) << "set " << key;
}

// Reads back with the matching getter, using a default that no case stores.
void ExpectStored(const engine::PrefStore& s, const std::string& key, const Value& v) {
  // Names the key in every failure below, since the expectations themselves only print values.
  SCOPED_TRACE("key '" + key + "'");
  EXPECT_TRUE(s.HasKey(key));
  if (auto* i = std::get_if<int>(&v)) {
    EXPECT_EQ(s.GetInt(key, 12345), *i);
  }
  if (auto* f = std::get_if<float>(&v)) {
    // Compares bit patterns because == treats -0.0f and 0.0f as equal, so a lost sign in the
    // "negative zero" case would go unnoticed.
    EXPECT_EQ(std::bit_cast<uint32_t>(s.GetFloat(key, 12345.f)), std::bit_cast<uint32_t>(*f)) << *f;
  }
  if (auto* t = std::get_if<std::string>(&v)) {
    EXPECT_EQ(s.GetString(key, "<default>"), *t);
  }
}

class PrefStoreTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a store that did
  // not open.
  void SetUp() override { ASSERT_TRUE(store.Open(tmp.path())); }
  // Closing drops the values held in memory, so whatever is read after this call was loaded from
  // the file.
  void Reopen() {
    store.Close();
    ASSERT_TRUE(store.Open(tmp.path()));
  }
  std::string file() const { return tmp / engine::PrefStore::kFileName; }

  // Declared before the store so that it is destroyed after it: the store lets go of its file
  // while the folder object still exists.
  TempFolder tmp;
  engine::PrefStore store;
};

TEST_F(PrefStoreTest, ValuesAndKeysRoundTripExactlyAndSurviveReopen) {
  const std::pair<std::string, Value> cases[] = {
      {"zero", 0},
      {"negative", -1},
      {"int max", INT_MAX},
      {"int min", INT_MIN},
      {"float", 3.14159f},
      {"negative zero", -0.0f},
      {"tiny float", std::numeric_limits<float>::denorm_min()},
      {"float max", -std::numeric_limits<float>::max()},
      {"empty string", ""s},
      {"text", "Outpost \"Strike\" 'quoted'; DROP TABLE prefs; --"s},
      {"unicode value", "снайпер 🎯 狙击"s},
      {"embedded nul value", "a\0b"s},
      {"long value", std::string(100000, 'x')},
      // Keys are outside input: each must be stored literally, none may reach SQL.
      {"", 7},
      {"it's", 8},
      {"\"quoted\"", 9},
      {"a; DELETE FROM prefs; --", 10},
      {"') OR 1=1 --", 11},
      {"ключ/键/🔑", 12},
      {"a\0b"s, 13},
      {"a", 14},  // must not collide with "a\0b"
      {"%_*?", 15},
  };
  for (auto& [key, value] : cases) Set(store, key, value);
  // Runs before the reopen, so a failure here points at the live store, while a failure only in
  // the later loop points at what was saved or loaded.
  for (auto& [key, value] : cases) ExpectStored(store, key, value);
  Reopen();
  for (auto& [key, value] : cases) ExpectStored(store, key, value);
  // The table has 22 distinct keys, so 22 rows are expected. A key cut at its NUL would turn
  // "a\0b" into "a", merge two rows and give 21; a key executed as SQL could change the count as
  // well.
  EXPECT_EQ(QueryText(file(), "SELECT count(*) FROM prefs"), std::to_string(std::size(cases)));
}

// A getter returns the caller's default unless the stored type matches, and no conversion is
// tried. The defaults differ from what is stored, so a converted value cannot pass for a default.
TEST_F(PrefStoreTest, AnotherTypeOrMissingKeyReadsAsDefault) {
  store.SetInt("i", 5);
  store.SetFloat("f", 2.5f);
  store.SetString("s", "7");
  // Pass 0 checks the values as just set; the Reopen at the end of the loop body makes pass 1
  // repeat the same checks on values loaded from the file.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "cached" : "after reopen");
    EXPECT_EQ(store.GetInt("f", -3), -3);  // no truncation of 2.5
    EXPECT_EQ(store.GetInt("s", -3), -3);  // no parsing of "7"
    EXPECT_EQ(store.GetFloat("i", -3.f), -3.f);
    EXPECT_EQ(store.GetFloat("s", -3.f), -3.f);
    EXPECT_EQ(store.GetString("i", "d"), "d");
    EXPECT_EQ(store.GetString("f", "d"), "d");
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.f);
    EXPECT_EQ(store.GetString("missing"), "");
    Reopen();
  }
  // Setting another type replaces the value and its type.
  store.SetString("i", "now text");
  Reopen();
  // The old 5 must be gone along with its type, otherwise the int getter could still find it next
  // to the new text.
  EXPECT_EQ(store.GetInt("i", -1), -1);
  EXPECT_EQ(store.GetString("i"), "now text");
}

TEST_F(PrefStoreTest, HasKeyDeleteKeyDeleteAllPersist) {
  store.SetInt("a", 1);
  store.SetFloat("b", 2.f);
  store.SetString("c", "3");
  EXPECT_TRUE(store.DeleteKey("b"));
  // Deleting a key that does not exist counts as success, so callers need not check with HasKey
  // first.
  EXPECT_TRUE(store.DeleteKey("never there"));
  Reopen();
  EXPECT_TRUE(store.HasKey("a"));
  EXPECT_FALSE(store.HasKey("b"));
  // The default 9 differs from the deleted 2, which shows that the value went and not just the
  // HasKey answer.
  EXPECT_EQ(store.GetFloat("b", 9.f), 9.f);
  EXPECT_TRUE(store.HasKey("c"));

  EXPECT_TRUE(store.DeleteAll());
  EXPECT_FALSE(store.HasKey("a"));
  Reopen();
  // Checked again after the reopen, because emptying only the values in memory would have passed
  // the check before it.
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_FALSE(store.HasKey("c"));
  store.SetInt("a", 4);  // still usable after DeleteAll
  Reopen();
  EXPECT_EQ(store.GetInt("a"), 4);
}

TEST_F(PrefStoreTest, EveryChangeIsInTheFileBeforeTheCallReturns) {
  // A second connection sees only committed data: no Save or Close needed.
  store.SetInt("volume", 80);
  // The store is still open here. SQLite converts the integer column to text, hence "80" and not a
  // number.
  EXPECT_EQ(QueryText(file(), "SELECT value FROM prefs WHERE key = 'volume'"), "80");
  store.SetInt("volume", 81);
  EXPECT_EQ(QueryText(file(), "SELECT value FROM prefs WHERE key = 'volume'"), "81");
  store.DeleteKey("volume");
  EXPECT_EQ(QueryText(file(), "SELECT count(*) FROM prefs WHERE key = 'volume'"), "0");
  // The WAL setting is stored in the database file, so a second connection reports it too. In this
  // mode readers can work while another connection is writing.
  EXPECT_EQ(QueryText(file(), "PRAGMA journal_mode"), "wal");
}

// NaN and both infinities are turned down with false. The refusal must neither overwrite an
// existing value ("sens" stays 1.5) nor create a new key ("fresh").
TEST_F(PrefStoreTest, NonFiniteFloatIsRefusedAndOldValueKept) {
  LogCapture log;
  store.SetFloat("sens", 1.5f);
  EXPECT_FALSE(store.SetFloat("sens", std::nanf("")));
  EXPECT_FALSE(store.SetFloat("sens", std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(store.SetFloat("fresh", -std::numeric_limits<float>::infinity()));
  EXPECT_EQ(store.GetFloat("sens"), 1.5f);
  EXPECT_FALSE(store.HasKey("fresh"));
  Reopen();
  EXPECT_EQ(store.GetFloat("sens"), 1.5f);
  // Three refusals may produce one log line at most, so a caller that repeats a bad value does not
  // flood the log.
  EXPECT_LE(log.lines().size(), 1u);
}

TEST_F(PrefStoreTest, RowsThisBuildCannotReadAreSkippedNotFatal) {
  // Hand-edited files or a newer build's types: the rest of the store must still load.
  store.SetInt("good", 1);
  // Closed first so that the rows planted next are met by the load in Open, which is the step
  // under test.
  store.Close();
  // Used for its side effect: an INSERT yields no row, so the returned text is empty. The three
  // rows fail in different ways: a type the store does not know, 5000000000 which exceeds INT_MAX
  // (2147483647), and a number in a row whose type says text.
  QueryText(file(), "INSERT INTO prefs VALUES('future', 9, 'x'), ('huge', 1, 5000000000), ('mislabelled', 3, 42)");
  LogCapture log;
  ASSERT_TRUE(store.Open(tmp.path()));
  // One line for the whole load, not one for each of the three bad rows.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(store.GetInt("good"), 1);
  EXPECT_FALSE(store.HasKey("future"));
  EXPECT_EQ(store.GetInt("huge", -1), -1);
  EXPECT_EQ(store.GetString("mislabelled", "d"), "d");
  // A key that was skipped on load can still be written, and the new value is the one that loads
  // next time.
  EXPECT_TRUE(store.SetString("future", "now readable"));
  Reopen();
  EXPECT_EQ(store.GetString("future"), "now readable");
}

// Every commit counts up a write generation kept in the file's header. A header that
// holds the largest or a negative count (another program's, or damage) still takes
// writes and keeps them; the count wraps instead of overflowing (the sanitizer build
// stops on the overflow).
TEST_F(PrefStoreTest, AWriteGenerationAtItsLimitWrapsAndTheWriteIsKept) {
  for (const char* stored : {"2147483647", "-1", "-2147483648"}) {
    SCOPED_TRACE(stored);
    store.Close();
    // Set while the store is closed, so the following Open starts from this count.
    QueryText(file(), std::string("PRAGMA user_version = ") + stored);
    ASSERT_TRUE(store.Open(tmp.path()));
    EXPECT_TRUE(store.SetInt("after", 7));
    Reopen();
    EXPECT_EQ(store.GetInt("after"), 7);
    // Also prepares the next round: if "after" were still 7, the next SetInt would change nothing,
    // and an unchanged value makes no commit, so the counter would not be exercised.
    EXPECT_TRUE(store.DeleteKey("after"));
  }
}

// Without a file, the setters report false yet the values stay readable for the run. All the calls
// together, Save included, log a single notice.
TEST(PrefStoreMemoryOnly, WorksWithoutOpenAndSaysSoOnce) {
  LogCapture log;
  engine::PrefStore store;
  EXPECT_EQ(store.GetInt("x", 3), 3);
  EXPECT_FALSE(store.SetInt("x", 4));  // not durable, but kept for this run
  EXPECT_EQ(store.GetInt("x"), 4);
  store.SetString("y", "z");
  EXPECT_TRUE(store.HasKey("y"));
  store.DeleteKey("y");
  EXPECT_FALSE(store.HasKey("y"));
  store.Save();
  EXPECT_FALSE(store.IsOpen());
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(PrefStoreMemoryOnly, UnusableFolderFallsBackWithOneLine) {
  TempFolder tmp;
  prefs_test::Spit(tmp / "plain-file", "x");
  LogCapture log;
  engine::PrefStore store;
  // The folder cannot be created because its parent, "plain-file", is a regular file.
  EXPECT_FALSE(store.Open(tmp / "plain-file/sub"));
  EXPECT_FALSE(store.IsOpen());
  store.SetInt("x", 1);
  EXPECT_EQ(store.GetInt("x"), 1);
  EXPECT_EQ(log.lines().size(), 1u);
  // The failed open must leave the file that stood in the way untouched.
  EXPECT_EQ(prefs_test::Slurp(tmp / "plain-file"), "x");
}

TEST(PrefStoreOpen, SwitchingFoldersAndCloseForgetValues) {
  TempFolder a, b;
  engine::PrefStore store;
  ASSERT_TRUE(store.Open(a.path()));
  store.SetInt("k", 1);
  // Opens a second folder without closing the first. The trailing slash must not show up as a
  // double slash in FilePath below.
  ASSERT_TRUE(store.Open(b.path() + "/nested/deeper/"));  // creates the folders
  EXPECT_FALSE(store.HasKey("k"));
  store.SetInt("k", 2);
  EXPECT_EQ(store.FilePath(), b.path() + "/nested/deeper/prefs.sqlite");
  store.Close();
  EXPECT_FALSE(store.IsOpen());
  LogCapture quiet;  // the memory-only notice
  EXPECT_FALSE(store.HasKey("k"));
  ASSERT_TRUE(store.Open(a.path()));
  // Still 1, so the 2 written after the switch went only to the second folder's file.
  EXPECT_EQ(store.GetInt("k"), 1);
}

TEST(PlayerPrefs, OpensTheDataFolderLazilyAndReopensAfterClose) {
  TempFolder tmp;
  // The state behind the static functions outlives a single test, so anything an earlier test left
  // open is closed before the data path changes.
  engine::PlayerPrefs::Close();
  engine::SetPersistentDataPath(tmp / "data");
  // Setting the path alone opens nothing; the first access does.
  EXPECT_FALSE(engine::PlayerPrefs::IsOpen());
  EXPECT_TRUE(engine::PlayerPrefs::SetInt("lazy", 1));  // opens PersistentDataPath() first
  EXPECT_TRUE(engine::PlayerPrefs::IsOpen());
  EXPECT_TRUE(std::filesystem::exists(tmp / "data/prefs.sqlite"));
  engine::PlayerPrefs::Close();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("lazy"), 1);  // reopened the same way

  ASSERT_TRUE(engine::PlayerPrefs::Open(tmp / "explicit"));
  // An explicit Open replaces the lazily opened store, so the key saved under "data" is not
  // visible here.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("lazy"));
  engine::PlayerPrefs::SetString("name", "Varnel");
  engine::PlayerPrefs::SetFloat("fov", 90.f);
  engine::PlayerPrefs::Save();
  engine::PlayerPrefs::Close();
  ASSERT_TRUE(engine::PlayerPrefs::Open(tmp / "explicit"));
  EXPECT_EQ(engine::PlayerPrefs::GetString("name"), "Varnel");
  EXPECT_EQ(engine::PlayerPrefs::GetFloat("fov"), 90.f);
  EXPECT_TRUE(engine::PlayerPrefs::DeleteKey("name"));
  EXPECT_TRUE(engine::PlayerPrefs::DeleteAll());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("fov"));
  engine::PlayerPrefs::Close();
  engine::SetPersistentDataPath("");
}

}  // namespace
