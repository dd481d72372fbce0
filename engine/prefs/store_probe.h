#pragma once
// A look at the preference store's files before SQLite touches them. SQLite opening a
// file may block on it (a FIFO), replay a log into it (a -wal left by another database)
// or rebuild its companions, so whatever decides between "use it", "set it aside" and
// "leave it alone" has to be read by hand first.
#include <cstdint>
#include <string>

namespace engine::prefs_detail {

struct MainFileLook {
  enum class Kind {
    Missing,      // nothing there: a new store is made
    Empty,        // zero bytes: what a kill during the very first open leaves
    NotRegular,   // a FIFO, a folder, a device, a dangling link: never opened
    Unreadable,   // there but cannot be read now (no descriptors, no permission)
    NotDatabase,  // readable, and not an SQLite file
    Database,     // the SQLite header is there
  };
  Kind kind = Kind::Missing;
  uint32_t pageSize = 0;  // Database only
  uint32_t storeId = 0;   // the store's identity from the header, 0 when none is recorded
  std::string why;        // for the log line, when not Missing/Empty/Database
};

MainFileLook LookAtMainFile(const std::string& path);

// True when something other than a regular file (or a link to one) sits at `path`;
// *why then says what.
bool IsNonRegular(const std::string& path, std::string* why);

struct WalLook {
  enum class Kind {
    NothingToReplay,  // absent, empty, or a header SQLite discards
    Ours,             // its last commit carries this store's identity
    Foreign,          // would replay another database's pages into ours
    Unreadable,
  };
  Kind kind = Kind::NothingToReplay;
  std::string why;
};

// Walks the log the way SQLite's recovery does (header checksum, then frames while the
// salts and running checksum hold, up to the last commit frame) and judges what a
// replay would bring in. `storeId` 0 means the store has no identity yet (made by an
// older build), so a log that SQLite would replay is taken as ours.
WalLook LookAtWal(const std::string& walPath, uint32_t dbPageSize, uint32_t storeId);

}  // namespace engine::prefs_detail
