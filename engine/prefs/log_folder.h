#pragma once
// Folds the preference store's write-ahead log back into the database on a thread of its
// own. Copying the log's pages and syncing both files takes tens of milliseconds on
// flash; done by the committing thread it would land in one frame every thousand or so
// changes. Here it runs beside the game on a connection of its own; SQLite lets writers
// go on appending while it works (a passive checkpoint never waits for them).
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace engine::prefs_detail {

class LogFolder {
 public:
  explicit LogFolder(std::string dbPath);
  ~LogFolder();  // waits for a fold under way, then stops
  LogFolder(const LogFolder&) = delete;
  LogFolder& operator=(const LogFolder&) = delete;

  // Asks for one fold soon; cheap enough to call from inside a commit. The thread is
  // started the first time it is needed.
  void Request();

 private:
  void Run();

  const std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine::prefs_detail
