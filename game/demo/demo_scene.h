#pragma once
// The "Demo" scene: a lit, shadowed floor with coloured boxes, a capsule figure, a
// looping spark burst, a drone leaving a trail, and a camera tagged MainCamera. Used
// to look at the renderer and as the first thing the game opens.
#include <functional>

namespace outpost {

// Registers the scene under the name "Demo" (safe to call more than once).
void RegisterDemoScene();

// Builders run at the end of every build of the Demo scene, in the order added
// (the UI adds its canvas this way).
void AddDemoSceneExtra(std::function<void()> builder);

inline constexpr const char* kDemoSceneName = "Demo";

}  // namespace outpost
