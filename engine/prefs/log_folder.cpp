#include "engine/prefs/log_folder.h"

#include <sqlite3.h>

#include "engine/base/log.h"

namespace engine::prefs_detail {

LogFolder::LogFolder(std::string dbPath) : path_(std::move(dbPath)) {}

LogFolder::~LogFolder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void LogFolder::Request() {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    wanted_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void LogFolder::Run() {
  sqlite3* db = nullptr;
  // Never creates: the store has made the file. Its own connection, used by this thread
  // only.
  if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    log::Once(LogLevel::Warning, "prefs.fold", "prefs: cannot fold the log of '" + path_ + "': " + sqlite3_errmsg(db));
    sqlite3_close(db);
    return;
  }
  // This connection is never the last one open, and must not fold on close either.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return wanted_ || stop_; });
      if (stop_) break;
      wanted_ = false;
    }
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
      log::Once(LogLevel::Warning, "prefs.fold", "prefs: folding the log of '" + path_ + "' failed: " + sqlite3_errmsg(db));
    }
  }
  sqlite3_close(db);
}

}  // namespace engine::prefs_detail
