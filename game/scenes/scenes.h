#pragma once
// The game's scenes: "Menu", the "Loading" scene between it and a level, and one level
// scene per map, each mode playing its own. Their order in the scene list: Menu 0,
// Loading 1, then the maps in mode order (Compound 2, Village 3, Depot 4).
namespace outpost {
inline constexpr const char* kMenuScene = "Menu";
inline constexpr const char* kCompoundScene = "Compound";
inline constexpr const char* kVillageScene = "Village";
inline constexpr const char* kDepotScene = "Depot";
inline constexpr const char* kLoadingScene = "Loading";
inline constexpr int kLoadingSceneIndex = 1;
// The level scene of a mode (0..2): the compound, the village, the depot; a mode out of
// range plays the compound.
const char* LevelSceneForMode(int mode);
void RegisterGameScenes();
// The overlay the renderer demo scene gets in the game (rich text, button, slider, touch kit).
void BuildDemoUi();
}  // namespace outpost
