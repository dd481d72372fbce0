#pragma once
// JSON forms of the serialisable collections and mappings. Writing runs the before-store
// step and writes the stored arrays; reading fills the stored arrays and then runs the
// after-load hook, exactly as the engine's field serialisation does, so a collection
// behaves the same whichever way it was stored.
//
//   dictionary            {"keys": [...], "values": [...]}
//   hash set              {"keys": [...]}
//   linked list / queue   {"values": [...]}   first to last / front to back
//   stack                 {"values": [...]}   top to bottom
//   storage               the value itself
//   mapping array         {"mappingValues": [...]}
//   mapping dictionary    {"mapping": <dictionary>}
//
// Reading never throws: a field of the wrong shape counts as not stored (one log line
// per kind of fault) and the collection keeps what it had.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/serialization/collections.h"
#include "core/serialization/mappings.h"
#include "engine/base/json.h"

namespace VarnelFPSRuntime::CoreModules::Serialization::Collections {

namespace json_detail {

template <class T>
std::optional<std::vector<T>> ReadStoredArray(const engine::Json& j, const char* field) {
  if (!j.is_object()) {
    detail::ReportBadJson("stored form is not a JSON object");
    return std::nullopt;
  }
  const auto it = j.find(field);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_array()) {
    detail::ReportBadJson(std::string("field '") + field + "' is not an array");
    return std::nullopt;
  }
  try {
    return it->template get<std::vector<T>>();
  } catch (const engine::JsonError&) {
    detail::ReportBadJson(std::string("field '") + field + "' holds elements of the wrong type");
    return std::nullopt;
  }
}

template <class T>
void WriteStoredArray(engine::Json& j, const char* field, const std::optional<std::vector<T>>& array) {
  if (array) j[field] = *array;
}

}  // namespace json_detail

template <class TKey, class TValue>
void to_json(engine::Json& j, const SerializableDictionary<TKey, TValue>& d) {
  d.StoreContents();
  j = engine::Json::object();
  json_detail::WriteStoredArray(j, "keys", d.GetKeys());
  json_detail::WriteStoredArray(j, "values", d.GetValues());
}
template <class TKey, class TValue>
void from_json(const engine::Json& j, SerializableDictionary<TKey, TValue>& d) {
  d.SetKeys(json_detail::ReadStoredArray<TKey>(j, "keys"));
  d.SetValues(json_detail::ReadStoredArray<TValue>(j, "values"));
  d.OnAfterDeserialize();
}

template <class T>
void to_json(engine::Json& j, const SerializableHashSet<T>& s) {
  s.StoreContents();
  j = engine::Json::object();
  json_detail::WriteStoredArray(j, "keys", s.GetStoredKeys());
}
template <class T>
void from_json(const engine::Json& j, SerializableHashSet<T>& s) {
  s.SetStoredKeys(json_detail::ReadStoredArray<T>(j, "keys"));
  s.OnAfterDeserialize();
}

template <class T>
void to_json(engine::Json& j, const SerializableLinkedList<T>& l) {
  l.StoreContents();
  j = engine::Json::object();
  json_detail::WriteStoredArray(j, "values", l.GetStoredValues());
}
template <class T>
void from_json(const engine::Json& j, SerializableLinkedList<T>& l) {
  l.SetStoredValues(json_detail::ReadStoredArray<T>(j, "values"));
  l.OnAfterDeserialize();
}

template <class T>
void to_json(engine::Json& j, const SerializableQueue<T>& q) {
  q.StoreContents();
  j = engine::Json::object();
  json_detail::WriteStoredArray(j, "values", q.GetStoredValues());
}
template <class T>
void from_json(const engine::Json& j, SerializableQueue<T>& q) {
  q.SetStoredValues(json_detail::ReadStoredArray<T>(j, "values"));
  q.OnAfterDeserialize();
}

template <class T>
void to_json(engine::Json& j, const SerializableStack<T>& s) {
  s.StoreContents();
  j = engine::Json::object();
  json_detail::WriteStoredArray(j, "values", s.GetStoredValues());
}
template <class T>
void from_json(const engine::Json& j, SerializableStack<T>& s) {
  s.SetStoredValues(json_detail::ReadStoredArray<T>(j, "values"));
  s.OnAfterDeserialize();
}

template <class T>
void to_json(engine::Json& j, const SerializationStorage<T>& s) {
  j = s.GetStorageData();
}
template <class T>
void from_json(const engine::Json& j, SerializationStorage<T>& s) {
  try {
    s.SetStorageData(j.template get<T>());
  } catch (const engine::JsonError&) {
    detail::ReportBadJson("storage value has the wrong type");
  }
  s.OnAfterDeserialize();
}

}  // namespace VarnelFPSRuntime::CoreModules::Serialization::Collections

namespace VarnelFPSRuntime::CoreModules {

template <class T>
void to_json(engine::Json& j, const ScriptableMappingArray<T>& m) {
  j = engine::Json::object();
  j["mappingValues"] = m.GetMappingValues();
}
template <class T>
void from_json(const engine::Json& j, ScriptableMappingArray<T>& m) {
  if (auto values = Serialization::Collections::json_detail::ReadStoredArray<T>(j, "mappingValues")) {
    m.SetMappingValues(std::move(*values));
  }
}

template <class TDictionary, class TKey, class TValue>
void to_json(engine::Json& j, const ScriptableMappingDictionary<TDictionary, TKey, TValue>& m) {
  j = engine::Json::object();
  j["mapping"] = m.GetMapping();
}
template <class TDictionary, class TKey, class TValue>
void from_json(const engine::Json& j, ScriptableMappingDictionary<TDictionary, TKey, TValue>& m) {
  if (!j.is_object() || !j.contains("mapping")) {
    Serialization::Collections::detail::ReportBadJson("mapping has no 'mapping' object");
    return;
  }
  j.at("mapping").get_to(m.GetMapping());
}

}  // namespace VarnelFPSRuntime::CoreModules
