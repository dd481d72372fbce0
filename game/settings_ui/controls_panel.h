#pragma once
// The keyboard controls screen (desktop): one row a rebindable action, a key button
// that waits for the new key, Swap on a clash (the other action takes the old key), and
// the stored keys applied at start whether or not the screen is ever opened.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace outpost {

struct ControlRow {
  const char* label;   // shown on the row
  const char* action;  // in the "Player" map
  const char* part;    // composite part ("positive"), "" for a plain binding
  const char* key;     // settings key in the Input section
};
const std::vector<ControlRow>& ControlRows();

// Built hidden under `canvasRoot`; BACK saves the Input section and runs `onClose`.
engine::GameObject* BuildControlsPanel(engine::Transform* canvasRoot, std::function<void()> onClose = {});

// The stored keys onto the game's input asset (a key that names no control is skipped).
void ApplyStoredBindings();

}  // namespace outpost
