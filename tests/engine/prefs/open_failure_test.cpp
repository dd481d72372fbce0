// What a phone can leave where the store lives, and what opening it must do: set aside
// only what is truly not a preference store (or carries another database's log), leave
// everything else exactly where it is and run from memory, and in every case start.
// Each open runs in a forked child: it may lower its descriptor limit or give up root.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/test_support.h"
#include "tests/support/prefs/child_process.h"

namespace {

namespace fs = std::filesystem;
using prefs_test::FilesStartingWith;
using prefs_test::LogCapture;
using prefs_test::Slurp;
using prefs_test::Spit;
using prefs_test::TempFolder;

constexpr int kCoins = 42;
constexpr uid_t kNobody = 65534;

void HealthyStore(const std::string& dir, int coins = kCoins) {
  engine::PrefStore s;
  ASSERT_TRUE(s.Open(dir));
  for (int i = 0; i < 300; ++i) s.SetString("gun" + std::to_string(i), std::string(30, 'g'));
  s.SetInt("GameCoins", coins);
}

// What a case leaves behind to clean up (a process holding a lock, modes to restore).
struct Prepared {
  std::function<void()> undo = [] {};
};

enum class Limit { None, NoDescriptor, OneDescriptor, NotRoot };
enum class Fate {
  Untouched,  // every file as it was, nothing set aside, memory only
  InUse,      // the store opened it in place
  SetAside,   // moved to prefs.sqlite.corrupt-*, bytes intact, a fresh store started
};

struct OpenCase {
  const char* name;
  std::function<Prepared(const std::string& dir)> prepare;
  Limit limit;
  Fate fate;
  int coins;  // GameCoins read right after the open; -1: nothing loaded
};

// Gives the child's files to nobody, so that permissions bind a test run as root too.
void ChownTree(const std::string& dir) {
  if (::geteuid() != 0) return;
  ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
  ::chmod(fs::path(dir).parent_path().c_str(), 0755);
  for (const auto& e : fs::recursive_directory_iterator(dir)) ::lchown(e.path().c_str(), kNobody, kNobody);
}

void ApplyLimit(Limit limit) {
  if (limit == Limit::NotRoot && ::geteuid() == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(5);
  }
  if (limit == Limit::NoDescriptor || limit == Limit::OneDescriptor) {
    int lowest = ::dup(0);  // the next descriptor open() would hand out
    ::close(lowest);
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = static_cast<rlim_t>(lowest + (limit == Limit::OneDescriptor ? 1 : 0));
    if (::setrlimit(RLIMIT_NOFILE, &r) != 0) _exit(6);
  }
}

Prepared Nothing() { return {}; }

const OpenCase kCases[] = {
    {"no file descriptor left",
     [](const std::string& d) { HealthyStore(d); return Nothing(); }, Limit::NoDescriptor, Fate::Untouched, -1},
    {"one file descriptor left",
     [](const std::string& d) { HealthyStore(d); return Nothing(); }, Limit::OneDescriptor, Fate::Untouched, -1},
    {"read-only file",
     [](const std::string& d) {
       HealthyStore(d);
       ::chmod((d + "/prefs.sqlite").c_str(), 0444);
       return Prepared{[d] { ::chmod((d + "/prefs.sqlite").c_str(), 0644); }};
     },
     Limit::NotRoot, Fate::Untouched, kCoins},
    {"read-only folder",
     [](const std::string& d) {
       HealthyStore(d);
       ::chmod(d.c_str(), 0555);
       return Prepared{[d] { ::chmod(d.c_str(), 0755); }};
     },
     Limit::NotRoot, Fate::Untouched, -1},
    {"locked by another process",
     [](const std::string& d) {
       HealthyStore(d);
       int ready[2];
       EXPECT_EQ(::pipe(ready), 0);
       pid_t pid = ::fork();
       if (pid == 0) {
         sqlite3* db = nullptr;
         sqlite3_open((d + "/prefs.sqlite").c_str(), &db);
         sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs;", nullptr,
                      nullptr, nullptr);
         char c = 1;
         if (::write(ready[1], &c, 1) != 1) _exit(1);
         for (;;) ::pause();
       }
       ::close(ready[1]);
       char c = 0;
       EXPECT_EQ(::read(ready[0], &c, 1), 1);
       ::close(ready[0]);
       return Prepared{[pid] {
         ::kill(pid, SIGKILL);
         ::waitpid(pid, nullptr, 0);
       }};
     },
     Limit::None, Fate::Untouched, -1},
    {"FIFO in place of the file",
     [](const std::string& d) {
       EXPECT_EQ(::mkfifo((d + "/prefs.sqlite").c_str(), 0644), 0);
       return Nothing();
     },
     Limit::None, Fate::Untouched, -1},
    {"folder in place of the file",
     [](const std::string& d) {
       fs::create_directories(d + "/prefs.sqlite/inside");
       return Nothing();
     },
     Limit::None, Fate::Untouched, -1},
    {"FIFO in place of the log",
     [](const std::string& d) {
       HealthyStore(d);
       EXPECT_EQ(::mkfifo((d + "/prefs.sqlite-wal").c_str(), 0644), 0);
       return Nothing();
     },
     Limit::None, Fate::Untouched, -1},
    {"log of another preference store",
     [](const std::string& d) {
       HealthyStore(d);
       // Same schema, same page layout: SQLite alone would replay it without a murmur.
       const std::string other = d + "/../other-" + fs::path(d).filename().string();
       fs::create_directories(other);
       engine::PrefStore s;
       EXPECT_TRUE(s.Open(other));
       for (int i = 0; i < 300; ++i) s.SetString("gun" + std::to_string(i), std::string(30, 'x'));
       s.SetInt("GameCoins", 999);
       fs::copy_file(other + "/prefs.sqlite-wal", d + "/prefs.sqlite-wal");
       return Nothing();
     },
     Limit::None, Fate::SetAside, -1},
    {"log of some other database",
     [](const std::string& d) {
       HealthyStore(d);
       const std::string other = d + "/../raw-" + fs::path(d).filename().string() + ".db";
       sqlite3* db = nullptr;
       sqlite3_open(other.c_str(), &db);
       sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(5000));",
                    nullptr, nullptr, nullptr);
       fs::copy_file(other + "-wal", d + "/prefs.sqlite-wal");
       sqlite3_close(db);
       return Nothing();
     },
     Limit::None, Fate::SetAside, -1},
    {"log of a database with another page size",
     [](const std::string& d) {
       HealthyStore(d);
       const std::string other = d + "/../small-" + fs::path(d).filename().string() + ".db";
       sqlite3* db = nullptr;
       sqlite3_open(other.c_str(), &db);
       sqlite3_exec(db,
                    "PRAGMA page_size=1024; PRAGMA journal_mode=WAL; CREATE TABLE t(x);"
                    "INSERT INTO t VALUES(randomblob(3000));",
                    nullptr, nullptr, nullptr);
       fs::copy_file(other + "-wal", d + "/prefs.sqlite-wal");
       sqlite3_close(db);
       return Nothing();
     },
     Limit::None, Fate::SetAside, -1},
    {"its own log, left by a kill",
     [](const std::string& d) {
       HealthyStore(d);
       auto r = prefs_child::RunInChild([d] {
         engine::PrefStore s;
         s.Open(d);
         s.SetInt("GameCoins", kCoins + 1);
         ::raise(SIGKILL);
         return std::string();
       });
       EXPECT_EQ(r.signal, SIGKILL);
       EXPECT_TRUE(fs::exists(d + "/prefs.sqlite-wal"));
       return Nothing();
     },
     Limit::None, Fate::InUse, kCoins + 1},
    {"log left by a build before store identities",
     [](const std::string& d) {
       const std::string scratch = d + "/../old-" + fs::path(d).filename().string() + ".db";
       sqlite3* db = nullptr;
       sqlite3_open(scratch.c_str(), &db);
       sqlite3_exec(db,
                    "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                    "INSERT INTO prefs VALUES('GameCoins', 1, 1); PRAGMA wal_checkpoint(TRUNCATE);"
                    "INSERT INTO prefs VALUES('gun', 3, 'x'); UPDATE prefs SET value = 42 WHERE key = 'GameCoins';",
                    nullptr, nullptr, nullptr);
       fs::copy_file(scratch, d + "/prefs.sqlite");
       fs::copy_file(scratch + "-wal", d + "/prefs.sqlite-wal");
       sqlite3_close(db);
       return Nothing();
     },
     Limit::None, Fate::InUse, kCoins},
    {"garbage",
     [](const std::string& d) {
       std::mt19937 rng(3);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = static_cast<char>(rng());
       Spit(d + "/prefs.sqlite", bytes);
       return Nothing();
     },
     Limit::None, Fate::SetAside, -1},
    {"truncated to half",
     [](const std::string& d) {
       HealthyStore(d);
       std::string bytes = Slurp(d + "/prefs.sqlite");
       Spit(d + "/prefs.sqlite", bytes.substr(0, bytes.size() / 2));
       return Nothing();
     },
     Limit::None, Fate::SetAside, -1},
    {"truncated inside the header",
     [](const std::string& d) {
       HealthyStore(d);
       Spit(d + "/prefs.sqlite", Slurp(d + "/prefs.sqlite").substr(0, 50));
       return Nothing();
     },
     Limit::None, Fate::SetAside, -1},
    // Reads as a sound store of the right shape, but refuses every write: opened as
    // healthy, nothing the player changes would ever be kept, start after start.
    {"a store that refuses every write",
     [](const std::string& d) {
       HealthyStore(d);
       sqlite3* db = nullptr;
       EXPECT_EQ(sqlite3_open((d + "/prefs.sqlite").c_str(), &db), SQLITE_OK);
       EXPECT_EQ(sqlite3_exec(db,
                              "CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;"
                              "CREATE TRIGGER refuse2 BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;"
                              "PRAGMA wal_checkpoint(TRUNCATE);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
       sqlite3_close(db);
       return Nothing();
     },
     Limit::None, Fate::SetAside, -1},
};

struct Seen {
  fs::file_type type;
  std::string bytes;
};

std::map<std::string, Seen> Snapshot(const std::string& dir) {
  std::map<std::string, Seen> out;
  for (const std::string& name : FilesStartingWith(dir, "prefs.sqlite")) {
    const std::string p = dir + "/" + name;
    fs::file_type t = fs::symlink_status(p).type();
    out[name] = {t, t == fs::file_type::regular ? Slurp(p) : std::string()};
  }
  return out;
}

// The sanitizers' own checks open files and pipes (UBSan probes memory through a pipe):
// with no descriptor left they report errors of their own, so those rows run in the
// plain builds only.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define OUTPOST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OUTPOST_SANITIZED 1
#endif

TEST(PrefStoreOpenFailure, FileIsKeptOrSetAsideAsItDeservesAndTheStoreAlwaysWorks) {
  for (const OpenCase& c : kCases) {
    SCOPED_TRACE(c.name);
#ifdef OUTPOST_SANITIZED
    if (c.limit == Limit::NoDescriptor || c.limit == Limit::OneDescriptor) continue;
#endif
    TempFolder tmp;
    const std::string dir = tmp / "data";
    fs::create_directories(dir);
    Prepared prep = c.prepare(dir);
    const auto before = Snapshot(dir);
    if (c.limit == Limit::NotRoot) ChownTree(dir);

    const auto run = prefs_child::RunInChild([&] {
      ApplyLimit(c.limit);
      LogCapture log(engine::LogLevel::Warning);
      engine::PrefStore s;
      const bool opened = s.Open(dir);
      const size_t lines = log.count();
      const int coins = s.GetInt("GameCoins", -1);
      // Usable either way: a change reads back, and reaches the file when there is one.
      const bool stored = s.SetInt("probe", 5);
      const bool usable = s.GetInt("probe") == 5 && stored == opened && s.IsOpen() == opened;
      return "opened=" + std::to_string(opened) + " coins=" + std::to_string(coins) +
             " usable=" + std::to_string(usable) + " lines=" + std::to_string(lines);
    });
    prep.undo();
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
    if (!run.exited) continue;
    const bool opens = c.fate != Fate::Untouched;
    EXPECT_EQ(run.report, "opened=" + std::to_string(opens) + " coins=" + std::to_string(c.coins) +
                              " usable=1 lines=" + std::to_string(c.fate == Fate::InUse ? 0 : 1));

    const auto moved = FilesStartingWith(dir, "prefs.sqlite.corrupt-");
    switch (c.fate) {
      case Fate::Untouched:
        EXPECT_TRUE(moved.empty());
        for (const auto& [name, seen] : before) {
          SCOPED_TRACE(name);
          const std::string p = dir + "/" + name;
          EXPECT_EQ(fs::symlink_status(p).type(), seen.type);
          if (seen.type == fs::file_type::regular) EXPECT_TRUE(prefs_test::SameBytes(Slurp(p), seen.bytes));
        }
        break;
      case Fate::InUse:
        EXPECT_TRUE(moved.empty());
        break;
      case Fate::SetAside: {
        ASSERT_FALSE(moved.empty());
        // Main file and log moved together under one stem, bytes as they were.
        const std::string stem = dir + "/" + moved.front();
        for (const auto& [name, seen] : before) {
          SCOPED_TRACE(name);
          EXPECT_TRUE(prefs_test::SameBytes(Slurp(stem + name.substr(std::string("prefs.sqlite").size())), seen.bytes));
        }
        break;
      }
    }
    // Once the trouble has passed, a store kept in place still holds the progress.
    if (c.fate == Fate::Untouched && before.count("prefs.sqlite") &&
        before.at("prefs.sqlite").type == fs::file_type::regular) {
      if (fs::exists(dir + "/prefs.sqlite-wal") && fs::symlink_status(dir + "/prefs.sqlite-wal").type() ==
                                                      fs::file_type::fifo)
        fs::remove(dir + "/prefs.sqlite-wal");
      engine::PrefStore s;
      EXPECT_TRUE(s.Open(dir));
      EXPECT_EQ(s.GetInt("GameCoins"), kCoins);
    }
  }
}

}  // namespace
