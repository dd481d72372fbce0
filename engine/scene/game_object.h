#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/component_cast.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;

template <class T>
constexpr uint8_t ComponentCallbacksOf() {
  uint8_t f = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) f |= kCallsUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) f |= kCallsFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) f |= kCallsLateUpdate;
  return f;
}

// A scene object: name, tag, layer, active flag, a Transform and components. Create
// with CreateGameObject (world.h); never delete: Destroy() it.
class GameObject final : public Object {
 public:
  ~GameObject() override;

  Transform* transform() const { return transform_; }
  World& world() const { return *world_; }
  Scene* scene() const;

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer);  // out of 0..31 is refused with a log line

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  // Constructs T in place; when the object is active, Awake and OnEnable run before
  // this returns and Start runs before T's first Update.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    static_assert(!std::is_same_v<T, Transform>, "every GameObject already has a Transform");
    T* c = new T(std::forward<Args>(args)...);
    Attach(c, ComponentCallbacksOf<T>());
    return c;
  }

  // By concrete type, base type or interface. Components pending destruction still
  // count, as they still work until the end of the frame.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = component_cast::As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  bool TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = component_cast::As<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_->children())
      if (auto* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
      if (!includeInactive && !t->gameObject()->activeInHierarchy_) continue;
      if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const Transform* t = transform_; t; t = t->parent()) {
      if (!includeInactive && !t->gameObject()->activeInHierarchy_) continue;
      for (T* c : t->gameObject()->GetComponents<T>()) out.push_back(c);
    }
    return out;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Adds a component built elsewhere (clones, the type registry). Takes ownership.
  void AttachComponent(Component* c, uint8_t callbacks) { Attach(c, callbacks); }

 private:
  friend class World;
  friend class Transform;
  friend class Scene;
  GameObject(World& world, std::string name);
  void Attach(Component* c, uint8_t callbacks);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = component_cast::As<T>(c.get())) out.push_back(t);
    for (Transform* ch : transform_->children()) ch->gameObject()->CollectInChildren(out, includeInactive);
  }

  World* world_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool staged_ = false;      // built but not yet live (instantiate, async scene load)
  int sceneHandle_ = 0;      // of the root; children follow their root
  size_t worldIndex_ = 0;    // slot in the world's object list
};

// Component forwards.
template <class T> T* Component::GetComponent() const { return go_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return go_->GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool i) const { return go_->GetComponentInChildren<T>(i); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool i) const { return go_->GetComponentsInChildren<T>(i); }
template <class T> T* Component::GetComponentInParent(bool i) const { return go_->GetComponentInParent<T>(i); }
template <class T> std::vector<T*> Component::GetComponentsInParent(bool i) const { return go_->GetComponentsInParent<T>(i); }

}  // namespace engine
