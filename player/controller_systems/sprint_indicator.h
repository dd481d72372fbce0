#pragma once
// What the sprint toggle asks of the game's HUD: show or hide the "sprint is on" mark.
// The game's HUD implements it and registers itself with PlayerController, so the
// framework lights the mark without knowing the game's types.
namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

class ISprintIndicator {
 public:
  virtual ~ISprintIndicator() = default;
  virtual void SetSprintIndicator(bool on) = 0;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
