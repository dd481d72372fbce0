#include "weapons/decals/decal.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::WeaponModules {

using SystemModules::PoolManager;
using SystemModules::PoolObject;

namespace {
engine::Ref<PoolManager> g_manager;

PoolManager* Manager() {
  if (PoolManager* m = g_manager.get()) return m;
  return PoolManager::GetRuntimeInstance();
}

bool HasTemplates(const PoolObjectStorage& s) { return !s.poolObjects.empty(); }
}  // namespace

bool SameMaterial(const engine::PhysicMaterial& a, const engine::PhysicMaterial& b) {
  return a.dynamicFriction == b.dynamicFriction && a.staticFriction == b.staticFriction &&
         a.bounciness == b.bounciness && a.frictionCombine == b.frictionCombine && a.bounceCombine == b.bounceCombine;
}

void DecalMapping::SetMaterialDecals(const engine::PhysicMaterial& material, PoolObjectStorage storage) {
  for (auto& e : materials_)
    if (SameMaterial(e.material, material)) {
      e.storage = std::move(storage);
      return;
    }
  materials_.push_back({material, std::move(storage)});
}

void DecalMapping::SetTextureDecals(int index, PoolObjectStorage storage) {
  for (auto& e : textures_)
    if (e.index == index) {
      e.storage = std::move(storage);
      return;
    }
  textures_.push_back({index, std::move(storage)});
}

const PoolObjectStorage* DecalMapping::FindMaterialDecals(const engine::PhysicMaterial& material) const {
  if (SameMaterial(material, engine::PhysicMaterial{})) return nullptr;
  for (const auto& e : materials_)
    if (SameMaterial(e.material, material)) return &e.storage;
  return nullptr;
}

const PoolObjectStorage* DecalMapping::FindTextureDecals(int index) const {
  for (const auto& e : textures_)
    if (e.index == index) return &e.storage;
  return nullptr;
}

void Decal::SetPoolManager(PoolManager* manager) { g_manager = engine::Ref<PoolManager>(manager); }

const PoolObjectStorage* Decal::FindStorage(const DecalMapping* mapping, engine::Collider* other, engine::Vec3 point) {
  if (!mapping || !other || !other->gameObject()) return nullptr;
  if (other->gameObject()->tag() == "Terrain") {
    if (auto* terrain = dynamic_cast<engine::TerrainCollider*>(other)) {
      // Terrain speaks only through its textures: its collider's material is not a
      // fallback, or grass would spark like the rock material under it.
      const int index = terrain->GetTextureIndexAt(point);
      if (index < 0) return nullptr;
      const PoolObjectStorage* s = mapping->FindTextureDecals(index);
      return s && HasTemplates(*s) ? s : nullptr;
    }
  }
  const PoolObjectStorage* s = mapping->FindMaterialDecals(other->material());
  return s && HasTemplates(*s) ? s : nullptr;
}

bool Decal::TryGetDecal(PoolObject*& decal, const DecalMapping* mapping, engine::Collider* other, engine::Vec3 point) {
  decal = nullptr;
  const PoolObjectStorage* s = FindStorage(mapping, other, point);
  if (!s) return false;
  const auto& list = s->poolObjects;
  const int i = engine::random::Range(0, static_cast<int32_t>(list.size()));
  decal = list[static_cast<size_t>(i)].get();
  return decal != nullptr;
}

bool Decal::TryGetDecals(std::vector<PoolObject*>& decals, const DecalMapping* mapping, engine::Collider* other,
                         engine::Vec3 point) {
  decals.clear();
  const PoolObjectStorage* s = FindStorage(mapping, other, point);
  if (!s) return false;
  for (const auto& r : s->poolObjects) decals.push_back(r.get());
  return true;
}

namespace {
// A mark rides on what it was laid on, so it moves with a door or a falling body. Under
// a stretched object (a wall block scaled 0.3 x 3 x 20) a turned child would shear
// into a sliver; the mark then rides on the nearest ancestor that is not stretched,
// or on nothing when every one is. `scale` is the carrier's world scale.
engine::Transform* CarrierFor(engine::Transform* t, engine::Vec3& scale) {
  for (; t; t = t->parent()) {
    const engine::Vec3 s = t->lossyScale();
    const float lo = std::min({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    const float hi = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    if (lo > 0 && hi <= lo * 1.01f) {
      scale = s;
      return t;
    }
  }
  scale = engine::Vec3(1.f);
  return nullptr;
}

// Hangs the mark on its carrier keeping its world size, then places it once: a mark
// is shot many times a second, and every pose set under a parent costs an inverse.
void Lay(engine::Transform* mark, engine::Transform* on, engine::Vec3 point, engine::Quat rotation) {
  engine::Vec3 carrierScale;
  engine::Transform* carrier = CarrierFor(on, carrierScale);
  if (mark->parent() != carrier) {
    const engine::Vec3 size = mark->lossyScale();
    mark->SetParent(carrier, false);
    // The carrier's scale is never near zero (CarrierFor skips those).
    mark->SetLocalScale(size / carrierScale);
  }
  mark->SetPositionAndRotation(point, rotation);
}
}  // namespace

PoolObject* Decal::Spawn(const DecalMapping* mapping, const engine::RaycastHit& hit) {
  return Spawn(mapping, hit.collider, hit.point, hit.normal);
}

PoolObject* Decal::Spawn(const DecalMapping* mapping, const engine::ContactPoint& contact) {
  return Spawn(mapping, contact.otherCollider, contact.point, contact.normal);
}

PoolObject* Decal::Spawn(const DecalMapping* mapping, engine::Collider* other, engine::Vec3 point,
                         engine::Vec3 normal) {
  if (!engine::math::IsFinite(point) || !engine::math::IsFinite(normal)) return nullptr;
  PoolObject* templ = nullptr;
  if (!TryGetDecal(templ, mapping, other, point)) return nullptr;
  PoolManager* manager = Manager();
  if (!manager) return nullptr;
  const engine::Vec3 forward = engine::math::SafeNormalize(normal, engine::axis::Up);
  // A floor or ceiling normal is parallel to the usual up; any other up will do there.
  const engine::Vec3 up = std::fabs(forward.y) > 0.99f ? engine::axis::Forward : engine::axis::Up;
  PoolObject* copy = manager->CreateOrPop(templ);
  if (!copy) return nullptr;
  const engine::Quat rotation = engine::math::LookRotation(forward, up);
  Lay(copy->transform(), other->transform(), point, rotation);
  // A fresh copy of an inactive template comes out of the pool inactive; waking it
  // turns it at random, and the mark must still face out of the surface.
  if (!copy->gameObject()->activeSelf()) {
    copy->gameObject()->SetActive(true);
    copy->transform()->SetPositionAndRotation(point, rotation);
  }
  return copy;
}

}  // namespace VarnelFPSRuntime::WeaponModules
