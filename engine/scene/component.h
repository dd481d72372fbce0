#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct ControllerColliderHit;

// Which per-step calls a component type overrides; worked out at compile time by
// GameObject::AddComponent so that components without an Update cost nothing per frame.
enum ComponentCallbacks : uint8_t {
  kCallsUpdate = 1,
  kCallsFixedUpdate = 2,
  kCallsLateUpdate = 4,
};

// A behaviour attached to a GameObject. Lifecycle (never for an object inactive in
// the hierarchy): Awake once, when the object first becomes active; OnEnable each time
// it becomes enabled and active; Start once, before its first Update; FixedUpdate per
// physics step; Update per frame; then routines; LateUpdate; OnDisable; OnDestroy
// (only if Awake ran). Override these as public members.
class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return go_; }
  Transform* transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

  // Runs the routine at once up to its first wait. Refused (empty handle, one log
  // line) when the object is inactive in the hierarchy. Routines stop when the
  // object is deactivated or destroyed, not when only this component is disabled.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // Physics notifications, delivered after the physics step to enabled components.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnControllerColliderHit(const ControllerColliderHit&) {}

  // A copy for GameObject cloning; components that can't be copied return null and
  // are left out of the clone with a log line.
  virtual Component* CloneComponent() const { return nullptr; }

  bool awoken() const { return awoken_; }
  // Dense id of this component's concrete type (0 until it is attached).
  uint32_t typeIndex() const { return typeIndex_; }
  bool started() const { return started_; }

 protected:
  Component();
  Component(const Component& o);

 private:
  friend class World;
  friend class GameObject;
  GameObject* go_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool startQueued_ = false;
  uint8_t callbacks_ = 0;
  uint32_t typeIndex_ = 0;  // dense id of the concrete type, set when attached
  int32_t slot_[3] = {-1, -1, -1};  // index in the world's update / fixed / late lists
};

// Lets a component be cloned with its copy constructor.
#define OUTPOST_CLONEABLE(Type) \
  ::engine::Component* CloneComponent() const override { return new Type(*this); }

}  // namespace engine
