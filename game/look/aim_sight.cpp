#include "game/look/aim_sight.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/ui_kit/ui_kit.h"
#include "player/controller_systems/player_controller.h"
#include "weapons/scopes/holographic_sight.h"

namespace outpost {

engine::GameObject* BuildAimSight(VarnelFPSRuntime::SystemModules::ControllerSystems::PlayerController* controller) {
  engine::ui::Canvas* canvas = uikit::MakeCanvas("AimSight", 4);
  engine::GameObject* root = canvas->gameObject();
  engine::GameObject* overlay = uikit::Stretch(root->transform(), "Dot");
  // A soft ring round a bright dot, small enough to leave the target in view.
  uikit::Panel(overlay->transform(), "Halo", {0.5f, 0.5f}, {0, 0}, {14, 14}, {1, 0.15f, 0.1f, 0.35f})->raycastTarget =
      false;
  uikit::Panel(overlay->transform(), "Core", {0.5f, 0.5f}, {0, 0}, {6, 6}, {1, 0.2f, 0.12f, 1})->raycastTarget = false;
  auto* group = overlay->AddComponent<engine::ui::CanvasGroup>();
  group->SetAlpha(0);
  auto* sight = root->AddComponent<VarnelFPSRuntime::WeaponModules::HolographicSight>();
  sight->transition = group;
  sight->controller = controller;
  // Added while enabled, it subscribed before it knew its controller: once more now.
  sight->OnDisable();
  sight->OnEnable();
  return root;
}

}  // namespace outpost
