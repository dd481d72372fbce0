#pragma once
// The game's scenes: "Menu" and the level scene played in every mode.
namespace outpost {
inline constexpr const char* kMenuScene = "Menu";
inline constexpr const char* kCompoundScene = "Compound";
// The level scene of a mode (0..2); the compound holds every mission of every mode.
const char* LevelSceneForMode(int mode);
void RegisterGameScenes();
// The overlay the renderer demo scene gets in the game (rich text, button, slider, touch kit).
void BuildDemoUi();
}  // namespace outpost
