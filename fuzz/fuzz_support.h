#pragma once
// What every fuzz program shares: the readers log each refusal, which at thousands of
// inputs a second would bury the one report that matters.
#include <cstdlib>

#include "engine/base/log.h"

namespace fuzz_support {

// The console sink off unless OUTPOST_FUZZ_LOG is set (when looking at one input).
inline void QuietLog() {
  if (!std::getenv("OUTPOST_FUZZ_LOG")) engine::log::SetConsoleEnabled(false);
}

// Stops the run with a crash libFuzzer records, for a result that is wrong rather
// than unsafe.
[[noreturn]] inline void Fail() { __builtin_trap(); }

}  // namespace fuzz_support
