#pragma once
// Where the game keeps what must outlive a run: preferences, settings files, saves.
#include <string>
#include <string_view>

namespace engine {

// Forces the folder PersistentDataPath() returns (the app's --data-dir option).
// An empty path clears the override.
void SetPersistentDataPath(std::string_view path);

// The persistent data folder, first match wins:
//   1. the path given to SetPersistentDataPath()
//   2. $OUTPOST_DATA_DIR
//   3. on Android, SDL's preference folder for Varnel/outpost
//   4. $XDG_DATA_HOME/outpost (only when XDG_DATA_HOME is absolute)
//   5. $HOME/.local/share/outpost
//   6. ./outpost-data
// The folder is created (with its parents) when missing. Never throws; if the
// folder cannot be created the path is still returned and one line is logged, so
// the failure shows up again where a file write fails.
std::string PersistentDataPath();

}  // namespace engine
