/*
 * Holds entered lines oldest first, with one index that the history keys move and that Push and
 * Clear reset.
 */
#include "console/command_history.h"

namespace VarnelFPSRuntime::CoreModules::CommandLine {

void CommandHistory::Push(std::string line) {
  if (line.find_first_not_of(" \t") == std::string::npos) {
    position = historyCache.size();
    return;
  }
  // Only the newest line is compared, so entering A, B, A keeps three entries. A capacity of 0
  // means no limit.
  if (historyCache.empty() || historyCache.back() != line) historyCache.push_back(std::move(line));
  while (capacity_ > 0 && historyCache.size() > capacity_) historyCache.erase(historyCache.begin());
  position = historyCache.size();
}

std::string CommandHistory::Previous() {
  if (historyCache.empty()) return {};
  if (position > 0) --position;
  return historyCache[position];
}

std::string CommandHistory::Next() {
  if (position + 1 < historyCache.size()) return historyCache[++position];
  position = historyCache.size();
  return {};
}

void CommandHistory::Clear() {
  historyCache.clear();
  position = 0;
}

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
