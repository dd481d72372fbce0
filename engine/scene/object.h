#pragma once
// Base of every scene object and component, and the weak handle that reads as empty
// once its target is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

// Shared between an object and every handle to it; `alive` drops when the object is
// really destroyed (at the end of the frame its Destroy was asked in).
struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  virtual ~Object();
  Object(const Object&);             // a copy is a new object: new id, new life
  Object& operator=(const Object&) = delete;

  uint64_t GetInstanceID() const { return id_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // True once Destroy was asked for (the object still works until the frame ends).
  bool IsDestroyPending() const { return destroyPending_; }
  const std::shared_ptr<LifeToken>& Life() const { return life_; }

 protected:
  explicit Object(std::string name = {});

 private:
  friend class World;
  uint64_t id_;
  std::string name_;
  std::shared_ptr<LifeToken> life_;
  bool destroyPending_ = false;
};

// Weak handle. T may be an Object subclass or an interface implemented by one.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Assign(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : life_(o.life_), ptr_(o.ptr_) {}

  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    life_.reset();
    ptr_ = nullptr;
  }
  // Identity comparison that still works after the target died.
  bool SameTarget(const Ref& o) const { return ptr_ == o.ptr_; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  template <class U>
  friend class Ref;
  void Assign(T* p) {
    ptr_ = p;
    if (!p) return;
    if constexpr (std::is_base_of_v<Object, T>) {
      life_ = static_cast<const Object*>(p)->Life();
    } else {
      auto* o = dynamic_cast<const Object*>(p);
      if (o) life_ = o->Life();
      else ptr_ = nullptr;  // not an engine object: no way to know when it dies
    }
  }
  std::shared_ptr<LifeToken> life_;
  T* ptr_ = nullptr;
};

template <class T>
Ref<T> MakeRef(T* p) { return Ref<T>(p); }

}  // namespace engine
