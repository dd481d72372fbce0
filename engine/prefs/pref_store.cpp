#include "engine/prefs/pref_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <variant>

#include "engine/base/log.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/files.h"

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

// SQLite's magic. Checked by hand first: once SQLite opens a file it may rebuild or
// delete the -wal/-shm next to it, and those belong to the player's old store.
bool LooksLikeDatabase(const std::string& path) {
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the NUL
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // let SQLite report why it cannot be opened
  char head[100];
  ssize_t n;
  do n = ::read(fd, head, sizeof head);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n < 0) return true;
  if (n == 0) return true;  // an empty file is an empty database
  return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kMagic, sizeof kMagic) == 0;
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

// What a failed step during open means for the file. Anything that says "this is not a
// store we can use" moves it aside; passing trouble (locked by another process, out of
// memory or disk, I/O errors) must not cost the player their settings, so those leave
// the file alone and run from memory.
OpenResult Classify(int rc, bool fileExisted) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return OpenResult::Corrupt;
    case SQLITE_ERROR:      // e.g. a `prefs` table with other columns
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
      return fileExisted ? OpenResult::Corrupt : OpenResult::Unavailable;
    default:
      return OpenResult::Unavailable;
  }
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

}  // namespace

struct PrefStore::Impl {
  mutable std::mutex mutex;
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* clear = nullptr;
  std::map<std::string, Entry, std::less<>> cache;
  std::string file;
  mutable bool memoryNoticeGiven = false;
  bool writeErrorLogged = false;  // quiet until a write succeeds again: no flood from a full disk

  ~Impl() { CloseDb(); }

  void CloseDb() {
    for (sqlite3_stmt** st : {&put, &del, &clear}) {
      sqlite3_finalize(*st);
      *st = nullptr;
    }
    if (db) sqlite3_close(db);  // checkpoints the WAL into the main file
    db = nullptr;
    file.clear();
  }

  // One step of TryOpen failed: note why and what it means.
  OpenResult Fail(int rc, bool existed, std::string* why, std::string_view step) {
    *why = std::string(step) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    CloseDb();
    cache.clear();
    return Classify(rc, existed);
  }

  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  // Runs a one-row pragma and returns its text in *out.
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

  OpenResult TryOpen(const std::string& path, std::string* why) {
    const bool existed = FileExists(path);
    if (existed && !LooksLikeDatabase(path)) {
      *why = "not a database file";
      return OpenResult::Corrupt;
    }
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return Fail(rc, existed, why, "open");
    file = path;
    // Until the file has passed its checks, closing must not checkpoint the WAL into it
    // or delete the WAL: a store we give up on is moved aside exactly as it was.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db, 1);
    // Two copies of the game on one desktop: wait for the other's write, don't fail.
    sqlite3_busy_timeout(db, 2000);

    // Everything that only reads comes first: a file that fails any of it is moved
    // aside exactly as it was found.
    std::string check;
    if ((rc = PragmaText("PRAGMA quick_check", &check)) != SQLITE_OK) return Fail(rc, existed, why, "check");
    if (check != "ok") {
      *why = "check: " + check;
      CloseDb();
      return OpenResult::Corrupt;
    }
    std::string tables;
    rc = PragmaText("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &tables);
    if (rc != SQLITE_OK) return Fail(rc, existed, why, "schema");
    const bool hasTable = tables != "0";
    if (hasTable) {
      if (OpenResult loaded = Load(existed, why); loaded != OpenResult::Ok) return loaded;
    } else {
      cache.clear();
    }

    std::string mode;
    if ((rc = PragmaText("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return Fail(rc, existed, why, "journal");
    if (mode != "wal") {
      // Still durable with FULL sync, just slower; worth knowing on odd filesystems.
      log::Once(LogLevel::Info, "prefs.nowal", "prefs: WAL unavailable, journal mode is '" + mode + "'");
    }
    if ((rc = Exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return Fail(rc, existed, why, "synchronous");
    if (!hasTable) {
      rc = Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
      if (rc != SQLITE_OK) return Fail(rc, existed, why, "create table");
    }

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
      if (rc != SQLITE_OK) return Fail(rc, existed, why, "prepare");
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
  }

  OpenResult Load(bool existed, std::string* why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, existed, why, "load");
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
    if (rc != SQLITE_DONE) return Fail(rc, existed, why, "load");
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
      log::Error("prefs: cannot open '" + path + "' (" + why + "); keeping preferences in memory only");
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

  // Runs a bound write statement; the statement is left reset with no bindings, so the
  // SQLITE_STATIC text it pointed at may go away.
  // Keeps sizes well inside SQLite's limits and the int its bind calls take.
  static constexpr size_t kMaxBytes = 64u << 20;

  bool Run(sqlite3_stmt* st, std::string_view what) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc == SQLITE_DONE) {
      writeErrorLogged = false;
      return true;
    }
    if (!writeErrorLogged) {
      writeErrorLogged = true;
      log::Error("prefs: cannot " + std::string(what) + " in '" + file + "': " + sqlite3_errmsg(db) +
                 "; the change lasts for this run only");
    }
    return false;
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
    // Settings screens and game code re-set unchanged values a lot; each commit is an
    // fsync, so skip the ones the file already holds.
    if (it != cache.end() && it->second.stored && SameValue(it->second.value, value)) return true;
    bool stored = false;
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
      stored = Run(put, "save '" + std::string(key) + "'");
    }
    if (it != cache.end()) {
      it->second = Entry{std::move(value), stored};
    } else {
      cache.emplace(std::string(key), Entry{std::move(value), stored});
    }
    return stored;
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
  Impl& s = *impl_;
  s.NoteMemoryOnly();
  if (key.size() > Impl::kMaxBytes) return false;  // could never have been stored
  auto it = s.cache.find(key);
  if (it != s.cache.end()) s.cache.erase(it);
  if (!s.db) return false;
  sqlite3_bind_text(s.del, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
  return s.Run(s.del, "delete '" + std::string(key) + "'");
}

bool PrefStore::DeleteAll() {
  std::lock_guard lock(impl_->mutex);
  Impl& s = *impl_;
  s.NoteMemoryOnly();
  s.cache.clear();
  if (!s.db) return false;
  return s.Run(s.clear, "delete all preferences");
}

void PrefStore::Save() {}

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

}  // namespace engine
