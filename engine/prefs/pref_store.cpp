#include "engine/prefs/pref_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <system_error>
#include <variant>

#include "engine/base/log.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/files.h"
#include "engine/prefs/log_folder.h"
#include "engine/prefs/store_probe.h"

namespace engine {
namespace {

// Values of the `type` column. Stored in files: never renumber.
enum class PrefType : int { Int = 1, Float = 2, String = 3 };

using Value = std::variant<int, float, std::string>;

struct Entry {
  Value value;
  bool stored = false;  // the file holds exactly this value
};

// Bit-exact, so -0.0 replaces 0.0 and the skip below never hides a real change.
bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (auto* f = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// string_view::data() of an empty view may be null, and binding null text stores SQL
// NULL: the empty key would stop being a key.
const char* TextPtr(std::string_view s) { return s.data() ? s.data() : ""; }

std::string ColumnText(sqlite3_stmt* st, int col) {
  const unsigned char* p = sqlite3_column_text(st, col);
  int n = sqlite3_column_bytes(st, col);
  if (!p || n <= 0) return {};
  return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
}

enum class OpenResult { Ok, Corrupt, Unavailable };

// What a failed SQLite step during open means for the file. Only SQLite itself saying
// "not a database" or "malformed" moves a file aside. Everything else (no descriptors
// left, a read-only file or folder, another process holding the lock, out of memory or
// disk, I/O errors) can pass, and must never cost the player their progress: the file
// stays where it is and this run keeps preferences in memory.
OpenResult Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return OpenResult::Corrupt;
    default:
      return OpenResult::Unavailable;
  }
}

// Log pages after which the log is folded back into the database, off the game's thread
// (LogFolder). Each commit adds two or three pages.
constexpr int kFoldPages = 1000;

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

}  // namespace

struct PrefStore::Impl {
  using Cache = std::map<std::string, Entry, std::less<>>;

  mutable std::mutex mutex;
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* clear = nullptr;
  Cache cache;
  std::string file;
  mutable bool memoryNoticeGiven = false;
  bool writeErrorLogged = false;  // quiet until a write succeeds again: no flood from a full disk
  int32_t generation = 0;         // user_version: rewritten by every commit, see End()
  std::unique_ptr<prefs_detail::LogFolder> folder;

  // The open transaction (every change runs in one; a Transaction scope widens it).
  int txDepth = 0;
  uint64_t txEpoch = 1;       // bumped by Open/Close, so a scope that outlived them ends nothing
  bool txRolledBack = false;  // a scope ended without Commit: the whole group goes
  bool txFailed = false;      // a statement failed: the file keeps its old state
  bool txDirty = false;       // a statement ran: there is something to commit
  // What rolling back restores: each key's value from before its first change in the
  // group (nullopt: it was absent), or after a DeleteAll in the group the whole cache.
  std::map<std::string, std::optional<Entry>, std::less<>> txUndo;
  std::optional<Cache> txBeforeAll;
  std::set<std::string, std::less<>> txTouched;

  ~Impl() { CloseDb(); }

  void CloseDb() {
    for (sqlite3_stmt** st : {&put, &del, &clear}) {
      sqlite3_finalize(*st);
      *st = nullptr;
    }
    folder.reset();             // its connection goes first: ours is the last and folds the log
    if (db) sqlite3_close(db);  // rolls back an open transaction, checkpoints the WAL
    db = nullptr;
    file.clear();
    txDepth = 0;
    ++txEpoch;
    txRolledBack = txFailed = false;
    txUndo.clear();
    txBeforeAll.reset();
    txTouched.clear();
  }

  // One step of TryOpen failed: note why and what it means.
  OpenResult Fail(int rc, std::string* why, std::string_view step) {
    *why = std::string(step) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    CloseDb();
    cache.clear();
    return Classify(rc);
  }

  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  // Runs a one-row query and returns its text in *out.
  int PragmaText(const char* sql, std::string* out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        *out = ColumnText(st, 0);
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        out->clear();
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(st);
    return rc;
  }

  // The read-only part of opening: integrity, shape and values. *hasTable says whether
  // there is a `prefs` table at all.
  OpenResult CheckAndLoad(std::string* why, bool* hasTable) {
    std::string check;
    int rc;
    // The full check, not the quick one: the quick one leaves out whether each index
    // matches its table, and a key index that has lost rows passes it, takes the next
    // write and breaks the table under it, so a value the store reported saved would be
    // gone at the next start. The store is a few pages; the full check costs nothing.
    if ((rc = PragmaText("PRAGMA integrity_check", &check)) != SQLITE_OK) return Fail(rc, why, "check");
    if (check != "ok") {
      *why = "check: " + check;
      CloseDb();
      cache.clear();
      return OpenResult::Corrupt;
    }
    std::string columns;
    rc = PragmaText("SELECT group_concat(name) FROM (SELECT name FROM pragma_table_info('prefs') ORDER BY cid)",
                    &columns);
    if (rc != SQLITE_OK) return Fail(rc, why, "schema");
    *hasTable = !columns.empty();
    if (*hasTable && columns != "key,type,value") {
      // A database of some other program, or hand-made: not ours to write into.
      *why = "not a preference store (prefs columns: " + columns + ")";
      CloseDb();
      cache.clear();
      return OpenResult::Corrupt;
    }
    cache.clear();
    return *hasTable ? Load(why) : OpenResult::Ok;
  }

  OpenResult TryOpen(const std::string& path, std::string* why) {
    using Kind = prefs_detail::MainFileLook::Kind;
    const prefs_detail::MainFileLook look = prefs_detail::LookAtMainFile(path);
    switch (look.kind) {
      case Kind::NotRegular:
        *why = "it is " + look.why;
        return OpenResult::Unavailable;
      case Kind::Unreadable:
        *why = look.why;
        return OpenResult::Unavailable;
      case Kind::NotDatabase:
        *why = look.why;
        return OpenResult::Corrupt;
      case Kind::Missing:
      case Kind::Empty:
      case Kind::Database:
        break;
    }
    for (const char* suffix : kCompanions) {
      std::string what;
      if (prefs_detail::IsNonRegular(path + suffix, &what)) {
        *why = "its " + std::string(suffix + 1) + " file is " + what;
        return OpenResult::Unavailable;
      }
    }
    if (look.kind == Kind::Database) {
      // SQLite replays whatever log sits next to the file the moment it reads, so a log
      // of another database is caught here, by hand, before SQLite ever sees it.
      prefs_detail::WalLook wal = prefs_detail::LookAtWal(path + "-wal", look.pageSize, look.storeId);
      if (wal.kind == prefs_detail::WalLook::Kind::Foreign) {
        *why = wal.why;
        return OpenResult::Corrupt;
      }
      if (wal.kind == prefs_detail::WalLook::Kind::Unreadable) {
        *why = wal.why;
        return OpenResult::Unavailable;
      }
    }

    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return Fail(rc, why, "open");
    file = path;
    // Until the file has passed its checks, closing must not checkpoint the WAL into it
    // or delete the WAL: a store we give up on is moved aside exactly as it was.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db, 1);
    // Two copies of the game on one desktop: wait for the other's write, don't fail.
    sqlite3_busy_timeout(db, 2000);

    bool hasTable = false;
    if (sqlite3_db_readonly(db, "main") == 1) {
      // SQLite quietly opens a write-protected file read-only. Show the player what it
      // holds, but run from memory: nothing of this run could be kept.
      OpenResult loaded = CheckAndLoad(why, &hasTable);
      if (loaded == OpenResult::Ok) {
        Cache values = std::move(cache);
        CloseDb();
        cache = std::move(values);
      }
      *why = "the file cannot be written";
      return OpenResult::Unavailable;
    }
    // Everything that only reads comes first: a file that fails any of it is moved
    // aside exactly as it was found.
    if (OpenResult loaded = CheckAndLoad(why, &hasTable); loaded != OpenResult::Ok) return loaded;

    std::string mode;
    if ((rc = PragmaText("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return Fail(rc, why, "journal");
    if (mode != "wal") {
      log::Once(LogLevel::Info, "prefs.nowal", "prefs: WAL unavailable, journal mode is '" + mode + "'");
    }
    // In WAL mode with NORMAL, a commit is a write() into the log and no fsync: what has
    // been committed is in the kernel's hands and survives the process being killed; only
    // a power cut can lose the last commits, never tear one. FULL synced on every change
    // and cost a frame up to 9 ms on a phone's flash (bench_prefs: a change now costs
    // tens of microseconds where FULL cost hundreds to thousands).
    // Without WAL (a filesystem that cannot share memory) only FULL keeps a power cut
    // from damaging the file.
    const char* sync = mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL";
    if ((rc = Exec(sync)) != SQLITE_OK) return Fail(rc, why, "synchronous");
    // No fold inside a commit: the game's thread never pays for one (see OnLogGrown).
    sqlite3_wal_autocheckpoint(db, 0);
    if (!hasTable) {
      rc = Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
      if (rc != SQLITE_OK) return Fail(rc, why, "create table");
    }

    // The store's identity: a random number in the header's application_id, so a log
    // written by another database is told apart from ours (see LookAtWal).
    std::string id, version;
    if ((rc = PragmaText("PRAGMA application_id", &id)) != SQLITE_OK) return Fail(rc, why, "identity");
    if (id == "0") {
      std::random_device rd;
      const uint32_t fresh = (static_cast<uint32_t>(rd()) & 0x7FFFFFFFu) | 1u;
      const std::string sql = "PRAGMA application_id = " + std::to_string(fresh);
      if ((rc = Exec(sql.c_str())) != SQLITE_OK) return Fail(rc, why, "identity");
    }
    if ((rc = PragmaText("PRAGMA user_version", &version)) != SQLITE_OK) return Fail(rc, why, "identity");
    generation = static_cast<int32_t>(std::strtol(version.c_str(), nullptr, 10));
    // A file can pass every read and still refuse each write: a damaged page only a write
    // reaches, a table of the right columns with constraints the store does not meet.
    // Opened as healthy, it would never keep anything the player changes, on every start.
    // One real write and its undo, now, tells; a store that cannot take it is not ours
    // to run on (a read-only header stays where it is, as a read-only file does).
    rc = Exec("SAVEPOINT probe;"
              "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(char(1) || 'probe', 0, 0);"
              "DELETE FROM prefs WHERE key = char(1) || 'probe';"
              "RELEASE probe;");
    if (rc != SQLITE_OK) {
      const int primary = rc & 0xff;
      OpenResult r = Fail(rc, why, "write");
      if (primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH) r = OpenResult::Corrupt;
      return r;
    }
    // Fold what the log holds into the database file, the identity with it, so the next
    // start can judge a log against it. Passive: a second copy of the game reading the
    // store must not hold this start up; what it keeps from being folded is folded later.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);

    struct {
      sqlite3_stmt** st;
      const char* sql;
    } statements[] = {
        {&put, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"},
        {&del, "DELETE FROM prefs WHERE key = ?1"},
        {&clear, "DELETE FROM prefs"},
    };
    for (auto& s : statements) {
      rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr);
      if (rc != SQLITE_OK) return Fail(rc, why, "prepare");
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    folder = std::make_unique<prefs_detail::LogFolder>(path);
    sqlite3_wal_hook(db, &Impl::OnLogGrown, this);
    return OpenResult::Ok;
  }

  // Called by SQLite after each commit with the log's length in pages.
  static int OnLogGrown(void* self, sqlite3*, const char*, int pages) {
    auto* impl = static_cast<Impl*>(self);
    if (pages >= kFoldPages && impl->folder) impl->folder->Request();
    return SQLITE_OK;
  }

  OpenResult Load(std::string* why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, why, "load");
    cache.clear();
    int skipped = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string key = ColumnText(st, 0);
      const int kind = sqlite3_column_type(st, 2);
      switch (static_cast<PrefType>(sqlite3_column_int(st, 1))) {
        case PrefType::Int: {
          sqlite3_int64 v = sqlite3_column_int64(st, 2);
          if (kind == SQLITE_INTEGER && v >= INT_MIN && v <= INT_MAX) {
            cache[std::move(key)] = Entry{static_cast<int>(v), true};
            continue;
          }
          break;
        }
        case PrefType::Float: {
          double v = sqlite3_column_double(st, 2);
          if ((kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) && std::isfinite(v) &&
              std::fabs(v) <= std::numeric_limits<float>::max()) {
            cache[std::move(key)] = Entry{static_cast<float>(v), true};
            continue;
          }
          break;
        }
        case PrefType::String:
          if (kind == SQLITE_TEXT) {
            cache[std::move(key)] = Entry{ColumnText(st, 2), true};
            continue;
          }
          break;
      }
      ++skipped;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return Fail(rc, why, "load");
    if (skipped > 0) {
      // Hand-edited or from a newer build: leave the rows alone, a Set replaces them.
      log::Warning("prefs: ignored " + std::to_string(skipped) + " unreadable value(s) in '" + file + "'");
    }
    return OpenResult::Ok;
  }

  // Moves the file and its companions aside as one set: a stale WAL left next to a fresh
  // database would be replayed into it.
  std::string MoveSetAside(const std::string& path) {
    std::string moved = files_detail::MoveAsideSilently(path);
    if (moved.empty()) return {};
    for (const char* suffix : kCompanions) {
      std::string from = path + suffix;
      if (!FileExists(from)) continue;
      if (!files_detail::RenameNoReplace(from, moved + suffix)) files_detail::MoveAsideSilently(from);
    }
    return moved;
  }

  bool Open(const std::string& folder) {
    CloseDb();
    cache.clear();
    if (folder.empty()) {
      log::Error("prefs: no folder given; keeping preferences in memory only");
      memoryNoticeGiven = true;
      return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + PrefStore::kFileName;

    std::string why;
    OpenResult r = TryOpen(path, &why);
    if (r == OpenResult::Corrupt) {
      std::string moved = MoveSetAside(path);
      if (moved.empty()) {
        log::Error("prefs: '" + path + "' is unusable (" + why +
                   ") and cannot be moved aside; keeping preferences in memory only");
        memoryNoticeGiven = true;
        return false;
      }
      std::string firstWhy = why;
      r = TryOpen(path, &why);
      if (r == OpenResult::Ok) {
        log::Warning("prefs: '" + path + "' was unusable (" + firstWhy + "); kept it as '" + moved +
                     "' and started empty preferences");
        return true;
      }
      log::Error("prefs: '" + path + "' was unusable (" + firstWhy + "), kept as '" + moved +
                 "', and a fresh store failed too (" + why + "); keeping preferences in memory only");
      memoryNoticeGiven = true;
      return false;
    }
    if (r != OpenResult::Ok) {
      log::Error("prefs: cannot open '" + path + "' (" + why + "); left it as it is and keeping preferences in memory only");
      memoryNoticeGiven = true;
      return false;
    }
    return true;
  }

  void NoteMemoryOnly() const {
    if (db || memoryNoticeGiven) return;
    memoryNoticeGiven = true;
    log::Info("prefs: used with no store open; values are kept in memory only");
  }

  // Keeps sizes well inside SQLite's limits and the int its bind calls take.
  static constexpr size_t kMaxBytes = 64u << 20;

  void NoteWriteError(std::string_view what) {
    if (writeErrorLogged) return;
    writeErrorLogged = true;
    log::Error("prefs: cannot " + std::string(what) + " in '" + file + "': " + sqlite3_errmsg(db) +
               "; the change lasts for this run only");
  }

  // Runs a bound write statement as part of the open transaction; the statement is left
  // reset with no bindings, so the SQLITE_STATIC text it pointed at may go away.
  void Run(sqlite3_stmt* st, std::string_view what) {
    if (!db || txFailed) {
      sqlite3_clear_bindings(st);
      return;
    }
    txDirty = true;
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
      txFailed = true;
      NoteWriteError(what);
    }
  }

  // ---- transactions: every change runs inside one; scopes nest into the outermost.

  void Begin() {
    if (txDepth++ > 0) return;
    txUndo.clear();
    txBeforeAll.reset();
    txTouched.clear();
    txRolledBack = txFailed = txDirty = false;
    if (db && Exec("BEGIN IMMEDIATE") != SQLITE_OK) {
      txFailed = true;
      NoteWriteError("start saving");
    }
  }

  // Called before `key` changes in the open group.
  void Remember(std::string_view key) {
    if (txBeforeAll || txUndo.find(key) != txUndo.end()) return;
    auto it = cache.find(key);
    txUndo.emplace(std::string(key), it == cache.end() ? std::nullopt : std::optional<Entry>(it->second));
  }

  // Called before the whole cache goes in the open group.
  void RememberAll() {
    if (txBeforeAll) return;
    Cache before = cache;
    for (auto& [key, old] : txUndo) {
      if (old) before.insert_or_assign(key, *old);
      else before.erase(key);
    }
    txBeforeAll = std::move(before);
    txUndo.clear();
  }

  void RestoreMemory() {
    if (txBeforeAll) {
      cache = std::move(*txBeforeAll);
      return;
    }
    for (auto& [key, old] : txUndo) {
      if (old) cache.insert_or_assign(key, std::move(*old));
      else cache.erase(key);
    }
  }

  void RollbackFile() {
    if (db && !sqlite3_get_autocommit(db)) Exec("ROLLBACK");
  }

  // Ends one scope. Inner scopes only report whether the group is still whole; the
  // outermost one commits (true once it is in the file) or rolls back.
  bool End(bool commit) {
    if (txDepth == 0) return false;
    if (!commit) txRolledBack = true;
    if (--txDepth > 0) return !txRolledBack && !txFailed;
    bool ok = false;
    if (txRolledBack) {
      RollbackFile();
      RestoreMemory();
    } else {
      if (db && !txFailed && !txDirty) {
        RollbackFile();  // nothing was written: no commit, no header rewrite
        ok = true;
      } else if (db && !txFailed) {
        // Each commit rewrites the header page (the write generation in user_version), so
        // the last commit in any log of ours carries the store's identity.
        // Counted in unsigned: the header may hold any 32-bit value, the largest included.
        generation = static_cast<int32_t>((static_cast<uint32_t>(generation) + 1u) & 0x7FFFFFFFu);
        const std::string bump = "PRAGMA user_version = " + std::to_string(generation);
        ok = Exec(bump.c_str()) == SQLITE_OK && Exec("COMMIT") == SQLITE_OK;
        if (ok) {
          writeErrorLogged = false;
        } else {
          NoteWriteError("save changes");
          RollbackFile();
        }
      } else {
        RollbackFile();
      }
      // A change the file did not take lasts for this run only, as a single Set does.
      for (const std::string& k : txTouched) {
        if (auto it = cache.find(k); it != cache.end()) it->second.stored = ok;
      }
    }
    txUndo.clear();
    txBeforeAll.reset();
    txTouched.clear();
    txRolledBack = txFailed = false;
    return ok;
  }

  bool Put(std::string_view key, Value value) {
    NoteMemoryOnly();
    const std::string* text = std::get_if<std::string>(&value);
    if (key.size() > kMaxBytes || (text && text->size() > kMaxBytes)) {
      log::Error("prefs: refused a " + std::to_string(key.size() + (text ? text->size() : 0)) +
                 "-byte key or value; preferences are not a file store");
      return false;
    }
    auto it = cache.find(key);
    // Settings screens and game code re-set unchanged values a lot; skip the ones the
    // file already holds.
    if (it != cache.end() && it->second.stored && SameValue(it->second.value, value)) return true;
    Begin();
    Remember(key);
    if (db) {
      sqlite3_bind_text(put, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) {
              sqlite3_bind_int(put, 2, static_cast<int>(PrefType::Int));
              sqlite3_bind_int64(put, 3, v);
            } else if constexpr (std::is_same_v<T, float>) {
              sqlite3_bind_int(put, 2, static_cast<int>(PrefType::Float));
              sqlite3_bind_double(put, 3, static_cast<double>(v));
            } else {
              sqlite3_bind_int(put, 2, static_cast<int>(PrefType::String));
              sqlite3_bind_text(put, 3, TextPtr(v), static_cast<int>(v.size()), SQLITE_STATIC);
            }
          },
          value);
      Run(put, "save '" + std::string(key) + "'");
    }
    if (it != cache.end()) {
      it->second = Entry{std::move(value), false};
    } else {
      cache.emplace(std::string(key), Entry{std::move(value), false});
    }
    txTouched.emplace(key);
    return End(true);
  }

  bool Delete(std::string_view key) {
    NoteMemoryOnly();
    if (key.size() > kMaxBytes) return false;  // could never have been stored
    Begin();
    Remember(key);
    if (auto it = cache.find(key); it != cache.end()) cache.erase(it);
    if (db) {
      sqlite3_bind_text(del, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
      Run(del, "delete '" + std::string(key) + "'");
    }
    return End(true);
  }

  bool DeleteEverything() {
    NoteMemoryOnly();
    Begin();
    RememberAll();
    cache.clear();
    if (db) Run(clear, "delete all preferences");
    return End(true);
  }

  template <typename T>
  const T* Find(std::string_view key) const {
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : std::get_if<T>(&it->second.value);
  }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}
PrefStore::~PrefStore() = default;

bool PrefStore::Open(const std::string& folder) {
  std::lock_guard lock(impl_->mutex);
  return impl_->Open(folder);
}

void PrefStore::Close() {
  std::lock_guard lock(impl_->mutex);
  impl_->CloseDb();
  impl_->cache.clear();
}

bool PrefStore::IsOpen() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->db != nullptr;
}

std::string PrefStore::FilePath() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->file;
}

int PrefStore::GetInt(std::string_view key, int def) const {
  std::lock_guard lock(impl_->mutex);
  impl_->NoteMemoryOnly();
  const int* v = impl_->Find<int>(key);
  return v ? *v : def;
}

float PrefStore::GetFloat(std::string_view key, float def) const {
  std::lock_guard lock(impl_->mutex);
  impl_->NoteMemoryOnly();
  const float* v = impl_->Find<float>(key);
  return v ? *v : def;
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
  std::lock_guard lock(impl_->mutex);
  impl_->NoteMemoryOnly();
  const std::string* v = impl_->Find<std::string>(key);
  return v ? *v : std::string(def);
}

bool PrefStore::HasKey(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  impl_->NoteMemoryOnly();
  return impl_->cache.find(key) != impl_->cache.end();
}

bool PrefStore::SetInt(std::string_view key, int value) {
  std::lock_guard lock(impl_->mutex);
  return impl_->Put(key, value);
}

bool PrefStore::SetFloat(std::string_view key, float value) {
  std::lock_guard lock(impl_->mutex);
  if (!std::isfinite(value)) {
    log::Once(LogLevel::Warning, "prefs.nonfinite",
              "prefs: refused a NaN or infinite value for '" + std::string(key) + "'; old value kept");
    return false;
  }
  return impl_->Put(key, value);
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(impl_->mutex);
  return impl_->Put(key, std::string(value));
}

bool PrefStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  return impl_->Delete(key);
}

bool PrefStore::DeleteAll() {
  std::lock_guard lock(impl_->mutex);
  return impl_->DeleteEverything();
}

void PrefStore::Save() {}

bool PrefStore::Checkpoint() {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->db || impl_->txDepth > 0) return false;
  const int rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    log::Warning(std::string("prefs: checkpoint failed: ") + sqlite3_errstr(rc));
    return false;
  }
  return true;
}

PrefStore::Transaction::Transaction(PrefStore& store) : impl_(store.impl_.get()) {
  std::lock_guard lock(impl_->mutex);
  impl_->Begin();
  epoch_ = impl_->txEpoch;
}

PrefStore::Transaction::~Transaction() {
  if (!done_) End(false);
}

bool PrefStore::Transaction::Commit() {
  if (done_) return false;
  return End(true);
}

bool PrefStore::Transaction::End(bool commit) {
  done_ = true;
  std::lock_guard lock(impl_->mutex);
  if (impl_->txEpoch != epoch_) return false;  // the store was closed or reopened meanwhile
  return impl_->End(commit);
}

// ---- PlayerPrefs -----------------------------------------------------------------

namespace {

struct Shared {
  std::mutex mutex;  // guards `opened`; the store guards itself
  PrefStore store;
  bool opened = false;  // Open was called or attempted lazily since the last Close
};

Shared& SharedPrefs() {
  static Shared* s = new Shared();  // never destroyed: every write is already committed
  return *s;
}

PrefStore& Store() {
  Shared& s = SharedPrefs();
  std::lock_guard lock(s.mutex);
  if (!s.opened) {
    s.opened = true;
    s.store.Open(PersistentDataPath());
  }
  return s.store;
}

}  // namespace

bool PlayerPrefs::Open(const std::string& folder) {
  Shared& s = SharedPrefs();
  std::lock_guard lock(s.mutex);
  s.opened = true;
  return s.store.Open(folder);
}

void PlayerPrefs::Close() {
  Shared& s = SharedPrefs();
  std::lock_guard lock(s.mutex);
  s.opened = false;
  s.store.Close();
}

bool PlayerPrefs::IsOpen() { return SharedPrefs().store.IsOpen(); }

int PlayerPrefs::GetInt(std::string_view key, int def) { return Store().GetInt(key, def); }
float PlayerPrefs::GetFloat(std::string_view key, float def) { return Store().GetFloat(key, def); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) { return Store().GetString(key, def); }
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
bool PlayerPrefs::SetInt(std::string_view key, int value) { return Store().SetInt(key, value); }
bool PlayerPrefs::SetFloat(std::string_view key, float value) { return Store().SetFloat(key, value); }
bool PlayerPrefs::SetString(std::string_view key, std::string_view value) { return Store().SetString(key, value); }
bool PlayerPrefs::DeleteKey(std::string_view key) { return Store().DeleteKey(key); }
bool PlayerPrefs::DeleteAll() { return Store().DeleteAll(); }
void PlayerPrefs::Save() { Store().Save(); }

bool PlayerPrefs::Checkpoint() {
  Shared& s = SharedPrefs();
  {
    std::lock_guard lock(s.mutex);
    if (!s.opened) return false;
  }
  return s.store.Checkpoint();
}

PlayerPrefs::Transaction::Transaction() : PrefStore::Transaction(Store()) {}

}  // namespace engine
