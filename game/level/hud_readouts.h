#pragma once
// What the level HUD reads off the player: health (bottom left, over the joystick),
// the gun in hand with its magazine, reserve, picture and fire mode (top right, under
// the auto-shoot and pause buttons), the crosshair that opens with movement and shots,
// the hit, head-shot and kill markers at its centre, and a wedge on a ring round it
// pointing at whoever last hit the player. The player and the gun in hand are looked
// up again whenever they change (a gun swapped, picked up or tossed, the rig respawned).
#include <string>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "hud/crosshair.h"

namespace engine {
class GameObject;
class Transform;
class ITextLabel;
namespace ui {
class Image;
}
}  // namespace engine
namespace VarnelFPSRuntime::SystemModules::HealthModules {
class ObjectHealth;
}
namespace VarnelFPSRuntime::SystemModules::InventoryModules {
class WeaponInventorySystem;
}
namespace VarnelFPSRuntime::UIModules::UIElements::HUD {
class BulletCountReceiver;
class ClipCountReceiver;
class FireModeReceiver;
class WeaponImageReceiver;
class HealthPointsReceiver;
class HealthSlider;
}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
namespace VarnelFPSRuntime::WeaponModules {
class WeaponShootingSystem;
}

namespace outpost {

namespace hudui = VarnelFPSRuntime::UIModules::UIElements;

// "SubMachineGun" -> "SUB MACHINE GUN": the item's name as the HUD prints it.
std::string GunDisplayName(const std::string& itemName);

class HudReadouts : public engine::Component {
 public:
  // Set by the builder.
  engine::Ref<engine::GameObject> ammoPanel;
  engine::Ref<engine::ITextLabel> weaponName;
  engine::Ref<hudui::HUD::BulletCountReceiver> magazine;
  engine::Ref<hudui::HUD::ClipCountReceiver> reserve;
  engine::Ref<hudui::HUD::FireModeReceiver> fireMode;
  engine::Ref<hudui::HUD::WeaponImageReceiver> picture;
  engine::Ref<hudui::HUD::HealthPointsReceiver> healthText;
  engine::Ref<hudui::HUD::HealthSlider> healthBar;
  engine::Ref<engine::ui::Image> healthFill;
  engine::Ref<hudui::Crosshair> crosshair;
  engine::Ref<engine::Transform> hitDirection;  // turned about the screen centre
  engine::Ref<engine::ui::Image> hitDirectionWedge;

  // How far one shot, one hit, one head shot and one kill push their marks.
  hudui::CrosshairSpread fireKick{46, 5}, hitSpread{10, 60}, headSpread{14, 60}, killSpread{18, 60};
  float directionSeconds = 1.6f;  // real time the wedge stays

  void Update() override;
  void OnDestroy() override;

  // The shot, hit, head-shot and kill of the gun in hand, as its events report them.
  void OnShot();
  void OnHit(engine::GameObject* node);
  void OnKill();
  // The player hurt by something at `from`.
  void ShowHitFrom(engine::Vec3 from);
  float hitDirectionAngle() const { return directionAngle_; }

 private:
  void FindPlayer();
  void BindGun(engine::GameObject* gun);
  void UnbindGun();
  void UnbindHealth();
  engine::Ref<engine::GameObject> player_;
  engine::Ref<VarnelFPSRuntime::SystemModules::InventoryModules::WeaponInventorySystem> inventory_;
  engine::Ref<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth> health_;
  engine::CallbackToken damageToken_ = 0;
  engine::Ref<engine::GameObject> gun_;
  bool hadGun_ = false;
  engine::Ref<VarnelFPSRuntime::WeaponModules::WeaponShootingSystem> shooter_;
  engine::CallbackToken fireToken_ = 0, hitToken_ = 0, killToken_ = 0;
  bool physicsGun_ = false;
  double directionUntil_ = -1;
  float directionAngle_ = 0;
};

// The level HUD's readouts, crosshair and markers under `root`; returns their driver.
HudReadouts* BuildHudReadouts(engine::Transform* root);

}  // namespace outpost
