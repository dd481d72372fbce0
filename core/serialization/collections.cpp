/*
 * Holds the non-template parts of the serialised collections: two out-of-line virtual destructors
 * and the log messages the templates call. Keeping the messages here spares the collections header
 * from including the log header.
 */
#include "core/serialization/collections.h"

#include "core/serialization/mappings.h"
#include "engine/base/log.h"

namespace VarnelFPSRuntime::CoreModules {

ScriptableMapping::~ScriptableMapping() = default;

namespace Serialization::Collections {

SerializationCallbackReceiver::~SerializationCallbackReceiver() = default;

namespace detail {

// Logged once under a fixed key, so the counts shown are those of the first save that kept its
// arrays.
void ReportPendingKept(std::size_t keys, std::size_t values) {
  engine::log::Once(engine::LogLevel::Warning, "serializable-dictionary-pending-kept",
                    "SerializableDictionary: saving the unapplied stored arrays (" + std::to_string(keys) +
                        " keys, " + std::to_string(values) +
                        " values) instead of the table; fix the data or discard them to save the table");
}

// Logged on every call. The dictionary passes 0 for an absent array, so three keys without a
// values array read as (3) and (0).
void ReportMismatchedArrays(std::size_t keys, std::size_t values) {
  engine::log::Warning("SerializableDictionary: stored keys (" + std::to_string(keys) + ") and values (" +
                       std::to_string(values) + ") do not pair up; left unapplied and kept for the next save");
}

void ReportBadJson(std::string_view what) {
  // The text is part of the key, so each distinct message is logged once on its own.
  engine::log::Once(engine::LogLevel::Warning, std::string("serialization-json:") + std::string(what),
                    "serialised collection: " + std::string(what) + "; treated as not stored");
}

}  // namespace detail
}  // namespace Serialization::Collections
}  // namespace VarnelFPSRuntime::CoreModules
