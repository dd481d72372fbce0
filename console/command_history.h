#pragma once
// The lines entered so far, walked with the history keys. Previous steps back from
// the newest line, Next forward again; walking past the newest gives an empty line so
// the player can return to a blank prompt. Entering a line puts the walk back at the
// end. A line equal to the newest one is not stored twice; the oldest lines go once
// `capacity` is reached.
#include <cstddef>
#include <string>
#include <vector>

namespace VarnelFPSRuntime::CoreModules::CommandLine {

class CommandHistory {
 public:
  explicit CommandHistory(size_t capacity = 128) : capacity_(capacity) {}

  void Push(std::string line);
  std::string Next();
  std::string Previous();
  size_t Count() const { return historyCache.size(); }
  void Clear();
  const std::vector<std::string>& Lines() const { return historyCache; }

 private:
  std::vector<std::string> historyCache;
  size_t position = 0;  // Count() means "past the newest"
  size_t capacity_;
};

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
