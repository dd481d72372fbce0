#include "game/scenes/map_parts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/mathx.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game/art/materials.h"
#include "game/art/outdoor_look.h"
#include "game/art/static_boxes.h"
#include "game/guns/surfaces.h"
#include "player/ladder/interactive_ladder.h"

using engine::Vec3;

namespace outpost::map_parts {

namespace art = outpost::art;

namespace {

// The baker of the palette being built with, if any: Block and LocalBox reach it
// without a palette of their own to pass it through.
struct MapBake {
  art::StaticBoxBaker boxes;
  engine::Transform* parent = nullptr;  // where the baked meshes go: the first box's parent
};
MapBake* gBake = nullptr;
const void* gBakeOwner = nullptr;  // the palette that made it, the one that draws it

// Records a solid box for the baker (true), or leaves it to draw itself (false: no
// palette alive).
bool Bakes(engine::GameObject* g, const MaterialPtr& m, engine::Transform* parent, bool occluder) {
  if (!gBake) return false;
  if (!gBake->parent && parent) {
    // The baked meshes are in world space: they go under the nearest ancestor that
    // does not move, turn or scale them (the map's own root).
    engine::Transform* t = parent;
    while (t && t->localToWorldMatrix() != engine::Mat4(1.f)) t = t->parent();
    gBake->parent = t;
  }
  gBake->boxes.Add(g, m, occluder);
  return true;
}

}  // namespace

Palette::Palette()
    : ground(art::MapMaterial("ground")),
      road(art::MapMaterial("road")),
      dirt(art::MapMaterial("dirt")),
      grass(art::MapMaterial("grass")),
      wall(art::MapMaterial("concrete")),
      wallCap(art::MapMaterial("concrete-dark")),
      stone(art::MapMaterial("stone")),
      house(art::MapMaterial("plaster")),
      house2(art::MapMaterial("plaster-green")),
      house3(art::MapMaterial("plaster-white")),
      roof(art::MapMaterial("roof")),
      roofTile(art::MapMaterial("roof-tile")),
      door(art::MapMaterial("door")),
      window(art::MapMaterial("window")),
      crate(art::MapMaterial("crate")),
      crateDark(art::MapMaterial("crate-dark")),
      timber(art::MapMaterial("wood")),
      timberDark(art::MapMaterial("wood-dark")),
      barrelRust(art::MapMaterial("barrel-rust")),
      barrelBlue(art::MapMaterial("barrel-blue")),
      container(art::MapMaterial("container")),
      container2(art::MapMaterial("container-ochre")),
      container3(art::MapMaterial("container-blue")),
      metal(art::MapMaterial("metal")),
      fence(art::MapMaterial("metal-fence")),
      tank(art::MapMaterial("metal-tank")),
      sandbag(art::MapMaterial("sandbag")),
      leaves(art::MapMaterial("leaves")) {
  art::ApplyOutdoorLook();
  if (!gBake) {
    gBake = new MapBake;
    gBakeOwner = this;
  }
}

Palette::~Palette() {
  if (!gBake || gBakeOwner != this) return;
  gBakeOwner = nullptr;
  // Every fixed box is in place: draw them as one mesh a material, the corners and
  // the ground at the foot of each wall darkened.
  MapBake* bake = gBake;
  gBake = nullptr;
  bake->boxes.Bake(bake->parent);
  delete bake;
}

namespace {

// Footsteps pick their sound by the surface's tag, bullet marks and puffs by the
// collider's material: ApplySurface sets both.
const char* MaterialSurfaceTag(const MaterialPtr& m) {
  const std::string& n = m->name();
  if (n.rfind("wood", 0) == 0 || n.rfind("crate", 0) == 0 || n.rfind("roof", 0) == 0 || n == "door") return "Wood";
  if (n.rfind("container", 0) == 0 || n.rfind("barrel", 0) == 0 || n.rfind("metal", 0) == 0) return "Metal";
  if (n == "sandbag" || n == "grass" || n == "dirt" || n == "leaves") return "Grass";
  return "Concrete";
}

// A box in `parent`'s own space, base at `at`; solid unless `solid` is false.
engine::GameObject* LocalBox(const char* n, engine::Transform* parent, Vec3 at, Vec3 size, const MaterialPtr& m,
                             bool solid = true) {
  // Solid boxes are drawn by the palette's baker; the rest (thin rails, rungs, mesh
  // panels) keep their own renderer.
  engine::GameObject* g = (solid && gBake) ? engine::CreateGameObject(n, parent)
                                           : engine::CreatePrimitive(engine::PrimitiveType::Cube, m, n, parent);
  g->transform()->SetLocalPosition(at + Vec3(0, size.y * 0.5f, 0));
  g->transform()->SetLocalScale(size);
  if (solid) {
    g->AddComponent<engine::BoxCollider>();
    ApplySurface(g, SurfaceFromTag(MaterialSurfaceTag(m)));
    Bakes(g, m, parent, true);
  }
  return g;
}

}  // namespace

engine::GameObject* Block(const char* name, Vec3 pos, Vec3 size, const MaterialPtr& m, engine::Transform* parent,
                          float yaw) {
  engine::GameObject* g = gBake ? engine::CreateGameObject(name, parent)
                                : engine::CreatePrimitive(engine::PrimitiveType::Cube, m, name, parent);
  g->transform()->SetPosition(pos + Vec3(0, size.y * 0.5f, 0));
  g->transform()->SetEulerAngles({0, yaw, 0});
  g->transform()->SetLocalScale(size);
  g->AddComponent<engine::BoxCollider>();
  ApplySurface(g, SurfaceFromTag(MaterialSurfaceTag(m)));
  // Flat wide slabs are the ground itself: they take occlusion but cast none (the
  // ground's own darkening is the baker's ground plane).
  const bool slab = size.y <= 0.5f && std::max(size.x, size.z) > 8.f;
  Bakes(g, m, parent, !slab);
  return g;
}

void Barrel(Vec3 pos, const MaterialPtr& m, engine::Transform* parent) {
  engine::GameObject* g = engine::CreatePrimitive(engine::PrimitiveType::Cylinder, m, "barrel", parent);
  // The cylinder primitive is 2 m tall and 1 m wide: scale to a 1.2 m oil drum.
  g->transform()->SetPosition(pos + Vec3(0, 0.6f, 0));
  g->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
  g->AddComponent<engine::CapsuleCollider>(0.5f, 2.f);
  ApplySurface(g, Surface::Metal);
}

void CrateStack(Vec3 base, int count, float yaw, Palette& p, engine::Transform* parent) {
  const float s = 1.2f;
  for (int i = 0; i < count; ++i) {
    Vec3 at = base;
    if (i == 1) at += Vec3(s * 1.02f, 0, 0);
    if (i == 2) at += Vec3(s * 0.5f, s, 0.1f);
    if (i == 3) at += Vec3(-s * 1.02f, 0, 0.2f);
    Block("crate", at, {s, s, s}, (i % 2) ? p.crateDark : p.crate, parent, yaw + static_cast<float>(i) * 7.f);
  }
}

void House(const char* name, Vec3 pos, Vec3 size, float yaw, const MaterialPtr& walls, Palette& p,
           engine::Transform* parent, Windows windows, const MaterialPtr* roof) {
  engine::GameObject* root = engine::CreateGameObject(name, parent);
  root->transform()->SetPosition(pos);
  root->transform()->SetEulerAngles({0, yaw, 0});
  engine::Transform* r = root->transform();
  LocalBox("walls", r, {0, 0, 0}, size, walls);
  LocalBox("roof", r, {0, size.y, 0}, {size.x + 0.6f, 0.35f, size.z + 0.6f}, roof ? *roof : p.roof);
  // Door and windows are thin panels just proud of the face.
  const float face = -size.z * 0.5f - 0.03f;
  LocalBox("door", r, {0, 0, face}, {1.3f, 2.2f, 0.06f}, p.door);
  LocalBox("window-l", r, {-size.x * 0.3f, 1.4f, face}, {1.1f, 0.9f, 0.06f}, p.window);
  LocalBox("window-r", r, {size.x * 0.3f, 1.4f, face}, {1.1f, 0.9f, 0.06f}, p.window);
  if (windows == Windows::FrontAndBack) {
    LocalBox("window-back-l", r, {-size.x * 0.25f, 1.4f, -face}, {1.0f, 0.9f, 0.06f}, p.window);
    LocalBox("window-back-r", r, {size.x * 0.25f, 1.4f, -face}, {1.0f, 0.9f, 0.06f}, p.window);
  }
}

namespace {

// The ladder up the south side of a watchtower, just outside the platform's edge so
// a climber clears it, its top level with the platform's floor (where a climber gets
// off through the gap in the rail). One box is what climbers and bullets meet; the
// stiles, which go on up as hand-holds, and the rungs are only drawn.
void WatchtowerLadder(engine::Transform* tower, float top, Palette& p) {
  using VarnelFPSRuntime::SystemModules::ControllerModules::InteractiveLadder;
  const float width = 0.7f, depth = 0.1f;
  engine::GameObject* ladder = engine::CreateGameObject("ladder", tower);
  ladder->transform()->SetLocalPosition({0, 0, -2.25f});
  ladder->transform()->SetLocalEulerAngles({0, 180, 0});  // its face looks south
  auto* box = ladder->AddComponent<engine::BoxCollider>(Vec3(width, top, depth));
  box->SetCenter({0, top * 0.5f, 0});
  ladder->AddComponent<InteractiveLadder>();
  ApplySurface(ladder, Surface::Metal);
  engine::Transform* l = ladder->transform();
  auto bar = [&](const char* n, Vec3 at, Vec3 sz) {
    engine::GameObject* g = engine::CreatePrimitive(engine::PrimitiveType::Cube, p.metal, n, l);
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalScale(sz);
  };
  const float stileHeight = top + 1.0f;
  for (float x : {-width * 0.5f + 0.03f, width * 0.5f - 0.03f})
    bar("ladder-stile", {x, stileHeight * 0.5f, 0}, {0.06f, stileHeight, 0.06f});
  for (float y = 0.3f; y < top; y += 0.3f) bar("ladder-rung", {0, y, 0}, {width - 0.06f, 0.04f, 0.05f});
}

}  // namespace

void Watchtower(Vec3 pos, Palette& p, engine::Transform* parent) {
  engine::GameObject* root = engine::CreateGameObject("watchtower", parent);
  root->transform()->SetPosition(pos);
  engine::Transform* r = root->transform();
  const float h = 6.f;
  for (float x : {-1.6f, 1.6f})
    for (float z : {-1.6f, 1.6f}) LocalBox("leg", r, {x, 0, z}, {0.3f, h, 0.3f}, p.timberDark);
  LocalBox("platform", r, {0, h, 0}, {4.2f, 0.3f, 4.2f}, p.timber);
  LocalBox("rail-n", r, {0, h + 0.3f, 2.0f}, {4.2f, 1.0f, 0.15f}, p.timberDark);
  // The south rail leaves a gap over the ladder's top to step through.
  for (float x : {-1.3f, 1.3f}) LocalBox("rail-s", r, {x, h + 0.3f, -2.0f}, {1.6f, 1.0f, 0.15f}, p.timberDark);
  LocalBox("rail-e", r, {2.0f, h + 0.3f, 0}, {0.15f, 1.0f, 4.2f}, p.timberDark);
  LocalBox("rail-w", r, {-2.0f, h + 0.3f, 0}, {0.15f, 1.0f, 4.2f}, p.timberDark);
  for (float x : {-1.9f, 1.9f})
    for (float z : {-1.9f, 1.9f}) LocalBox("post", r, {x, h + 1.3f, z}, {0.15f, 1.6f, 0.15f}, p.timberDark);
  LocalBox("roof", r, {0, h + 2.9f, 0}, {4.8f, 0.25f, 4.8f}, p.roof);
  WatchtowerLadder(r, h + 0.3f, p);
}

void FuelTank(Vec3 pos, float diameter, float height, Palette& p, engine::Transform* parent) {
  engine::GameObject* root = engine::CreateGameObject("fuel-tank", parent);
  root->transform()->SetPosition(pos);
  engine::Transform* r = root->transform();
  // The cylinder primitive is 2 m tall and 1 m wide.
  engine::GameObject* body = engine::CreatePrimitive(engine::PrimitiveType::Cylinder, p.tank, "tank", r);
  body->transform()->SetLocalPosition({0, height * 0.5f + 0.3f, 0});
  body->transform()->SetLocalScale({diameter, height * 0.5f, diameter});
  body->AddComponent<engine::CapsuleCollider>(0.5f, 2.f);
  ApplySurface(body, Surface::Metal);
  // A square collider under the round one would stick out at the corners; the plinth
  // is lower than a step so nobody is stopped by its edge.
  LocalBox("plinth", r, {0, 0, 0}, {diameter + 0.4f, 0.3f, diameter + 0.4f}, p.wallCap);
  engine::GameObject* cap = engine::CreatePrimitive(engine::PrimitiveType::Cylinder, p.metal, "tank-cap", r);
  cap->transform()->SetLocalPosition({0, height + 0.35f, 0});
  cap->transform()->SetLocalScale({diameter * 0.9f, 0.06f, diameter * 0.9f});
  // The ladder cage up the south side, only drawn.
  const float side = -diameter * 0.5f - 0.15f;
  for (float x : {-0.3f, 0.3f}) LocalBox("tank-ladder", r, {x, 0.3f, side}, {0.05f, height, 0.05f}, p.metal, false);
  for (float y = 0.8f; y < height; y += 0.5f)
    LocalBox("tank-rung", r, {0, y, side}, {0.6f, 0.04f, 0.05f}, p.metal, false);
}

void Ramp(Vec3 foot, float run, float rise, float width, float yaw, const MaterialPtr& m, engine::Transform* parent) {
  const float length = std::sqrt(run * run + rise * rise);
  const float pitch = engine::math::Rad2Deg(std::atan2(rise, run));
  const float thick = 0.3f;
  engine::GameObject* root = engine::CreateGameObject("ramp", parent);
  root->transform()->SetPosition(foot);
  root->transform()->SetEulerAngles({0, yaw, 0});
  engine::GameObject* g = engine::CreatePrimitive(engine::PrimitiveType::Cube, m, "ramp-slab", root->transform());
  // The slab's top face runs from the foot to the top edge: its centre sits half a
  // thickness below the middle of that line. A negative pitch raises its far end.
  const float rad = engine::math::Deg2Rad(pitch);
  g->transform()->SetLocalPosition(
      {0, rise * 0.5f - std::cos(rad) * thick * 0.5f, run * 0.5f + std::sin(rad) * thick * 0.5f});
  g->transform()->SetLocalEulerAngles({-pitch, 0, 0});
  g->transform()->SetLocalScale({width, thick, length});
  g->AddComponent<engine::BoxCollider>();
  ApplySurface(g, SurfaceFromTag(MaterialSurfaceTag(m)));
}

void Fence(Vec3 a, Vec3 b, float height, Palette& p, engine::Transform* parent) {
  const Vec3 d = b - a;
  const float length = std::sqrt(d.x * d.x + d.z * d.z);
  if (length < 0.01f) return;
  const float yaw = engine::math::Rad2Deg(std::atan2(d.x, d.z));
  engine::GameObject* root = engine::CreateGameObject("fence", parent);
  root->transform()->SetPosition((a + b) * 0.5f);
  root->transform()->SetEulerAngles({0, yaw, 0});
  engine::Transform* r = root->transform();
  // One box for bodies and bullets; what is drawn is posts, rails and the mesh.
  auto* box = root->AddComponent<engine::BoxCollider>(Vec3(0.15f, height, length));
  box->SetCenter({0, height * 0.5f, 0});
  ApplySurface(root, Surface::Metal);
  LocalBox("fence-mesh", r, {0, 0.1f, 0}, {0.03f, height - 0.2f, length}, p.fence, false);
  const int posts = static_cast<int>(length / 3.f) + 1;
  for (int i = 0; i <= posts; ++i) {
    const float z = -length * 0.5f + length * static_cast<float>(i) / static_cast<float>(posts);
    LocalBox("fence-post", r, {0, 0, z}, {0.12f, height + 0.15f, 0.12f}, p.metal, false);
  }
  for (float y : {0.15f, height * 0.5f, height - 0.05f})
    LocalBox("fence-rail", r, {0, y, 0}, {0.08f, 0.06f, length}, p.metal, false);
}

void Tree(Vec3 pos, float height, Palette& p, engine::Transform* parent) {
  engine::GameObject* root = engine::CreateGameObject("tree", parent);
  root->transform()->SetPosition(pos);
  engine::Transform* r = root->transform();
  const float trunk = height * 0.45f;
  LocalBox("trunk", r, {0, 0, 0}, {0.35f, trunk, 0.35f}, p.timberDark);
  engine::GameObject* crown = engine::CreatePrimitive(engine::PrimitiveType::Sphere, p.leaves, "crown", r);
  const float w = height * 0.55f;
  crown->transform()->SetLocalPosition({0, trunk + w * 0.4f, 0});
  crown->transform()->SetLocalScale({w, w * 0.9f, w});
}

void Sun(engine::Transform* root, float pitch, float yaw, Vec3 colour, float intensity) {
  engine::GameObject* sun = engine::CreateGameObject("Sun", root);
  sun->transform()->SetEulerAngles({pitch, yaw, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->SetType(engine::LightType::Directional);
  light->SetColor({colour.x, colour.y, colour.z});
  light->SetIntensity(intensity);
  light->SetShadows(engine::LightShadows::Soft);
}

}  // namespace outpost::map_parts
