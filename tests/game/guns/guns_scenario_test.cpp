// The four guns played in the real level scene, headless: each one draws from the menu's
// choice and kills a soldier by itself with its flash, tracer, puffs and marks; the
// machine gun's rounds stay pooled through a minute of fire; the touch kit drives a gun
// with auto-shoot off; the number keys change guns.
#include <gtest/gtest.h>

#include "tests/support/level/level_scene_fixture.h"

#include <filesystem>

#include "camera/player_camera/player_camera.h"
#include "core/input/input_receiver.h"
#include "engine/audio/audio_system.h"
#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/input/touch_controls.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"
#include "engine/anim/animator.h"
#include "engine/base/mathx.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/figures/soldier.h"
#include "game/player_rig/player_body.h"
#include "game/guns/gun_animation.h"
#include "game/guns/gun_clips.h"
#include "game/guns/gun_effects.h"
#include "game/guns/guns.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "health/health.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/animation/weapon_animator_system.h"
#include "weapons/animation/weapon_bullet_shell_effect.h"
#include "weapons/decals/decal_object.h"
#include "weapons/projectiles/physics_bullet.h"
#include "weapons/shooting/weapon_shooting_system.h"

using namespace outpost;

namespace {

namespace wm = VarnelFPSRuntime::WeaponModules;
using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

struct Guns : level_test::LevelSceneTest {
  Guns() : LevelSceneTest("guns") {}
  void TearDown() override {
    engine::input::touch::TouchControls::Reset();
    LevelSceneTest::TearDown();
  }
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) {
      engine::input::Update();
      w->Tick(dt);
    }
  }
  // The menu's equip button stores the gun's index; the level draws from it.
  void Play(int selectedGun) {
    engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, selectedGun);
    DB::Mode_ID(0);
    DB::SetModeLocalLevel(0, 0);
    ASSERT_TRUE(w->LoadScene(outpost::LevelSceneForMode(0)));
    Frames(3);
    ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
    GamePlay_UI_Manager::ins()->StartQuest();
    Frames(2);
    Settle();
    // These scenes are about the player's guns: the compound's soldiers stand still and
    // hold their fire, as practice targets.
    for (auto* g : w->FindGameObjectsWithTag("Enemy"))
      if (auto* ai = g->GetComponent<outpost::EnemyAISwitch>()) ai->StandDown();
  }
  // Until the gun being drawn (or put away) is in hand.
  void Settle() {
    for (int i = 0; i < 120 && Rack() && Rack()->inventory()->IsProcessing(); ++i) Frames(1);
  }
  outpost::PlayerWeapons* Rack() {
    auto* rig = w->FindWithTag("Player");
    return rig ? rig->GetComponentInChildren<outpost::PlayerWeapons>() : nullptr;
  }
  engine::GameObject* AliveTarget() {
    for (auto* g : w->FindGameObjectsWithTag("Enemy")) {
      auto* h = g->GetComponent<IHealth>();
      if (h && h->IsAlive()) return g;
    }
    return nullptr;
  }
  // Stands the target `distance` metres out along the player's view.
  void PlaceAhead(engine::GameObject* target, float distance) {
    auto* rig = w->FindWithTag("Player");
    engine::Transform* holder = Rack()->transform();
    engine::Vec3 fwd = holder->forward();
    fwd.y = 0;
    fwd = glm::normalize(fwd);
    const engine::Vec3 at = rig->transform()->position() + fwd * distance;
    target->transform()->SetPosition({at.x, rig->transform()->position().y, at.z});
    target->transform()->LookAt(rig->transform()->position());
  }
  int LiveMarksUnder(engine::GameObject* g) {
    int n = 0;
    for (auto* m : g->GetComponentsInChildren<wm::DecalObject>()) n += m->gameObject()->activeInHierarchy();
    return n;
  }
};

struct GunCase {
  const char* name;
  int selected;  // the stored gun index
  WeaponKey key;
  bool traced;   // hit-scan guns draw tracers to their hits
};

class EachGun : public Guns, public ::testing::WithParamInterface<GunCase> {};

TEST_P(EachGun, DrawsFromTheMenuAndKillsASoldierByItselfWithItsEffects) {
  const GunCase& c = GetParam();
  Play(c.selected);
  outpost::PlayerWeapons* rack = Rack();
  ASSERT_NE(rack, nullptr);
  EXPECT_EQ(rack->current(), c.key);
  for (WeaponKey k : outpost::kWeaponKeys)
    EXPECT_EQ(rack->GunIn(k)->activeSelf(), k == c.key) << "only the chosen gun is out";
  auto* mag = rack->CurrentReload();
  ASSERT_NE(mag, nullptr);
  const int rounds = mag->GetAmmoCount() + mag->GetClipCount();
  auto* fx = rack->CurrentGun()->GetComponent<outpost::GunEffects>();
  ASSERT_NE(fx, nullptr);

  engine::GameObject* target = AliveTarget();
  ASSERT_NE(target, nullptr);
  PlaceAhead(target, 8.f);
  auto* health = target->GetComponent<IHealth>();
  int frames = 0;
  while (health->IsAlive() && frames < 600) {
    Frames(1);
    ++frames;
  }
  EXPECT_FALSE(health->IsAlive()) << "auto-shoot fires at the soldier under the crosshair until it falls";
  Frames(10);
  EXPECT_EQ(GameManager::ins()->currentLevel->killCount, 1) << "the kill is counted once, pellets or not";
  EXPECT_LT(mag->GetAmmoCount() + mag->GetClipCount(), rounds);
  EXPECT_GT(fx->flashes(), 0);
  if (c.traced) EXPECT_GT(fx->tracersDrawn(), 0);
  auto* impacts = outpost::ImpactEffects::Ensure();
  ASSERT_NE(impacts, nullptr);
  EXPECT_GT(impacts->playedCount(), 0) << "hits puff";
  EXPECT_GT(LiveMarksUnder(target), 0) << "flesh marks ride on the soldier's body parts";
}

INSTANTIATE_TEST_SUITE_P(Weapons, EachGun,
                         ::testing::Values(GunCase{"Rifle", 1, WeaponKey::Rifle_Key, true},
                                           GunCase{"SubMachineGun", 0, WeaponKey::SubMac_key, true},
                                           GunCase{"Shotgun", 2, WeaponKey::Shotgun_Key, true},
                                           GunCase{"MachineGun", 3, WeaponKey::Macgun_Key, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the player holds, nothing in front of the eye throws a shadow (it would be a
// gun floating with no one holding it); the player's body throws the shadow of the rifle
// in its hands instead, while drawing only its legs.
struct HeldCase {
  const char* name;
  int selected;
};
class EachHeldGun : public Guns, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(EachHeldGun, CastsNoShadowOfItsOwnWhileTheBodyThrowsOne) {
  Play(GetParam().selected);
  auto* rig = w->FindWithTag("Player");
  ASSERT_NE(rig, nullptr);
  auto* cam = rig->GetComponentInChildren<engine::Camera>();
  ASSERT_NE(cam, nullptr);
  int viewRenderers = 0;
  for (auto* r : cam->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    EXPECT_FALSE(r->castShadows()) << r->gameObject()->name() << " under " << r->transform()->parent()->gameObject()->name();
    ++viewRenderers;
  }
  EXPECT_GT(viewRenderers, 3) << "the gun in hand is built of parts";
  engine::Transform* body = rig->transform()->Find(outpost::kPlayerBodyName);
  ASSERT_NE(body, nullptr);
  const engine::Transform* bodyRifle = body->Find(outpost::figures::soldier_paths::kRifle);
  ASSERT_NE(bodyRifle, nullptr);
  int casting = 0;
  for (auto* r : bodyRifle->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    casting += r->castShadows() && r->shadowsOnly();
  }
  EXPECT_GT(casting, 0);
}

INSTANTIATE_TEST_SUITE_P(Held, EachHeldGun,
                         ::testing::Values(HeldCase{"Rifle", 1}, HeldCase{"SubMachineGun", 0}, HeldCase{"Shotgun", 2},
                                           HeldCase{"MachineGun", 3}, HeldCase{"Sniper", outpost::kSniperGunNumber}),
                         [](const auto& info) { return std::string(info.param.name); });

// A minute of the machine gun's fire from the touch button into the compound: rounds come
// from the pool and go back to it, so the number of round objects stays put however many
// are fired; the marks are a fixed set.
TEST_F(Guns, MachineGunRoundsStayPooledThroughAMinuteOfFire) {
  Play(3);
  outpost::PlayerWeapons* rack = Rack();
  ASSERT_EQ(rack->current(), WeaponKey::Macgun_Key);
  GameManager::ins()->Autoshoot = false;
  auto* mag = rack->CurrentReload();
  mag->UnlimitedClip(true);
  auto* gun = rack->CurrentShooter();
  int shots = 0;
  gun->OnFireCallback.Add([&] { ++shots; });
  namespace touch = engine::input::touch;
  touch::TouchControls::PressButton("Fire1", 0);
  size_t most = 0, atHalf = 0;
  int marksMost = 0;
  const float dt = 1.f / 30.f;
  for (int second = 1; second <= 60; ++second) {
    Frames(30, dt);
    const size_t rounds = w->FindObjectsOfType<wm::PhysicsBullet>(true).size();
    most = std::max(most, rounds);
    if (second == 30) atHalf = most;
    marksMost = std::max(marksMost, static_cast<int>(w->FindObjectsOfType<wm::DecalObject>(true).size()));
  }
  touch::TouchControls::ReleaseButton("Fire1", 0);
  Frames(5, dt);
  EXPECT_GT(shots, 300) << "a minute of fire, less four reloads";
  EXPECT_LE(most, 40u) << "round objects are reused, not made per shot";
  EXPECT_EQ(most, atHalf) << "the second half of the minute made no new rounds";
  EXPECT_LE(marksMost, 5 * 49) << "a fixed set of marks per surface";
  const int after = shots;
  Frames(30, dt);
  EXPECT_EQ(shots, after) << "releasing the button stops the gun";
}

TEST_F(Guns, TouchFireAndReloadDriveTheGunOnlyWithAutoShootOff) {
  Play(1);
  outpost::PlayerWeapons* rack = Rack();
  auto* gun = rack->CurrentShooter();
  auto* mag = rack->CurrentReload();
  int shots = 0;
  gun->OnFireCallback.Add([&] { ++shots; });
  namespace touch = engine::input::touch;
  // Auto-shoot on: the fire button is not the player's to press (and nothing is ahead).
  touch::TouchControls::PressButton("Fire1", 0);
  Frames(30);
  touch::TouchControls::ReleaseButton("Fire1", 0);
  Frames(2);
  EXPECT_EQ(shots, 0);

  GameManager::ins()->Autoshoot = false;
  touch::TouchControls::PressButton("Fire1", 0);
  Frames(30);  // half a second at 600 a minute
  touch::TouchControls::ReleaseButton("Fire1", 0);
  Frames(2);
  EXPECT_GE(shots, 3);
  const int fired = shots;
  Frames(30);
  EXPECT_EQ(shots, fired);
  EXPECT_LT(mag->GetAmmoCount(), mag->GetMaxAmmoCount());

  touch::TouchControls::PressButton("Reload", 1);
  Frames(2);
  touch::TouchControls::ReleaseButton("Reload", 1);
  EXPECT_TRUE(mag->IsReloading());
  Frames(60 * 3);
  EXPECT_FALSE(mag->IsReloading());
  EXPECT_EQ(mag->GetAmmoCount(), mag->GetMaxAmmoCount());
}

TEST_F(Guns, NumberKeysChangeGunsAndAHeldTriggerIsLetGo) {
  namespace in = engine::input;
  Play(1);
  outpost::PlayerWeapons* rack = Rack();
  GameManager::ins()->Autoshoot = false;
  namespace touch = engine::input::touch;
  touch::TouchControls::PressButton("Fire1", 0);
  Frames(3);
  wm::WeaponShootingSystem* rifle = rack->CurrentShooter();
  EXPECT_TRUE(rifle->IsAttackKeyPerformed());
  const std::pair<in::Key, WeaponKey> keys[] = {{in::Key::Digit3, WeaponKey::Shotgun_Key},
                                                {in::Key::Digit4, WeaponKey::Macgun_Key},
                                                {in::Key::Digit2, WeaponKey::SubMac_key},
                                                {in::Key::Digit1, WeaponKey::Rifle_Key}};
  for (auto [key, want] : keys) {
    in::Script::KeyDown(key);
    Frames(1);
    in::Script::KeyUp(key);
    Frames(1);
    Settle();
    EXPECT_EQ(rack->current(), want);
    for (WeaponKey k : outpost::kWeaponKeys)
      EXPECT_EQ(rack->GunIn(k)->activeSelf(), k == want);
  }
  touch::TouchControls::ReleaseButton("Fire1", 0);
  Frames(2);
  EXPECT_FALSE(rifle->IsAttackKeyPerformed()) << "a gun put away mid-burst does not keep firing when drawn again";
  in::ResetDevices();
}

// Drawing a gun brings it out before the one in hand is put away; the new gun must
// still keep the view from zooming while it reloads.
TEST_F(Guns, NoZoomWhileTheGunDrawnByANumberKeyReloads) {
  namespace in = engine::input;
  namespace touch = engine::input::touch;
  using VarnelFPSRuntime::SystemModules::CameraSystems::PlayerCamera;
  Play(3);
  outpost::PlayerWeapons* rack = Rack();
  ASSERT_EQ(rack->current(), WeaponKey::Macgun_Key);
  GameManager::ins()->Autoshoot = false;
  auto* camera = w->FindWithTag("Player")->GetComponentInChildren<PlayerCamera>();
  ASSERT_NE(camera, nullptr);
  const std::pair<in::Key, WeaponKey> switches[] = {{in::Key::Digit1, WeaponKey::Rifle_Key},
                                                    {in::Key::Digit3, WeaponKey::Shotgun_Key},
                                                    {in::Key::Digit2, WeaponKey::SubMac_key}};
  for (auto [key, want] : switches) {
    SCOPED_TRACE(static_cast<int>(want));
    in::Script::KeyDown(key);
    Frames(1);
    in::Script::KeyUp(key);
    Frames(1);
    Settle();
    ASSERT_EQ(rack->current(), want);
    wm::WeaponReloadSystem* mag = rack->CurrentReload();
    mag->SetAmmoCount(1);
    mag->MakeReload();
    ASSERT_TRUE(mag->IsReloading());
    touch::TouchControls::PressButton("Zoom", 2);
    Frames(2);
    touch::TouchControls::ReleaseButton("Zoom", 2);
    Frames(2);
    EXPECT_FALSE(camera->IsZooming()) << "the zoom button does nothing mid-reload";
    for (int i = 0; i < 60 * 5 && mag->IsReloading(); ++i) Frames(1);
    ASSERT_FALSE(mag->IsReloading());
    touch::TouchControls::PressButton("Zoom", 2);
    Frames(2);
    touch::TouchControls::ReleaseButton("Zoom", 2);
    Frames(2);
    EXPECT_TRUE(camera->IsZooming()) << "and zooms once the reload is done";
    camera->ZoomOut();
  }
  in::ResetDevices();
}


// Shots throw casings out of the ejection port; they fall to the ground, lie there a
// while and go back to their pool, and the next burst throws the same ones again.
TEST_F(Guns, FiringThrowsShellsThatLandAndGoBackToTheirPool) {
  Play(1);
  outpost::PlayerWeapons* rack = Rack();
  ASSERT_EQ(rack->current(), WeaponKey::Rifle_Key);
  GameManager::ins()->Autoshoot = false;
  rack->CurrentReload()->UnlimitedClip(true);
  auto* gun = rack->CurrentShooter();
  const float gunHeight = rack->CurrentGun()->transform()->position().y;
  int shots = 0;
  gun->OnFireCallback.Add([&] { ++shots; });
  auto thrown = [&] {
    std::vector<wm::BulletShell*> out;
    for (auto* s : w->FindObjectsOfType<wm::BulletShell>(true))
      if (s->gameObject()->activeInHierarchy()) out.push_back(s);
    return out;
  };
  namespace touch = engine::input::touch;
  touch::TouchControls::PressButton("Fire1", 0);
  Frames(30);
  touch::TouchControls::ReleaseButton("Fire1", 0);
  ASSERT_GT(shots, 0);
  const auto first = thrown();
  EXPECT_GE(static_cast<int>(first.size()), shots - 1) << "a casing for every shot";
  Frames(60);
  for (wm::BulletShell* s : thrown()) {
    EXPECT_LT(s->transform()->position().y, gunHeight - 1.f) << "fallen well below the gun";
    auto* body = s->GetComponent<engine::Rigidbody>();
    EXPECT_LT(engine::math::Magnitude(body->velocity()), 0.5f) << "lying on the ground";
  }
  Frames(120);
  EXPECT_TRUE(thrown().empty()) << "every casing is back in its pool";
  for (wm::BulletShell* s : first) EXPECT_TRUE(s->IsPooled());
  const size_t made = w->FindObjectsOfType<wm::BulletShell>(true).size();
  shots = 0;
  touch::TouchControls::PressButton("Fire1", 0);
  Frames(30);
  touch::TouchControls::ReleaseButton("Fire1", 0);
  EXPECT_GT(shots, 0);
  EXPECT_EQ(w->FindObjectsOfType<wm::BulletShell>(true).size(), made) << "the same casings are thrown again";
}

struct ReloadCase {
  const char* name;
  int selected;
  WeaponKey key;
};

class EachMagazineGun : public Guns, public ::testing::WithParamInterface<ReloadCase> {};

// A reload plays its clip from the reload's start to its end, and the magazine drops
// out of the gun and comes back to where it sat.
TEST_P(EachMagazineGun, AReloadPlaysItsClipForTheReloadsDurationAndMovesTheMagazine) {
  const ReloadCase& c = GetParam();
  Play(c.selected);
  outpost::PlayerWeapons* rack = Rack();
  ASSERT_EQ(rack->current(), c.key);
  GameManager::ins()->Autoshoot = false;
  auto* mag = dynamic_cast<wm::WeaponStandardReloadSystem*>(rack->CurrentReload());
  ASSERT_NE(mag, nullptr);
  mag->SetAmmoCount(mag->GetAmmoCount() - 5);  // a partial reload
  engine::GameObject* gun = rack->CurrentGun();
  auto* animator = gun->GetComponentInChildren<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  engine::Transform* magazine = gun->transform()->Find(std::string(outpost::kMotionNode) + "/" +
                                                       outpost::MagazinePath(c.key));
  ASSERT_NE(magazine, nullptr);
  const engine::Vec3 rest = magazine->localPosition();
  bool ended = false;
  mag->OnEndReloadCallback.Add([&] { ended = true; });
  auto inReload = [&] {
    if (animator->IsInTransition(0)) return animator->GetNextAnimatorStateInfo(0).IsName(outpost::kReloadState);
    return animator->GetCurrentAnimatorStateInfo(0).IsName(outpost::kReloadState);
  };
  mag->MakeReload();
  const double start = w->time().time;
  float furthest = 0.f;
  int framesOutOfClip = 0;
  float clipTimeAtEnd = 0.f;
  while (!ended && w->time().time - start < 10.0) {
    Frames(1);
    furthest = std::max(furthest, engine::math::Distance(magazine->localPosition(), rest));
    if (!ended) {
      framesOutOfClip += inReload() ? 0 : 1;
      clipTimeAtEnd = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    }
  }
  ASSERT_TRUE(ended);
  const float took = static_cast<float>(w->time().time - start);
  EXPECT_NEAR(took, mag->GetBaseReloadTime(), 0.05f);
  EXPECT_EQ(framesOutOfClip, 0) << "the reload clip plays for the whole reload";
  EXPECT_NEAR(clipTimeAtEnd, 1.f, 0.05f) << "and has just come to its end when the reload ends";
  EXPECT_GT(furthest, 0.2f) << "the magazine comes out";
  Frames(20);
  EXPECT_LT(engine::math::Distance(magazine->localPosition(), rest), 1e-3f) << "and goes back in its place";
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Default Locomotion.Idle"));
}

INSTANTIATE_TEST_SUITE_P(Reloads, EachMagazineGun,
                         ::testing::Values(ReloadCase{"Rifle", 1, WeaponKey::Rifle_Key},
                                           ReloadCase{"SubMachineGun", 0, WeaponKey::SubMac_key},
                                           ReloadCase{"MachineGun", 3, WeaponKey::Macgun_Key}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shotgun pushes a shell into its tube for every round its reload loads.
TEST_F(Guns, TheShotgunShowsAShellGoingInForEveryRoundLoaded) {
  Play(2);
  outpost::PlayerWeapons* rack = Rack();
  ASSERT_EQ(rack->current(), WeaponKey::Shotgun_Key);
  GameManager::ins()->Autoshoot = false;
  auto* mag = rack->CurrentReload();
  mag->SetAmmoCount(mag->GetAmmoCount() - 3);
  engine::GameObject* gun = rack->CurrentGun();
  engine::Transform* shell =
      gun->transform()->Find(std::string(outpost::kMotionNode) + "/Model/" + outpost::kLoadingShellName);
  ASSERT_NE(shell, nullptr);
  int loaded = 0, shown = 0;
  bool visible = false, ended = false;
  mag->OnReloadCallback.Add([] {});
  if (auto* seq = dynamic_cast<wm::WeaponSequentialReloadSystem*>(mag))
    seq->OnLoopReloadCallback.Add([&] { ++loaded; });
  mag->OnEndReloadCallback.Add([&] { ended = true; });
  mag->MakeReload();
  for (int i = 0; i < 600 && !ended; ++i) {
    Frames(1);
    const bool now = shell->localScale().x > 0.01f;
    if (now && !visible) ++shown;
    visible = now;
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(loaded, 3);
  EXPECT_EQ(shown, loaded);
}


// In the level the gun's motion finds the player's camera and controller above it: a
// shot while aiming down the sight plays the zoomed kick, one from the hip the plain one.
TEST_F(Guns, TheGunKicksInTheZoomedOrPlainWayItIsFiredIn) {
  Play(1);
  outpost::PlayerWeapons* rack = Rack();
  GameManager::ins()->Autoshoot = false;
  engine::GameObject* gun = rack->CurrentGun();
  auto* driver = gun->GetComponent<wm::WeaponAnimatorSystem>();
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(driver->playerCamera.get(), nullptr);
  ASSERT_NE(driver->playerController.get(), nullptr);
  auto* animator = driver->animator.get();
  ASSERT_NE(animator, nullptr);
  auto playing = [&](const char* state) {
    if (animator->IsInTransition(0)) return animator->GetNextAnimatorStateInfo(0).IsName(state);
    return animator->GetCurrentAnimatorStateInfo(0).IsName(state);
  };
  auto* shooter = rack->CurrentShooter();
  for (bool zoomed : {false, true}) {
    SCOPED_TRACE(zoomed ? "zoomed" : "from the hip");
    if (zoomed) driver->playerCamera->ZoomIn();
    Frames(30);
    shooter->SetTrigger(true);
    Frames(2);
    shooter->SetTrigger(false);
    EXPECT_TRUE(playing(zoomed ? "Zoom Fire" : "Fire"));
    Frames(30);
    EXPECT_TRUE(playing(zoomed ? "Zoom.Zoom Locomotion.Idle" : "Default Locomotion.Idle"));
  }
}


// A change of gun: the one in hand goes down over its hide time and the new one comes
// up over its select time, both from and to the hands' resting place, in step with the
// inventory so neither pops into place.
TEST_F(Guns, AChangeOfGunLowersOneAndRaisesTheOtherInTheInventorysTimes) {
  Play(1);
  outpost::PlayerWeapons* rack = Rack();
  GameManager::ins()->Autoshoot = false;
  const inv::EquippablePtr& from = outpost::GunItem(WeaponKey::Rifle_Key);
  const inv::EquippablePtr& to = outpost::GunItem(WeaponKey::Shotgun_Key);
  engine::Transform* down = rack->GunIn(WeaponKey::Rifle_Key)->transform()->Find(outpost::kMotionNode);
  ASSERT_NE(down, nullptr);
  EXPECT_LT(engine::math::Magnitude(down->localPosition()), 0.02f) << "in hand, at rest";
  const float dt = 1.f / 60.f;
  rack->Select(WeaponKey::Shotgun_Key);
  Frames(static_cast<int>(std::lround(from->hideTime / dt)) - 1, dt);
  EXPECT_LT(down->localPosition().y, -0.3f) << "all but down when its hide time is up";
  EXPECT_TRUE(rack->GunIn(WeaponKey::Rifle_Key)->activeSelf());
  Frames(3, dt);
  engine::GameObject* up = rack->GunIn(WeaponKey::Shotgun_Key);
  ASSERT_TRUE(up->activeSelf());
  engine::Transform* rising = up->transform()->Find(outpost::kMotionNode);
  EXPECT_LT(rising->localPosition().y, -0.25f) << "the new gun starts from below";
  Frames(static_cast<int>(std::lround(to->selectTime / dt)), dt);
  EXPECT_LT(engine::math::Magnitude(rising->localPosition()), 0.03f) << "and is in place when its select time is up";
  EXPECT_FALSE(rack->inventory()->IsProcessing());
}

}  // namespace
