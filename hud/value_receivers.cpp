/*
 * Copies health, ammunition, weapon and fire-mode values from game objects to the label, slider or
 * image on the same object. Each receiver polls its source in its frame step, turns the value into
 * text or a 0 to 1 fraction with the free functions, and passes it to the shared base, which finds
 * the widget and writes to it. A missing source leaves the widget as it was.
 */
#include "hud/value_receivers.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "health/health.h"
#include "inventory/items/equippable_object.h"
#include "weapons/ammo/reload_system.h"

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

std::string HealthText(float value) {
  // Positive infinity reads as the 999999 cap, while NaN and negative infinity read as 0.
  if (!std::isfinite(value) || value <= 0) return std::isinf(value) && value > 0 ? "999999" : "0";
  const double up = std::ceil(static_cast<double>(value) - 1e-4);  // 75.00001 from float sums still reads 75
  if (up >= 999999) return "999999";
  // A tiny positive value such as 0.00005 rounds to 0 after the subtraction above; the floor of 1
  // keeps it from reading as dead.
  return std::to_string(static_cast<long long>(std::max(up, 1.0)));
}

float HealthShown(float health, float maxHealth, bool present) {
  if (!present) return health;
  // The negated comparison also rejects a NaN maximum, which `maxHealth <= 0` would let through.
  // Past it, 30 health out of 40 shows 75.
  if (!(maxHealth > 0) || !std::isfinite(maxHealth)) return 0;
  return 100.f / maxHealth * health;
}

std::string CountText(int value) { return std::to_string(value); }

float Fraction(float value, float max) {
  if (!(max > 0) || !std::isfinite(max) || !std::isfinite(value)) return 0;
  // 12 rounds of 30 give 0.4, and a value above max gives a full 1.
  return std::clamp(value / max, 0.f, 1.f);
}

void ReceiverBase::Find() {
  engine::GameObject* go = gameObject();
  label_ = engine::Ref<engine::ITextLabel>(go->GetComponent<engine::ITextLabel>());
  image_ = engine::Ref<engine::ui::Image>(go->GetComponent<engine::ui::Image>());
  if (auto* s = go->GetComponent<engine::ui::Slider>()) {
    slider_ = engine::Ref<engine::ui::Slider>(s);
    // The slider's range must match the 0 to 1 values that Fraction produces.
    s->SetRange(0, 1);
  }
}

void ReceiverBase::Write(const std::string& text) {
  // While no label is known the search is repeated on each write, so one added after Start is
  // still picked up.
  if (!label_) Find();
  engine::ITextLabel* l = label_.get();
  // Receivers call this every frame; comparing first avoids setting a text that has not changed.
  if (l && l->GetText() != text) l->SetText(text);
}

void ReceiverBase::WriteSlider(float v) {
  if (!slider_) Find();
  if (auto* s = slider_.get()) s->SetValueWithoutNotify(v);
}

void HealthPointsReceiver::LateUpdate() {
  ObjectHealth* h = reference.get();
  if (!h) return;
  const float health = h->GetHealth();
  // An unchanged health skips building the text at all.
  if (lastHealth && *lastHealth == health) return;
  lastHealth = health;
  Write(HealthText(HealthShown(health, h->GetMaxHealth(), display == DisplayType::Present)));
}

void HealthSlider::LateUpdate() {
  if (ObjectHealth* h = reference.get()) WriteSlider(Fraction(h->GetHealth(), h->GetMaxHealth()));
}

void BulletCountReceiver::LateUpdate() {
  if (AmmoSystem* a = ammoSystem.get()) Write(CountText(a->GetAmmoCount()));
}
void MaxBulletCountReceiver::LateUpdate() {
  if (AmmoSystem* a = ammoSystem.get()) Write(CountText(a->GetMaxAmmoCount()));
}
void AmmoSliderDrawer::LateUpdate() {
  if (AmmoSystem* a = ammoSystem.get())
    WriteSlider(Fraction(static_cast<float>(a->GetAmmoCount()), static_cast<float>(a->GetMaxAmmoCount())));
}
void ClipCountReceiver::LateUpdate() {
  if (WeaponReloadSystem* r = reloadSystem.get()) Write(CountText(r->GetClipCount()));
}
void MaxClipCountReceiver::LateUpdate() {
  if (WeaponReloadSystem* r = reloadSystem.get()) Write(CountText(r->GetMaxClipCount()));
}
void ClipSliderDrawer::LateUpdate() {
  if (WeaponReloadSystem* r = reloadSystem.get())
    WriteSlider(Fraction(static_cast<float>(r->GetClipCount()), static_cast<float>(r->GetMaxClipCount())));
}

namespace {
const SystemModules::InventoryModules::EquippableItem* ItemOf(const engine::Ref<EquippableObjectIdentifier>& id) {
  const EquippableObjectIdentifier* i = id.get();
  // Null when either the identifier or its item is unset, and the callers then leave their widget
  // alone.
  return i ? i->item.get() : nullptr;
}
}  // namespace

void WeaponNameReceiver::Update() {
  if (const auto* item = ItemOf(weaponIdentifier)) Write(item->itemName);
}

void WeaponTypeReceiver::LateUpdate() {
  if (const auto* item = ItemOf(weaponIdentifier)) Write(item->itemType);
}

void WeaponImageReceiver::LateUpdate() {
  const auto* item = ItemOf(weaponIdentifier);
  if (!image_) Find();
  engine::ui::Image* img = image_.get();
  if (!item || !img || !pictures) return;
  // hasShown_ lets the first picture through even if its name equals the initial shown_. The name
  // is recorded only past the check above, so a picture that had no image or no `pictures` yet is
  // tried again next frame.
  if (hasShown_ && shown_ == item->itemImage) return;
  shown_ = item->itemImage;
  hasShown_ = true;
  img->sprite = pictures(item->itemImage);
}

std::optional<std::string> FireModeReceiver::TextOf(FireMode mode) const {
  switch (mode) {
    case FireMode::Mute: return mute;
    case FireMode::Single: return single;
    case FireMode::Queue: return queue;
    case FireMode::Free: return free;
    default: return std::nullopt;
  }
}

void FireModeReceiver::LateUpdate() {
  const WeaponShootingSystem* s = shootingSystem.get();
  if (!s) return;
  // Without a text the label keeps its last one, as when fireMode combines Single and Free.
  if (auto text = TextOf(showRunningMode ? s->GetActiveFireMode() : s->fireMode)) Write(*text);
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
