/*
 * Builds an ammunition box as a root with two drawn parts, a trigger sphere and a LootAmmo
 * component. The code here only sets these up; handing out the rounds is left to LootAmmo. The
 * root stays inactive until everything is filled in and is switched on last.
 */
#include "game/scenes/ammo_boxes.h"

#include "core/input/name_catalogues.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "game/guns/weapon_inventory.h"
#include "inventory/loot/loot_ammo.h"

namespace outpost {

engine::GameObject* BuildAmmoBox(engine::Vec3 position, const inv::EquippablePtr& weapon, int rounds) {
  static const auto olive = engine::Material::Create({0.30f, 0.33f, 0.18f}, "ammo-box");
  static const auto brass = engine::Material::Create({0.78f, 0.62f, 0.22f}, "ammo-brass");
  engine::GameObject* root = engine::CreateGameObject("AmmoBox");
  // Keeps LootAmmo from going live before its weapon, count and layer mask are set.
  root->SetActive(false);
  root->transform()->SetPosition(position);
  engine::GameObject* box = engine::CreatePrimitive(engine::PrimitiveType::Cube, olive, "box", root->transform());
  box->transform()->SetLocalPosition({0, 0.12f, 0});
  box->transform()->SetLocalScale({0.45f, 0.24f, 0.25f});
  engine::GameObject* lid = engine::CreatePrimitive(engine::PrimitiveType::Cube, brass, "stripe", root->transform());
  // The box top is at 0.24 and the stripe spans 0.235 to 0.255, so it is sunk in slightly and
  // still shows above; at 0.46 it also overhangs the 0.45 wide box.
  lid->transform()->SetLocalPosition({0, 0.245f, 0});
  lid->transform()->SetLocalScale({0.46f, 0.02f, 0.08f});
  // Taken by walking into it: a solid box would trip the player.
  auto* trigger = root->AddComponent<engine::SphereCollider>(0.6f);
  trigger->SetCenter({0, 0.4f, 0});
  trigger->SetIsTrigger(true);
  auto* loot = root->AddComponent<inv::LootAmmo>();
  loot->weaponItem = weapon;
  loot->count = rounds;
  loot->inputPath = "Player/Interact";
  using VarnelFPSRuntime::CoreModules::InputSystem::LNC;
  // Comes before the lookup below, which needs the Player layer's name to be known.
  LNC::RegisterLayers();
  loot->cullingLayer = engine::Layers::Bit(engine::Layers::NameToLayer(LNC::Player));
  root->SetActive(true);
  return root;
}

}  // namespace outpost
