// Plays the real level scene headless: brief, start, shoot every target through the
// rig's own gun and physics, win, and check what was stored.
#include <gtest/gtest.h>

#include "tests/support/level/level_scene_fixture.h"
#include "tests/support/stepping.h"

#include <cmath>
#include <limits>
#include <set>
#include <filesystem>

#include "engine/audio/audio_system.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/art/materials.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/death_counter.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/level.h"
#include "game/progress/db.h"
#include "game/scenes/level_player.h"
#include "camera/shake/camera_shaker.h"
#include "health/character/ai_character_health.h"
#include "health/character/fp_health.h"
#include "game/player_rig/player_rig.h"
#include "weapons/ammo/reload_system.h"
#include "inventory/group/weapon_inventory_system.h"
#include "weapons/projectiles/ray_shooting.h"
#include "game/scenes/scenes.h"
#include "health/health.h"

using namespace outpost;

namespace {

struct Compound : level_test::LevelSceneTest {
  Compound() : LevelSceneTest("compound") {}
  void Frames(int n) { testing_support::TickFrames(*w, n, 1.f / 60.f); }
  void Load(int mode, int level) {
    DB::Mode_ID(mode);
    DB::SetModeLocalLevel(mode, level);
    ASSERT_TRUE(w->LoadScene(outpost::LevelSceneForMode(mode)));
    Frames(3);
    ASSERT_NE(GameManager::ins(), nullptr);
    ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
  }
  // The gun drawn at the start comes up before it fires.
  void WaitForTheGunInHand() {
    auto* weapons = w->FindWithTag("Player")->GetComponentInChildren<outpost::PlayerWeapons>();
    for (int i = 0; i < 120 && weapons && weapons->inventory()->IsProcessing(); ++i) Frames(1);
  }
  // Brings the target to stand 8 m in front of the player's eyes and lets auto-shoot
  // do the rest; returns the frames it took to fall.
  int ShootDown(engine::GameObject* target) {
    auto* rig = w->FindWithTag("Player");
    engine::Transform* cam = rig->GetComponentInChildren<VarnelFPSRuntime::WeaponModules::WeaponShootingSystem>()
                                 ->transform()->parent();
    engine::Vec3 fwd = cam->forward();
    fwd.y = 0;
    fwd = glm::normalize(fwd);
    engine::Vec3 at = rig->transform()->position() + fwd * 8.f;
    // Brought out as a practice target: its AI is put to sleep so it stands for the shot.
    if (auto* ai = target->GetComponent<VarnelFPSRuntime::AIModules::ICharacterAI>()) ai->Sleep();
    target->transform()->SetPosition({at.x, rig->transform()->position().y, at.z});
    target->transform()->LookAt(rig->transform()->position());
    auto* health = target->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IHealth>();
    int frames = 0;
    while (health->IsAlive() && frames < 600) {
      Frames(1);
      ++frames;
    }
    return frames;
  }
  std::vector<engine::GameObject*> AliveTargets() {
    std::vector<engine::GameObject*> out;
    for (auto* g : w->FindGameObjectsWithTag("Enemy")) {
      auto* h = g->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IHealth>();
      if (h && h->IsAlive()) out.push_back(g);
    }
    return out;
  }
};

TEST_F(Compound, PlayTheFirstMissionToAWinAndKeepTheCoins) {
  DB::Coins(50);
  Load(0, 0);
  auto* gm = GameManager::ins();
  auto* ui = GamePlay_UI_Manager::ins();
  EXPECT_EQ(w->time().timeScale, 0);
  EXPECT_TRUE(ui->instructionsContainer->activeSelf());
  ui->StartQuest();
  Frames(2);
  WaitForTheGunInHand();
  const int target = gm->currentLevel->killTarget;
  EXPECT_EQ(target, 3);
  auto* mag = w->FindWithTag("Player")->GetComponentInChildren<VarnelFPSRuntime::WeaponModules::WeaponStandardReloadSystem>();
  ASSERT_NE(mag, nullptr);
  const int roundsBefore = mag->GetAmmoCount() + mag->GetClipCount();
  // Walls and crates stand in the way of some: move the rig next to each target before
  // shooting, as a player would walk up to it.
  int kills = 0;
  for (int guard = 0; guard < 20 && !ui->levelEnded; ++guard) {
    auto alive = AliveTargets();
    ASSERT_FALSE(alive.empty()) << "the range keeps targets coming until the quest is met";
    engine::GameObject* t = alive.front();
    EXPECT_LT(ShootDown(t), 600) << "auto-shoot fires by itself at an enemy under the crosshair";
    ++kills;
  }
  EXPECT_TRUE(ui->levelEnded);
  EXPECT_EQ(kills, target);
  EXPECT_LT(mag->GetAmmoCount() + mag->GetClipCount(), roundsBefore);  // the rifle spent its rounds
  EXPECT_EQ(gm->currentLevel->killCount, target);
  EXPECT_EQ(static_cast<engine::ui::Text*>(ui->killTarget_textUpdate.get())->text(), "3/3");
  Frames(60 * 4);
  EXPECT_TRUE(ui->levelWinCanvas->activeSelf());
  // The fixed win reward plus the score of the hits, written through to the store.
  EXPECT_GE(DB::Coins(), 50 + 500);
  EXPECT_EQ(DB::LevelID_Global_Mode1(), 1);
  EXPECT_GT(DB::Points(), 0.f);
  const int coins = DB::Coins();
  engine::PlayerPrefs::Close();
  engine::PlayerPrefs::Open(dir);
  EXPECT_EQ(DB::Coins(), coins);  // survives a restart

  // Next level: the scene reloads with mission 2.
  ui->NextQuest();
  for (int i = 0; i < 30 && GameManager::ins() == gm; ++i) Frames(1);
  Frames(3);
  ASSERT_NE(GameManager::ins(), nullptr);
  EXPECT_EQ(GameManager::ins()->currentLevel->killTarget, 4);
}

TEST_F(Compound, EveryMissionStartsAndPlacesThePlayer) {
  for (int level = 0; level < 10; ++level) {
    Load(1, level);
    auto* gm = GameManager::ins();
    ASSERT_NE(gm->currentLevel.get(), nullptr);
    EXPECT_EQ(gm->currentLevel.get(), gm->levels[static_cast<size_t>(level)].get()) << level;
    const engine::Vec3 at = gm->currentLevel->playerPosition->position();
    const engine::Vec3 p = gm->CurrentPlayer->transform()->position();
    EXPECT_NEAR(p.x, at.x, 0.5f);
    EXPECT_NEAR(p.z, at.z, 0.5f);
    EXPECT_EQ(GamePlay_UI_Manager::ins()->level_No->GetText(), "Level No = " + std::to_string(level + 1));
    GamePlay_UI_Manager::ins()->StartQuest();
    Frames(30);
    EXPECT_FALSE(AliveTargets().empty());
    EXPECT_TRUE(std::isfinite(gm->CurrentPlayer->transform()->position().y));
  }
}

}  // namespace

namespace {

TEST_F(Compound, KillsThroughTakeDamageCountUpAndTheWinPaysWithinTheRange) {
  Load(0, 0);
  auto* ui = GamePlay_UI_Manager::ins();
  auto* label = static_cast<engine::ui::Text*>(ui->killTarget_textUpdate.get());
  std::vector<std::string> seen{label->text()};
  ui->StartQuest();
  const int coinsBefore = DB::Coins();
  for (int k = 0; k < 3; ++k) {
    auto alive = AliveTargets();
    ASSERT_FALSE(alive.empty());
    alive.front()->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IDamageable>()->TakeDamage(1000);
    seen.push_back(label->text());
    Frames(2);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3"}));
  Frames(int(60 * 2.9f));
  EXPECT_FALSE(ui->levelWinCanvas->activeSelf());
  Frames(12);
  EXPECT_TRUE(ui->levelWinCanvas->activeSelf());  // 3 s of game time after the end
  const int paid = DB::Coins() - coinsBefore;
  EXPECT_GE(paid, 500);
  EXPECT_LE(paid, 999);  // no hits scored: only the fixed reward
  EXPECT_EQ(DB::LevelID_Global_Mode1(), 1);
}

// Lowest point of what an object shows, and the map's surface under a spot.
float LowestPoint(engine::GameObject* g) {
  float y = std::numeric_limits<float>::infinity();
  for (auto* r : g->GetComponentsInChildren<engine::Renderer>()) y = std::min(y, r->bounds().min().y);
  return y;
}
float GroundBelow(engine::Vec3 at) {
  engine::RaycastHit hit;
  const bool found = engine::Physics::Raycast(at + engine::Vec3(0, 3, 0), {0, -1, 0}, &hit, 10.f, 1u);
  EXPECT_TRUE(found);
  return found ? hit.point.y : 0.f;
}
float Across(engine::Vec3 a, engine::Vec3 b) { return glm::length(engine::Vec2(a.x - b.x, a.z - b.z)); }

TEST_F(Compound, DroppedRifleAndAirDropComeToRestOnTheGround) {
  Load(0, 0);
  GameManager::ins()->Autoshoot = false;  // nothing but the test kills
  GamePlay_UI_Manager::ins()->StartQuest();
  Frames(2);
  auto alive = AliveTargets();
  ASSERT_GE(alive.size(), 2u);
  // Two open spots of the yard beside the start, clear of cover.
  const engine::Vec3 spots[2] = {{-12, 0.1f, -26}, {-12, 0.1f, -22}};
  engine::Ref<engine::GameObject> rifles[2];
  for (int i = 0; i < 2; ++i) {
    alive[static_cast<size_t>(i)]->transform()->SetPosition(spots[i]);
    rifles[i] = alive[static_cast<size_t>(i)]->GetComponent<DeathCounter>()->LootableWeapon;
    ASSERT_TRUE(rifles[i]) << "enemies carry a rifle to drop";
  }
  Frames(2);
  const float ground = GroundBelow(spots[0]);
  for (int i = 0; i < 2; ++i) {
    alive[static_cast<size_t>(i)]->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IDamageable>()->TakeDamage(1000);
    Frames(1);
  }
  Frames(60 * 3);  // the corpses are gone by now
  engine::GameObject* crate = w->Find("AirDrop");
  ASSERT_NE(crate, nullptr) << "the second enemy to fall places the air drop";
  struct Loot {
    const char* what;
    engine::GameObject* g;
    engine::Vec3 droppedAt;
  };
  const Loot loot[] = {{"first rifle", rifles[0].get(), spots[0]},
                       {"second rifle", rifles[1].get(), spots[1]},
                       {"air drop", crate, spots[1]}};
  engine::Vec3 at[3];
  for (int i = 0; i < 3; ++i) {
    const Loot& l = loot[i];
    ASSERT_NE(l.g, nullptr) << l.what << " outlives its carrier";
    EXPECT_EQ(l.g->transform()->parent(), nullptr) << l.what;
    EXPECT_LT(Across(l.g->transform()->position(), l.droppedAt), 1.5f) << l.what << " lies where it was dropped";
    EXPECT_NEAR(LowestPoint(l.g), ground, 0.03f) << l.what << " rests on the ground";
    at[i] = l.g->transform()->position();
  }
  Frames(60);
  for (int i = 0; i < 3; ++i)
    EXPECT_LT(glm::length(loot[i].g->transform()->position() - at[i]), 1e-3f) << loot[i].what << " stays put";
}

TEST_F(Compound, ThePlayersDeathFailsTheLevel) {
  Load(0, 2);
  auto* ui = GamePlay_UI_Manager::ins();
  ui->StartQuest();
  Frames(5);
  auto* player = w->FindWithTag("Player");
  player->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::IDamageable>()->TakeDamage(1000);
  EXPECT_TRUE(ui->DeathCanvas->activeSelf());
  Frames(60 * 4);
  EXPECT_TRUE(ui->levelFailCanvas->activeSelf());
  EXPECT_EQ(static_cast<engine::ui::Text*>(ui->resultFail_text.get())->text(), "<#D40033>You Died</color></color>");
  EXPECT_EQ(DB::LevelID_Global_Mode1(), 0);
  // Home goes back to the menu.
  ui->Home_btn();
  for (int i = 0; i < 20 && w->activeScene()->name() != outpost::kMenuScene; ++i) Frames(1);
  EXPECT_EQ(w->activeScene()->name(), outpost::kMenuScene);
}

// Shots from an enemy's side hit the player's body: each kicks the view, the health runs
// out, the level fails with the player's death and nothing is paid.
TEST_F(Compound, ShotToDeathThePlayerFailsTheLevelAndIsPaidNothing) {
  Load(0, 1);
  // The player does not fire back: a soldier walking into the crosshair would earn
  // points, and a lost level pays what was earned.
  GameManager::ins()->Autoshoot = false;
  auto* ui = GamePlay_UI_Manager::ins();
  ui->StartQuest();
  Frames(5);
  const int coins = DB::Coins();
  auto* rig = w->FindWithTag("Player");
  outpost::PlayerRigParts parts = outpost::FindPlayerRigParts(rig);
  ASSERT_NE(parts.health, nullptr);
  ASSERT_NE(parts.shaker, nullptr);
  EXPECT_FLOAT_EQ(parts.health->GetHealth(), parts.health->GetMaxHealth());
  int deaths = 0, streaks = 0;
  parts.health->OnDeadCallback.Add([&] { ++deaths; });
  auto streak = VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth::AddOnStreakCallback([&] { ++streaks; });

  engine::Ref<engine::GameObject> alive(rig);
  int shots = 0;
  while (parts.health->IsAlive() && shots < 20) {
    // From 6 m in front of the player, at chest height, straight at it.
    const engine::Vec3 chest = rig->transform()->position() + engine::Vec3(0, 1.2f, 0);
    const engine::Vec3 from = chest + rig->transform()->forward() * 6.f;
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(from, glm::normalize(chest - from), &hit, 10.f));
    ASSERT_EQ(hit.transform->root(), rig->transform()) << "the shot reaches the player, not a soldier on the way";
    EXPECT_TRUE(VarnelFPSRuntime::CoreModules::TypeExtensions::TransformExtensions::SendDamage(hit, 30));
    ++shots;
    if (shots == 1) {
      EXPECT_FALSE(parts.shaker->activeShakes.empty()) << "a hit kicks the view";
      EXPECT_FALSE(ui->levelEnded);
    }
    Frames(20);
  }
  EXPECT_EQ(shots, 4) << "100 points, 30 a shot";
  EXPECT_FALSE(parts.health->IsAlive());
  EXPECT_TRUE(alive) << "a dead player's rig is not destroyed by its health";
  EXPECT_TRUE(ui->levelEnded);
  EXPECT_TRUE(ui->DeathCanvas->activeSelf());
  // The corpse is hit again: no second death.
  parts.health->TakeDamage(30);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(streaks, 1);
  Frames(60 * 4);
  EXPECT_TRUE(ui->levelFailCanvas->activeSelf());
  EXPECT_FALSE(ui->levelWinCanvas->activeSelf());
  EXPECT_EQ(static_cast<engine::ui::Text*>(ui->resultFail_text.get())->text(), "<#D40033>You Died</color></color>");
  EXPECT_EQ(DB::Coins(), coins) << "a failed level pays nothing";
  EXPECT_EQ(DB::LevelID_Global_Mode1(), 0);
  VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth::RemoveOnStreakCallback(streak);
}

}  // namespace

#include "core/input/input_receiver.h"
#include "engine/input/devices.h"
#include "player/footsteps/footstep_sound_system.h"

namespace {

TEST_F(Compound, WalkingWithTheKeyboardMovesTheRigAndSoundsFootsteps) {
  namespace in = engine::input;
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Initialize();
  Load(0, 0);
  GamePlay_UI_Manager::ins()->StartQuest();
  auto* rig = w->FindWithTag("Player");
  auto* steps = rig->GetComponent<VarnelFPSRuntime::SystemModules::FootstepSoundSystem>();
  ASSERT_NE(steps, nullptr);
  int played = 0;
  steps->OnFootstepCallback.Add([&](auto kind, engine::AudioClip* clip) {
    if (kind == VarnelFPSRuntime::SystemModules::FootstepSoundSystem::SoundKind::Step && clip) ++played;
  });
  for (int i = 0; i < 10; ++i) {
    in::Update();
    w->Tick(1.f / 60.f);
  }
  const engine::Vec3 start = rig->transform()->position();
  in::Script::KeyDown(in::Key::W);
  for (int i = 0; i < 120; ++i) {
    in::Update();
    w->Tick(1.f / 60.f);
  }
  in::Script::KeyUp(in::Key::W);
  const engine::Vec3 end = rig->transform()->position();
  EXPECT_GT(glm::length(end - start), 3.f);  // two seconds of walking
  EXPECT_GE(played, 3);
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Shutdown();
  in::ResetDevices();
}

}  // namespace

namespace {

// The desktop's auto-shoot key flips auto-shoot as the HUD's AUTO / MANUAL button does:
// the badge and the on-screen fire buttons follow, and the pause menu holds it off.
TEST_F(Compound, TheAutoShootKeyTogglesAutoShootLikeTheButton) {
  namespace in = engine::input;
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Initialize();
  Load(0, 0);
  auto* gm = GameManager::ins();
  auto* ui = GamePlay_UI_Manager::ins();
  ui->StartQuest();
  auto frame = [&] {
    in::Update();
    w->Tick(1.f / 60.f);
  };
  auto tap = [&] {
    in::Script::KeyDown(in::Key::Q);
    frame();
    in::Script::KeyUp(in::Key::Q);
    frame();
  };
  auto badge = [&] {
    engine::GameObject* b = w->Find("AutoShoot");
    auto* t = b ? b->GetComponentInChildren<engine::ui::Text>() : nullptr;
    return t ? t->text() : std::string("(no badge)");
  };
  auto fireShown = [&] {
    for (auto& b : ui->Shootbtns)
      if (b && b->activeSelf()) return true;
    return false;
  };
  frame();
  ASSERT_TRUE(gm->Autoshoot);
  ASSERT_FALSE(ui->Shootbtns.empty());
  EXPECT_FALSE(fireShown());
  struct Step {
    bool paused;
    bool autoAfter;
    const char* label;
  };
  const Step steps[] = {{false, false, "MANUAL"}, {false, true, "AUTO"}, {true, true, "AUTO"}, {false, false, "MANUAL"}};
  for (const auto& s : steps) {
    ui->Pause(s.paused);
    tap();
    EXPECT_EQ(gm->Autoshoot, s.autoAfter) << s.label;
    EXPECT_EQ(fireShown(), !s.autoAfter) << s.label;
    EXPECT_EQ(badge(), s.label);
  }
  // Held down it flips once, not every frame.
  in::Script::KeyDown(in::Key::Q);
  for (int i = 0; i < 10; ++i) frame();
  in::Script::KeyUp(in::Key::Q);
  frame();
  EXPECT_TRUE(gm->Autoshoot);
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Shutdown();
  in::ResetDevices();
}

}  // namespace

#include "engine/input/named_input.h"
#include "engine/ui/ui_types.h"

namespace {

// Desktop play with the cursor locked for mouse look: the hidden pointer pushed onto the
// HUD's AUTO/MANUAL switch at the top-right edge takes the click, and that press neither
// fires the rifle nor turns the view; a press on the open screen fires as always.
TEST_F(Compound, TheAutoShootSwitchTakesClicksWithTheCursorLocked) {
  namespace in = engine::input;
  using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
  InputReceiver::Initialize();
  engine::ui::SetScreenOverride(engine::ui::MakeScreen(1280, 720));
  struct Restore {
    ~Restore() {
      engine::Cursor::SetLockState(engine::CursorLockMode::None);
      engine::ui::SetScreenOverride(std::nullopt);
      InputReceiver::Shutdown();
      engine::input::ResetDevices();
    }
  } restore;
  Load(0, 0);
  auto* gm = GameManager::ins();
  GamePlay_UI_Manager::ins()->StartQuest();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      in::Update();
      w->Tick(1.f / 60.f);
    }
  };
  auto* rig = w->FindWithTag("Player");
  auto* mag = rig->GetComponentInChildren<VarnelFPSRuntime::WeaponModules::WeaponStandardReloadSystem>();
  engine::Transform* eye =
      rig->GetComponentInChildren<VarnelFPSRuntime::WeaponModules::WeaponShootingSystem>()->transform()->parent();
  auto rounds = [&] { return mag->GetAmmoCount() + mag->GetClipCount(); };
  in::Script::MouseMove({640, 360});
  frames(5);
  engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
  ASSERT_TRUE(gm->Autoshoot);

  in::Script::MouseDelta({488, 316});  // onto the switch (x 1086..1170, y 648..704)
  frames(40);  // the look eases out
  const int before = rounds();
  const engine::Quat view = eye->rotation();
  in::Script::MouseButton(in::MouseButton::Left, true);
  frames(2);
  in::Script::MouseDelta({-6, -3});  // a twitch while holding it
  frames(10);
  EXPECT_EQ(rounds(), before) << "the click on the switch fires nothing";
  EXPECT_NEAR(std::abs(glm::dot(eye->rotation(), view)), 1.f, 1e-5f) << "nor turns the view";
  in::Script::MouseButton(in::MouseButton::Left, false);
  frames(2);
  EXPECT_FALSE(gm->Autoshoot) << "the switch took the click";

  in::Script::MouseDelta({-400, -300});  // the open screen
  frames(2);
  const int ready = rounds();
  in::Script::MouseButton(in::MouseButton::Left, true);
  frames(30);
  in::Script::MouseButton(in::MouseButton::Left, false);
  frames(2);
  EXPECT_LT(rounds(), ready) << "a press on the open screen fires";
  EXPECT_FALSE(gm->Autoshoot);
}

}  // namespace

#include "engine/input/touch_controls.h"
#include "engine/ui/slider.h"

namespace {

// The renderer demo's overlay sits under the touch kit's canvas, whose zones cover the
// whole screen: the mouse still presses its button and drags its slider.
TEST_F(Compound, TheDemoOverlaysButtonAndSliderTakeTheMouse) {
  namespace in = engine::input;
  engine::ui::SetScreenOverride(engine::ui::MakeScreen(1280, 720));
  in::ResetDevices();
  struct Restore {
    ~Restore() {
      engine::ui::SetScreenOverride(std::nullopt);
      engine::input::touch::TouchControls::Reset();
      engine::input::ResetDevices();
    }
  } restore;
  outpost::BuildDemoUi();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      in::Update();
      w->Tick(1.f / 60.f);
    }
  };
  frames(2);
  ASSERT_NE(in::touch::TouchControls::Root(), nullptr);
  auto* clicks = w->Find("Demo Canvas/clicks")->GetComponent<engine::ui::Text>();
  auto* slider = w->Find("Demo Canvas/slider")->GetComponent<engine::ui::Slider>();
  ASSERT_NE(clicks, nullptr);
  ASSERT_NE(slider, nullptr);

  for (int i = 0; i < 2; ++i) {  // PRESS: x 40..200, y 556..604
    in::Script::MouseMove({120, 580});
    in::Script::MouseButton(in::MouseButton::Left, true);
    frames(1);
    in::Script::MouseButton(in::MouseButton::Left, false);
    frames(1);
  }
  EXPECT_NE(clicks->text().find(">2<"), std::string::npos) << clicks->text();

  in::Script::MouseMove({100, 525});  // the slider's track: x 40..400
  in::Script::MouseButton(in::MouseButton::Left, true);
  frames(1);
  in::Script::MouseMove({220, 525});
  frames(1);
  in::Script::MouseButton(in::MouseButton::Left, false);
  frames(1);
  EXPECT_NEAR(slider->value(), 0.5f, 0.01f);
}

}  // namespace

namespace {

// The compound as drawn: every surface of the map in one of the art's named materials
// (no stray colours), its fixed boxes drawn through baked meshes (a material's boxes
// merged within a chunk of the ground) rather than one renderer each (their colliders
// stay), and the ambient occlusion baked in: the
// gravel at the foot of the perimeter wall is darker than in the open yard.
TEST_F(Compound, TheMapIsDrawnInNamedMaterialsWithItsCornersDarkened) {
  Load(0, 1);
  engine::GameObject* map = w->Find("Map");
  ASSERT_NE(map, nullptr);
  const auto renderers = map->GetComponentsInChildren<engine::MeshRenderer>();
  ASSERT_FALSE(renderers.empty());
  std::set<const engine::Material*> baked;
  const engine::Mesh* yard = nullptr;
  for (const engine::MeshRenderer* r : renderers) {
    const auto& m = r->sharedMaterial();
    ASSERT_TRUE(m);
    EXPECT_EQ(outpost::art::MaterialNamed(m->name()), m) << r->gameObject()->name() << " draws in '" << m->name()
                                                         << "', which is not one of the map materials";
    if (r->gameObject()->name().rfind("baked ", 0) == 0) {
      baked.insert(m.get());
      // The yard: the road material's largest mesh.
      if (m->name() == "road" && (!yard || r->mesh()->vertexCount() > yard->vertexCount())) yard = r->mesh().get();
    }
  }
  EXPECT_GT(baked.size(), 10u) << "the walls, buildings, crates, containers and ground in their baked meshes";
  EXPECT_LT(renderers.size(), 120u) << "merged, not a renderer a box";
  // Fixed boxes keep their colliders but draw nothing themselves.
  engine::GameObject* wall = w->Find("Map/wall-n");
  ASSERT_NE(wall, nullptr);
  EXPECT_NE(wall->GetComponent<engine::BoxCollider>(), nullptr);
  EXPECT_EQ(wall->GetComponent<engine::MeshRenderer>(), nullptr);

  ASSERT_NE(yard, nullptr);
  ASSERT_EQ(yard->colors().size(), yard->vertices().size());
  float foot = 1, open = 0;
  for (size_t i = 0; i < yard->vertices().size(); ++i) {
    const engine::Vec3 p = yard->vertices()[i];
    if (yard->normals()[i].y < 0.9f || p.y < 0) continue;  // the yard's top
    if (std::abs(p.z - 29.5f) < 1.1f && std::abs(p.x) < 20) foot = std::min(foot, yard->colors()[i].r);
    if (std::abs(p.z) < 3 && std::abs(p.x + 20) < 3) open = std::max(open, yard->colors()[i].r);
  }
  EXPECT_LT(foot, open - 0.05f) << "the foot of the north wall against open gravel";
}

}  // namespace
