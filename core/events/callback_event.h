#pragma once
// A binding, set per scene object, from a named event of some component to a handler
// of the holder. Events are found only through engine::TypeRegistry.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/registry.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

namespace callback_event_detail {
// The remover is copied out of the registry so that later registrations can't leave
// it dangling.
using Subscription = std::pair<std::function<void(engine::Component*, engine::CallbackToken)>, engine::CallbackToken>;
// Subscribes `fire` to every event named `eventName` of `target`'s registered type
// chain with at most three handler parameters. `publicOnly` for the generic forms.
std::vector<Subscription> Subscribe(
    engine::Component* target, const std::string& eventName, bool publicOnly, std::function<void()> fire);
void Unsubscribe(engine::Component* target,
                 const std::vector<Subscription>& subs);
}  // namespace callback_event_detail

// Shared machinery of the three forms. The handler reads the binding's arguments at the
// moment the event fires. Unlike a plain delegate, the subscription dies with the
// binding: a holder destroyed before the target never gets called back.
template <class Derived>
class CallbackEventBase {
 public:
  CallbackEventBase() = default;
  CallbackEventBase(const CallbackEventBase& o) : target(o.target), eventName(o.eventName) {}
  CallbackEventBase& operator=(const CallbackEventBase& o) {
    target = o.target;
    eventName = o.eventName;
    return *this;
  }
  ~CallbackEventBase() { Release(); }

  engine::Ref<engine::Component> target;
  std::string eventName;

  engine::Component* GetTarget() const { return target.get(); }
  void SetTarget(engine::Component* t) { target = engine::Ref<engine::Component>(t); }
  const std::string& GetEventName() const { return eventName; }
  void SetEventName(std::string n) { eventName = std::move(n); }

 protected:
  void Bind(bool publicOnly, std::function<void()> fire) {
    engine::Component* t = target.get();
    if (!t) return;
    auto subs = callback_event_detail::Subscribe(t, eventName, publicOnly, std::move(fire));
    for (auto& s : subs) subs_.push_back(s);
    if (!subs.empty()) boundTarget_ = target;
  }
  std::shared_ptr<Derived*> Alive() {
    if (!alive_) alive_ = std::make_shared<Derived*>(static_cast<Derived*>(this));
    return alive_;
  }

 private:
  void Release() {
    if (alive_) *alive_ = nullptr;
    if (engine::Component* t = boundTarget_.get()) callback_event_detail::Unsubscribe(t, subs_);
    subs_.clear();
  }
  std::shared_ptr<Derived*> alive_;
  engine::Ref<engine::Component> boundTarget_;
  std::vector<callback_event_detail::Subscription> subs_;
};

template <class... TArgs>
class CallbackEvent;

template <>
class CallbackEvent<> : public CallbackEventBase<CallbackEvent<>> {
 public:
  void RegisterCallback(std::function<void()> callback) {
    std::weak_ptr<CallbackEvent*> self = Alive();
    Bind(false, [self, callback] {
      if (auto p = self.lock(); p && *p) callback();
    });
  }
};

template <class TArg>
class CallbackEvent<TArg> : public CallbackEventBase<CallbackEvent<TArg>> {
 public:
  TArg arg{};
  const TArg& GetArg() const { return arg; }
  void SetArg(TArg a) { arg = std::move(a); }
  void RegisterCallback(std::function<void(const TArg&)> callback) {
    std::weak_ptr<CallbackEvent*> self = this->Alive();
    this->Bind(true, [self, callback] {
      if (auto p = self.lock(); p && *p) callback((*p)->arg);
    });
  }
};

template <class TArg1, class TArg2>
class CallbackEvent<TArg1, TArg2> : public CallbackEventBase<CallbackEvent<TArg1, TArg2>> {
 public:
  TArg1 arg1{};
  TArg2 arg2{};
  void RegisterCallback(std::function<void(const TArg1&, const TArg2&)> callback) {
    std::weak_ptr<CallbackEvent*> self = this->Alive();
    this->Bind(true, [self, callback] {
      if (auto p = self.lock(); p && *p) callback((*p)->arg1, (*p)->arg2);
    });
  }
};

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes
