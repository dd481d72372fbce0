#pragma once
// The menu's screens on a canvas at the 1280x720 reference size: the gun shop, the
// mode choice, the level board, the rewarded-video stand-in and a mode's loading screen.
#include <functional>
#include <string>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace outpost {

class PlayerSelection;
class ModeSelection;
class LocalRewardedVideo;

// Each returns the screen's root, hidden unless said otherwise; `onBack` leaves it.
engine::GameObject* BuildGunShop(engine::Transform* root, PlayerSelection* shop, std::function<void()> onBack);
// `onChosen` runs after a mode's button has chosen it (the board is then shown).
engine::GameObject* BuildModeChoice(engine::Transform* root, ModeSelection* modes, std::function<void()> onChosen,
                                    std::function<void()> onBack);
engine::GameObject* BuildLevelBoard(engine::Transform* root, ModeSelection* modes, std::function<void()> onBack);
engine::GameObject* BuildVideoPanel(engine::Transform* root, LocalRewardedVideo* video);
engine::GameObject* BuildLoadingScreen(engine::Transform* root, int mode, const std::string& scene);

}  // namespace outpost
