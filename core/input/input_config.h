/*
 * Holds the path of the input action behind each player purpose, with defaults that work without
 * any setup. InputReceiver keeps a copy and looks every path up in its asset, so changing an
 * InputConfig has no effect until it is handed to InputReceiver::SetConfig.
 */
#pragma once
// Which action serves which purpose: one "Map/Action" path per purpose.
#include <string>

namespace VarnelFPSRuntime::CoreModules::InputSystem {

class InputConfig {
 public:
  InputConfig() = default;  // the paths below, all in the map "Player"

// Name forms the accessor names and field is the member behind them. PathOf in the receiver builds
// the same getter names from OUTPOST_RECEIVER_ACTIONS, so each purpose listed there needs a line
// here. The setter checks nothing; a path that finds no action leaves that purpose inert.
#define OUTPOST_INPUT_PATH(Name, field)                        \
  const std::string& Get##Name##Path() const { return field; } \
  void Set##Name##Path(std::string p) { field = std::move(p); }
  OUTPOST_INPUT_PATH(MovementVertical, movementVerticalPath)
  OUTPOST_INPUT_PATH(MovementHorizontal, movementHorizontalPath)
  OUTPOST_INPUT_PATH(CameraVertical, cameraVerticalPath)
  OUTPOST_INPUT_PATH(CameraHorizontal, cameraHorizontalPath)
  OUTPOST_INPUT_PATH(Jump, jumpPath)
  OUTPOST_INPUT_PATH(Crouch, crouchPath)
  OUTPOST_INPUT_PATH(Sprint, sprintPath)
  OUTPOST_INPUT_PATH(LightWalk, lightWalkPath)
  OUTPOST_INPUT_PATH(Zoom, zoomPath)
  OUTPOST_INPUT_PATH(Attack, attackPath)
  OUTPOST_INPUT_PATH(Reload, reloadPath)
  OUTPOST_INPUT_PATH(SwitchFireMode, switchFireModePath)
  OUTPOST_INPUT_PATH(ScrollItems, scrollItemsPath)
  OUTPOST_INPUT_PATH(HideItem, hideItemPath)
  OUTPOST_INPUT_PATH(TossItem, tossItemPath)
  OUTPOST_INPUT_PATH(Interact, interactPath)
  OUTPOST_INPUT_PATH(GrabObject, grabObjectPath)
  OUTPOST_INPUT_PATH(ThrowObject, throwObjectPath)
#undef OUTPOST_INPUT_PATH

 private:
  // The part before the slash is the map and the rest is the action, spaces included: here the map
  // "Player" and the action "Movement Vertical".
  std::string movementVerticalPath = "Player/Movement Vertical";
  std::string movementHorizontalPath = "Player/Movement Horizontal";
  std::string cameraVerticalPath = "Player/Camera Vertical";
  std::string cameraHorizontalPath = "Player/Camera Horizontal";
  std::string jumpPath = "Player/Jump";
  std::string crouchPath = "Player/Crouch";
  std::string sprintPath = "Player/Sprint";
  std::string lightWalkPath = "Player/Light Walk";
  std::string zoomPath = "Player/Zoom";
  std::string attackPath = "Player/Attack";
  std::string reloadPath = "Player/Reload";
  std::string switchFireModePath = "Player/Switch Fire Mode";
  std::string scrollItemsPath = "Player/Scroll Items";
  std::string hideItemPath = "Player/Hide Item";
  std::string tossItemPath = "Player/Toss Item";
  std::string interactPath = "Player/Interact";
  std::string grabObjectPath = "Player/Grab Object";
  std::string throwObjectPath = "Player/Throw Object";
};

}  // namespace VarnelFPSRuntime::CoreModules::InputSystem
