#pragma once
// Crash-safe file helpers for settings and other files that must survive a kill or
// a power cut. POSIX underneath (desktop Linux and Android).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Replaces `path` with `data` so that after a crash at any point the file holds either
// the old or the new bytes, never a mix: writes `path`.tmp, fsyncs it, renames it over
// `path`, then fsyncs the folder. On failure returns false, logs one line, removes the
// temp file and leaves the old file untouched.
bool AtomicWriteFile(const std::string& path, std::string_view data);

// The whole file, or nullopt. A missing file is normal and silent; any other failure
// logs one line.
std::optional<std::string> ReadFile(const std::string& path);

// Renames a bad file out of the way to `path`.corrupt-<UTC yyyymmdd-hhmmss>, adding
// -1, -2... so an earlier moved-aside file is never replaced. Logs one line naming
// `reason`. Returns the new name, or "" (with the log line) when the move failed.
std::string MoveAside(const std::string& path, std::string_view reason);

namespace files_detail {
// MoveAside without its log line, for callers that report a whole recovery in one line.
std::string MoveAsideSilently(const std::string& path);
// rename() that refuses to replace an existing `to` (fails, errno EEXIST).
bool RenameNoReplace(const std::string& from, const std::string& to);
}  // namespace files_detail

}  // namespace engine
