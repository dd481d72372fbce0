#pragma once
// Where the game's shipped files (content/) are. Looked up once: OUTPOST_CONTENT_DIR,
// then content/ beside or above the executable, then the source tree it was built from.
// On Android the root is "" and paths are relative to the APK's assets. Read the files
// with ReadContentFile (engine/base/content_file.h), never with the file system.
#include <string>
#include <string_view>

namespace engine {
const std::string& ContentRoot();
// Joins a relative path ("Input/InputMap.json") onto the content root. Paths that
// climb out of the root ("..") or are absolute are refused: returns "".
std::string ContentPath(std::string_view relative);
void SetContentRoot(std::string root);  // tests and the --content option
}  // namespace engine
