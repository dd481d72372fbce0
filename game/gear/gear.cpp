/*
 * Makes the grenade and knife as inventory items, builds their view models from simple shapes and
 * moves them in the hand. AddPlayerGear registers the builders as prefabs and adds PlayerGear,
 * whose Update has the weapon inventory make both objects and turns touch buttons into quick
 * requests. When the throw or melee system reports a start through its callback,
 * GrenadeThrowMotion or KnifeStab runs a coroutine that moves the model and calls the system back,
 * to Throw or to open and close hit detection. Builders and motions share child names and rest
 * positions, which have to agree.
 */
#include "game/gear/gear.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/input/touch_controls.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/art/shape_mesh.h"
#include "game/gear/explosion_fx.h"
#include "game/gear/item_view_motion.h"
#include "inventory/group/weapon_inventory_system.h"
#include "inventory/items/equippable_object.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/grenades/grenade_throw_system.h"
#include "weapons/grenades/physics_grenade.h"
#include "weapons/melee/melee_attack_system.h"
#include "weapons/melee/melee_weapon.h"

namespace outpost {

namespace {

namespace wm = VarnelFPSRuntime::WeaponModules;
using engine::Color;
using engine::Vec3;

// Out and away quicker than a gun: a quick action must not feel like a change of gun.
constexpr float kSelectTime = 0.15f;
constexpr float kHideTime = 0.15f;

// The prefab key is built from the name: "Grenade" gives "FP Grenade". RegisterGearTemplates reads
// the same field, so a renamed item still finds its builder.
gear_inv::EquippablePtr MakeGearItem(const char* name) {
  auto item = std::make_shared<gear_inv::EquippableItem>();
  item->itemName = name;
  item->itemType = kGearGroup;
  item->reusable = true;
  item->firstPersonObject = std::string("FP ") + name;
  item->selectTime = kSelectTime;
  item->hideTime = kHideTime;
  return item;
}

std::shared_ptr<engine::Material> Mat(Color c, const char* name) {
  return engine::Material::Create(c, name);
}

engine::GameObject* Part(engine::PrimitiveType type, const std::shared_ptr<engine::Material>& m, const char* name,
                         engine::Transform* parent, Vec3 at, Vec3 scale) {
  engine::GameObject* g = engine::CreatePrimitive(type, m, name, parent);
  g->transform()->SetLocalPosition(at);
  g->transform()->SetLocalScale(scale);
  return g;
}

void AddDrawMotion(engine::GameObject* g, const gear_inv::EquippablePtr& item) {
  g->AddComponent<gear_inv::EquippableObjectIdentifier>()->item = item;
  auto* motion = g->AddComponent<ItemViewMotion>();
  motion->raiseTime = item->selectTime;
  motion->lowerTime = item->hideTime;
}

engine::GameObject* BuildGrenadeViewModel() {
  const gear_inv::EquippablePtr& item = GrenadeItem();
  engine::GameObject* g = engine::CreateGameObject(item->itemName);
  AddDrawMotion(g, item);
  engine::GameObject* hand = engine::CreateGameObject("Hand", g->transform());
  // The same rest position stands in GrenadeThrowMotion's Swing and OnDisable; changed here alone,
  // the hand would jump at the first throw.
  hand->transform()->SetLocalPosition({0.2f, -0.2f, 0.38f});
  static const auto olive = Mat(Color(0.24f, 0.29f, 0.16f), "grenade-body");
  static const auto steel = Mat(Color(0.55f, 0.56f, 0.58f), "grenade-lever");
  Part(engine::PrimitiveType::Sphere, olive, "Body", hand->transform(), {0, 0, 0}, {0.07f, 0.085f, 0.07f});
  Part(engine::PrimitiveType::Cube, steel, "Lever", hand->transform(), {0.02f, 0.045f, 0}, {0.012f, 0.05f, 0.02f});

  // Point and direction hang from the root and not from Hand, so the swing, which moves only Hand,
  // doesn't shift where the grenade leaves or where it is aimed.
  engine::GameObject* point = engine::CreateGameObject("Throw Point", g->transform());
  point->transform()->SetLocalPosition({0.12f, -0.05f, 0.55f});
  engine::GameObject* aim = engine::CreateGameObject("Throw Direction", g->transform());
  aim->transform()->SetLocalEulerAngles({-12.f, 0, 0});  // a little above the crosshair: a lob

  auto* ammo = g->AddComponent<wm::AmmoSystem>();
  ammo->maxAmmoCount = kGrenadesCarried;
  ammo->ammoCount = kGrenadesCarried;
  auto* thrower = g->AddComponent<wm::GrenadeThrowSystem>();
  thrower->inputCallback = wm::GrenadeThrowSystem::InputCallback::Pressed;
  thrower->throwPoint = engine::Ref<engine::Transform>(point->transform());
  thrower->throwDirection = engine::Ref<engine::Transform>(aim->transform());
  thrower->animationTime = 0.55f;
  thrower->force = 5.2f;  // 13 m/s for the 0.4 kg grenade
  thrower->grenade = engine::Ref<wm::PhysicsGrenade>(HandGrenadeTemplate());
  thrower->ammoSystem = engine::Ref<wm::AmmoSystem>(ammo);
  thrower->inactiveAccess = true;
  thrower->inputActionName = kThrowGrenadeAction;
  g->AddComponent<GrenadeThrowMotion>();
  // In front of the eye, its shadow would be a grenade hanging in mid-air.
  art::SetCastShadowsBelow(g->transform(), false);
  return g;
}

engine::GameObject* BuildKnifeViewModel() {
  const gear_inv::EquippablePtr& item = KnifeItem();
  engine::GameObject* g = engine::CreateGameObject(item->itemName);
  AddDrawMotion(g, item);
  engine::GameObject* model = engine::CreateGameObject("Model", g->transform());
  // KnifeStab finds this child by the name Model and returns it to this position, which is written
  // out again in Lunge and OnDisable.
  model->transform()->SetLocalPosition({0.2f, -0.2f, 0.36f});
  model->transform()->SetLocalEulerAngles({8.f, -10.f, 0});
  static const auto grip = Mat(Color(0.12f, 0.11f, 0.1f), "knife-grip");
  static const auto blade = Mat(Color(0.7f, 0.72f, 0.75f), "knife-blade");
  Part(engine::PrimitiveType::Cube, grip, "Grip", model->transform(), {0, 0, 0}, {0.03f, 0.035f, 0.11f});
  Part(engine::PrimitiveType::Cube, grip, "Guard", model->transform(), {0, 0, 0.06f}, {0.07f, 0.045f, 0.012f});
  Part(engine::PrimitiveType::Cube, blade, "Steel", model->transform(), {0, 0.004f, 0.15f}, {0.008f, 0.03f, 0.17f});

  // No collider of its own: the blade sweeps its reach while the window is open.
  engine::GameObject* edge = engine::CreateGameObject("Blade", g->transform());
  // Fixed to the root, not to Model, so the hit area keeps its place in the view while the lunge
  // moves the visible knife.
  edge->transform()->SetLocalPosition({0.05f, -0.15f, 0.95f});  // arm's length ahead of the eye
  auto* weapon = edge->AddComponent<wm::MeleeWeapon>();
  weapon->damage = 150;
  weapon->impulse = 2;
  weapon->reach = 0.5f;
  auto* attack = g->AddComponent<wm::MeleeAttackSystem>();
  attack->meleeWeapon = engine::Ref<wm::MeleeWeapon>(weapon);
  attack->animationTime = 0.45f;
  // Matches Lunge, which picks its side from the attack index modulo 2.
  attack->attackSequenceLength = 2;
  attack->inactiveAccess = true;
  attack->inputActionName = kKnifeAction;
  g->AddComponent<KnifeStab>();
  art::SetCastShadowsBelow(g->transform(), false);  // no knife floating in the shadows
  return g;
}

}  // namespace

// One shared item for the whole run: GearObject looks the object up by the item's address, so a
// fresh copy on each call would not match the one already in the inventory.
const gear_inv::EquippablePtr& GrenadeItem() {
  static const gear_inv::EquippablePtr item = MakeGearItem("Grenade");
  return item;
}

const gear_inv::EquippablePtr& KnifeItem() {
  static const gear_inv::EquippablePtr item = MakeGearItem("Knife");
  return item;
}

void RegisterGearTemplates() {
  engine::World::RegisterPrefab(GrenadeItem()->firstPersonObject, BuildGrenadeViewModel);
  engine::World::RegisterPrefab(KnifeItem()->firstPersonObject, BuildKnifeViewModel);
}

// Without the weapon inventory on the same object nothing is added, since GearObject looks for it
// beside PlayerGear. The templates go in first, ready for the first Update.
void AddPlayerGear(engine::GameObject* guns) {
  if (!guns || !guns->GetComponent<gear_inv::WeaponInventorySystem>()) return;
  RegisterGearTemplates();
  guns->AddComponent<PlayerGear>();
}

// ------------------------------------------------------------------ PlayerGear

namespace {
// Looks the object up afresh on each call, so callers need not keep a pointer to it. Null when
// there is no inventory or it could not make the object; Grenades and Knife pass that on as null.
engine::GameObject* GearObject(const engine::Component* c, const gear_inv::EquippablePtr& item) {
  auto* inventory = c->GetComponent<gear_inv::WeaponInventorySystem>();
  if (!inventory) return nullptr;
  engine::Transform* t = inventory->ItemTransform(item.get());
  // Made once, put away: the quick keys listen from then on.
  if (!t) t = inventory->InstantiateItemObject(item);
  return t ? t->gameObject() : nullptr;
}
}  // namespace

wm::GrenadeThrowSystem* PlayerGear::Grenades() const {
  engine::GameObject* g = GearObject(this, GrenadeItem());
  return g ? g->GetComponent<wm::GrenadeThrowSystem>() : nullptr;
}

wm::MeleeAttackSystem* PlayerGear::Knife() const {
  engine::GameObject* g = GearObject(this, KnifeItem());
  return g ? g->GetComponent<wm::MeleeAttackSystem>() : nullptr;
}

// False when there is no throw system, otherwise the system's own answer to the request.
// GrenadeDemo restarts its interval only on true.
bool PlayerGear::ThrowGrenade() {
  auto* t = Grenades();
  return t && t->RequestQuickThrow();
}

bool PlayerGear::Stab() {
  auto* k = Knife();
  return k && k->RequestQuickAttack();
}

void PlayerGear::Update() {
  namespace touch = engine::input::touch;
  // Asked every frame so that both are made (and listening) from the first one.
  Grenades();
  Knife();
  if (touch::TouchControls::GetButtonDown("Grenade")) ThrowGrenade();
  if (touch::TouchControls::GetButtonDown("Knife")) Stab();
}

// ------------------------------------------------------------------ GrenadeThrowMotion

void GrenadeThrowMotion::Awake() {
  thrower_ = engine::Ref<wm::GrenadeThrowSystem>(GetComponent<wm::GrenadeThrowSystem>());
  if (engine::Transform* hand = transform()->Find("Hand")) hand_ = engine::Ref<engine::Transform>(hand);
  if (auto* t = thrower_.get())
    token_ = t->OnAnimationTimeStartedCallback.Add([this] {
      // The callback stays registered while the component is disabled, so a throw that starts then
      // must not start a swing.
      if (isActiveAndEnabled()) StartCoroutine(Swing());
    });
}

// The callback captures this, so it has to go before the component does.
void GrenadeThrowMotion::OnDestroy() {
  if (auto* t = thrower_.get()) t->OnAnimationTimeStartedCallback.Remove(token_);
}

void GrenadeThrowMotion::OnDisable() {
  // The next draw shows a fresh grenade in the hand, where it rests.
  if (engine::Transform* h = hand_.get()) {
    h->gameObject()->SetActive(true);
    h->SetLocalPosition({0.2f, -0.2f, 0.38f});
  }
}

// Moves the hand from rest to back and to rest again, then throws. With the release at 0.22 s, f
// is 0.5 at about 0.07 s, 1 at about 0.145 s and close to 0 at the end, so the grenade leaves as
// the hand comes forward.
engine::Routine GrenadeThrowMotion::Swing() {
  const Vec3 rest{0.2f, -0.2f, 0.38f};
  const Vec3 back{0.28f, -0.05f, 0.12f};
  // Keeps the division below valid for a zero or negative releaseTime.
  const float release = std::max(releaseTime, 1e-3f);
  for (float t = 0; t < release; t += engine::Time::deltaTime()) {
    const float k = std::clamp(t / release, 0.f, 1.f);
    // Back for the first two thirds, then forward fast.
    const float f = k < 0.66f ? k / 0.66f : 1.f - (k - 0.66f) / 0.34f;
    if (engine::Transform* h = hand_.get()) h->SetLocalPosition(rest + (back - rest) * f);
    co_await engine::NextFrame{};
  }
  // After the loop rather than at a time inside it, so one slow frame can't skip the throw. The
  // hand then stays hidden until OnDisable shows it again.
  if (auto* t = thrower_.get()) t->Throw();
  if (engine::Transform* h = hand_.get()) h->gameObject()->SetActive(false);
}

// ------------------------------------------------------------------ KnifeStab

void KnifeStab::Awake() {
  attack_ = engine::Ref<wm::MeleeAttackSystem>(GetComponent<wm::MeleeAttackSystem>());
  if (engine::Transform* m = transform()->Find("Model")) model_ = engine::Ref<engine::Transform>(m);
  if (auto* a = attack_.get())
    token_ = a->OnAttackCallback.Add([this] {
      if (isActiveAndEnabled()) StartCoroutine(Lunge());
    });
}

void KnifeStab::OnDestroy() {
  if (auto* a = attack_.get()) a->OnAttackCallback.Remove(token_);
}

// A stab cut short must leave neither the hit window open nor the model part way out for the next
// draw.
void KnifeStab::OnDisable() {
  if (auto* a = attack_.get()) a->StopDetection();
  if (engine::Transform* m = model_.get()) m->SetLocalPosition({0.2f, -0.2f, 0.36f});
}

// A half sine carries the model out and back: with the default 0.4 s it is furthest out, at z
// 0.62, at 0.2 s. Detection is open from 0.06 s, when f is about 0.45, to 0.24 s, when the model
// has just begun to return.
engine::Routine KnifeStab::Lunge() {
  const Vec3 rest{0.2f, -0.2f, 0.36f};
  // Every other stab comes in from the other side.
  const float side = attack_ && attack_->GetAttackIndex() % 2 ? -1.f : 1.f;
  const Vec3 out{0.05f * side, -0.12f, 0.62f};
  bool open = false;
  const float length = std::max(duration, 1e-3f);
  for (float t = 0; t < length; t += engine::Time::deltaTime()) {
    // The flag is not cleared again, so detection starts at most once a stab and can't reopen
    // after closeAt.
    if (!open && t >= openAt) {
      if (auto* a = attack_.get()) a->StartDetection();
      open = true;
    }
    if (open && t >= closeAt)
      if (auto* a = attack_.get()) a->StopDetection();
    const float k = std::clamp(t / length, 0.f, 1.f);
    const float f = std::sin(k * 3.14159265f);
    if (engine::Transform* m = model_.get()) m->SetLocalPosition(rest + (out - rest) * f);
    co_await engine::NextFrame{};
  }
  // Closes the window when closeAt lies past the end of the lunge and the loop never reached it.
  if (auto* a = attack_.get()) a->StopDetection();
  if (engine::Transform* m = model_.get()) m->SetLocalPosition(rest);
}

}  // namespace outpost
