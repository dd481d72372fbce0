// The player's weapons and pickups played in the level scene, headless: the menu's gun 2
// is the shotgun drawn at start; a fallen soldier's rifle lies on the ground, the player
// walks up to it, the pick button shows and takes it in place of the shotgun; an
// ammunition box walked into tops up the rifle's reserve; a crate is picked up, carried
// along and thrown.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/player_camera/player_camera.h"
#include "core/input/input_receiver.h"
#include "engine/input/devices.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/guns/guns.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/loot_drop.h"
#include "game/scenes/supply_crate.h"
#include "game/player_rig/player_rig.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "health/health.h"
#include "inventory/group/weapon_inventory_system.h"
#include "inventory/loot/loot_ammo.h"
#include "inventory/loot/loot_weapon.h"
#include "player/interaction/grab_joint.h"
#include "player/interaction/grabbing_system.h"
#include "tests/support/level/played_level_fixture.h"
#include "weapons/ammo/reload_system.h"

using namespace outpost;

namespace {

namespace in = engine::input;
namespace inv = VarnelFPSRuntime::SystemModules::InventoryModules;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
using VarnelFPSRuntime::SystemModules::HealthModules::IDamageable;
using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;


// Plays through the scene with scripted keys, a pressed button and ticked frames, then reads the
// result off the scene's own objects. Play comes first in each test: it starts the mission and
// fills rig, parts and weapons, which the other helpers use without checking. Actions take effect
// over later frames, so a test runs some frames before it looks, and calls Settle where a gun is
// being drawn or put away. Objects moved by hand are followed by SyncTransforms where physics must
// see them at once.
struct Loot : level_test::PlayedLevelTest {
  Loot() : PlayedLevelTest("loot") {}
  // A failed assertion in here ends this helper and not the calling test, so weapons stays null
  // and the first test checks it again before going on.
  void Play(int storedGun) {
    rig = StartMission(storedGun);
    ASSERT_NE(rig, nullptr);
    parts = FindPlayerRigParts(rig);
    weapons = rig->GetComponentInChildren<PlayerWeapons>();
    Settle();
  }
  // Returns as soon as the inventory has finished its change. The limit of 120 frames keeps a
  // stuck inventory from hanging the run; the expectations after it then fail instead.
  void Settle() {
    for (int i = 0; i < 120 && weapons->inventory()->IsProcessing(); ++i) Frame();
  }
  // Drops the vertical part of the view and normalises the rest, so the distance is measured along
  // the ground whatever the pitch. A view of (0, -0.6, 0.8) becomes (0, 0, 1), and Ahead(4) is
  // four metres along z at the rig's own height. A view straight down would leave nothing to
  // normalise.
  engine::Vec3 Ahead(float distance) const {
    engine::Vec3 f = parts.mainCamera->transform()->forward();
    f.y = 0;
    return rig->transform()->position() + glm::normalize(f) * distance;
  }
  // Distance over the ground, height left out: from (0, 0) to (3, 4) is 5 however far apart the
  // heights are.
  static float Flat(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
  // Adds to the present rotation instead of setting it, so Pitch(-55) is undone by a later
  // Pitch(55). Negative looks down. The frames after it let the view and whatever depends on it
  // catch up.
  void Pitch(float degrees) {
    parts.camera->AddRotation({0, degrees});
    Frames(20);
  }
  bool PickShown() const { return GamePlay_UI_Manager::ins()->Pickbtn->activeSelf(); }
  // The interaction hint showing under the crosshair, "" when none.
  std::string HintShown() const {
    // Tried in this order; the first one found with a labelled text child gives the answer.
    for (const char* name : {"pickUp", "swap", "ammo"})
      if (engine::GameObject* g = w->Find(std::string("HUD Canvas/InteractionHint/") + name))
        if (engine::Transform* t = g->transform()->Find("text"))
          if (auto* label = t->GetComponent<engine::ui::Text>()) return label->text();
    return "";
  }

  engine::GameObject* rig = nullptr;
  PlayerRigParts parts;
  PlayerWeapons* weapons = nullptr;
};

// One long play instead of several tests, because each stage starts from what the last one left:
// the captured rifle takes the shotgun's slot, the ammunition stage draws the player's own rifle,
// and the crate stage needs a gun in hand to see it put away.
TEST_F(Loot, TheStoredGunIsDrawnASoldiersRifleIsPickedUpAmmoAndACrateAreTaken) {
  Play(2);
  ASSERT_NE(weapons, nullptr);
  // ---- the menu's gun 2 is the shotgun, and only it is out
  EXPECT_EQ(weapons->current(), WeaponKey::Shotgun_Key);
  // Checks each gun both ways, so a second gun left active fails as surely as a missing shotgun.
  for (WeaponKey k : kWeaponKeys) EXPECT_EQ(weapons->GunIn(k)->activeSelf(), k == WeaponKey::Shotgun_Key);
  EXPECT_FALSE(PickShown());

  // ---- a soldier falls four metres ahead and drops its rifle
  engine::GameObject* soldier = nullptr;
  // Takes the last living soldier found. One already dead would drop nothing when hit.
  for (auto* g : w->FindGameObjectsWithTag("Enemy"))
    if (auto* h = g->GetComponent<IHealth>(); h && h->IsAlive()) soldier = g;
  ASSERT_NE(soldier, nullptr);
  const engine::Vec3 at = Ahead(4.f);
  // Set at the player's own height, so that the rifle comes down on the ground the height check
  // below compares it with.
  soldier->transform()->SetPosition({at.x, rig->transform()->position().y, at.z});
  Frames(2);
  soldier->GetComponent<IDamageable>()->TakeDamage(1000);
  Frames(90);
  inv::LootWeapon* dropped = nullptr;
  // Loot that cannot be taken yet is passed over.
  for (auto* l : w->FindObjectsOfType<inv::LootWeapon>())
    if (l->interactable) dropped = l;
  ASSERT_NE(dropped, nullptr) << "the fallen soldier's rifle is loot";
  engine::GameObject* droppedGo = dropped->gameObject();
  const engine::Vec3 lying = droppedGo->transform()->position();
  EXPECT_LT(std::fabs(lying.y - rig->transform()->position().y), 0.5f) << "on the ground, not in the air";
  EXPECT_FALSE(PickShown()) << "not in view from four metres";

  // ---- the player walks up to it and looks down at it
  in::Script::KeyDown(in::Key::W);
  // Stops at 1.2 m or after 300 frames, so a blocked path ends in the assertion below and not in
  // an endless loop. That assertion allows 1.6 m, as the player may still move a little after the
  // key is released.
  for (int i = 0; i < 300 && Flat(rig->transform()->position(), lying) > 1.2f; ++i) Frame();
  in::Script::KeyUp(in::Key::W);
  Frames(20);
  ASSERT_LT(Flat(rig->transform()->position(), lying), 1.6f);
  // From a level view, 55 degrees down at 1.2 m away meets the ground about 1.2 * tan 55 = 1.7 m
  // below the eye, which is roughly standing height.
  Pitch(-55);
  ASSERT_TRUE(PickShown()) << "the pick button shows over the rifle";
  EXPECT_EQ(dropped->GetStoredMessageCode(), inv::LootWeapon::kSwap) << "the group is full: a swap";
  EXPECT_EQ(HintShown(), "SWAP FOR CAPTURED RIFLE") << "the hint under the crosshair says what it does";

  // ---- picking it takes the shotgun's slot and draws it
  auto* button = GamePlay_UI_Manager::ins()->Pickbtn->GetComponent<engine::ui::Button>();
  ASSERT_NE(button, nullptr);
  // Taken before the press, because the pick destroys the object: the reference then reads as
  // false, where the plain pointer would dangle.
  const engine::Ref<engine::GameObject> droppedRef(droppedGo);
  button->Press();
  // The change has to be under way before Settle is called, since Settle returns at once when
  // nothing is processing.
  Frames(2);
  Settle();
  inv::WeaponInventorySystem* inventory = weapons->inventory();
  inv::ItemPtr inSlot;
  // The slot keeps its old key whatever it holds, so the captured rifle is looked up under the
  // shotgun's name. If the lookup finds nothing, inSlot stays null and the comparison fails.
  inventory->TryGetItem("Shotgun_Key", inSlot);
  EXPECT_EQ(inSlot, EnemyRifleItem());
  EXPECT_EQ(inventory->GetEquippedItem(), EnemyRifleItem());
  EXPECT_FALSE(inventory->ContainsItem(GunItem(WeaponKey::Shotgun_Key))) << "the shotgun is left behind";
  EXPECT_FALSE(droppedRef) << "the rifle is gone from the ground";
  EXPECT_TRUE(weapons->CurrentGun()->activeSelf());
  // A swap neither adds an item nor loses one.
  EXPECT_EQ(inventory->Items().size(), 4u);
  Frames(20);
  EXPECT_FALSE(PickShown());
  EXPECT_EQ(HintShown(), "");
  Pitch(55);

  // ---- an ammunition box walked into tops up the rifle's reserve
  weapons->Select(WeaponKey::Rifle_Key);
  Frames(2);
  Settle();
  // Belongs to the gun in hand, so it is fetched after the rifle has been drawn.
  auto* reserve = weapons->CurrentReload();
  ASSERT_NE(reserve, nullptr);
  // A known start makes the gain exact: a box of 30 would have to leave 130.
  reserve->SetClipCount(100);
  inv::LootAmmo* box = nullptr;
  for (auto* b : w->FindObjectsOfType<inv::LootAmmo>())
    if (b->weaponItem == GunItem(WeaponKey::Rifle_Key)) box = b;
  ASSERT_NE(box, nullptr);
  // Read now, as the box is gone by the time the sum is checked.
  const int rounds = box->count;
  const engine::Ref<engine::GameObject> boxRef(box->gameObject());
  rig->transform()->SetPosition(box->transform()->position() + engine::Vec3(0, 0.05f, -0.2f));
  engine::Physics::SyncTransforms();
  Frames(10);
  EXPECT_EQ(reserve->GetClipCount(), 100 + rounds);
  EXPECT_FALSE(boxRef) << "a box taken from is gone";

  // ---- a crate picked up is carried along and thrown
  rig->transform()->SetPosition(rig->transform()->position() + engine::Vec3(0, 0, -3));
  engine::Physics::SyncTransforms();
  Frames(10);
  VarnelFPSRuntime::GrabJoint* crate = nullptr;
  for (auto* j : w->FindObjectsOfType<VarnelFPSRuntime::GrabJoint>())
    if (j->gameObject()->name() == "Crate") crate = j;
  ASSERT_NE(crate, nullptr);
  auto* body = crate->GetRigidbody();
  const engine::Vec3 inFront = parts.mainCamera->transform()->position() +
                               parts.mainCamera->transform()->forward() * 1.2f;
  // Body and transform are both moved so that they agree, and the speed is cleared so that the
  // crate does not carry on with its old motion.
  body->SetPosition(inFront);
  crate->transform()->SetPosition(inFront);
  body->SetVelocity({0, 0, 0});
  engine::Physics::SyncTransforms();
  auto* hands = rig->GetComponent<VarnelFPSRuntime::GrabbingSystem>();
  in::Script::KeyDown(in::Key::F);
  Frame();
  in::Script::KeyUp(in::Key::F);
  Frame();
  ASSERT_TRUE(hands->IsGrabbing());
  Frames(30);
  EXPECT_FALSE(inventory->IsEquipped()) << "the gun is put away while the hands are full";

  const engine::Vec3 from = rig->transform()->position();
  in::Script::KeyDown(in::Key::W);
  Frames(60);
  in::Script::KeyUp(in::Key::W);
  Frames(20);
  // Proves that the player really walked; otherwise a crate held by someone standing still would
  // pass as carried.
  EXPECT_GT(Flat(rig->transform()->position(), from), 1.5f);
  EXPECT_TRUE(hands->IsGrabbing()) << "carried along";
  EXPECT_LT(glm::length(crate->transform()->position() - parts.mainCamera->transform()->position()), 2.f);

  const engine::Vec3 released = crate->transform()->position();
  in::Script::KeyDown(in::Key::T);
  Frame();
  in::Script::KeyUp(in::Key::T);
  Frames(3);
  EXPECT_FALSE(hands->IsGrabbing());
  engine::Vec3 fwd = parts.mainCamera->transform()->forward();
  // The part of the speed that lies along the view. With a level view a crate merely let go falls
  // across it and gives about 0, so more than 1 means a throw.
  EXPECT_GT(glm::dot(body->velocity(), fwd), 1.f) << "thrown along the view";
  Frames(60);
  // Measured over the ground, so a straight drop does not count.
  EXPECT_GT(Flat(crate->transform()->position(), released), 0.5f);
  Settle();
  EXPECT_TRUE(inventory->IsEquipped()) << "the gun comes back once the hands are free";
}

// Hands full, the number key's gun comes out and the crate drops; the crate was held
// only until then.
TEST_F(Loot, DrawingAGunDropsTheCrateInHand) {
  // Stored guns count from 0 and the number keys from 1: stored gun 2 and Digit3 both mean the
  // shotgun. Starting with gun 1 makes the later draw a real change.
  Play(1);
  VarnelFPSRuntime::GrabJoint* crate = nullptr;
  for (auto* j : w->FindObjectsOfType<VarnelFPSRuntime::GrabJoint>())
    if (j->gameObject()->name() == "Crate") crate = j;
  ASSERT_NE(crate, nullptr);
  const engine::Vec3 inFront = parts.mainCamera->transform()->position() +
                               parts.mainCamera->transform()->forward() * 1.2f;
  crate->GetRigidbody()->SetPosition(inFront);
  crate->transform()->SetPosition(inFront);
  engine::Physics::SyncTransforms();
  auto* hands = rig->GetComponent<VarnelFPSRuntime::GrabbingSystem>();
  ASSERT_TRUE(hands->TryGrab());
  Frames(30);
  // The gun has to be away first, or the draw below would not start from full hands.
  ASSERT_FALSE(weapons->inventory()->IsEquipped());
  in::Script::KeyDown(in::Key::Digit3);
  Frame();
  in::Script::KeyUp(in::Key::Digit3);
  Frames(2);
  // Both ends of the hold are checked, the player's hands and the crate's own joint.
  EXPECT_FALSE(hands->IsGrabbing());
  EXPECT_FALSE(crate->IsConnected());
  Settle();
  EXPECT_EQ(weapons->current(), WeaponKey::Shotgun_Key);
  EXPECT_TRUE(weapons->inventory()->IsEquipped());
  Frames(60);
  EXPECT_LT(crate->transform()->position().y, inFront.y - 0.5f) << "let go, it falls";
}

// The air drop's crate lands parked (kinematic, so nothing pushes it into the ground);
// picked up it moves with the player all the same.
TEST_F(Loot, TheAirDropCrateIsPickedUpAfterItLands) {
  Play(1);
  const engine::Vec3 at = Ahead(1.3f);
  const engine::Quat q = engine::QuatIdentity();
  engine::GameObject* crate = w->Instantiate(kAirDropPrefab, &at, &q);
  ASSERT_NE(crate, nullptr);
  LootDrop::Drop(crate, nullptr);
  Frames(60);
  auto* body = crate->GetComponent<engine::Rigidbody>();
  // Without this the later check that the body is no longer kinematic would prove nothing.
  ASSERT_TRUE(body->isKinematic());
  Pitch(-45);
  auto* hands = rig->GetComponent<VarnelFPSRuntime::GrabbingSystem>();
  ASSERT_TRUE(hands->TryGrab());
  const engine::Vec3 before = crate->transform()->position();
  Frames(60);
  // Forces and joints do not move a kinematic body, so the grab has to make it dynamic before it
  // can follow the hands.
  EXPECT_FALSE(body->isKinematic());
  EXPECT_GT(glm::length(crate->transform()->position() - before), 0.3f) << "lifted to the hold point";
  EXPECT_TRUE(hands->IsGrabbing());
}

}  // namespace
