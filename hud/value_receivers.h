#pragma once
// Small components that show one value of the game on the UI element they sit on:
// health, the magazine and the reserve, the weapon's name, picture and type, the fire
// mode. Each finds its label, slider or image on its own object when created and
// refreshes it after every frame's updates from the source set on it. A receiver
// without its source shows nothing new.
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/presentation.h"
#include "engine/ui/sprite.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace engine::ui {
class Slider;
class Image;
}  // namespace engine::ui
namespace VarnelFPSRuntime::SystemModules::HealthModules {
class ObjectHealth;
}
namespace VarnelFPSRuntime::WeaponModules {
class AmmoSystem;
class WeaponReloadSystem;
}  // namespace VarnelFPSRuntime::WeaponModules
namespace VarnelFPSRuntime::SystemModules::InventoryModules {
class EquippableObjectIdentifier;
}

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

using SystemModules::HealthModules::ObjectHealth;
using SystemModules::InventoryModules::EquippableObjectIdentifier;
using WeaponModules::AmmoSystem;
using WeaponModules::FireMode;
using WeaponModules::WeaponReloadSystem;
using WeaponModules::WeaponShootingSystem;

// Health as the HUD writes it: whole points rounded up, so a player still standing
// never reads 0; nothing below 0, and 0 for a value that is not a number.
std::string HealthText(float value);
// What a health receiver shows: the points, or the share of maxHealth out of 100
// (0 when maxHealth is 0 or less).
float HealthShown(float health, float maxHealth, bool present);
// A count as plain decimal text.
std::string CountText(int value);
// value / max clamped to 0..1; 0 when max is 0 or less.
float Fraction(float value, float max);

// The shared part: the label, slider or image on the same object.
class ReceiverBase : public engine::Component {
 public:
  void Start() override { Find(); }

 protected:
  void Find();
  void Write(const std::string& text);
  void WriteSlider(float value01);
  engine::Ref<engine::ITextLabel> label_;
  engine::Ref<engine::ui::Slider> slider_;
  engine::Ref<engine::ui::Image> image_;
};

class HealthPointsReceiver : public ReceiverBase {
 public:
  enum class DisplayType { Points = 0, Present = 1 };
  engine::Ref<ObjectHealth> reference;
  DisplayType display = DisplayType::Points;
  // The value last written; none before the first, so a health of 0 from the start
  // is still written once.
  std::optional<float> lastHealth;
  void LateUpdate() override;
};

class HealthSlider : public ReceiverBase {
 public:
  engine::Ref<ObjectHealth> reference;
  void LateUpdate() override;
};

class BulletCountReceiver : public ReceiverBase {
 public:
  engine::Ref<AmmoSystem> ammoSystem;
  void LateUpdate() override;
};

class MaxBulletCountReceiver : public ReceiverBase {
 public:
  engine::Ref<AmmoSystem> ammoSystem;
  void LateUpdate() override;
};

class AmmoSliderDrawer : public ReceiverBase {
 public:
  engine::Ref<AmmoSystem> ammoSystem;
  void LateUpdate() override;
};

class ClipCountReceiver : public ReceiverBase {
 public:
  engine::Ref<WeaponReloadSystem> reloadSystem;
  void LateUpdate() override;
};

class MaxClipCountReceiver : public ReceiverBase {
 public:
  engine::Ref<WeaponReloadSystem> reloadSystem;
  void LateUpdate() override;
};

class ClipSliderDrawer : public ReceiverBase {
 public:
  engine::Ref<WeaponReloadSystem> reloadSystem;
  void LateUpdate() override;
};

class WeaponNameReceiver : public ReceiverBase {
 public:
  engine::Ref<EquippableObjectIdentifier> weaponIdentifier;
  // Refreshed in the per-frame step itself, ahead of the others.
  void Update() override;
};

class WeaponImageReceiver : public ReceiverBase {
 public:
  engine::Ref<EquippableObjectIdentifier> weaponIdentifier;
  // Turns an item's picture name into a sprite; unset, the image keeps its sprite.
  std::function<engine::ui::Sprite(const std::string& itemImage)> pictures;
  void LateUpdate() override;

 private:
  std::string shown_;
  bool hasShown_ = false;
};

class WeaponTypeReceiver : public ReceiverBase {
 public:
  engine::Ref<EquippableObjectIdentifier> weaponIdentifier;
  void LateUpdate() override;
};

class FireModeReceiver : public ReceiverBase {
 public:
  engine::Ref<WeaponShootingSystem> shootingSystem;
  std::string mute = "Mute", single = "Single", queue = "Queue", free = "Free";
  // Off: the weapon's allowed modes, written only when exactly one is allowed. On:
  // the mode the weapon fires in now (what a player switching modes wants to see).
  bool showRunningMode = false;
  void LateUpdate() override;
  // The text for a mode set, none unless it is exactly one known mode.
  std::optional<std::string> TextOf(FireMode mode) const;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
