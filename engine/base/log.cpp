/*
 * Sends each log message to stderr, subject to a level filter, and then to the registered
 * listeners, which get it whatever its level. One process-wide LogState keeps the listener list
 * and console settings under one mutex and the keys seen by Once under another. Write copies what
 * it needs under the lock, then prints and calls out after releasing it.
 */
#include "engine/base/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

namespace {

struct Entry {
  uint64_t token;
  // Shared so that a Write working through its snapshot keeps the callable alive after
  // RemoveListener erases the entry; such a call can still arrive after removal.
  std::shared_ptr<LogListener> fn;
};

struct LogState {
  std::mutex mutex;
  std::vector<Entry> listeners;
  // Counts up and is not reused after a removal, so a stale token does not remove a later
  // listener.
  uint64_t nextToken = 1;
  LogLevel consoleLevel = LogLevel::Info;
  bool consoleEnabled = true;
  std::mutex onceMutex;
  std::unordered_set<std::string> onceKeys;

  LogState() {
    // An unset or unrecognised value, like "info" itself, keeps the Info default.
    if (const char* env = std::getenv("OUTPOST_LOG_LEVEL")) {
      if (!std::strcmp(env, "debug")) consoleLevel = LogLevel::Debug;
      else if (!std::strcmp(env, "warning")) consoleLevel = LogLevel::Warning;
      else if (!std::strcmp(env, "error")) consoleLevel = LogLevel::Error;
    }
  }
};

LogState& State() {
  static LogState* s = new LogState();  // never destroyed: logging from static dtors stays safe
  return *s;
}

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::vector<std::shared_ptr<LogListener>> snapshot;
  bool print;
  {
    std::lock_guard lock(s.mutex);
    print = s.consoleEnabled && level >= s.consoleLevel;
    snapshot.reserve(s.listeners.size());
    for (auto& e : s.listeners) snapshot.push_back(e.fn);
  }
  if (print) {
    std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(message.size()), message.data());
  }
  // Called outside the lock: a listener may add or remove listeners, or log again.
  for (auto& fn : snapshot) (*fn)(level, message);
}

uint64_t AddListener(LogListener listener) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  uint64_t t = s.nextToken++;
  s.listeners.push_back({t, std::make_shared<LogListener>(std::move(listener))});
  return t;
}

void RemoveListener(uint64_t token) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.listeners, [&](const Entry& e) { return e.token == token; });
}

void SetConsoleLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().consoleLevel = level;
}
LogLevel ConsoleLevel() {
  std::lock_guard lock(State().mutex);
  return State().consoleLevel;
}
void SetConsoleEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().consoleEnabled = enabled;
}

void Once(LogLevel level, std::string_view key, std::string_view message) {
  LogState& s = State();
  {
    std::lock_guard lock(s.onceMutex);
    // The key alone decides: a repeat is dropped even if its text differs. The lock ends before
    // Write, so a listener may itself call Once.
    if (!s.onceKeys.emplace(key).second) return;
  }
  Write(level, message);
}

}  // namespace log
}  // namespace engine
