#pragma once
// The one way the engine reads a shipped file. Goes through SDL's file I/O, which on
// Android reads a relative path from inside the APK's assets (where content/ is
// packed) and everywhere else reads the file system, so every loader works on both.
// Loaders keep their own error messages; this only says whether the bytes came.
#include <functional>
#include <optional>
#include <string>

#include "engine/base/callback.h"

namespace engine {

// The whole file, or nullopt when it cannot be opened or read (an empty file reads
// as an empty string).
std::optional<std::string> ReadContentFile(const std::string& path);

// Tests: every read reported with its path and whether it gave bytes.
CallbackToken AddContentReadObserver(std::function<void(const std::string& path, bool ok)> observer);
bool RemoveContentReadObserver(CallbackToken token);
// Tests: serve reads from `source` in place of the file system (what an APK's assets
// look like to the loaders: nothing of it on disk); null restores the file system.
void SetContentSourceForTests(std::function<std::optional<std::string>(const std::string& path)> source);

}  // namespace engine
