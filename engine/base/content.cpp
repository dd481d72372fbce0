/*
 * Finds the content folder on first request and keeps it in one process-wide string. ContentPath
 * vets a path, then asks ContentRoot, which searches only while that string is empty. A non-empty
 * SetContentRoot therefore overrides the search.
 */
#include "engine/base/content.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
std::string& Root() {
  static std::string root;
  return root;
}

std::string Discover() {
  if (const char* env = std::getenv("OUTPOST_CONTENT_DIR"); env && *env) return env;
#ifdef __ANDROID__
  // content/ is packed as the APK's assets: relative paths, which SDL's file I/O
  // (ReadContentFile) looks up there.
  return {};
#endif
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      if (fs::is_directory(dir / "content", ec)) return (dir / "content").string();
      // The root directory is its own parent, so without this break the loop would never end.
      if (dir == dir.root_path()) break;
    }
  }
#ifdef OUTPOST_SOURCE_DIR
  return std::string(OUTPOST_SOURCE_DIR) + "/content";
#else
  return "content";
#endif
}
}  // namespace

const std::string& ContentRoot() {
  // An empty result isn't remembered: Discover runs again on the next call.
  if (Root().empty()) Root() = Discover();
  return Root();
}

void SetContentRoot(std::string root) { Root() = std::move(root); }

std::string ContentPath(std::string_view relative) {
  fs::path rel(relative);
  if (rel.is_absolute()) {
    log::Once(LogLevel::Error, "content-abs-" + std::string(relative),
              "content path must be relative: '" + std::string(relative) + "'");
    return {};
  }
  for (const auto& part : rel) {
    // Whole components are compared: "a..b" passes, while "a/../b" is refused though it stays
    // inside.
    if (part == "..") {
      log::Once(LogLevel::Error, "content-up-" + std::string(relative),
                "content path may not leave the content folder: '" + std::string(relative) + "'");
      return {};
    }
  }
  return (fs::path(ContentRoot()) / rel).string();
}

}  // namespace engine
