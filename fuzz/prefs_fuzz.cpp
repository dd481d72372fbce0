// The preference store opening whatever a phone left in its data folder: a torn or
// foreign prefs.sqlite, with or without a -wal beside it. The store must open (from the
// file or a fresh one), read, write and close without crashing.
//
// Input: one flags byte (bit 0: there is a -wal), four bytes of little-endian length of
// the database part, the database bytes, then the -wal bytes.
//
// OUTPOST_FUZZ_MAKE_SEEDS=<folder> writes the seed inputs from a store the game's own
// code made, and exits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "engine/prefs/pref_store.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

// tmpfs when there is one: the store syncs every write, and a disk would make each
// input cost milliseconds.
fs::path Scratch() {
  // Never destroyed: the exit handler below still needs it.
  static const fs::path* dir = [] {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    auto* d = new fs::path(base / ("outpost-prefs-fuzz-" + std::to_string(::getpid())));
    fs::create_directories(*d, ec);
    // Memory, when it is tmpfs: gone with the run (a crash leaves it for a look).
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Scratch(), ignored);
    });
    return d;
  }();
  return *dir;
}

void Clear(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
}

void Write(const fs::path& p, const char* data, size_t size) {
  std::ofstream(p, std::ios::binary).write(data, static_cast<std::streamsize>(size));
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Encode(const std::string& db, const std::string* wal) {
  std::string out(1, static_cast<char>(wal ? 1 : 0));
  const auto n = static_cast<uint32_t>(db.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  out += db;
  if (wal) out += *wal;
  return out;
}

// Seeds: the store's file after a clean close, and the file with its -wal while the
// store still has it open (what a killed game leaves).
void MakeSeeds(const fs::path& out) {
  fs::create_directories(out);
  const fs::path dir = Scratch();
  Clear(dir);
  const fs::path db = dir / engine::PrefStore::kFileName;
  {
    engine::PrefStore store;
    if (!store.Open(dir.string())) std::exit(1);
    store.SetInt("volume", 7);
    store.SetFloat("sensitivity", 1.5f);
    store.SetString("name", "player");
    store.Close();
  }
  std::string clean = Read(db);
  std::ofstream(out / "closed_store", std::ios::binary) << Encode(clean, nullptr);
  {
    engine::PrefStore store;
    if (!store.Open(dir.string())) std::exit(1);
    store.SetInt("mission", 2);
    store.SetString("name", "second");
    const std::string mainFile = Read(db), wal = Read(db.string() + "-wal");
    std::ofstream(out / "open_store_with_wal", std::ios::binary) << Encode(mainFile, &wal);
  }
  std::ofstream(out / "empty", std::ios::binary) << Encode("", nullptr);
  Clear(dir);
  std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::QuietLog();
  if (const char* seeds = std::getenv("OUTPOST_FUZZ_MAKE_SEEDS")) MakeSeeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const bool hasWal = data[0] & 1;
  size_t dbSize = static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8 |
                  static_cast<size_t>(data[3]) << 16 | static_cast<size_t>(data[4]) << 24;
  const char* body = reinterpret_cast<const char*>(data + 5);
  const size_t left = size - 5;
  if (dbSize > left) dbSize = left;

  const fs::path dir = Scratch();
  Clear(dir);
  const fs::path db = dir / engine::PrefStore::kFileName;
  Write(db, body, dbSize);
  if (hasWal) Write(db.string() + "-wal", body + dbSize, left - dbSize);

  {
    engine::PrefStore store;
    const bool onFile = store.Open(dir.string());
    // Whatever was found, the store answers and keeps what it is given.
    store.GetInt("volume");
    store.GetString("name");
    if (!store.SetInt("fuzz", 42) && onFile) fuzz_support::Fail();
    if (store.GetInt("fuzz") != 42) fuzz_support::Fail();
    store.SetString("name", "fuzz");
    store.Close();
    // Reopened, the store holds what was committed.
    if (onFile && store.Open(dir.string()) && store.GetInt("fuzz") != 42) fuzz_support::Fail();
  }
  return 0;
}
