#pragma once
// A component type with one live instance, found or made on demand. The first object
// of the type to wake becomes the instance (a second one does not take over), and the
// instance is cleared when it is destroyed. Subclasses that override Awake or
// OnDestroy call these first.
#include <mutex>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::CoreModules::Pattern {

namespace singleton_detail {
std::string FullTypeName(const std::type_info& t);  // "A.B.Type", as the log lines show it
std::string SimpleTypeName(const std::type_info& t);
}  // namespace singleton_detail

template <class T>
class Singleton : public engine::Component {
 public:
  void Awake() override {
    if (!instance_) instance_ = engine::Ref<T>(static_cast<T*>(this));
    // A root object survives scene loads, so the instance lives as long as the game.
    if (!transform()->parent()) engine::DontDestroyOnLoad(gameObject());
  }
  void OnDestroy() override {
    if (instance_.get() == static_cast<T*>(this)) instance_.reset();
  }
  void OnApplicationQuit() override { quittingWorld_ = &world(); }

  static T* GetRuntimeInstance() {
    engine::World* w = engine::World::Current();
    if (!w || quittingWorld_ == w) {
      engine::log::Warning("[Singleton] Instance '" + singleton_detail::FullTypeName(typeid(T)) +
                           "' already destroyed on application quit. Won't create again - returning null.");
      return nullptr;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (T* t = instance_.get()) return t;
    auto found = w->FindObjectsOfType<T>();
    if (!found.empty()) {
      instance_ = engine::Ref<T>(found.front());
      if (found.size() > 1) {
        engine::log::Error(
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
            "scene might fix it.");
      }
      return found.front();
    }
    auto* go = w->CreateGameObject("[Singleton] - " + singleton_detail::SimpleTypeName(typeid(T)));
    T* t = go->AddComponent<T>();
    if (!instance_) instance_ = engine::Ref<T>(t);
    return t;
  }
  static T* Instance() { return instance_.get(); }

 private:
  static inline engine::Ref<T> instance_;
  static inline std::mutex lock_;
  static inline engine::World* quittingWorld_ = nullptr;
};

}  // namespace VarnelFPSRuntime::CoreModules::Pattern
