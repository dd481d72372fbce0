#pragma once
// Player preferences: typed key/value pairs kept in <folder>/prefs.sqlite.
//
// Every Set/Delete is committed (WAL, synchronous=FULL) before it returns, so a value
// the game has set survives the process being killed or the phone losing power; reads
// come from a cache loaded at Open. Keys are stored byte for byte, whatever they hold.
// A file that is not a healthy store is moved aside (kept, never deleted) and a fresh
// store is started. Before Open, or when no file can be used, the store keeps values in
// memory only, so headless code keeps working. All methods are thread-safe.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PrefStore {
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
  // SetFloat refuses NaN and infinities (returns false, keeps the old value).
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();
  // Nothing is ever pending: kept for callers that flush by habit.
  void Save();

 private:
  struct Impl;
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
};

}  // namespace engine
