#pragma once
// The video settings screen (from the settings panel's VIDEO button): resolution and
// display mode on the desktop, vertical sync, shadows, texture detail and anisotropic
// filtering. Each row starts from what is in force, so opening the screen never changes
// the picture by itself; BACK saves the Video section.
#include <functional>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace outpost {

engine::GameObject* BuildVideoPanel(engine::Transform* parent, std::function<void()> onClose = {});

}  // namespace outpost
