#pragma once
#include <cstdint>

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

// Which side of an interaction a designer setting refers to. Kept for scene data that
// carries it; no system reads it.
enum class Target : int32_t { Self = 0, Other = 1 };

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes
