// The level HUD played in the level scene, headless: the gun in hand's magazine and
// reserve, its name and fire mode, through a swap of guns; the player's health after a
// hit, with the wedge pointing to the side the shot came from; the crosshair opening
// with a shot, and the markers of a hit, a head shot and a kill.
#include <gtest/gtest.h>

#include "core/input/input_receiver.h"
#include "engine/input/devices.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/hud_readouts.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "health/health.h"
#include "tests/support/level/played_level_fixture.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/projectiles/ray_shooting.h"

using namespace outpost;

namespace {

namespace in = engine::input;
namespace wm = VarnelFPSRuntime::WeaponModules;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

struct HudInLevel : level_test::PlayedLevelTest {
  HudInLevel() : PlayedLevelTest("hud") {}
  void Play(int storedGun) {
    rig = StartMission(storedGun);
    ASSERT_NE(rig, nullptr);
    weapons = rig->GetComponentInChildren<PlayerWeapons>();
    hud = w->FindObjectOfType<HudReadouts>();
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 120 && weapons->inventory()->IsProcessing(); ++i) Frames(1);
    Frames(2);
  }
  std::string Text(const char* name) const {
    engine::GameObject* g = w->Find(name);
    auto* t = g ? g->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }
  bool Active(const char* path) const { return w->Find(path) != nullptr; }

  engine::GameObject* rig = nullptr;
  PlayerWeapons* weapons = nullptr;
  HudReadouts* hud = nullptr;
};

TEST_F(HudInLevel, AmmunitionAndTheGunInHandFollowShotsReloadsAndSwaps) {
  Play(0);
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(Active("AmmoPanel"));
  struct Gun {
    WeaponKey key;
    const char* name;
  };
  const Gun guns[] = {{WeaponKey::Rifle_Key, "RIFLE"}, {WeaponKey::Shotgun_Key, "SHOTGUN"},
                      {WeaponKey::SubMac_key, "SMG"}, {WeaponKey::Macgun_Key, "MACHINE GUN"}};
  for (const Gun& g : guns) {
    weapons->Select(g.key);
    Settle();
    wm::WeaponReloadSystem* mag = weapons->CurrentReload();
    ASSERT_NE(mag, nullptr) << g.name;
    EXPECT_EQ(Text("weaponName"), g.name);
    EXPECT_EQ(Text("fireMode"), "FULL AUTO") << g.name;
    EXPECT_EQ(Text("magazine"), std::to_string(mag->GetAmmoCount())) << g.name;
    EXPECT_EQ(Text("reserve"), std::to_string(mag->GetClipCount())) << g.name;
    // A round gone and the reserve drawn on: the next frame shows both.
    mag->SetAmmoCount(mag->GetAmmoCount() - 1);
    mag->clipCount = 7;
    Frames(1);
    EXPECT_EQ(Text("magazine"), std::to_string(mag->GetAmmoCount())) << g.name;
    EXPECT_EQ(Text("reserve"), "7") << g.name;
  }
}

TEST_F(HudInLevel, HealthAndTheSideAHitCameFrom) {
  Play(0);
  auto* health = rig->GetComponent<ObjectHealth>();
  ASSERT_NE(health, nullptr);
  EXPECT_EQ(Text("health"), std::to_string(static_cast<int>(std::ceil(health->GetHealth()))));
  EXPECT_FALSE(Active("HitDirection"));
  const engine::Transform* eye = engine::Camera::main()->transform();
  struct Case {
    const char* name;
    float side;  // metres along the eye's right
    float ahead;
    float minAngle, maxAngle;  // degrees clockwise from ahead
  };
  const Case cases[] = {
      {"from the right", 10, 0, 80, 100},
      {"from the left", -10, 0, -100, -80},
      {"from behind", 0, -10, 170, 180},
  };
  for (const Case& c : cases) {
    engine::Vec3 right = eye->right(), fwd = eye->forward();
    right.y = fwd.y = 0;
    const engine::Vec3 from = eye->position() + glm::normalize(right) * c.side + glm::normalize(fwd) * c.ahead;
    const float before = health->GetHealth();
    health->NoteDamageSource(from);
    health->TakeDamage(7.5f);
    Frames(1);
    ASSERT_LT(health->GetHealth(), before) << c.name;
    EXPECT_EQ(Text("health"), std::to_string(static_cast<int>(std::ceil(health->GetHealth())))) << c.name;
    EXPECT_TRUE(Active("HitDirection")) << c.name;
    const float a = std::fabs(c.minAngle) > 170 ? std::fabs(hud->hitDirectionAngle()) : hud->hitDirectionAngle();
    EXPECT_GE(a, c.minAngle) << c.name;
    EXPECT_LE(a, c.maxAngle) << c.name;
  }
  // A hit whose dealer gave no origin (a fall, an old note from an earlier frame)
  // leaves the wedge where it was, and the wedge fades away in real time.
  const float angle = hud->hitDirectionAngle();
  health->TakeDamage(3);
  Frames(1);
  EXPECT_FLOAT_EQ(hud->hitDirectionAngle(), angle);
  Frames(120);
  EXPECT_FALSE(Active("HitDirection"));
}

TEST_F(HudInLevel, ShotsOpenTheCrosshairAndHitsShowTheirMarkers) {
  Play(0);
  auto* ray = dynamic_cast<wm::WeaponRayShootingSystem*>(weapons->CurrentShooter());
  ASSERT_NE(ray, nullptr);
  hudui::Crosshair* cross = hud->crosshair.get();
  ASSERT_NE(cross, nullptr);
  Frames(60);
  const float resting = cross->GetSpread();
  ray->OnFireCallback.Invoke();
  EXPECT_GT(cross->GetSpread(), resting) << "a shot kicks the crosshair";
  Frames(90);
  EXPECT_NEAR(cross->GetSpread(), resting, 0.5f) << "and it settles back";

  engine::GameObject* body = w->CreateGameObject("body");
  engine::GameObject* head = w->CreateGameObject("head");
  head->SetTag("Head");
  struct Case {
    const char* name;
    engine::GameObject* node;
    bool kill;
    const char* shown;  // the marker showing the next frame
  };
  const Case cases[] = {
      {"a hit", body, false, "HUD Canvas/Crosshair/hit/up"},
      {"a head shot", head, false, "HUD Canvas/Crosshair/head/up"},
      {"a kill", body, true, "HUD Canvas/Crosshair/kill/up"},
  };
  for (const Case& c : cases) {
    if (c.kill) ray->OnHealthKillCallback.Invoke(c.node);
    else ray->OnHealthHitCallback.Invoke(c.node);
    Frames(1);
    for (const char* m : {"HUD Canvas/Crosshair/hit/up", "HUD Canvas/Crosshair/head/up", "HUD Canvas/Crosshair/kill/up"})
      EXPECT_EQ(Active(m), std::string(m) == c.shown) << c.name << ": " << m;
  }
  Frames(120);
  for (const char* m : {"HUD Canvas/Crosshair/hit/up", "HUD Canvas/Crosshair/head/up", "HUD Canvas/Crosshair/kill/up"})
    EXPECT_FALSE(Active(m)) << "faded: " << m;

  // A gun swapped in takes the crosshair's events; the one put away no longer does.
  weapons->Select(WeaponKey::Shotgun_Key);
  Settle();
  ray->OnHealthHitCallback.Invoke(body);
  Frames(1);
  EXPECT_FALSE(Active("HUD Canvas/Crosshair/hit/up")) << "the holstered rifle";
  auto* shotgun = dynamic_cast<wm::WeaponRayShootingSystem*>(weapons->CurrentShooter());
  ASSERT_NE(shotgun, nullptr);
  shotgun->OnHealthHitCallback.Invoke(body);
  Frames(1);
  EXPECT_TRUE(Active("HUD Canvas/Crosshair/hit/up"));
}

}  // namespace
