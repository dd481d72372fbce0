#pragma once
// Engine log: levels, a stderr sink and listeners. Listeners may be called from any
// thread that logs, so they must be thread-safe themselves; the list is guarded here.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel : uint8_t { Debug = 0, Info = 1, Warning = 2, Error = 3 };

using LogListener = std::function<void(LogLevel, std::string_view message)>;

namespace log {
void Write(LogLevel level, std::string_view message);
inline void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
inline void Info(std::string_view m) { Write(LogLevel::Info, m); }
inline void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
inline void Error(std::string_view m) { Write(LogLevel::Error, m); }

// Returns a token for RemoveListener. Safe to call from a listener.
uint64_t AddListener(LogListener listener);
void RemoveListener(uint64_t token);

// Lowest level printed to stderr (listeners see everything). Default Info;
// OUTPOST_LOG_LEVEL=debug|info|warning|error overrides it at start.
void SetConsoleLevel(LogLevel level);
LogLevel ConsoleLevel();
// Silences the stderr sink entirely (tests that provoke errors on purpose).
void SetConsoleEnabled(bool enabled);

// Logs `message` only the first time `key` is seen, so a fault hit every frame
// costs one line, not a flood.
void Once(LogLevel level, std::string_view key, std::string_view message);
}  // namespace log

const char* ToString(LogLevel level);

}  // namespace engine
