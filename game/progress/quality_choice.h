#pragma once
// The graphics quality a start uses. The player's choice is stored under
// "qualityLevel" (an index into the engine's presets, Low first); until there is one,
// the first start picks by the renderer it finds and stores that: a rasteriser that
// runs on the CPU gets Low (it keeps its frame rate only there), a GPU gets High.
namespace outpost {

// Pure rule: the level to use given what is stored (if anything) and the renderer.
// A stored value out of the presets' range is clamped into it.
int PickQualityLevel(bool hasStored, int stored, bool softwareRenderer);

// Applies the rule to the engine's quality settings and stores a first pick.
// Returns the level applied.
int ApplyQualityChoice(bool softwareRenderer);

}  // namespace outpost
