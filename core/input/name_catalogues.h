#pragma once
// Fixed names every subsystem shares: the named axes and buttons (INC), the tags
// (TNC) and the layers (LNC) the scenes must define.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VarnelFPSRuntime::CoreModules::InputSystem {

// Input name catalogue: names of the touch kit's and the platform's named axes and
// buttons.
class INC {
 public:
  INC() = delete;
  static constexpr std::string_view CharVertical = "Character Vertical";
  static constexpr std::string_view CharHorizontal = "Character Horizontal";
  static constexpr std::string_view CamVertical = "Camera Vertical";
  static constexpr std::string_view CamHorizontal = "Camera Horizontal";
  static constexpr std::string_view MouseWheel = "Mouse ScrollWheel";
  static constexpr std::string_view Sprint = "Sprint";
  static constexpr std::string_view LightWalk = "Light Walk";
  static constexpr std::string_view Jump = "Jump";
  static constexpr std::string_view Crouch = "Crouch";
  static constexpr std::string_view Attack = "Fire";
  static constexpr std::string_view ChangeFireMode = "Change Fire Mode";
  static constexpr std::string_view Zoom = "Zoom";
  static constexpr std::string_view Reload = "Reload";
  static constexpr std::string_view Grab = "Grab";
  static constexpr std::string_view Drop = "Drop";
  static constexpr std::string_view LeftTilt = "Left Tilt";
  static constexpr std::string_view RightTilt = "Right Tilt";

  static constexpr std::array<std::string_view, 5> Axes = {CharVertical, CharHorizontal, CamVertical,
                                                           CamHorizontal, MouseWheel};
  static constexpr std::array<std::string_view, 12> Buttons = {Crouch, Sprint,         Attack,    Reload,
                                                               Zoom,   Grab,           ChangeFireMode, LightWalk,
                                                               Jump,   Drop,           LeftTilt,  RightTilt};
};

// Tag name catalogue.
class TNC {
 public:
  TNC() = delete;
  static constexpr std::string_view Player = "Player";
  static constexpr std::string_view Weapon = "Weapon";
  static constexpr std::string_view Camera = "FPCamera";
  static constexpr std::string_view CameraLayer = "FPWeaponLayer";
  static constexpr std::string_view AI = "AI";
  static constexpr std::string_view Terrain = "Terrain";

  static constexpr std::array<std::string_view, 6> AllTags = {Player, Weapon, Camera, CameraLayer, AI, Terrain};
};

// Layer name catalogue. The project's layer table puts these at 21..26; the first use
// of the catalogue names those layers in engine::Layers (a layer some scene already
// named otherwise is left alone, with a log line).
class LNC {
 public:
  LNC() = delete;
  static constexpr std::string_view Player = "Player";
  static constexpr std::string_view Weapon = "Weapon";
  static constexpr std::string_view AI = "AI";
  static constexpr std::string_view AIFriendly = "AI Friendly";
  static constexpr std::string_view AIEnemy = "AI Enemy";
  static constexpr std::string_view RemoteBody = "Remote Body";

  static constexpr std::array<std::string_view, 6> AllLayers = {Player, Weapon, AI, AIFriendly, AIEnemy, RemoteBody};
  // The numbers the project expects for AllLayers, in the same order.
  static constexpr std::array<int, 6> LayerNumbers = {21, 22, 23, 24, 25, 26};
  // Enemy characters live on layer 10; its name belongs to the scene setup.
  static constexpr int EnemyLayer = 10;

  // "Player: 21" ... "Remote Body: 26".
  static const std::vector<std::string>& LayersWithIndex();
  // "{0}: {1}" with the layer name first and the number second.
  static std::string LayerIndex(int index, std::string_view layer);
  // Every layer but the one named "Player", looked up now. When no layer has that
  // name the mask is every layer (nothing to leave out), never a shift by −1.
  static uint32_t IgnorePlayer();

  // Names layers 21..26 in engine::Layers. Safe to call again.
  static void RegisterLayers();
};

}  // namespace VarnelFPSRuntime::CoreModules::InputSystem
