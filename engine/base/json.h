#pragma once
// The JSON document type scene, item and input data are read from. Code above the
// engine names it engine::Json and writes its to_json / from_json next to its own
// types (found by argument-dependent lookup, as the JSON library expects); only this
// header includes the library.
#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;
// Thrown by Json's typed reads (get, at) on a missing field or a value of the wrong type.
using JsonError = nlohmann::json::exception;

}  // namespace engine
