#include "engine/prefs/data_path.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/base/log.h"

#ifdef __ANDROID__
#include <SDL.h>
#endif

namespace engine {
namespace {

struct PathState {
  std::mutex mutex;
  std::string override;
  std::string created;  // last folder known to exist, so the common call costs no stat
};

PathState& State() {
  static PathState* s = new PathState();  // never destroyed: callable from static dtors
  return *s;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string();
}

// "a/b/" and "a/b" must name the same folder, or callers joining file names get "a/b//x"
// and the created-folder cache misses.
std::string StripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string Resolve(const std::string& override) {
  if (!override.empty()) return override;
  if (std::string dir = Env("OUTPOST_DATA_DIR"); !dir.empty()) return dir;
#ifdef __ANDROID__
  if (char* pref = SDL_GetPrefPath("Varnel", "outpost")) {
    std::string dir = pref;
    SDL_free(pref);
    if (!dir.empty()) return dir;
  }
#endif
  // A relative XDG_DATA_HOME is invalid by the XDG rules and would make the folder
  // depend on the working directory, so it is skipped.
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') {
    return StripTrailingSlashes(xdg) + "/outpost";
  }
  if (std::string home = Env("HOME"); !home.empty()) {
    return StripTrailingSlashes(home) + "/.local/share/outpost";
  }
  return "./outpost-data";
}

}  // namespace

void SetPersistentDataPath(std::string_view path) {
  PathState& s = State();
  std::lock_guard lock(s.mutex);
  s.override = StripTrailingSlashes(std::string(path));
}

std::string PersistentDataPath() {
  PathState& s = State();
  std::lock_guard lock(s.mutex);
  std::string dir = StripTrailingSlashes(Resolve(s.override));
  if (dir == s.created) return dir;
  try {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (std::filesystem::is_directory(dir, ec)) {
      s.created = dir;
    } else {
      log::Once(LogLevel::Error, "data_path.create:" + dir,
                "data_path: cannot create data folder '" + dir + "'" + (ec ? ": " + ec.message() : ""));
    }
  } catch (...) {
    // Only allocation can throw here; the path is still the best answer we have.
  }
  return dir;
}

}  // namespace engine
