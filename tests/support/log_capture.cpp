/*
 * Collects the engine's log lines for as long as the object lives, with the console silenced; one
 * mutex guards the list for the listener and the readers, which get copies.
 */
#include "tests/support/log_capture.h"

namespace testing_support {

LogCapture::LogCapture(engine::LogLevel least) : least_(least) {
  engine::log::SetConsoleEnabled(false);
  // The listener holds `this`, so the destructor must remove it.
  token_ = engine::log::AddListener([this](engine::LogLevel level, std::string_view m) {
    if (level < least_) return;
    std::lock_guard lock(mutex_);
    lines_.emplace_back(m);
  });
}

LogCapture::~LogCapture() {
  engine::log::RemoveListener(token_);
  engine::log::SetConsoleEnabled(true);
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

size_t LogCapture::count() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

int LogCapture::Count(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  // Counts lines, not occurrences: a line holding the needle twice adds one.
  for (const auto& l : lines_) n += l.find(needle) != std::string::npos;
  return n;
}

std::vector<std::string> LogCapture::Take() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.swap(lines_);
  return out;
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace testing_support
