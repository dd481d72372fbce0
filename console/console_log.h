#pragma once
// The console's scroll-back: the newest lines of the engine log and of the console's
// own messages, oldest first, at most `maxItems` of them. Main thread only; lines from
// other threads come in through LogInbox.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace VarnelFPSRuntime::CoreModules::CommandLine {

// 0-4 are the engine's own log kinds; the last two are the console's.
enum class LogType : uint8_t { Error = 0, Assert = 1, Warning = 2, Message = 3, Exception = 4, Input = 5, ShellMessage = 6 };

struct LogItem {
  LogType type = LogType::Message;
  std::string message;
  std::string stackTrace;
};

class ConsoleLog {
 public:
  explicit ConsoleLog(size_t maxItems = 512) : maxItems_(maxItems) {}

  void Log(LogType type, std::string message, std::string stackTrace = {});
  void Clear() { logs_.clear(); }

  const std::deque<LogItem>& Logs() const { return logs_; }
  size_t maxItems() const { return maxItems_; }
  // Shrinking drops the oldest lines at once. 0 keeps nothing.
  void SetMaxItems(size_t maxItems);
  // Grows by one with every line added, so a view can tell when to scroll.
  uint64_t serial() const { return serial_; }

 private:
  std::deque<LogItem> logs_;
  size_t maxItems_;
  uint64_t serial_ = 0;
};

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
