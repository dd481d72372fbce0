#pragma once
// Multicast callback list. Subscribers may subscribe or unsubscribe (themselves or
// others) while the list is being invoked: an entry removed during dispatch is not
// called afterwards, an entry added during dispatch is first called on the next Invoke.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using CallbackToken = uint64_t;

template <class... Args>
class CallbackList {
 public:
  using Fn = std::function<void(Args...)>;

  CallbackToken Add(Fn fn) {
    if (!fn) return 0;
    CallbackToken t = nextToken_++;
    entries_.push_back({t, std::move(fn), true});
    return t;
  }
  CallbackToken operator+=(Fn fn) { return Add(std::move(fn)); }

  // Returns true if the token was subscribed.
  bool Remove(CallbackToken token) {
    for (auto& e : entries_) {
      if (e.token == token && e.live) {
        e.live = false;
        dirty_ = true;
        if (depth_ == 0) Compact();
        return true;
      }
    }
    return false;
  }

  void Clear() {
    for (auto& e : entries_) e.live = false;
    dirty_ = true;
    if (depth_ == 0) Compact();
  }

  bool Empty() const {
    for (auto& e : entries_) if (e.live) return false;
    return true;
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& e : entries_) n += e.live ? 1 : 0;
    return n;
  }

  void Invoke(Args... args) {
    const size_t n = entries_.size();  // entries added during dispatch wait for the next call
    ++depth_;
    for (size_t i = 0; i < n; ++i) {
      if (!entries_[i].live) continue;
      // Copy: the vector may reallocate while the callback runs.
      Fn fn = entries_[i].fn;
      fn(args...);
    }
    --depth_;
    if (depth_ == 0 && dirty_) Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Entry {
    CallbackToken token;
    Fn fn;
    bool live;
  };
  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.live; });
    dirty_ = false;
  }
  std::vector<Entry> entries_;
  CallbackToken nextToken_ = 1;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
