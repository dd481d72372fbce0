#pragma once
// Records engine log lines while alive, with the console silenced so that the errors a
// test provokes on purpose stay out of its output.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"

namespace testing_support {

class LogCapture {
 public:
  // Keeps the lines at `least` and above; by default every line.
  explicit LogCapture(engine::LogLevel least = engine::LogLevel::Debug);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  size_t count() const;
  // How many lines contain `needle`.
  int Count(std::string_view needle) const;
  // The lines so far; the capture starts empty again.
  std::vector<std::string> Take();
  void clear();

 private:
  const engine::LogLevel least_;
  // Whatever thread logs calls the listener.
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  uint64_t token_ = 0;
};

// Only what a player's log would flag: warnings and errors.
class WarningCapture : public LogCapture {
 public:
  WarningCapture() : LogCapture(engine::LogLevel::Warning) {}
};

}  // namespace testing_support
