#pragma once
// Shared key-to-value tables (recoil by controller state, footsteps by surface, ...)
// that several components read. Lookups never throw or crash on bad indices or keys:
// a designer's missing entry must cost a log line, not a frame.
#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/serialization/collections.h"
#include "engine/base/log.h"

namespace VarnelFPSRuntime::CoreModules {

class ScriptableMapping {
 public:
  virtual ~ScriptableMapping();
  virtual int32_t GetMappingLength() const = 0;

 protected:
  ScriptableMapping() = default;
  ScriptableMapping(const ScriptableMapping&) = default;
  ScriptableMapping(ScriptableMapping&&) = default;
  ScriptableMapping& operator=(const ScriptableMapping&) = default;
  ScriptableMapping& operator=(ScriptableMapping&&) = default;
};

// A table indexed by position.
template <class T>
class ScriptableMappingArray : public ScriptableMapping {
 public:
  const std::vector<T>& GetMappingValues() const { return mappingValues_; }
  void SetMappingValues(std::vector<T> values) { mappingValues_ = std::move(values); }

  // Empty for a negative index or one at or beyond the end.
  std::optional<T> GetMappingValue(int32_t index) const {
    if (!InRange(index)) return std::nullopt;
    return mappingValues_[static_cast<std::size_t>(index)];
  }
  // Ignores an index outside the table (returns false).
  bool SetMappingValue(int32_t index, T value) {
    if (!InRange(index)) return false;
    mappingValues_[static_cast<std::size_t>(index)] = std::move(value);
    return true;
  }
  int32_t GetMappingLength() const override { return static_cast<int32_t>(mappingValues_.size()); }

 private:
  bool InRange(int32_t index) const { return index >= 0 && static_cast<std::size_t>(index) < mappingValues_.size(); }

  std::vector<T> mappingValues_;
};

// A table by key, stored through a named SerializableDictionary<TKey, TValue> form.
template <class TDictionary, class TKey, class TValue>
class ScriptableMappingDictionary : public ScriptableMapping {
 public:
  // false, and nothing changed, when the key exists.
  bool Add(const TKey& key, TValue value) { return mapping_.Add(key, std::move(value)); }
  bool Remove(const TKey& key) { return mapping_.Remove(key); }
  void ClearMapping() { mapping_.Clear(); }
  bool ContainsKey(const TKey& key) const { return mapping_.ContainsKey(key); }
  // The value for key. A missing key gives a default-constructed value and one log line
  // per mapping type, so a gap in the data degrades instead of crashing.
  TValue GetValue(const TKey& key) const {
    if (const TValue* v = mapping_.Find(key)) return *v;
    engine::log::Once(engine::LogLevel::Warning, std::string("mapping-missing-key:") + typeid(TDictionary).name(),
                      std::string("mapping ") + typeid(TDictionary).name() +
                          ": GetValue of a missing key; using a default value");
    return TValue{};
  }
  bool TryGetValue(const TKey& key, TValue& value) const { return mapping_.TryGetValue(key, value); }
  // Adds or replaces.
  void SetValue(const TKey& key, TValue value) { mapping_[key] = std::move(value); }
  const TDictionary& GetMapping() const { return mapping_; }
  TDictionary& GetMapping() { return mapping_; }
  void SetMapping(TDictionary mapping) { mapping_ = std::move(mapping); }
  int32_t GetMappingLength() const override { return static_cast<int32_t>(mapping_.Count()); }

 private:
  TDictionary mapping_;
};

}  // namespace VarnelFPSRuntime::CoreModules
