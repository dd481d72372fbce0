#pragma once
// Player preferences: typed key/value pairs kept in <folder>/prefs.sqlite.
//
// Every Set/Delete is committed (WAL, synchronous=NORMAL) before it returns, so a value
// the game has set survives the process being killed; a power cut can lose the last
// commits but never tears one. A commit costs a write() into the log, not a disk sync.
// Changes that belong together go in one Transaction. Reads come from a cache loaded at
// Open. Keys are stored byte for byte, whatever they hold.
// Only a file SQLite reports as not a database or malformed, or whose log belongs to
// another database, is moved aside (kept, never deleted) and a fresh store started. Any
// other trouble opening (no file descriptors, read-only, locked, not a regular file)
// leaves the file alone and runs from memory for this run (IsOpen() is false); before
// Open the store keeps values in memory too, so headless code keeps working. All
// methods are thread-safe; a transaction takes in the changes of every thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PrefStore {
  struct Impl;

 public:
  static constexpr const char* kFileName = "prefs.sqlite";

  PrefStore();
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // Opens (creating it and the folder when missing) <folder>/prefs.sqlite, closing any
  // store already open. Returns true when backed by a file, false when it fell back to
  // memory only (one log line says why).
  bool Open(const std::string& folder);
  // Closes the file and forgets the cached values.
  void Close();
  bool IsOpen() const;
  // Full path of the open file, "" when not open.
  std::string FilePath() const;

  // A key stored with another type reads as `def`: no conversion between types.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.f) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;
  bool HasKey(std::string_view key) const;

  // Return true once the change is committed to the file; false when it could not be
  // (logged) or no file is open, in which case it is kept in memory for this run.
  // Inside a Transaction they return whether the change joined it; Commit() tells
  // whether it reached the file.
  // SetFloat refuses NaN and infinities (returns false, keeps the old value).
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();
  // Nothing is ever pending: kept for callers that flush by habit.
  void Save();
  // Copies the committed changes from the write-ahead log into the file itself and
  // empties the log, so the file alone is whole (before the app may be killed in the
  // background). Waits for an open Transaction's outermost commit: returns false then,
  // as when no file is open or SQLite refuses.
  bool Checkpoint();

  // All or nothing: the changes made while a Transaction is alive reach the file in one
  // commit at Commit(), or not at all. Leaving the scope without Commit() (an early
  // return, an exception) rolls back the file and the values read back. Reads inside
  // see the pending changes. A Transaction made while another is alive joins it: its
  // Commit() only reports whether the group is still whole, its rollback undoes the
  // whole group, and the outermost one commits. Values the file would not take last
  // for this run, as with a single Set. Must not outlive the store.
  class Transaction {
   public:
    explicit Transaction(PrefStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // True when the group is in the file (outermost) or still whole (joined).
    bool Commit();

   private:
    bool End(bool commit);
    PrefStore::Impl* impl_;
    uint64_t epoch_ = 0;
    bool done_ = false;
  };

 private:
  std::unique_ptr<Impl> impl_;
};

// One process-wide PrefStore. Used before Open, it opens PersistentDataPath() itself;
// after Close the next use opens it again the same way. The folder is read when the
// store opens, so call SetPersistentDataPath() (the --data-dir option) before first use.
class PlayerPrefs {
 public:
  PlayerPrefs() = delete;

  static bool Open(const std::string& folder);
  static void Close();
  static bool IsOpen();

  static int GetInt(std::string_view key, int def = 0);
  static float GetFloat(std::string_view key, float def = 0.f);
  static std::string GetString(std::string_view key, std::string_view def = "");
  static bool HasKey(std::string_view key);

  static bool SetInt(std::string_view key, int value);
  static bool SetFloat(std::string_view key, float value);
  static bool SetString(std::string_view key, std::string_view value);
  static bool DeleteKey(std::string_view key);
  static bool DeleteAll();
  static void Save();
  // PrefStore::Checkpoint when the store is open; never opens it.
  static bool Checkpoint();

  // A PrefStore::Transaction on the process-wide store.
  class Transaction : public PrefStore::Transaction {
   public:
    Transaction();
  };
};

}  // namespace engine
