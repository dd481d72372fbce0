#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/test_support.h"

namespace {

using prefs_test::FilesStartingWith;
using prefs_test::LogCapture;
using prefs_test::QueryText;
using prefs_test::Slurp;
using prefs_test::Spit;
using prefs_test::TempFolder;

std::string Garbage(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

void RawExec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

struct CorruptCase {
  const char* name;
  // Spoils the store in `folder`; returns the bad files (name suffix after
  // "prefs.sqlite" -> bytes) that must be found, unchanged, after recovery.
  std::function<std::map<std::string, std::string>(const std::string& folder)> spoil;
};

const CorruptCase kCases[] = {
    {"garbage file",
     [](const std::string& dir) {
       std::string bad = Garbage(4096, 1);
       Spit(dir + "/prefs.sqlite", bad);
       return std::map<std::string, std::string>{{"", bad}};
     }},
    {"garbage with wal and shm",
     [](const std::string& dir) {
       std::map<std::string, std::string> bad{
           {"", Garbage(8192, 2)}, {"-wal", Garbage(5000, 3)}, {"-shm", Garbage(32768, 4)}};
       for (auto& [suffix, bytes] : bad) Spit(dir + "/prefs.sqlite" + suffix, bytes);
       return bad;
     }},
    {"damaged pages behind a valid header",
     [](const std::string& dir) {
       {
         engine::PrefStore s;
         s.Open(dir);
         for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(40, 'v'));
       }
       std::string bytes = Slurp(dir + "/prefs.sqlite");
       EXPECT_GT(bytes.size(), 3 * 4096u);
       bytes.replace(4096, 4096, Garbage(4096, 5));
       Spit(dir + "/prefs.sqlite", bytes);
       return std::map<std::string, std::string>{{"", bytes}};
     }},
    {"valid header, garbage body, with a wal",
     [](const std::string& dir) {
       // SQLite gets past the first look at this one, so it must not checkpoint or
       // delete the WAL while giving up on the file.
       RawExec(dir + "/scratch.db", "PRAGMA journal_mode=WAL; CREATE TABLE t(x);");
       std::string main = Slurp(dir + "/scratch.db").substr(0, 100) + Garbage(8092, 6);
       std::filesystem::remove(dir + "/scratch.db");
       std::map<std::string, std::string> bad{{"", main}, {"-wal", Garbage(5000, 7)}};
       for (auto& [suffix, bytes] : bad) Spit(dir + "/prefs.sqlite" + suffix, bytes);
       return bad;
     }},
    {"a key index out of step with its table",
     [](const std::string& dir) {
       // The store's rows are whole but its key index has lost two of them: a cheap check
       // passes it, and the first write through that index damages the table for good,
       // so a value reported saved is gone at the next start.
       {
         engine::PrefStore s;
         s.Open(dir);
         for (int i = 0; i < 3; ++i) s.SetInt("key" + std::to_string(i), i);
       }
       RawExec(dir + "/prefs.sqlite",
               "CREATE TABLE other(key TEXT PRIMARY KEY NOT NULL); INSERT INTO other VALUES('key0');");
       // Swap the two key indexes: the store's now lists only key0.
       const std::string mine = QueryText(dir + "/prefs.sqlite",
                                          "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1'");
       const std::string theirs = QueryText(dir + "/prefs.sqlite",
                                            "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_other_1'");
       const std::string swap = "PRAGMA writable_schema=ON;"
                                "UPDATE sqlite_master SET rootpage = " + theirs + " WHERE name = 'sqlite_autoindex_prefs_1';"
                                "UPDATE sqlite_master SET rootpage = " + mine + " WHERE name = 'sqlite_autoindex_other_1';";
       RawExec(dir + "/prefs.sqlite", swap.c_str());
       EXPECT_EQ(QueryText(dir + "/prefs.sqlite", "PRAGMA quick_check"), "ok");
       return std::map<std::string, std::string>{{"", Slurp(dir + "/prefs.sqlite")}};
     }},
    {"a database that is not a prefs store",
     [](const std::string& dir) {
       RawExec(dir + "/prefs.sqlite", "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2);");
       return std::map<std::string, std::string>{{"", Slurp(dir + "/prefs.sqlite")}};
     }},
};

TEST(PrefStoreCorruption, BadFileIsMovedAsideIntactAndAFreshStoreWorks) {
  for (const CorruptCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    auto bad = c.spoil(tmp.path());

    LogCapture log;
    engine::PrefStore store;
    ASSERT_TRUE(store.Open(tmp.path()));
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string line = log.lines()[0];
    EXPECT_NE(line.find(".corrupt-"), std::string::npos) << line;

    // The moved-aside set keeps its bytes and its pairing: main file and companions
    // share one new stem, so the old store can still be opened by hand.
    auto moved = FilesStartingWith(tmp.path(), "prefs.sqlite.corrupt-");
    ASSERT_GE(moved.size(), bad.size());  // SQLite may have added a -shm
    const std::string stem = tmp / moved.front();
    for (auto& [suffix, bytes] : bad) {
      EXPECT_TRUE(prefs_test::SameBytes(Slurp(stem + suffix), bytes)) << "suffix '" << suffix << "'";
      EXPECT_FALSE(Slurp(tmp / ("prefs.sqlite" + suffix)) == bytes) << "suffix '" << suffix << "' still in place";
    }

    EXPECT_FALSE(store.HasKey("key0"));
    EXPECT_TRUE(store.SetInt("after", 1));
    store.Close();
    log.clear();
    ASSERT_TRUE(store.Open(tmp.path()));
    EXPECT_EQ(store.GetInt("after"), 1);
    EXPECT_TRUE(log.lines().empty());
    store.Close();
    EXPECT_EQ(QueryText(tmp / "prefs.sqlite", "PRAGMA integrity_check"), "ok");
  }
}

TEST(PrefStoreCorruption, EmptyFileIsAnEmptyStoreNotACorruptOne) {
  // What a kill during the very first open can leave behind.
  TempFolder tmp;
  Spit(tmp / "prefs.sqlite", "");
  LogCapture log;
  engine::PrefStore store;
  ASSERT_TRUE(store.Open(tmp.path()));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(FilesStartingWith(tmp.path(), "prefs.sqlite.corrupt-").empty());
  EXPECT_TRUE(store.SetInt("k", 1));
}

TEST(PrefStoreCorruption, SecondCorruptionInTheSameSecondKeepsBothCopies) {
  TempFolder tmp;
  LogCapture log;
  for (unsigned round = 0; round < 2; ++round) {
    engine::PrefStore store;
    Spit(tmp / "prefs.sqlite", Garbage(4096, 10 + round));
    ASSERT_TRUE(store.Open(tmp.path()));
  }
  auto moved = FilesStartingWith(tmp.path(), "prefs.sqlite.corrupt-");
  // Only main files: the fresh stores were closed cleanly, so no companions got moved.
  ASSERT_EQ(moved.size(), 2u);
  std::set<std::string> contents{Slurp(tmp / moved[0]), Slurp(tmp / moved[1])};
  EXPECT_EQ(contents, (std::set<std::string>{Garbage(4096, 10), Garbage(4096, 11)}));
}

}  // namespace
