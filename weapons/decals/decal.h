#pragma once
// Picks an impact mark by what was hit and lays a pooled copy of it on the surface.
// The surface is the hit collider's physics material or, on terrain tagged "Terrain",
// the terrain texture under the hit point.
#include <vector>

#include "core/pool/pool.h"
#include "engine/physics/physics_types.h"

namespace engine {
class Collider;
}

namespace VarnelFPSRuntime::WeaponModules {

// Surface to decal templates; one per bullet type or melee weapon, shared between them.
// A physics material is recognised by its values: colliders of one surface share one
// material setting. A collider left at the default material has no surface and never
// gets a mark, so untagged props stay clean.
class DecalMapping {
 public:
  // Replaces the templates of a surface.
  void SetMaterialDecals(const engine::PhysicMaterial& material, PoolObjectStorage storage);
  void SetTextureDecals(int terrainTextureIndex, PoolObjectStorage storage);
  // Null for an unknown surface (and for the default material).
  const PoolObjectStorage* FindMaterialDecals(const engine::PhysicMaterial& material) const;
  const PoolObjectStorage* FindTextureDecals(int terrainTextureIndex) const;
  int GetMappingLength() const { return static_cast<int>(materials_.size() + textures_.size()); }

 private:
  struct MaterialEntry {
    engine::PhysicMaterial material;
    PoolObjectStorage storage;
  };
  struct TextureEntry {
    int index;
    PoolObjectStorage storage;
  };
  std::vector<MaterialEntry> materials_;
  std::vector<TextureEntry> textures_;
};

bool SameMaterial(const engine::PhysicMaterial& a, const engine::PhysicMaterial& b);

class Decal {
 public:
  // The placed copy, or null (no mapping, no entry for the surface, empty template
  // array, no pool). The copy faces out of the surface and rides on the hit object.
  static SystemModules::PoolObject* Spawn(const DecalMapping* mapping, const engine::RaycastHit& hit);
  static SystemModules::PoolObject* Spawn(const DecalMapping* mapping, const engine::ContactPoint& contact);
  static SystemModules::PoolObject* Spawn(const DecalMapping* mapping, engine::Collider* other, engine::Vec3 point,
                                          engine::Vec3 normal);

  // One template for the surface at `point` of `other`, picked uniformly.
  static bool TryGetDecal(SystemModules::PoolObject*& decal, const DecalMapping* mapping, engine::Collider* other,
                          engine::Vec3 point);
  // The whole template array of that surface.
  static bool TryGetDecals(std::vector<SystemModules::PoolObject*>& decals, const DecalMapping* mapping,
                           engine::Collider* other, engine::Vec3 point);

  // Replaces the pool used (tests, or a scene with its own); null goes back to the
  // process-wide one.
  static void SetPoolManager(SystemModules::PoolManager* manager);

 private:
  static const PoolObjectStorage* FindStorage(const DecalMapping* mapping, engine::Collider* other, engine::Vec3 point);
};

}  // namespace VarnelFPSRuntime::WeaponModules
