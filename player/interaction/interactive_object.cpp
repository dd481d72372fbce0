/*
 * Keeps track of who is acting on an object and runs the derived class's Execute for them.
 * Activate stores the activator and keeps the message code current, by a repeating routine or just
 * once, until Diactivate clears both. Execution comes from the input action or a direct call,
 * which need an active object, or from a trigger volume, which does not. All of them end in
 * ExecuteFor.
 */
#include "player/interaction/interactive_object.h"

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::SystemModules {

namespace {
using CoreModules::InputSystem::InputReceiver;
}  // namespace

InteractiveObject::InteractiveObject() : refresh_(this) {}
InteractiveObject::~InteractiveObject() = default;

void InteractiveObject::OnEnable() {
  refresh_.SetOwner(this);
  input_.Clear();
  // Resolved on every enable: the asset may have been replaced since.
  engine::input::InputAction* action = inputPath.empty() ? nullptr : InputReceiver::Asset().FindAction(inputPath);
  hasInput_ = action != nullptr;
  if (!action) {
    if (!inputReported_)
      engine::log::Warning("InteractiveObject '" + gameObject()->name() + "': no input action at '" + inputPath +
                           "'; it only answers direct calls");
    inputReported_ = true;
    return;
  }
  input_.OnPerformed(*action, [this](const auto&) {
    // The type is checked at each press, so changing invokeType while enabled takes effect without
    // subscribing again.
    if (invokeType == InvokeType::Viewer) PickgunByTriiger();
  });
}

void InteractiveObject::OnDisable() {
  input_.Clear();
  Diactivate();
}

void InteractiveObject::CalculateMessageCode(engine::Transform*, int32_t& code) { code = 0; }

void InteractiveObject::Activate(engine::Transform* other) {
  // Repeated calls for the same activator raise no event and do not restart the refresh; a
  // different one takes over directly, without an inactive event in between.
  if (isActive_ && activator_.get() == other) return;
  activator_ = engine::Ref<engine::Transform>(other);
  isActive_ = true;
  if (refreshMessage) {
    refresh_.Start([this] { return RefreshRoutine(); }, true);
  } else {
    RefreshMessageCode();
  }
  OnBecomeActiveCallback.Invoke(activator_.get(), storedMessageCode_);
}

void InteractiveObject::Diactivate() {
  // If the activator has died, the state is cleared without an event, and the refresh loop ends by
  // its own condition.
  if (!isActive_ || !activator_) {
    isActive_ = false;
    activator_.reset();
    return;
  }
  isActive_ = false;
  activator_.reset();
  if (refreshMessage) refresh_.Stop();
  OnBecomeInactiveCallback.Invoke();
}

void InteractiveObject::RefreshMessageCode() {
  int32_t code = 0;
  CalculateMessageCode(activator_.get(), code);
  storedMessageCode_ = code;
  OnCalculateMessageCodeCallback.Invoke(activator_.get(), storedMessageCode_);
}

engine::Routine InteractiveObject::RefreshRoutine() {
  while (isActive_ && activator_) {
    RefreshMessageCode();
    // A rate of zero (or nonsense) still yields a frame between recomputations.
    if (refreshMessageRate > 0) co_await engine::WaitForSeconds{refreshMessageRate};
    else co_await engine::NextFrame{};
  }
}

bool InteractiveObject::PickgunByTriiger() {
  if (!interactable || !isActive_) return false;
  engine::Transform* who = activator_.get();
  if (!who) return false;
  return ExecuteFor(who);
}

bool InteractiveObject::ExecuteFor(engine::Transform* other) {
  // Execute may destroy the activator, so listeners are given what this reference still resolves
  // to instead of the raw pointer.
  engine::Ref<engine::Transform> keep(other);
  if (!Execute(other)) return false;
  OnExecutedCallback.Invoke(keep.get());
  return true;
}

void InteractiveObject::OnTriggerEnter(engine::Collider* other) {
  if (invokeType != InvokeType::Trigger || !interactable || !other) return;
  // Each bit of the mask admits one layer: the default 1 accepts layer 0 only, and layer 3 would
  // need 8.
  if (!((cullingLayer >> other->gameObject()->layer()) & 1u)) return;
  // Nobody looked at it first: whoever walked in is the one who takes it.
  engine::Transform* who = activator_ ? activator_.get() : other->transform();
  ExecuteFor(who);
}

}  // namespace VarnelFPSRuntime::SystemModules
