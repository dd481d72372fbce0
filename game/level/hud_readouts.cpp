/*
 * Builds the health, ammo, crosshair and hit-direction elements and keeps them tied to the current
 * player and gun. BuildHudReadouts creates the elements once and stores handles to them in a
 * HudReadouts on the root. From then on Update looks up the player, compares the equipped gun with
 * the bound one, and on a change moves the event subscriptions and the receivers' sources to the
 * new gun. Shots, hits, kills and damage then arrive through callbacks, which drive the crosshair
 * markers and the wedge. Each subscription is kept as a token that has to be removed from the same
 * callback list it was added to.
 */
#include "game/level/hud_readouts.h"

#include <cctype>
#include <cmath>
#include <map>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ui_kit/ui_kit.h"
#include "health/health.h"
#include "hud/value_receivers.h"
#include "inventory/group/weapon_inventory_system.h"
#include "inventory/items/equippable_object.h"
#include "player/controller_systems/player_controller.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/projectiles/physics_shooting.h"
#include "weapons/projectiles/ray_shooting.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace outpost {

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;
namespace ui = engine::ui;
namespace hud = VarnelFPSRuntime::UIModules::UIElements::HUD;
namespace wm = VarnelFPSRuntime::WeaponModules;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;
using VarnelFPSRuntime::SystemModules::InventoryModules::EquippableObjectIdentifier;
using VarnelFPSRuntime::SystemModules::InventoryModules::WeaponInventorySystem;
using namespace outpost::uikit;

const Color kPanel{0.06f, 0.07f, 0.08f, 0.62f};
const Color kAccent{1.0f, 0.69f, 0.0f, 1};
const Color kDim{0.78f, 0.80f, 0.82f, 1};
const Color kHealthy{0.33f, 0.82f, 0.40f, 1};
const Color kLow{0.95f, 0.25f, 0.2f, 1};

// A side view of each gun in white (the image tints it), 128 x 40 pixels.
std::shared_ptr<engine::Texture2D> DrawGun(const std::string& name) {
  // Lower left corner and size of one filled rectangle, in texture pixels.
  struct Box {
    int x, y, w, h;
  };
  std::vector<Box> boxes;
  // body, barrel, stock, grip, magazine: y counts from the bottom row.
  if (name == "Shotgun") boxes = {{30, 20, 50, 9}, {80, 23, 44, 5}, {4, 16, 28, 9}, {40, 8, 8, 12}, {78, 18, 40, 4}};
  else if (name == "SubMachineGun") boxes = {{38, 18, 44, 11}, {82, 22, 22, 4}, {14, 20, 24, 5}, {46, 6, 8, 12}, {62, 2, 8, 16}};
  else if (name == "MachineGun") boxes = {{26, 18, 56, 12}, {82, 22, 42, 5}, {2, 15, 26, 12}, {38, 6, 8, 12}, {56, 4, 20, 14}, {100, 10, 3, 12}};
  else boxes = {{30, 18, 52, 10}, {82, 22, 40, 4}, {4, 14, 28, 11}, {42, 6, 8, 12}, {58, 3, 9, 15}, {50, 28, 16, 3}};
  auto t = std::make_shared<engine::Texture2D>(128, 40, "hud gun " + name);
  // The buffer starts at zero, alpha included, so everything outside the boxes stays transparent.
  std::vector<uint8_t> px(128 * 40 * 4, 0);
  for (const Box& b : boxes)
    for (int y = b.y; y < b.y + b.h && y < 40; ++y)
      for (int x = b.x; x < b.x + b.w && x < 128; ++x) {
        // Four bytes per pixel, rows of 128: x 30, y 18 starts at byte (18 * 128 + 30) * 4 = 9336.
        uint8_t* p = &px[static_cast<size_t>((y * 128 + x) * 4)];
        p[0] = p[1] = p[2] = p[3] = 255;
      }
  t->SetPixels32(std::move(px));
  return t;
}

// Each name is drawn on first request and kept in a static map for the rest of the run, so binding
// the same gun again reuses its texture. A name DrawGun has no shape for gets its default drawing,
// cached under that name.
ui::Sprite GunPicture(const std::string& itemImage) {
  static std::map<std::string, std::shared_ptr<engine::Texture2D>> made;
  auto& t = made[itemImage];
  if (!t) t = DrawGun(itemImage);
  return ui::Sprite::Whole(t);
}

ui::Text* Aligned(ui::Text* t, ui::TextAnchor a) {
  t->alignment = a;
  t->raycastTarget = false;
  return t;
}

ui::Image* Tick(engine::Transform* parent, const char* name, Vec2 pos, Vec2 size, Color c) {
  ui::Image* i = Panel(parent, name, {0.5f, 0.5f}, pos, size, c);
  i->raycastTarget = false;
  return i;
}

// Four ticks round the centre, `gap` from it, on a parent turned by `degrees`.
std::shared_ptr<hudui::GunCrosshairPreset> Ticks(engine::Transform* root, const char* name, float gap, Vec2 size,
                                                  Color c, float degrees) {
  // The holder has no size and sits at the centre, so turning it swings all four ticks about that
  // point. At 45 degrees the upright cross becomes an X.
  engine::GameObject* holder = Element(root, name, {0.5f, 0.5f}, {0, 0}, {0, 0});
  holder->transform()->SetLocalEulerAngles({0, 0, degrees});
  auto p = std::make_shared<hudui::GunCrosshairPreset>();
  // The left and right ticks use the same size with its sides swapped: {3, 12} becomes {12, 3}, so
  // each tick's long side points at the centre.
  const Vec2 upright = size, sideways{size.y, size.x};
  auto ref = [](ui::Image* i) { return engine::Ref<ui::RectTransform>(ui::EnsureRectTransform(i->gameObject())); };
  p->upElement = ref(Tick(holder->transform(), "up", {0, gap}, upright, c));
  p->downElement = ref(Tick(holder->transform(), "down", {0, -gap}, upright, c));
  p->leftElement = ref(Tick(holder->transform(), "left", {-gap, 0}, sideways, c));
  p->rightElement = ref(Tick(holder->transform(), "right", {gap, 0}, sideways, c));
  return p;
}

}  // namespace

// Names in the short table are returned as listed there; the rest are built letter by letter. An
// empty name gives an empty string.
std::string GunDisplayName(const std::string& itemName) {
  // The compound's guns by the names players call them; any other in capitals, a
  // space at each change of word.
  static const std::map<std::string, std::string> kShort = {
      {"SubMachineGun", "SMG"}, {"MachineGun", "MACHINE GUN"}};
  if (auto it = kShort.find(itemName); it != kShort.end()) return it->second;
  std::string out;
  for (size_t i = 0; i < itemName.size(); ++i) {
    const char ch = itemName[i];
    // A space goes in only where a capital follows a small letter: "AssaultRifle" becomes "ASSAULT
    // RIFLE", while a run of capitals stays together. The casts to unsigned char matter because
    // the cctype functions are undefined for negative values other than EOF.
    if (i > 0 && std::isupper(static_cast<unsigned char>(ch)) && std::islower(static_cast<unsigned char>(itemName[i - 1])))
      out += ' ';
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  return out;
}

// ------------------------------------------------------------------ driver

void HudReadouts::FindPlayer() {
  // Until all three handles are set the lookup is repeated on every Update, so a player or
  // component that turns up late is still found.
  if (player_ && inventory_ && health_) return;
  engine::GameObject* p = world().FindWithTag("Player");
  if (!p) return;
  // A different object with the tag means a new player. The old health subscription is dropped
  // before player_ is overwritten, and UnbindHealth also clears the inventory, so both are looked
  // up afresh below.
  if (p != player_.get()) {
    UnbindHealth();
    player_ = engine::Ref<engine::GameObject>(p);
  }
  if (!inventory_) inventory_ = engine::Ref<WeaponInventorySystem>(p->GetComponentInChildren<WeaponInventorySystem>(true));
  // Subscribing only while health_ is empty keeps it to one damage callback per bound health
  // object.
  if (!health_) {
    health_ = engine::Ref<ObjectHealth>(p->GetComponent<ObjectHealth>());
    if (ObjectHealth* h = health_.get()) {
      engine::Ref<HudReadouts> self(this);
      engine::Ref<ObjectHealth> hr = health_;
      // The callback holds handles instead of raw pointers and resolves them on each call, since
      // the HUD or the health object may be gone by then. The wedge appears only for a positive
      // amount whose source position is known.
      damageToken_ = h->OnTakeDamageCallback.Add([self, hr](float amount) {
        HudReadouts* s = self.get();
        ObjectHealth* health = hr.get();
        Vec3 from;
        if (s && health && amount > 0 && health->TryGetDamageSource(from)) s->ShowHitFrom(from);
      });
    }
    if (auto* t = healthText.get()) t->reference = health_;
    if (auto* b = healthBar.get()) b->reference = health_;
  }
  if (auto* c = crosshair.get())
    if (!c->GetController())
      c->SetController(p->GetComponentInChildren<VarnelFPSRuntime::SystemModules::ControllerSystems::PlayerController>(true));
}

// The callback is removed while the handle still resolves; resetting first would lose the way to
// the list. The inventory goes too, because it belongs to the same player.
void HudReadouts::UnbindHealth() {
  if (ObjectHealth* h = health_.get()) h->OnTakeDamageCallback.Remove(damageToken_);
  damageToken_ = 0;
  health_.reset();
  inventory_.reset();
}

// Hit and kill tokens come from different callback lists for the two kinds of shooter, so the
// removal has to follow the same split as BindGun. Tokens are cleared last, as the removals need
// them.
void HudReadouts::UnbindGun() {
  if (wm::WeaponShootingSystem* s = shooter_.get()) {
    s->OnFireCallback.Remove(fireToken_);
    if (physicsGun_) {
      auto* p = static_cast<wm::WeaponPhysicsShootingSystem*>(s);
      p->OnBulletHealthCollisionCallback.Remove(hitToken_);
      p->OnBulletHealthCollisionKillCallback.Remove(killToken_);
    } else if (auto* r = dynamic_cast<wm::WeaponRayShootingSystem*>(s)) {
      r->OnHealthHitCallback.Remove(hitToken_);
      r->OnHealthKillCallback.Remove(killToken_);
    }
  }
  shooter_.reset();
  fireToken_ = hitToken_ = killToken_ = 0;
}

// Runs when the gun in hand changes, and with null when the hands become empty, in which case it
// only unbinds and hides the panel. Unbinding comes first because the new subscriptions overwrite
// the stored tokens.
void HudReadouts::BindGun(engine::GameObject* gun) {
  UnbindGun();
  gun_ = engine::Ref<engine::GameObject>(gun);
  hadGun_ = gun != nullptr;
  if (auto* panel = ammoPanel.get()) panel->SetActive(gun != nullptr);
  if (!gun) return;
  auto* shooter = gun->GetComponent<wm::WeaponShootingSystem>();
  auto* reload = gun->GetComponent<wm::WeaponReloadSystem>();
  auto* id = gun->GetComponent<EquippableObjectIdentifier>();
  // Magazine and reserve both read from the one reload component, seen here as an AmmoSystem and
  // below as a WeaponReloadSystem.
  if (auto* m = magazine.get()) m->ammoSystem = engine::Ref<wm::AmmoSystem>(reload);
  if (auto* r = reserve.get()) r->reloadSystem = engine::Ref<wm::WeaponReloadSystem>(reload);
  if (auto* f = fireMode.get()) f->shootingSystem = engine::Ref<wm::WeaponShootingSystem>(shooter);
  if (auto* p = picture.get()) p->weaponIdentifier = engine::Ref<EquippableObjectIdentifier>(id);
  if (auto* n = weaponName.get()) n->SetText(id && id->item ? GunDisplayName(id->item->itemName) : GunDisplayName(gun->name()));
  // A gun without a shooting system still has its panel and name, but it drives no crosshair
  // markers.
  if (!shooter) return;
  shooter_ = engine::Ref<wm::WeaponShootingSystem>(shooter);
  engine::Ref<HudReadouts> self(this);
  fireToken_ = shooter->OnFireCallback.Add([self] {
    if (auto* s = self.get()) s->OnShot();
  });
  auto hit = [self](engine::GameObject* node) {
    if (auto* s = self.get()) s->OnHit(node);
  };
  auto kill = [self](engine::GameObject*) {
    if (auto* s = self.get()) s->OnKill();
  };
  // The two shooter kinds report hits through differently named callbacks; the same two handlers
  // serve both, so OnHit and OnKill need not know which kind fired.
  if (auto* p = dynamic_cast<wm::WeaponPhysicsShootingSystem*>(shooter)) {
    physicsGun_ = true;
    hitToken_ = p->OnBulletHealthCollisionCallback.Add(hit);
    killToken_ = p->OnBulletHealthCollisionKillCallback.Add(kill);
  } else if (auto* r = dynamic_cast<wm::WeaponRayShootingSystem*>(shooter)) {
    physicsGun_ = false;
    hitToken_ = r->OnHealthHitCallback.Add(hit);
    killToken_ = r->OnHealthKillCallback.Add(kill);
  }
}

void HudReadouts::OnShot() {
  if (auto* c = crosshair.get()) c->ApplyCustomSpread(fireKick);
}

void HudReadouts::OnHit(engine::GameObject* node) {
  hudui::Crosshair* c = crosshair.get();
  if (!c) return;
  // A head shot replaces the plain marker instead of adding to it. A null node counts as a plain
  // hit.
  if (node && node->CompareTag("Head")) c->ShowHeadEffect(headSpread);
  else c->ShowHitEffect(hitSpread);
}

void HudReadouts::OnKill() {
  if (auto* c = crosshair.get()) c->ShowKillEffect(killSpread);
}

// Turns a world position into an angle about the screen centre, measured on the ground plane from
// where the main camera looks. Without a main camera the wedge stays as it was.
void HudReadouts::ShowHitFrom(Vec3 from) {
  const engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  const engine::Transform* eye = cam->transform();
  Vec3 to = from - eye->position();
  Vec3 fwd = eye->forward();
  // Height is dropped from both vectors, so looking up or down does not change the side shown.
  to.y = fwd.y = 0;
  if (glm::length(to) < 1e-3f || glm::length(fwd) < 1e-3f) return;  // straight above or below: no side to show
  to = glm::normalize(to);
  fwd = glm::normalize(fwd);
  // The forward vector turned a quarter to the right: looking along +z, (0, 0, 1), gives (1, 0,
  // 0).
  const Vec3 right = glm::normalize(Vec3{fwd.z, 0, -fwd.x});
  // Clockwise from straight ahead, in degrees.
  const float angle = glm::degrees(std::atan2(glm::dot(to, right), glm::dot(to, fwd)));
  // A NaN coordinate passes the length test above, since comparisons with NaN are false, and is
  // stopped here before it reaches the transform.
  if (!std::isfinite(angle)) return;
  directionAngle_ = angle;
  // A new hit restarts the full display time and replaces the old direction, as there is only one
  // wedge.
  directionUntil_ = engine::Time::unscaledTime() + directionSeconds;
  if (auto* t = hitDirection.get()) {
    t->gameObject()->SetActive(true);
    // A positive turn about z runs counter-clockwise on screen, so the clockwise angle is negated.
    t->SetLocalEulerAngles({0, 0, -angle});
  }
}

void HudReadouts::Update() {
  // A handle that was set but no longer resolves means the player object is gone. Clearing it here
  // makes FindPlayer get past its early return and search again.
  if (player_ && !player_.get()) {
    UnbindHealth();
    player_.reset();
  }
  FindPlayer();
  engine::Transform* held = nullptr;
  if (WeaponInventorySystem* inv = inventory_.get()) held = inv->GetEquippedTransform();
  engine::GameObject* gun = held ? held->gameObject() : nullptr;
  // The flag covers a bound gun that was destroyed: its handle then resolves to null, just like
  // empty hands, and the pointers alone would show no change. The flag still says there was a gun,
  // so BindGun runs and hides the panel.
  if (gun != gun_.get() || hadGun_ != (gun != nullptr)) BindGun(gun);

  if (ObjectHealth* h = health_.get(); h && healthFill)
    healthFill->color = hud::Fraction(h->GetHealth(), h->GetMaxHealth()) <= 0.3f ? kLow : kHealthy;

  if (auto* t = hitDirection.get(); t && t->gameObject()->activeSelf()) {
    const double left = directionUntil_ - engine::Time::unscaledTime();
    if (left <= 0) t->gameObject()->SetActive(false);
    else if (auto* w = hitDirectionWedge.get())
      w->color.a = 0.9f * static_cast<float>(std::min(1.0, left / (directionSeconds * 0.5)));
  }
}

// The gun and the player can outlive the HUD, so its callbacks are taken off their lists here.
void HudReadouts::OnDestroy() {
  UnbindGun();
  UnbindHealth();
}

// ------------------------------------------------------------------ builder

HudReadouts* BuildHudReadouts(engine::Transform* root) {
  // The driver sits on the root itself. The builder sets only its handles to HUD elements; the
  // sources those elements read from are filled in once Update finds a player and a gun.
  auto* r = root->gameObject()->AddComponent<HudReadouts>();

  // Crosshair: four ticks that spread with movement and shots, a dot in the middle.
  engine::GameObject* crossGo = Element(root, "Crosshair", {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* cross = crossGo->AddComponent<hudui::Crosshair>();
  const Color tick{1, 1, 1, 0.92f};
  cross->crosshairPreset = Ticks(crossGo->transform(), "ticks", 5, {3, 12}, tick, 0);
  Tick(crossGo->transform(), "crosshair-dot", {0, 0}, {3, 3}, {1, 0.3f, 0.2f, 1});
  // The spreads of the player's states, in canvas pixels, and the combinations the
  // controller reports (crouched and moving, zoomed in, in the air).
  using CS = hudui::ControllerState;
  // Keys are flags joined with OR, so a combination needs its own entry and is not summed from its
  // parts: walking spreads 20, crouched 5, both together 12.
  cross->crosshairStates = {
      {CS::Idle, {10, 8}},
      {CS::Walking, {20, 8}},
      {CS::Running, {32, 8}},
      {CS::Sprinting, {48, 8}},
      {CS::Crouched, {5, 8}},
      {CS::Walking | CS::Crouched, {12, 8}},
      {CS::Idle | CS::Zooming, {2, 10}},
      {CS::Walking | CS::Zooming, {8, 10}},
      {CS::Crouched | CS::Zooming, {1, 10}},
      {CS::InAir, {40, 8}},
      {CS::Jumped | CS::InAir, {40, 8}},
  };
  // Hit markers: an X round the centre, white for a hit, amber for a head shot, red for a kill.
  cross->hit = {Ticks(crossGo->transform(), "hit", 9, {3, 11}, {1, 1, 1, 0.95f}, 45), 7, 3, 0};
  cross->head = {Ticks(crossGo->transform(), "head", 10, {4, 14}, kAccent, 45), 6, 3, 0};
  cross->kill = {Ticks(crossGo->transform(), "kill", 11, {5, 16}, {1, 0.16f, 0.12f, 1}, 45), 5, 3, 0};
  r->crosshair = engine::Ref<hudui::Crosshair>(cross);

  // Where the last hit came from: a wedge on a ring round the crosshair.
  engine::GameObject* dir = Element(root, "HitDirection", {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The wedge sits 150 above the centre of a holder without size, so turning the holder carries it
  // round a circle of that radius, with straight ahead at the top.
  ui::Image* wedge = Tick(dir->transform(), "wedge", {0, 150}, {70, 14}, {0.95f, 0.12f, 0.08f, 0.9f});
  r->hitDirection = engine::Ref<engine::Transform>(dir->transform());
  r->hitDirectionWedge = engine::Ref<ui::Image>(wedge);
  dir->SetActive(false);

  // Health, bottom left over the joystick.
  ui::Image* hp = Panel(root, "HealthPanel", {0, 0}, {24, 290}, {268, 58}, kPanel);
  hp->raycastTarget = false;
  Aligned(Label(hp->transform(), "cross", "+", 40, {0, 0.5f}, {8, 2}, {36, 50}, kHealthy), ui::TextAnchor::MiddleCenter);
  ui::Image* barBg = Panel(hp->transform(), "bar", {0, 0.5f}, {50, 0}, {136, 14}, {0.15f, 0.16f, 0.17f, 0.9f});
  barBg->raycastTarget = false;
  auto* slider = barBg->gameObject()->AddComponent<ui::Slider>();
  // The slider is used purely as a display, so touches must not move it.
  slider->SetInteractable(false);
  engine::GameObject* fillGo = Stretch(barBg->transform(), "fill");
  auto* fill = fillGo->AddComponent<ui::Image>();
  fill->color = kHealthy;
  fill->raycastTarget = false;
  // The slider sizes this rectangle to show its value, while the driver recolours the image on the
  // same object through healthFill.
  slider->fillRect = engine::Ref<ui::RectTransform>(ui::EnsureRectTransform(fillGo));
  auto* bar = barBg->gameObject()->AddComponent<hud::HealthSlider>();
  r->healthBar = engine::Ref<hud::HealthSlider>(bar);
  r->healthFill = engine::Ref<ui::Image>(fill);
  ui::Text* hpText = Aligned(Label(hp->transform(), "health", "", 36, {1, 0.5f}, {-10, 0}, {72, 50}), ui::TextAnchor::MiddleRight);
  r->healthText = engine::Ref<hud::HealthPointsReceiver>(hpText->gameObject()->AddComponent<hud::HealthPointsReceiver>());

  // The gun in hand, top right under the auto-shoot and pause buttons.
  ui::Image* ammo = Panel(root, "AmmoPanel", {1, 1}, {-18, -88}, {264, 100}, kPanel);
  ammo->raycastTarget = false;
  engine::Transform* a = ammo->transform();
  r->ammoPanel = engine::Ref<engine::GameObject>(ammo->gameObject());
  r->weaponName = engine::Ref<engine::ITextLabel>(
      Aligned(Label(a, "weaponName", "", 20, {0, 1}, {12, -5}, {160, 26}, kAccent), ui::TextAnchor::UpperLeft));
  ui::Text* mode = Aligned(Label(a, "fireMode", "", 16, {1, 1}, {-10, -8}, {92, 22}, kDim), ui::TextAnchor::UpperRight);
  auto* modeRx = mode->gameObject()->AddComponent<hud::FireModeReceiver>();
  modeRx->showRunningMode = true;
  modeRx->mute = "SAFE";
  modeRx->single = "SEMI";
  modeRx->queue = "BURST";
  modeRx->free = "FULL AUTO";
  r->fireMode = engine::Ref<hud::FireModeReceiver>(modeRx);
  ui::Image* pic = Panel(a, "weaponImage", {0, 0}, {10, 10}, {112, 35}, {1, 1, 1, 0.85f});
  pic->raycastTarget = false;
  // The 112 x 35 frame has the same 3.2 ratio as the 128 x 40 gun drawings, so they fill it
  // without bars. A picture of another shape would keep its own proportions.
  pic->preserveAspect = true;
  auto* picRx = pic->gameObject()->AddComponent<hud::WeaponImageReceiver>();
  // The receiver gets the function itself, so a gun's picture is drawn when it is first asked for
  // and not while the HUD is built.
  picRx->pictures = GunPicture;
  r->picture = engine::Ref<hud::WeaponImageReceiver>(picRx);
  // Right aligned against the slash, with the reserve left aligned on its other side, so extra
  // digits grow outwards and the slash stays put.
  ui::Text* mag = Aligned(Label(a, "magazine", "", 50, {1, 0}, {-66, 2}, {100, 62}), ui::TextAnchor::MiddleRight);
  r->magazine = engine::Ref<hud::BulletCountReceiver>(mag->gameObject()->AddComponent<hud::BulletCountReceiver>());
  Aligned(Label(a, "slash", "/", 24, {1, 0}, {-52, 10}, {14, 32}, kDim), ui::TextAnchor::MiddleCenter);
  ui::Text* res = Aligned(Label(a, "reserve", "", 24, {1, 0}, {-6, 10}, {46, 32}, kDim), ui::TextAnchor::MiddleLeft);
  r->reserve = engine::Ref<hud::ClipCountReceiver>(res->gameObject()->AddComponent<hud::ClipCountReceiver>());
  // The panel has to start hidden: with no gun at the start, Update sees no change from the
  // initial state and does not call BindGun to hide it.
  ammo->gameObject()->SetActive(false);
  return r;
}

}  // namespace outpost
