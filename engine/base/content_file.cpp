#include "engine/base/content_file.h"

#include <SDL.h>

#include <utility>

namespace engine {

namespace {
constexpr Sint64 kMaxContentBytes = Sint64(256) << 20;

struct ReadState {
  CallbackList<const std::string&, bool> observers;
  std::function<std::optional<std::string>(const std::string&)> source;
};
ReadState& S() {
  static ReadState s;
  return s;
}

std::optional<std::string> ReadWithSDL(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return std::nullopt;
  std::string out;
  const Sint64 size = SDL_RWsize(rw);
  // A folder opens too and then claims an absurd size; nothing we ship comes near this.
  if (size > kMaxContentBytes) {
    SDL_RWclose(rw);
    return std::nullopt;  // the loader says what it could not read
  }
  if (size > 0) {
    out.resize(size_t(size));
    size_t got = 0;
    while (got < out.size()) {
      const size_t n = SDL_RWread(rw, out.data() + got, 1, out.size() - got);
      if (n == 0) break;
      got += n;
    }
    out.resize(got);
    if (got != size_t(size)) {
      SDL_RWclose(rw);
      return std::nullopt;  // cut short: a half file would parse as garbage
    }
  } else {
    // Size unknown (a stream): read until the end.
    char buf[16384];
    for (size_t n; (n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0;) {
      out.append(buf, n);
      if (Sint64(out.size()) > kMaxContentBytes) {
        SDL_RWclose(rw);
        return std::nullopt;
      }
    }
  }
  SDL_RWclose(rw);
  return out;
}
}  // namespace

std::optional<std::string> ReadContentFile(const std::string& path) {
  ReadState& s = S();
  std::optional<std::string> bytes;
  if (!path.empty()) bytes = s.source ? s.source(path) : ReadWithSDL(path);
  if (!s.observers.Empty()) s.observers.Invoke(path, bytes.has_value());
  return bytes;
}

CallbackToken AddContentReadObserver(std::function<void(const std::string&, bool)> observer) {
  return S().observers.Add(std::move(observer));
}
bool RemoveContentReadObserver(CallbackToken token) { return S().observers.Remove(token); }

void SetContentSourceForTests(std::function<std::optional<std::string>(const std::string&)> source) {
  S().source = std::move(source);
}

}  // namespace engine
