/*
 * Adds lines at the back and trims from the front until the limit holds.
 */
#include "console/console_log.h"

namespace VarnelFPSRuntime::CoreModules::CommandLine {

void ConsoleLog::Log(LogType type, std::string message, std::string stackTrace) {
  // Counted before the early return, so the serial moves even when nothing is kept.
  ++serial_;
  if (maxItems_ == 0) return;
  logs_.push_back({type, std::move(message), std::move(stackTrace)});
  while (logs_.size() > maxItems_) logs_.pop_front();
}

void ConsoleLog::SetMaxItems(size_t maxItems) {
  maxItems_ = maxItems;
  while (logs_.size() > maxItems_) logs_.pop_front();
}

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
