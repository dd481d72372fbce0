#pragma once
// Something in the level the player can act on (loot, a switch): made active by the
// player's viewer while looked at, executed by its input then, or by walking into its
// trigger volume.
#include <cstdint>
#include <string>

#include "core/coroutines/coroutine_object.h"
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "player/common/input_links.h"

namespace engine {
class Transform;
class Collider;
}  // namespace engine

namespace VarnelFPSRuntime::SystemModules {

class InteractiveObject : public engine::Component {
 public:
  enum class InvokeType { Viewer = 0, Trigger = 1 };

  InteractiveObject();
  ~InteractiveObject() override;

  InvokeType invokeType = InvokeType::Trigger;
  std::string inputPath;
  bool interactable = true;
  bool refreshMessage = true;
  float refreshMessageRate = 0.15f;
  float cullingDistance = 5.f;
  uint32_t cullingLayer = 1u;

  engine::CallbackList<engine::Transform*> OnExecutedCallback;
  engine::CallbackList<engine::Transform*, int32_t> OnBecomeActiveCallback;
  engine::CallbackList<> OnBecomeInactiveCallback;
  engine::CallbackList<engine::Transform*, int32_t> OnCalculateMessageCodeCallback;

  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider* other) override;

  virtual bool Execute(engine::Transform* other) = 0;
  virtual void CalculateMessageCode(engine::Transform* other, int32_t& code);

  void Activate(engine::Transform* other);
  void Diactivate();
  // The same execution as the input's, without it (a touch button, a loot trigger).
  bool PickgunByTriiger();

  bool IsActive() const { return isActive_; }
  engine::Transform* GetActivator() const { return activator_.get(); }
  int32_t GetStoredMessageCode() const { return storedMessageCode_; }
  // False when the input path named no action: the object then answers to nothing but
  // direct calls.
  bool HasInput() const { return hasInput_; }

 protected:
  void RefreshMessageCode();
  // Executes for `other` and raises the executed event on success.
  bool ExecuteFor(engine::Transform* other);

 private:
  engine::Routine RefreshRoutine();
  int32_t storedMessageCode_ = 0;
  bool isActive_ = false;
  bool hasInput_ = false;
  bool inputReported_ = false;
  engine::Ref<engine::Transform> activator_;
  CoreModules::Coroutines::CoroutineObject<> refresh_;
  InputLinks::ActionSubscriptions input_;
};

}  // namespace VarnelFPSRuntime::SystemModules
