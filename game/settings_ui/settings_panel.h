#pragma once
// The settings panel the menu and the pause screen open: volume, look sensitivity,
// inverted look, graphics quality and the frame-rate cap. Its controls carry the
// settings processors, so opening it shows what is stored and BACK saves every section
// (receivers in the scene apply the new values at once).
#include <functional>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace outpost {

// Built hidden under `canvasRoot`; `onClose` runs after BACK has saved.
engine::GameObject* BuildSettingsPanel(engine::Transform* canvasRoot, std::function<void()> onClose = {});

}  // namespace outpost
