#pragma once
namespace outpost {

class GamePlay_UI_Manager;
class StreakCounter;

// Builds the level HUD (quest panel, kill counter, hit notice, streak banner, pause,
// win and fail panels, death overlay, loading overlay, touch controls, crosshair) and
// wires every field of `ui` and `streak` to it.
void BuildLevelHud(GamePlay_UI_Manager* ui, StreakCounter* streak);

}  // namespace outpost
