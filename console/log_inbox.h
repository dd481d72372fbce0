#pragma once
// Where engine log lines wait for the console. The engine calls its listeners on
// whichever thread logged (loaders, audio, workers), while the scroll-back is read and
// drawn on the main thread: writers only ever touch this queue, under its lock, and
// the console drains it once a frame on the main thread. The queue keeps at most
// `capacity` lines (the oldest go first), so a console that is not draining, or a
// thread that floods the log, costs bounded memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <deque>

#include "console/console_log.h"
#include "engine/base/log.h"

namespace VarnelFPSRuntime::CoreModules::CommandLine {

class LogInbox {
 public:
  explicit LogInbox(size_t capacity = 512) { queue_->capacity = capacity; }
  ~LogInbox() { Unsubscribe(); }
  LogInbox(const LogInbox&) = delete;
  LogInbox& operator=(const LogInbox&) = delete;

  // Starts / stops listening to the engine log. Both are safe to call twice.
  void Subscribe();
  void Unsubscribe();
  bool subscribed() const { return token_ != 0; }

  // Any thread.
  void Post(LogType type, std::string_view message);
  void SetCapacity(size_t capacity);
  // Main thread: moves every waiting line into `log`, oldest first. Returns how many.
  size_t DrainInto(ConsoleLog& log);
  // Lines dropped because the queue was full, since the start.
  uint64_t dropped() const;

  static LogType TypeOf(engine::LogLevel level);

 private:
  // Shared with the listener: the engine may still be inside a call to it on another
  // thread when Unsubscribe returns, so the queue outlives the inbox if it must.
  struct Queue {
    std::mutex mutex;
    std::deque<LogItem> pending;
    size_t capacity = 512;
    uint64_t dropped = 0;
    void Post(LogType type, std::string_view message);
  };
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  uint64_t token_ = 0;
};

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
