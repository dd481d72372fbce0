#pragma once
// The cheap structural check a font file gets before it is opened: every table the
// directory lists must lie inside the bytes. FreeType skips a table that runs past the
// end and opens the rest, so a font cut short in its last tables would otherwise load
// with pieces silently missing.
#include <string>
#include <string_view>

namespace engine::ui {

// Empty when the directory is whole; otherwise what is wrong, for the log line.
// Collections ("ttcf") and files too short to hold a directory are left to FreeType.
std::string CheckFontTables(std::string_view bytes);

}  // namespace engine::ui
