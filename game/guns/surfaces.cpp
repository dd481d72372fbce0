/*
 * Marks colliders with a surface through their physics material and reads it back from the same
 * numbers. SurfaceMaterial is the one table for both directions: ApplySurface writes its values
 * and SurfaceOf compares against them, so each surface needs a friction pair of its own. The tag
 * functions pair up in the same way, and whatever matches nothing comes back as None.
 */
#include "game/guns/surfaces.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace outpost {

engine::PhysicMaterial SurfaceMaterial(Surface s) {
  engine::PhysicMaterial m;
  // Close to the default feel; the third decimal tells the surfaces apart.
  switch (s) {
    case Surface::None: return m;
    case Surface::Concrete: m.dynamicFriction = 0.601f; m.staticFriction = 0.651f; break;
    case Surface::Metal: m.dynamicFriction = 0.401f; m.staticFriction = 0.451f; break;
    case Surface::Wood: m.dynamicFriction = 0.551f; m.staticFriction = 0.601f; break;
    case Surface::Flesh: m.dynamicFriction = 0.702f; m.staticFriction = 0.752f; break;
    case Surface::Grass: m.dynamicFriction = 0.653f; m.staticFriction = 0.703f; break;
  }
  return m;
}

std::string_view SurfaceTag(Surface s) {
  switch (s) {
    case Surface::None: return {};
    case Surface::Concrete: return "Concrete";
    case Surface::Metal: return "Metal";
    case Surface::Wood: return "Wood";
    case Surface::Flesh: return "Flesh";
    case Surface::Grass: return "Grass";
  }
  return {};
}

Surface SurfaceFromTag(std::string_view tag) {
  for (Surface s : kShootableSurfaces)
    if (SurfaceTag(s) == tag) return s;
  return Surface::None;
}

Surface SurfaceOf(const engine::Collider* c) {
  if (!c) return Surface::None;
  const engine::PhysicMaterial m = c->material();
  for (Surface s : kShootableSurfaces) {
    const engine::PhysicMaterial k = SurfaceMaterial(s);
    // The exact float comparison holds because both sides come from the same literals; a friction
    // value rounded or scaled on the way would read as None.
    if (m.dynamicFriction == k.dynamicFriction && m.staticFriction == k.staticFriction && m.bounciness == k.bounciness)
      return s;
  }
  return Surface::None;
}

void ApplySurface(engine::GameObject* g, Surface s, bool setTag) {
  if (!g) return;
  // None keeps the old tag, yet the colliders below still go back to the default material.
  if (setTag && s != Surface::None) g->SetTag(std::string(SurfaceTag(s)));
  for (engine::Collider* c : g->GetComponents<engine::Collider>()) c->SetMaterial(SurfaceMaterial(s));
}

}  // namespace outpost
