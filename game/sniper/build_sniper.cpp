#include <memory>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/art/gun_style.h"
#include "game/art/shape_mesh.h"
#include "game/sniper/hit_registry.h"
#include "game/sniper/sniper_gun.h"

namespace outpost {

namespace {

using art::GunPaint;
using art::Paint;
using engine::Vec3;

// A bolt-action rifle in a drab stock with a thumb-hole grip, a long free-floating
// barrel with a brake, a big scope on rings and a folded bipod. Built once.
const art::SlotMeshes& SniperMeshes() {
  static const art::SlotMeshes meshes = [] {
    art::SlotShapes b;
    Paint(b, GunPaint::Olive).Box({0, -0.01f, 0.02f}, {0.05f, 0.06f, 0.36f});                     // fore-end
    Paint(b, GunPaint::Olive).Wedge({0, -0.02f, -0.22f}, {0.048f, 0.16f, 0.11f}, 0.f, 0.35f, {90, 0, 0});  // butt
    Paint(b, GunPaint::Olive).Box({0, 0.035f, -0.2f}, {0.04f, 0.03f, 0.12f});                      // cheek rest
    Paint(b, GunPaint::Grip).Box({0, -0.015f, -0.305f}, {0.05f, 0.12f, 0.015f});                   // butt pad
    Paint(b, GunPaint::Grip).Wedge({0, -0.06f, -0.08f}, {0.032f, 0.09f, 0.045f}, 0.f, 0.2f, {-160, 0, 0});
    Paint(b, GunPaint::Blued).Cylinder({0, 0.025f, -0.02f}, 0.02f, 0.2f, Vec3(90, 0, 0), 8);        // receiver
    Paint(b, GunPaint::Bare).Cylinder({0.04f, 0.025f, -0.07f}, 0.005f, 0.045f, Vec3(0, 0, 90), 4);  // bolt handle
    Paint(b, GunPaint::Bare).Ball({0.065f, 0.02f, -0.07f}, Vec3(0.016f), Vec3(0.f), 6, 4);
    Paint(b, GunPaint::Blued).Cylinder({0, 0.025f, 0.3f}, 0.011f, 0.38f, Vec3(90, 0, 0), 6);        // barrel
    Paint(b, GunPaint::Bare).Box({0, 0.025f, 0.49f}, {0.03f, 0.024f, 0.04f});                       // brake
    Paint(b, GunPaint::Blued).Box({0, -0.045f, 0.0f}, {0.026f, 0.04f, 0.05f});                      // magazine
    Paint(b, GunPaint::Blued).Box({0, -0.03f, -0.03f}, {0.01f, 0.008f, 0.05f});                     // trigger guard
    // The scope: tube, the bells at either end with their glass, turrets and rings.
    Paint(b, GunPaint::Blued).Cylinder({0, 0.085f, 0.0f}, 0.017f, 0.24f, Vec3(90, 0, 0), 8);
    Paint(b, GunPaint::Blued).Cylinder({0, 0.085f, 0.14f}, 0.027f, 0.07f, Vec3(90, 0, 0), 8);
    Paint(b, GunPaint::Blued).Cylinder({0, 0.085f, -0.13f}, 0.022f, 0.05f, Vec3(90, 0, 0), 8);
    Paint(b, GunPaint::Lens).Cylinder({0, 0.085f, 0.176f}, 0.024f, 0.004f, Vec3(90, 0, 0), 8);
    Paint(b, GunPaint::Lens).Cylinder({0, 0.085f, -0.156f}, 0.019f, 0.004f, Vec3(90, 0, 0), 8);
    Paint(b, GunPaint::Bare).Cylinder({0, 0.11f, 0.0f}, 0.01f, 0.02f, Vec3(0.f), 6);
    Paint(b, GunPaint::Bare).Cylinder({0.025f, 0.085f, 0.0f}, 0.01f, 0.02f, Vec3(0, 0, 90), 6);
    for (float z : {-0.06f, 0.06f}) Paint(b, GunPaint::Blued).Box({0, 0.058f, z}, {0.03f, 0.04f, 0.018f});
    for (float x : {-0.015f, 0.015f})
      Paint(b, GunPaint::Blued).Box({x, -0.045f, 0.26f}, {0.01f, 0.01f, 0.2f}, {3, x > 0 ? 3.f : -3.f, 0});
    return b.Build("Sniper");
  }();
  return meshes;
}

}  // namespace

engine::GameObject* BuildSniper(engine::Transform* camera) {
  RegisterHealthReceivers();
  engine::GameObject* go = engine::CreateGameObject("Sniper", camera);
  go->transform()->SetLocalPosition({0.16f, -0.17f, 0.32f});
  engine::GameObject* model = engine::CreateGameObject("Model", go->transform());
  art::AttachGunPiece(model->transform(), SniperMeshes());
  engine::GameObject* muzzle = engine::CreateGameObject("Muzzle", go->transform());
  muzzle->transform()->SetLocalPosition({0, 0.02f, 0.5f});
  // The hands' places: the pistol grip behind the trigger, the fore-end under the barrel.
  engine::GameObject* rightGrip = engine::CreateGameObject("RightGrip", go->transform());
  rightGrip->transform()->SetLocalPosition({0, -0.06f, -0.03f});
  rightGrip->transform()->SetLocalEulerAngles({0, 0, -90});
  engine::GameObject* leftGrip = engine::CreateGameObject("LeftGrip", go->transform());
  leftGrip->transform()->SetLocalPosition({0, 0.f, 0.2f});
  leftGrip->transform()->SetLocalEulerAngles({0, 0, 90});
  auto* gun = go->AddComponent<GunController>();
  gun->rightGrip = rightGrip->transform();
  gun->leftGrip = leftGrip->transform();
  gun->fpsCam = camera ? camera->gameObject()->GetComponent<engine::Camera>() : nullptr;
  if (gun->fpsCam) gun->maxFOV = gun->fpsCam->fieldOfView();
  gun->gunModel = model;
  gun->bulletOutPoint = muzzle->transform();
  // Held in front of the eye, the model throws no shadow of its own (the player's body
  // throws the shadow of a gun in its hands).
  art::SetCastShadowsBelow(go->transform(), false);
  return go;
}

}  // namespace outpost
