#pragma once
// The game's scenes: "Menu", the "Loading" scene between it and a level, and the level
// scene played in every mode. Their order in the scene list: Menu 0, Loading 1, Compound 2.
namespace outpost {
inline constexpr const char* kMenuScene = "Menu";
inline constexpr const char* kCompoundScene = "Compound";
inline constexpr const char* kLoadingScene = "Loading";
inline constexpr int kLoadingSceneIndex = 1;
// The level scene of a mode (0..2); the compound holds every mission of every mode.
const char* LevelSceneForMode(int mode);
void RegisterGameScenes();
// The overlay the renderer demo scene gets in the game (rich text, button, slider, touch kit).
void BuildDemoUi();
}  // namespace outpost
