// What one preference change costs the frame that makes it: the store's Set (a commit
// with synchronous=NORMAL: a write() into the log), a win's group of changes in one
// Transaction, and next to them the bare SQLite commit with synchronous=FULL that every
// change used to pay (an fsync of the log each time).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/prefs/pref_store.h"

namespace {

// A folder of the benchmark's own on the real disk (not tmpfs: syncs must cost what
// they cost), removed afterwards.
struct Folder {
  std::string path;
  Folder() {
    std::string pattern = (std::filesystem::current_path() / "bench-prefs-XXXXXX").string();
    if (char* p = mkdtemp(pattern.data())) path = p;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

void BM_PrefStoreSetInt(benchmark::State& state) {
  engine::log::SetConsoleEnabled(false);
  Folder f;
  engine::PrefStore s;
  if (!s.Open(f.path)) state.SkipWithError("cannot open the store");
  int i = 0;
  // The slowest single change matters more than the mean: the frame that pays for the
  // log being folded back into the database.
  double worst = 0;
  int64_t overOneMs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(s.SetInt("GameCoins", ++i));
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    worst = std::max(worst, us);
    overOneMs += us > 1000.0;
  }
  state.counters["worst_us"] = worst;
  state.counters["over_1ms"] = static_cast<double>(overOneMs);
}
BENCHMARK(BM_PrefStoreSetInt)->Unit(benchmark::kMicrosecond);

void BM_PrefStoreWinGroup(benchmark::State& state) {
  engine::log::SetConsoleEnabled(false);
  Folder f;
  engine::PrefStore s;
  if (!s.Open(f.path)) state.SkipWithError("cannot open the store");
  int i = 0;
  for (auto _ : state) {
    engine::PrefStore::Transaction win(s);
    s.SetInt("GameCoins", ++i);
    s.SetInt("LevelID_Global_Mode1", i);
    s.SetInt("GameCompleted", i);
    benchmark::DoNotOptimize(win.Commit());
  }
}
BENCHMARK(BM_PrefStoreWinGroup)->Unit(benchmark::kMicrosecond);

void BM_BareSqliteCommit(benchmark::State& state) {
  Folder f;
  sqlite3* db = nullptr;
  sqlite3_open((f.path + "/bare.sqlite").c_str(), &db);
  const std::string sync = "PRAGMA journal_mode=WAL; PRAGMA synchronous=" +
                           std::string(state.range(0) ? "FULL" : "NORMAL") +
                           "; CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, value);";
  sqlite3_exec(db, sync.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES('GameCoins', 1, ?1)", -1, &put, nullptr);
  int i = 0;
  for (auto _ : state) {
    sqlite3_bind_int(put, 1, ++i);
    benchmark::DoNotOptimize(sqlite3_step(put));
    sqlite3_reset(put);
  }
  sqlite3_finalize(put);
  sqlite3_close(db);
  state.SetLabel(state.range(0) ? "synchronous=FULL" : "synchronous=NORMAL");
}
BENCHMARK(BM_BareSqliteCommit)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
