#include <memory>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/sniper/hit_registry.h"
#include "game/sniper/sniper_gun.h"

namespace outpost {

namespace {

engine::GameObject* Box(engine::Transform* parent, const std::shared_ptr<engine::Material>& m, engine::Vec3 pos,
                        engine::Vec3 size, engine::PrimitiveType type = engine::PrimitiveType::Cube,
                        engine::Vec3 euler = engine::Vec3(0.f)) {
  engine::GameObject* g = engine::CreateGameObject("Mesh", parent);
  g->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(type), m);
  g->transform()->SetLocalPosition(pos);
  g->transform()->SetLocalEulerAngles(euler);
  g->transform()->SetLocalScale(size);
  return g;
}

}  // namespace

engine::GameObject* BuildSniper(engine::Transform* camera) {
  RegisterHealthReceivers();
  static const auto metal = engine::Material::Create(engine::Color(0.08f, 0.09f, 0.08f), "SniperMetal");
  static const auto stock = engine::Material::Create(engine::Color(0.30f, 0.27f, 0.18f), "SniperStock");
  engine::GameObject* go = engine::CreateGameObject("Sniper", camera);
  go->transform()->SetLocalPosition({0.16f, -0.17f, 0.32f});
  engine::GameObject* model = engine::CreateGameObject("Model", go->transform());
  using P = engine::PrimitiveType;
  Box(model->transform(), stock, {0, -0.01f, -0.12f}, {0.05f, 0.08f, 0.34f});
  Box(model->transform(), metal, {0, 0.02f, 0.18f}, {0.022f, 0.6f, 0.022f}, P::Cylinder, {90, 0, 0});
  Box(model->transform(), metal, {0, 0.075f, 0.0f}, {0.045f, 0.14f, 0.045f}, P::Cylinder, {90, 0, 0});
  Box(model->transform(), metal, {0, -0.06f, 0.02f}, {0.03f, 0.08f, 0.05f});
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
  return go;
}

}  // namespace outpost
