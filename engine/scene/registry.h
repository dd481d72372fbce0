#pragma once
// The explicit table of what scene data may reach by name: component types, their
// callable methods and their events. Nothing that is not registered here can be
// called from scene data; there is no "call anything by name".
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {

class GameObject;

enum class ScriptType : uint8_t { None, Float, Int, Bool, String, Vec3, Object };

// A constant argument from scene data.
using ScriptValue = std::variant<std::monostate, float, int32_t, bool, std::string, Vec3, Ref<Object>>;
ScriptType TypeOf(const ScriptValue& v);

struct ScriptParam {
  ScriptType type = ScriptType::None;
  std::type_index objectType = typeid(void);  // for Object parameters: the pointee type
};

struct ScriptMethod {
  std::string name;
  std::vector<ScriptParam> params;
  std::function<void(Component*, std::span<const ScriptValue>)> invoke;
};

struct ScriptEvent {
  std::string name;
  bool isPublic = true;
  int arity = 0;  // parameters of the event's handler
  // Adds a handler that ignores the event's arguments; returns a token for remove.
  std::function<CallbackToken(Component*, std::function<void()>)> subscribe;
  std::function<void(Component*, CallbackToken)> unsubscribe;
};

struct ScriptTypeInfo {
  std::string name;
  std::string baseName;  // "" at the top of the chain
  std::type_index type = typeid(void);
  std::function<bool(const Component*)> isInstance;
  std::vector<ScriptMethod> methods;
  std::vector<ScriptEvent> events;
};

namespace registry_detail {
template <class P>
ScriptParam ParamOf() {
  using D = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<D, float>) return {ScriptType::Float};
  else if constexpr (std::is_same_v<D, int32_t>) return {ScriptType::Int};
  else if constexpr (std::is_same_v<D, bool>) return {ScriptType::Bool};
  else if constexpr (std::is_same_v<D, std::string>) return {ScriptType::String};
  else if constexpr (std::is_same_v<D, Vec3>) return {ScriptType::Vec3};
  else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>)
    return {ScriptType::Object, typeid(std::remove_pointer_t<D>)};
  else static_assert(sizeof(D) == 0, "scene-callable parameters are float, int32_t, bool, string, Vec3 or an object pointer");
}
template <class P>
std::remove_cvref_t<P> Arg(const ScriptValue& v) {
  using D = std::remove_cvref_t<P>;
  if constexpr (std::is_pointer_v<D>) {
    const auto* r = std::get_if<Ref<Object>>(&v);
    return r ? dynamic_cast<D>(r->get()) : nullptr;
  } else {
    const auto* p = std::get_if<D>(&v);
    return p ? *p : D{};
  }
}
}  // namespace registry_detail

class TypeRegistry {
 public:
  template <class T>
  class Builder {
   public:
    explicit Builder(ScriptTypeInfo* info) : info_(info) {}
    template <class... P>
    Builder& Method(std::string name, void (T::*fn)(P...)) {
      ScriptMethod m;
      m.name = std::move(name);
      m.params = {registry_detail::ParamOf<P>()...};
      m.invoke = [fn](Component* c, std::span<const ScriptValue> args) {
        if (args.size() != sizeof...(P)) return;
        Call(static_cast<T*>(c), fn, args, std::index_sequence_for<P...>{});
      };
      // Registering the same signature again (a second start-up in tests) replaces it.
      for (auto& old : info_->methods) {
        if (old.name == m.name && SameParams(old.params, m.params)) {
          old = std::move(m);
          return *this;
        }
      }
      info_->methods.push_back(std::move(m));
      return *this;
    }
    // An event is a CallbackList member of the type.
    template <class... A>
    Builder& Event(std::string name, CallbackList<A...> T::*list, bool isPublic = true) {
      ScriptEvent e;
      e.name = std::move(name);
      e.isPublic = isPublic;
      e.arity = static_cast<int>(sizeof...(A));
      e.subscribe = [list](Component* c, std::function<void()> fn) {
        return (static_cast<T*>(c)->*list).Add([fn = std::move(fn)](A...) { fn(); });
      };
      e.unsubscribe = [list](Component* c, CallbackToken t) { (static_cast<T*>(c)->*list).Remove(t); };
      for (auto& old : info_->events) {
        if (old.name == e.name) {
          old = std::move(e);
          return *this;
        }
      }
      info_->events.push_back(std::move(e));
      return *this;
    }

   private:
    static bool SameParams(const std::vector<ScriptParam>& a, const std::vector<ScriptParam>& b) {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].objectType != b[i].objectType) return false;
      return true;
    }
    template <class... P, size_t... I>
    static void Call(T* self, void (T::*fn)(P...), [[maybe_unused]] std::span<const ScriptValue> args,
                     std::index_sequence<I...>) {
      (self->*fn)(registry_detail::Arg<P>(args[I])...);
    }
    ScriptTypeInfo* info_;
  };

  // Registers (or extends) component type T under `name`, below `baseName` in the chain
  // that method lookup walks.
  template <class T>
  static Builder<T> Register(std::string name, std::string baseName = "") {
    static_assert(std::is_base_of_v<Component, T>);
    ScriptTypeInfo* info = FindOrAdd(name, typeid(T));
    info->baseName = std::move(baseName);
    info->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    return Builder<T>(info);
  }

  static const ScriptTypeInfo* Find(std::string_view name);
  static const ScriptTypeInfo* FindExact(const Component* c);  // by the dynamic type
  // The first component on `go` that is an instance of the registered type `name`.
  static Component* FindComponent(const GameObject* go, std::string_view name);

 private:
  static ScriptTypeInfo* FindOrAdd(const std::string& name, std::type_index type);
};

}  // namespace engine
