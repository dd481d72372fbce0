/*
 * Builds two crates the player can carry, the banded supply crate and a smaller loose one. Each is
 * a root holding the collider, surface and rigidbody, with plain cubes as children for the look,
 * and Grabbable finishes it.
 */
#include "game/scenes/supply_crate.h"

#include <memory>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game/guns/surfaces.h"
#include "player/interaction/grab_joint.h"

namespace outpost {

engine::GameObject* BuildSupplyCrate() {
  // Created on the first call and shared by every later supply crate, so a change to it shows on
  // all of them.
  static const auto wood = engine::Material::Create({0.36f, 0.40f, 0.22f}, "crate-olive");
  static const auto band = engine::Material::Create({0.16f, 0.17f, 0.12f}, "crate-band");
  engine::GameObject* crate = engine::CreateGameObject(kAirDropPrefab);
  engine::GameObject* box = engine::CreatePrimitive(engine::PrimitiveType::Cube, wood, "box", crate->transform());
  box->transform()->SetLocalScale({0.9f, 0.6f, 0.6f});
  for (float x : {-0.3f, 0.3f}) {
    engine::GameObject* b = engine::CreatePrimitive(engine::PrimitiveType::Cube, band, "band", crate->transform());
    b->transform()->SetLocalPosition({x, 0, 0});
    // At 0.62 against the box's 0.6 the bands stand out 0.01 on each side, so the faces do not
    // coincide and flicker.
    b->transform()->SetLocalScale({0.06f, 0.62f, 0.62f});
  }
  auto* col = crate->AddComponent<engine::BoxCollider>();
  // The root is unscaled, so the size repeats the box's scale; change both together.
  col->SetSize({0.9f, 0.6f, 0.6f});
  ApplySurface(crate, Surface::Wood);
  crate->AddComponent<engine::Rigidbody>()->SetMass(20);
  Grabbable(crate);
  return crate;
}

void Grabbable(engine::GameObject* crate) {
  auto* joint = crate->AddComponent<VarnelFPSRuntime::GrabJoint>();
  // Carried low in front, close enough that walking on never pulls it out of reach.
  joint->anchor = {0, -0.45f, 1.4f};
  joint->smooth = 8.f;
}

engine::GameObject* BuildLooseCrate(engine::Vec3 position) {
  static const auto wood = engine::Material::Create({0.55f, 0.40f, 0.22f}, "crate-wood");
  engine::GameObject* crate = engine::CreateGameObject("Crate");
  // Kept inactive while it is put together, so its components wake with the position, collider and
  // body already in place.
  crate->SetActive(false);
  crate->transform()->SetPosition(position);
  engine::GameObject* box = engine::CreatePrimitive(engine::PrimitiveType::Cube, wood, "box", crate->transform());
  box->transform()->SetLocalScale(engine::Vec3(0.5f));
  crate->AddComponent<engine::BoxCollider>()->SetSize(engine::Vec3(0.5f));
  ApplySurface(crate, Surface::Wood);
  crate->AddComponent<engine::Rigidbody>()->SetMass(8);
  Grabbable(crate);
  crate->SetActive(true);
  return crate;
}

}  // namespace outpost
