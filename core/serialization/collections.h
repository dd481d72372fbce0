#pragma once
// Containers whose contents survive the engine's flat field storage. Each wraps a
// standard container and keeps a "stored form" (plain arrays) next to it: the
// before-store hook copies the container into the arrays, the after-load hook rebuilds
// the container from them. Stored arrays are optional: absent means "nothing was
// stored", which is different from "an empty array was stored".
//
// The wrappers deliberately expose no begin()/end() or container typedefs of their
// own; iterate through GetDictionary(), GetHashSet() and so on. Looking like a range or
// a map would make generic JSON code serialise them as plain arrays and skip the hooks.
//
// The JSON forms live in collections_json.h.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VarnelFPSRuntime::CoreModules::Serialization::Collections {

// The two hooks the engine's field serialisation calls around storing and loading.
class SerializationCallbackReceiver {
 public:
  virtual ~SerializationCallbackReceiver();
  virtual void OnBeforeSerialize() = 0;
  virtual void OnAfterDeserialize() = 0;

 protected:
  SerializationCallbackReceiver() = default;
  SerializationCallbackReceiver(const SerializationCallbackReceiver&) = default;
  SerializationCallbackReceiver(SerializationCallbackReceiver&&) = default;
  SerializationCallbackReceiver& operator=(const SerializationCallbackReceiver&) = default;
  SerializationCallbackReceiver& operator=(SerializationCallbackReceiver&&) = default;
};

// Non-template bases so tools can recognise each kind without knowing its element types.
class SerializableDictionaryBase : public SerializationCallbackReceiver {};
class SerializableHashSetBase : public SerializationCallbackReceiver {};
class SerializableLinkedListBase : public SerializationCallbackReceiver {};
class SerializableQueueBase : public SerializationCallbackReceiver {};
class SerializableStackBase : public SerializationCallbackReceiver {};
class SerializationStorageBase : public SerializationCallbackReceiver {};

namespace detail {
// One log line per process when a dictionary keeps pending stored arrays over a save.
void ReportPendingKept(std::size_t keys, std::size_t values);
// One warning when a load finds key and value arrays that do not pair up.
void ReportMismatchedArrays(std::size_t keys, std::size_t values);
// One warning per kind of malformed JSON field met while loading.
void ReportBadJson(std::string_view what);

template <class Container, class T>
bool CopyInto(const Container& from, std::span<T> array, std::size_t index) {
  if (index > array.size() || array.size() - index < from.size()) return false;
  std::copy(from.begin(), from.end(), array.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}
}  // namespace detail

// ------------------------------------------------------------------ dictionary
//
// Wraps a std::map, so the stored arrays come out in key order and a saved file is the
// same on every platform and standard library.
//
// Rule for stored arrays that cannot be applied (keys and values of different lengths,
// or only one of them present): the load leaves the dictionary as it was and keeps the
// arrays pending. While they are pending, a save writes the pending arrays back
// unchanged instead of the dictionary, so a damaged file is never silently replaced by
// an empty table; whatever was in the file can still be repaired by hand. Changes made
// to the dictionary meanwhile are therefore not saved (logged once). Pending ends when
// a later load applies matching arrays, or on DiscardPendingStoredArrays().
template <class TKey, class TValue>
class SerializableDictionary : public SerializableDictionaryBase {
 public:
  using Map = std::map<TKey, TValue>;

  // Adds the pair; false, and nothing changed, when the key exists.
  bool Add(const TKey& key, TValue value) { return dictionary_.emplace(key, std::move(value)).second; }
  bool Remove(const TKey& key) { return dictionary_.erase(key) > 0; }
  bool ContainsKey(const TKey& key) const { return dictionary_.find(key) != dictionary_.end(); }
  bool ContainsValue(const TValue& value) const {
    return std::any_of(dictionary_.begin(), dictionary_.end(), [&](const auto& kv) { return kv.second == value; });
  }
  bool TryGetValue(const TKey& key, TValue& value) const {
    const auto it = dictionary_.find(key);
    if (it == dictionary_.end()) return false;
    value = it->second;
    return true;
  }
  // nullptr when the key is missing.
  const TValue* Find(const TKey& key) const {
    const auto it = dictionary_.find(key);
    return it == dictionary_.end() ? nullptr : &it->second;
  }
  TValue* Find(const TKey& key) {
    const auto it = dictionary_.find(key);
    return it == dictionary_.end() ? nullptr : &it->second;
  }
  // Inserts a default value for a missing key, like std::map.
  TValue& operator[](const TKey& key) { return dictionary_[key]; }
  std::size_t Count() const { return dictionary_.size(); }
  void Clear() { dictionary_.clear(); }
  const Map& GetDictionary() const { return dictionary_; }
  Map& GetDictionary() { return dictionary_; }

  // Stored form.
  const std::optional<std::vector<TKey>>& GetKeys() const { return keys_; }
  const std::optional<std::vector<TValue>>& GetValues() const { return values_; }
  void SetKeys(std::optional<std::vector<TKey>> keys) { keys_ = std::move(keys); }
  void SetValues(std::optional<std::vector<TValue>> values) { values_ = std::move(values); }
  bool HasPendingStoredArrays() const { return pending_; }
  // Gives up on pending arrays: they are dropped and the next save writes the dictionary.
  void DiscardPendingStoredArrays() {
    pending_ = false;
    keys_.reset();
    values_.reset();
  }

  void OnBeforeSerialize() override { StoreContents(); }
  void OnAfterDeserialize() override {
    if (!keys_ && !values_) {  // nothing stored
      pending_ = false;
      return;
    }
    if (!keys_ || !values_ || keys_->size() != values_->size()) {
      detail::ReportMismatchedArrays(keys_ ? keys_->size() : 0, values_ ? values_->size() : 0);
      pending_ = true;
      return;
    }
    dictionary_.clear();
    for (std::size_t i = 0; i < keys_->size(); ++i) dictionary_.emplace((*keys_)[i], (*values_)[i]);  // first wins
    keys_.reset();
    values_.reset();
    pending_ = false;
  }

  // The before-store step, callable on a const dictionary (JSON writers get const
  // references). Only the stored form changes, which is why it is mutable.
  void StoreContents() const {
    if (pending_ && (keys_ || values_)) {
      detail::ReportPendingKept(keys_ ? keys_->size() : 0, values_ ? values_->size() : 0);
      return;
    }
    std::vector<TKey> keys;
    std::vector<TValue> values;
    keys.reserve(dictionary_.size());
    values.reserve(dictionary_.size());
    for (const auto& [k, v] : dictionary_) {
      keys.push_back(k);
      values.push_back(v);
    }
    keys_ = std::move(keys);
    values_ = std::move(values);
  }

 private:
  Map dictionary_;
  mutable std::optional<std::vector<TKey>> keys_;
  mutable std::optional<std::vector<TValue>> values_;
  bool pending_ = false;
};

// ------------------------------------------------------------------ hash set
// Wraps a std::set (ordered, for the same stable-file reason as the dictionary).
template <class T>
class SerializableHashSet : public SerializableHashSetBase {
 public:
  using Set = std::set<T>;

  bool Add(const T& item) { return hashSet_.insert(item).second; }
  bool Remove(const T& item) { return hashSet_.erase(item) > 0; }
  bool Contains(const T& item) const { return hashSet_.find(item) != hashSet_.end(); }
  // Removes every item for which pred is true; returns how many went.
  template <class Pred>
  std::size_t RemoveWhere(Pred pred) {
    return std::erase_if(hashSet_, pred);
  }
  std::size_t Count() const { return hashSet_.size(); }
  void Clear() { hashSet_.clear(); }
  std::vector<T> ToArray() const { return {hashSet_.begin(), hashSet_.end()}; }
  // Copies into array from index; false, and nothing copied, when it does not fit.
  bool CopyTo(std::span<T> array, std::size_t index = 0) const { return detail::CopyInto(hashSet_, array, index); }
  const Set& GetHashSet() const { return hashSet_; }

  const std::optional<std::vector<T>>& GetStoredKeys() const { return keys_; }
  void SetStoredKeys(std::optional<std::vector<T>> keys) { keys_ = std::move(keys); }

  void OnBeforeSerialize() override { StoreContents(); }
  void OnAfterDeserialize() override {
    if (!keys_) return;
    hashSet_ = Set(keys_->begin(), keys_->end());
    keys_.reset();
  }
  void StoreContents() const { keys_ = ToArray(); }

 private:
  Set hashSet_;
  mutable std::optional<std::vector<T>> keys_;
};

// ------------------------------------------------------------------ linked list
template <class T>
class SerializableLinkedList : public SerializableLinkedListBase {
 public:
  using List = std::list<T>;
  using Node = typename List::iterator;
  using ConstNode = typename List::const_iterator;

  Node AddFirst(T value) {
    linkedList_.push_front(std::move(value));
    return linkedList_.begin();
  }
  Node AddLast(T value) {
    linkedList_.push_back(std::move(value));
    return std::prev(linkedList_.end());
  }
  // node must belong to this list; End() adds at the end.
  Node AddBefore(ConstNode node, T value) { return linkedList_.insert(node, std::move(value)); }
  Node AddAfter(ConstNode node, T value) {
    if (node == linkedList_.cend()) return AddLast(std::move(value));
    return linkedList_.insert(std::next(node), std::move(value));
  }
  // First / last node holding value, or End().
  Node Find(const T& value) { return std::find(linkedList_.begin(), linkedList_.end(), value); }
  Node FindLast(const T& value) {
    for (auto it = linkedList_.end(); it != linkedList_.begin();) {
      --it;
      if (*it == value) return it;
    }
    return linkedList_.end();
  }
  Node End() { return linkedList_.end(); }
  ConstNode End() const { return linkedList_.cend(); }
  // Removes the first node holding value.
  bool Remove(const T& value) {
    const auto it = Find(value);
    if (it == linkedList_.end()) return false;
    linkedList_.erase(it);
    return true;
  }
  void Remove(ConstNode node) {
    if (node != linkedList_.cend()) linkedList_.erase(node);
  }
  // false when the list is empty.
  bool RemoveFirst() {
    if (linkedList_.empty()) return false;
    linkedList_.pop_front();
    return true;
  }
  bool RemoveLast() {
    if (linkedList_.empty()) return false;
    linkedList_.pop_back();
    return true;
  }
  // nullptr when empty.
  const T* First() const { return linkedList_.empty() ? nullptr : &linkedList_.front(); }
  const T* Last() const { return linkedList_.empty() ? nullptr : &linkedList_.back(); }
  bool Contains(const T& value) const {
    return std::find(linkedList_.begin(), linkedList_.end(), value) != linkedList_.end();
  }
  std::size_t Count() const { return linkedList_.size(); }
  void Clear() { linkedList_.clear(); }
  std::vector<T> ToArray() const { return {linkedList_.begin(), linkedList_.end()}; }
  bool CopyTo(std::span<T> array, std::size_t index = 0) const { return detail::CopyInto(linkedList_, array, index); }
  const List& GetLinkedList() const { return linkedList_; }

  const std::optional<std::vector<T>>& GetStoredValues() const { return values_; }
  void SetStoredValues(std::optional<std::vector<T>> values) { values_ = std::move(values); }

  void OnBeforeSerialize() override { StoreContents(); }
  void OnAfterDeserialize() override {
    if (!values_) return;
    linkedList_ = List(values_->begin(), values_->end());
    values_.reset();
  }
  void StoreContents() const { values_ = ToArray(); }  // first to last

 private:
  List linkedList_;
  mutable std::optional<std::vector<T>> values_;
};

// ------------------------------------------------------------------ queue
template <class T>
class SerializableQueue : public SerializableQueueBase {
 public:
  using Queue = std::deque<T>;

  void Enqueue(T value) { queue_.push_back(std::move(value)); }
  // Empty optional when the queue is empty.
  std::optional<T> Dequeue() {
    if (queue_.empty()) return std::nullopt;
    std::optional<T> front(std::move(queue_.front()));
    queue_.pop_front();
    return front;
  }
  // nullptr when empty.
  const T* Peek() const { return queue_.empty() ? nullptr : &queue_.front(); }
  bool Contains(const T& value) const { return std::find(queue_.begin(), queue_.end(), value) != queue_.end(); }
  std::size_t Count() const { return queue_.size(); }
  void Clear() { queue_.clear(); }
  std::vector<T> ToArray() const { return {queue_.begin(), queue_.end()}; }  // front to back
  bool CopyTo(std::span<T> array, std::size_t index = 0) const { return detail::CopyInto(queue_, array, index); }
  const Queue& GetQueue() const { return queue_; }

  const std::optional<std::vector<T>>& GetStoredValues() const { return values_; }
  void SetStoredValues(std::optional<std::vector<T>> values) { values_ = std::move(values); }

  void OnBeforeSerialize() override { StoreContents(); }
  void OnAfterDeserialize() override {
    if (!values_) return;
    queue_ = Queue(values_->begin(), values_->end());
    values_.reset();
  }
  void StoreContents() const { values_ = ToArray(); }

 private:
  Queue queue_;
  mutable std::optional<std::vector<T>> values_;
};

// ------------------------------------------------------------------ stack
// Stored top to bottom and rebuilt by pushing in stored order, so a store-and-load
// round trip reverses the stack. It holds pooled objects, where order does not matter.
template <class T>
class SerializableStack : public SerializableStackBase {
 public:
  void Push(T value) { stack_.push_back(std::move(value)); }
  // Empty optional when the stack is empty.
  std::optional<T> Pop() {
    if (stack_.empty()) return std::nullopt;
    std::optional<T> top(std::move(stack_.back()));
    stack_.pop_back();
    return top;
  }
  const T* Peek() const { return stack_.empty() ? nullptr : &stack_.back(); }
  bool Contains(const T& value) const { return std::find(stack_.begin(), stack_.end(), value) != stack_.end(); }
  std::size_t Count() const { return stack_.size(); }
  void Clear() { stack_.clear(); }
  std::vector<T> ToArray() const { return {stack_.rbegin(), stack_.rend()}; }  // top to bottom
  bool CopyTo(std::span<T> array, std::size_t index = 0) const {
    return detail::CopyInto(ToArray(), array, index);
  }

  const std::optional<std::vector<T>>& GetStoredValues() const { return values_; }
  void SetStoredValues(std::optional<std::vector<T>> values) { values_ = std::move(values); }

  void OnBeforeSerialize() override { StoreContents(); }
  void OnAfterDeserialize() override {
    if (!values_) return;
    stack_.clear();
    for (auto& v : *values_) stack_.push_back(std::move(v));
    values_.reset();
  }
  void StoreContents() const { values_ = ToArray(); }

 private:
  std::vector<T> stack_;  // back() is the top
  mutable std::optional<std::vector<T>> values_;
};

// ------------------------------------------------------------------ single value
// A value stored as itself; the hooks have nothing to do.
template <class T>
class SerializationStorage : public SerializationStorageBase {
 public:
  SerializationStorage() = default;
  explicit SerializationStorage(T value) : storageData_(std::move(value)) {}

  const T& GetStorageData() const { return storageData_; }
  T& GetStorageData() { return storageData_; }
  void SetStorageData(T value) { storageData_ = std::move(value); }

  void OnBeforeSerialize() override {}
  void OnAfterDeserialize() override {}

 private:
  T storageData_{};
};

}  // namespace VarnelFPSRuntime::CoreModules::Serialization::Collections
