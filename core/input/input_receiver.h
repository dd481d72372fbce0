#pragma once
// The framework's single point of access to player input: the action asset
// ("Input/InputMap"), the configuration saying which action serves which purpose,
// and one resolved action per purpose. Consumers read the analog actions each frame
// (ReadValue<float>()) and subscribe to the others' performed / canceled (and
// started) notifications while they are enabled.
//
// Every action getter returns a usable action, always: before Initialize, when the
// asset is missing or broken, or when a path names nothing, the purpose gets an inert
// action that reads zero and never notifies. A missing or unreadable asset is
// replaced by one holding the configured maps and actions without bindings, so maps
// can still be enabled and looked up.
//
// Map locks. Windows that need the keyboard or screen lock whole maps. Two ways:
//  - LockMaps(owner, names) / UnlockMaps(owner): a lock per owner. A map comes back
//    only when every owner let go; an owner destroyed while holding a lock lets go by
//    itself (at the next input update).
//  - The predicate protocol: AddEnableMapPredicate(p, owner), DisableMap, later
//    RemoveEnableMapPredicate + EnableMap. EnableMap enables a map only when every
//    subscribed predicate agrees (not only the last one), so windows closing in any
//    order agree. A predicate given an owner stops counting when the owner is
//    destroyed, and maps it refused are offered to EnableMap again then.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/input/input_config.h"
#include "engine/base/callback.h"
#include "engine/input/actions.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::CoreModules::InputSystem {

using InputAction = engine::input::InputAction;
using InputActionAsset = engine::input::InputActionAsset;
using InputActionMap = engine::input::InputActionMap;
using CallbackContext = engine::input::CallbackContext;

#define OUTPOST_RECEIVER_ACTIONS(X)                                                    \
  X(MovementVertical) X(MovementHorizontal) X(CameraVertical) X(CameraHorizontal)      \
  X(Jump) X(Crouch) X(Sprint) X(LightWalk) X(Interact) X(Zoom) X(Attack) X(Reload)     \
  X(SwitchFireMode) X(ScrollItems) X(HideItem) X(TossItem) X(GrabObject) X(ThrowObject)

class InputReceiver {
 public:
  InputReceiver() = delete;

  static constexpr std::string_view AssetPath = "Input/InputMap";

  // Once, at application start: config (the one set before, else the defaults), the
  // asset (every map enabled), then the eighteen actions. A second call does nothing.
  static void Initialize();
  static bool IsInitialized();
  // Back to the state before Initialize: asset dropped, predicates and locks cleared.
  static void Shutdown();

  // The asset in use; an empty asset before Initialize.
  static InputActionAsset& Asset();
  // Replaces the asset and resolves the actions again from Config; after Initialize
  // its maps are enabled unless a lock refuses them. Safe from inside a handler.
  static void SetAsset(std::shared_ptr<InputActionAsset> asset);
  static const InputConfig& Config();
  // Before Initialize: the config it will use. After: the actions are resolved again.
  static void SetConfig(const InputConfig& config);

#define OUTPOST_RECEIVER_ACCESSORS(Name)   \
  static InputAction& Name##Action();      \
  static void Set##Name##Action(InputAction* action);
  OUTPOST_RECEIVER_ACTIONS(OUTPOST_RECEIVER_ACCESSORS)
#undef OUTPOST_RECEIVER_ACCESSORS

  using MapPredicate = std::function<bool(const std::string& mapName)>;
  static engine::CallbackToken AddEnableMapPredicate(MapPredicate predicate, engine::Object* owner = nullptr);
  static bool RemoveEnableMapPredicate(engine::CallbackToken token);
  static size_t EnableMapPredicateCount();

  // Unknown names do nothing and report nothing.
  static void EnableMap(std::string_view name);
  static void DisableMap(std::string_view name);
  static void EnableAction(std::string_view path);
  static void DisableAction(std::string_view path);

  static void LockMaps(engine::Object* owner, const std::vector<std::string>& names);
  static void UnlockMaps(engine::Object* owner);
  static bool IsMapLocked(std::string_view name);

  // true: pointer shown and kept inside the window; false: hidden and locked.
  static void HardwareCursor(bool value);
};

}  // namespace VarnelFPSRuntime::CoreModules::InputSystem
