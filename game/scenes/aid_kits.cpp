/*
 * Builds first-aid kits in code and offers them to whatever touches them. The root carries the
 * trigger, the AidKit and the AidKitPickup, while the case and cross are children for show. Both
 * trigger callbacks lead to Offer, which finds the visitor's health, asks the kit for a verdict
 * and only then lets it heal.
 */
#include "game/scenes/aid_kits.h"

#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "health/character/aid_kit.h"
#include "health/character/character_health.h"

namespace outpost {

namespace {
using VarnelFPSRuntime::SystemModules::AidKit;
using VarnelFPSRuntime::SystemModules::HealthModules::CharacterHealth;
}  // namespace

void AidKitPickup::OnTriggerEnter(engine::Collider* other) { Offer(other); }
// Standing on a kit at full health keeps it for later; hurt while still on it, take it.
void AidKitPickup::OnTriggerStay(engine::Collider* other) { Offer(other); }

// Runs again and again while someone stands in the trigger, so a looted kit must be turned away
// first.
void AidKitPickup::Offer(engine::Collider* other) {
  auto* kit = GetComponent<AidKit>();
  if (!kit || kit->IsLooted() || !other) return;
  // Searches upwards, so a collider on a child object still leads to its owner's health.
  auto* health = other->GetComponentInParent<CharacterHealth>();
  if (!health) return;
  // Filled in by the call below; any value other than 1 leaves the kit in place for a later offer.
  int worth = 0;
  kit->CalculateMessageCode(health, worth);
  if (worth == 1) kit->Execute(health);
}

engine::GameObject* BuildAidKit(engine::Vec3 position, float healthPoint) {
  // Static, so all kits share one pair of materials.
  static const auto white = engine::Material::Create({0.92f, 0.92f, 0.90f}, "aidkit-case");
  static const auto red = engine::Material::Create({0.80f, 0.08f, 0.08f}, "aidkit-cross");
  engine::GameObject* root = engine::CreateGameObject("AidKit");
  root->transform()->SetPosition(position);
  engine::GameObject* box = engine::CreatePrimitive(engine::PrimitiveType::Cube, white, "case", root->transform());
  box->transform()->SetLocalPosition({0, 0.15f, 0});
  box->transform()->SetLocalScale({0.5f, 0.3f, 0.35f});
  for (engine::Vec3 s : {engine::Vec3(0.3f, 0.02f, 0.08f), engine::Vec3(0.08f, 0.02f, 0.25f)}) {
    engine::GameObject* bar = engine::CreatePrimitive(engine::PrimitiveType::Cube, red, "cross", root->transform());
    // The case is 0.3 high and centred at 0.15, so its top is at 0.30; a bar 0.02 thick centred at
    // 0.31 rests exactly on it.
    bar->transform()->SetLocalPosition({0, 0.31f, 0});
    bar->transform()->SetLocalScale(s);
  }
  // Taken by walking into its trigger: a solid case would trip the player.
  auto* trigger = root->AddComponent<engine::SphereCollider>(0.8f);
  trigger->SetCenter({0, 0.5f, 0});
  trigger->SetIsTrigger(true);
  // Must sit on the same object as AidKitPickup, since Offer looks for it with GetComponent.
  root->AddComponent<AidKit>()->healthPoint = healthPoint;
  root->AddComponent<AidKitPickup>();
  return root;
}

}  // namespace outpost
