#pragma once
// The menu's screens on a canvas at the 1280x720 reference size: the gun shop, the
// mode choice, the level board, the rewarded-video stand-in and a mode's loading screen.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/types.h"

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
// `onChosen` runs after a mode's button has chosen it (the board is then shown);
// `places` names, per mode, where it is played, under the mode's name.
engine::GameObject* BuildModeChoice(engine::Transform* root, ModeSelection* modes, std::function<void()> onChosen,
                                    std::function<void()> onBack, const std::vector<std::string>& places = {});
engine::GameObject* BuildLevelBoard(engine::Transform* root, ModeSelection* modes, std::function<void()> onBack);
engine::GameObject* BuildVideoPanel(engine::Transform* root, LocalRewardedVideo* video);
// What a mode's loading screen shows of the level it loads: its name, a line about it
// and a picture (drawn by `picture` into the screen, centred at a point, a side long).
struct LoadingLook {
  std::string title, tagline;
  std::function<void(engine::Transform* parent, engine::Vec2 centre, float side)> picture;
};
engine::GameObject* BuildLoadingScreen(engine::Transform* root, int mode, const std::string& scene,
                                       const LoadingLook& look = {});

}  // namespace outpost
