#include "game/scenes/compound_map.h"

#include <algorithm>
#include <cmath>
#include <memory>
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
#include "game/art/palette.h"
#include "game/art/static_boxes.h"
#include "game/guns/surfaces.h"
#include "player/ladder/interactive_ladder.h"

using engine::Color;
using engine::Vec3;

namespace outpost {

namespace {

// The map's materials, by name from the game's art, and the baker its fixed boxes
// are drawn through (one mesh a material, with their ambient occlusion).
struct Palette {
  std::shared_ptr<engine::Material> ground = art::MapMaterial("ground");
  std::shared_ptr<engine::Material> road = art::MapMaterial("road");
  std::shared_ptr<engine::Material> wall = art::MapMaterial("concrete");
  std::shared_ptr<engine::Material> wallCap = art::MapMaterial("concrete-dark");
  std::shared_ptr<engine::Material> house = art::MapMaterial("plaster");
  std::shared_ptr<engine::Material> house2 = art::MapMaterial("plaster-green");
  std::shared_ptr<engine::Material> roof = art::MapMaterial("roof");
  std::shared_ptr<engine::Material> door = art::MapMaterial("door");
  std::shared_ptr<engine::Material> window = art::MapMaterial("window");
  std::shared_ptr<engine::Material> crate = art::MapMaterial("crate");
  std::shared_ptr<engine::Material> crateDark = art::MapMaterial("crate-dark");
  std::shared_ptr<engine::Material> timber = art::MapMaterial("wood");
  std::shared_ptr<engine::Material> timberDark = art::MapMaterial("wood-dark");
  std::shared_ptr<engine::Material> barrelRust = art::MapMaterial("barrel-rust");
  std::shared_ptr<engine::Material> barrelBlue = art::MapMaterial("barrel-blue");
  std::shared_ptr<engine::Material> container = art::MapMaterial("container");
  std::shared_ptr<engine::Material> container2 = art::MapMaterial("container-ochre");
  std::shared_ptr<engine::Material> metal = art::MapMaterial("metal");
  std::shared_ptr<engine::Material> sandbag = art::MapMaterial("sandbag");
  art::StaticBoxBaker boxes;
};

// Footsteps pick their sound by the surface's tag, bullet marks and puffs by the
// collider's material: ApplySurface sets both.
const char* MaterialSurfaceTag(const std::shared_ptr<engine::Material>& m) {
  const std::string& n = m->name();
  if (n.rfind("wood", 0) == 0 || n.rfind("crate", 0) == 0 || n == "roof" || n == "door") return "Wood";
  if (n.rfind("container", 0) == 0 || n.rfind("barrel", 0) == 0 || n == "metal") return "Metal";
  if (n == "sandbag") return "Grass";
  return "Concrete";
}

// A fixed box: its object carries the collider and the surface, its drawing goes
// into the baked meshes. `occluder` false for the flat slabs of the ground.
engine::GameObject* Block(Palette& p, const char* name, Vec3 pos, Vec3 size, const std::shared_ptr<engine::Material>& m,
                          engine::Transform* parent, float yaw = 0, bool occluder = true) {
  engine::GameObject* g = engine::CreateGameObject(name, parent);
  g->transform()->SetPosition(pos + Vec3(0, size.y * 0.5f, 0));
  g->transform()->SetEulerAngles({0, yaw, 0});
  g->transform()->SetLocalScale(size);
  g->AddComponent<engine::BoxCollider>();
  ApplySurface(g, SurfaceFromTag(MaterialSurfaceTag(m)));
  p.boxes.Add(g, m, occluder);
  return g;
}

// A fixed box placed in its parent's frame (a house, a watchtower).
void LocalBlock(Palette& p, const char* name, engine::Transform* parent, Vec3 at, Vec3 size,
                const std::shared_ptr<engine::Material>& m) {
  engine::GameObject* g = engine::CreateGameObject(name, parent);
  g->transform()->SetLocalPosition(at + Vec3(0, size.y * 0.5f, 0));
  g->transform()->SetLocalScale(size);
  g->AddComponent<engine::BoxCollider>();
  ApplySurface(g, SurfaceFromTag(MaterialSurfaceTag(m)));
  p.boxes.Add(g, m);
}

void Barrel(Vec3 pos, const std::shared_ptr<engine::Material>& m, engine::Transform* parent) {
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
    Block(p, "crate", at, {s, s, s}, (i % 2) ? p.crateDark : p.crate, parent, yaw + static_cast<float>(i) * 7.f);
  }
}

void House(const char* name, Vec3 pos, Vec3 size, float yaw, const std::shared_ptr<engine::Material>& walls,
           Palette& p, engine::Transform* parent) {
  engine::GameObject* root = engine::CreateGameObject(name, parent);
  root->transform()->SetPosition(pos);
  root->transform()->SetEulerAngles({0, yaw, 0});
  engine::Transform* r = root->transform();
  auto local = [&](const char* n, Vec3 at, Vec3 sz, const std::shared_ptr<engine::Material>& m) {
    LocalBlock(p, n, r, at, sz, m);
  };
  local("walls", {0, 0, 0}, size, walls);
  local("roof", {0, size.y, 0}, {size.x + 0.6f, 0.35f, size.z + 0.6f}, p.roof);
  // Door and windows are thin panels just proud of the south face.
  const float face = -size.z * 0.5f - 0.03f;
  local("door", {0, 0, face}, {1.3f, 2.2f, 0.06f}, p.door);
  local("window-l", {-size.x * 0.3f, 1.4f, face}, {1.1f, 0.9f, 0.06f}, p.window);
  local("window-r", {size.x * 0.3f, 1.4f, face}, {1.1f, 0.9f, 0.06f}, p.window);
}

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

void Watchtower(Vec3 pos, Palette& p, engine::Transform* parent) {
  engine::GameObject* root = engine::CreateGameObject("watchtower", parent);
  root->transform()->SetPosition(pos);
  engine::Transform* r = root->transform();
  auto part = [&](const char* n, Vec3 at, Vec3 sz, const std::shared_ptr<engine::Material>& m) {
    LocalBlock(p, n, r, at, sz, m);
  };
  const float h = 6.f;
  for (float x : {-1.6f, 1.6f})
    for (float z : {-1.6f, 1.6f}) part("leg", {x, 0, z}, {0.3f, h, 0.3f}, p.timberDark);
  part("platform", {0, h, 0}, {4.2f, 0.3f, 4.2f}, p.timber);
  part("rail-n", {0, h + 0.3f, 2.0f}, {4.2f, 1.0f, 0.15f}, p.timberDark);
  // The south rail leaves a gap over the ladder's top to step through.
  for (float x : {-1.3f, 1.3f}) part("rail-s", {x, h + 0.3f, -2.0f}, {1.6f, 1.0f, 0.15f}, p.timberDark);
  part("rail-e", {2.0f, h + 0.3f, 0}, {0.15f, 1.0f, 4.2f}, p.timberDark);
  part("rail-w", {-2.0f, h + 0.3f, 0}, {0.15f, 1.0f, 4.2f}, p.timberDark);
  for (float x : {-1.9f, 1.9f})
    for (float z : {-1.9f, 1.9f}) part("post", {x, h + 1.3f, z}, {0.15f, 1.6f, 0.15f}, p.timberDark);
  part("roof", {0, h + 2.9f, 0}, {4.8f, 0.25f, 4.8f}, p.roof);
  WatchtowerLadder(r, h + 0.3f, p);
}

}  // namespace

void BuildCompoundMap(engine::Transform* root) {
  Palette p;
  art::ApplyOutdoorLook();
  engine::GameObject* mapGo = engine::CreateGameObject("Map", root);
  engine::Transform* m = mapGo->transform();

  // Ground: a wide plain around the compound so the horizon is not an edge.
  Block(p, "ground", {0, -0.5f, 0}, {240, 0.5f, 240}, p.ground, m, 0, false);
  Block(p, "road", {0, -0.24f, -45}, {8, 0.25f, 30}, p.road, m, 0, false);
  // The yard's gravel runs up to the walls' feet.
  Block(p, "yard", {0, -0.24f, 0}, {59.4f, 0.25f, 59.4f}, p.road, m, 0, false);

  // Perimeter walls with a gate gap in the south wall.
  const float half = 30, wh = 3.5f, wt = 0.6f;
  Block(p, "wall-n", {0, 0, half}, {2 * half + wt, wh, wt}, p.wall, m);
  Block(p, "wall-e", {half, 0, 0}, {wt, wh, 2 * half}, p.wall, m);
  Block(p, "wall-w", {-half, 0, 0}, {wt, wh, 2 * half}, p.wall, m);
  Block(p, "wall-s-w", {-(half + 4) * 0.5f, 0, -half}, {half - 4 + wt, wh, wt}, p.wall, m);
  Block(p, "wall-s-e", {(half + 4) * 0.5f, 0, -half}, {half - 4 + wt, wh, wt}, p.wall, m);
  Block(p, "gate-post-w", {-4.4f, 0, -half}, {0.9f, 4.3f, 0.9f}, p.wallCap, m);
  Block(p, "gate-post-e", {4.4f, 0, -half}, {0.9f, 4.3f, 0.9f}, p.wallCap, m);
  for (float x = -half + 6; x < half; x += 12) {
    if (x > -6 && x < 6) continue;
    Block(p, "wall-pillar", {x, 0, half}, {0.9f, 3.9f, 0.9f}, p.wallCap, m);
    Block(p, "wall-pillar", {x, 0, -half}, {0.9f, 3.9f, 0.9f}, p.wallCap, m);
    Block(p, "wall-pillar", {half, 0, x}, {0.9f, 3.9f, 0.9f}, p.wallCap, m);
    Block(p, "wall-pillar", {-half, 0, x}, {0.9f, 3.9f, 0.9f}, p.wallCap, m);
  }

  // Buildings.
  House("barracks", {-17, 0, 16}, {11, 4.2f, 7}, 0, p.house, p, m);
  House("office", {15, 0, 17}, {8, 5.5f, 8}, -8, p.house2, p, m);
  House("depot", {-16, 0, -13}, {9, 4.0f, 10}, 90, p.house, p, m);
  House("guardhouse", {10, 0, -22}, {5, 3.2f, 4}, 0, p.house2, p, m);

  Watchtower({24, 0, 24}, p, m);
  Watchtower({-25, 0, 24}, p, m);

  // Cover: containers, crates, barrels and sandbags.
  Block(p, "container", {8, 0, -15}, {6.1f, 2.6f, 2.4f}, p.container, m, 12);
  Block(p, "container", {-4, 0, 24}, {6.1f, 2.6f, 2.4f}, p.container2, m, -4);
  Block(p, "container", {22, 0, -2}, {2.4f, 2.6f, 6.1f}, p.container, m);
  CrateStack({0, 0, 6}, 3, 0, p, m);
  CrateStack({-6, 0, -4}, 4, 20, p, m);
  CrateStack({9, 0, 3}, 3, -15, p, m);
  CrateStack({-3, 0, 17}, 2, 35, p, m);
  CrateStack({-23, 0, 2}, 3, 5, p, m);
  CrateStack({16, 0, 8}, 2, 40, p, m);
  for (Vec3 b : {Vec3{5, 0, -7}, Vec3{5.8f, 0, -7.6f}, Vec3{5.2f, 0, -8.4f}})
    Barrel(b, p.barrelRust, m);
  for (Vec3 b : {Vec3{-10, 0, 6}, Vec3{-10.8f, 0, 6.5f}})
    Barrel(b, p.barrelBlue, m);
  for (Vec3 b : {Vec3{13, 0, 11}, Vec3{-20, 0, 22}, Vec3{20, 0, -16}})
    Barrel(b, p.barrelRust, m);
  Block(p, "sandbags", {-6.5f, 0, -25}, {4.5f, 0.9f, 0.9f}, p.sandbag, m);
  Block(p, "sandbags", {6.5f, 0, -25}, {4.5f, 0.9f, 0.9f}, p.sandbag, m);
  Block(p, "sandbags", {0, 0, 12}, {5, 0.9f, 0.9f}, p.sandbag, m, 90);

  // Every fixed box is in place: draw them as one mesh a material, the corners and
  // the ground at the foot of each wall darkened.
  p.boxes.Bake(m);

  // The sun: low and warm enough for long, readable shadows; the sky's sun disc is
  // drawn where this light comes from.
  engine::GameObject* sun = engine::CreateGameObject("Sun", root);
  sun->transform()->SetEulerAngles({48, -35, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->SetType(engine::LightType::Directional);
  light->SetColor(art::CurrentPalette().sun);
  light->SetIntensity(1.15f);
  light->SetShadows(engine::LightShadows::Soft);
}

const std::vector<MapPoint>& CompoundStartPoints() {
  static const std::vector<MapPoint> pts = {
      {{0, 0.1f, -26}, 0},   {{-24, 0.1f, -17}, 30}, {{25, 0.1f, -25}, -30}, {{-25, 0.1f, 8}, 90},
      {{25, 0.1f, 5}, -90},  {{0, 0.1f, -2}, 0},     {{-6, 0.1f, 27}, 180},  {{10, 0.1f, -6}, -20},
      {{-11, 0.1f, 0}, 45},  {{20, 0.1f, 10}, -120}, {{0, 0.1f, -12}, 0},
  };
  return pts;
}

const std::vector<int>& CompoundKillTargets() {
  static const std::vector<int> k = {3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12};
  return k;
}

const std::vector<Vec3>& CompoundSpawnPoints() {
  static const std::vector<Vec3> s = {
      {-12, 0.1f, 22}, {-22, 0.1f, 12}, {4, 0.1f, 24},   {20, 0.1f, 24},  {26, 0.1f, 12}, {14, 0.1f, 6},
      {-2, 0.1f, 10},  {-14, 0.1f, 4},  {-25, 0.1f, -6}, {-8, 0.1f, -18}, {6, 0.1f, -17}, {18, 0.1f, -8},
      {26, 0.1f, -18}, {-3, 0.1f, 1},   {9, 0.1f, 13},   {-18, 0.1f, -24},
  };
  return s;
}

std::vector<Vec3> CompoundPatrolRoute(size_t mission) {
  const auto& starts = CompoundStartPoints();
  if (starts.empty()) return {};
  const Vec3 start = starts[std::min(mission, starts.size() - 1)].position;
  // The spawn spots nearest the start but not on top of it (enemies are placed no
  // nearer than 12 m): the patrol passes within sight of the player without walking
  // into the player's face.
  std::vector<Vec3> near;
  for (const Vec3& p : CompoundSpawnPoints())
    if (engine::math::Distance(p, start) >= 12.5f) near.push_back(p);
  std::sort(near.begin(), near.end(), [&](const Vec3& a, const Vec3& b) {
    return engine::math::Distance(a, start) < engine::math::Distance(b, start);
  });
  if (near.size() > 4) near.resize(4);
  std::sort(near.begin(), near.end(), [&](const Vec3& a, const Vec3& b) {
    return std::atan2(a.x - start.x, a.z - start.z) < std::atan2(b.x - start.x, b.z - start.z);
  });
  return near;
}

std::vector<SpawnArea> CompoundSpawnAreas(size_t mission) {
  const auto& starts = CompoundStartPoints();
  if (starts.empty()) return {};
  const Vec3 start = starts[std::min(mission, starts.size() - 1)].position;
  std::vector<Vec3> far;
  for (const Vec3& p : CompoundSpawnPoints())
    if (engine::math::Distance(p, start) >= kCompoundSpawnDistance + 2.f) far.push_back(p);
  std::sort(far.begin(), far.end(), [&](const Vec3& a, const Vec3& b) {
    return engine::math::Distance(a, start) < engine::math::Distance(b, start);
  });
  if (far.size() < 2) return {};
  // The nearest spot, then the one of the next few that lies farthest from it: the two
  // groups come at the player from different sides without a long walk.
  const Vec3 first = far[0];
  Vec3 second = far[1];
  for (size_t i = 2; i < std::min<size_t>(far.size(), 5); ++i)
    if (engine::math::Distance(far[i], first) > engine::math::Distance(second, first)) second = far[i];
  // The spots are open ground a few metres across; flat boxes, so a sample never
  // lands on a roof or a crate.
  const Vec3 size{3.f, 0.f, 3.f};
  return {SpawnArea{size, first}, SpawnArea{size, second}};
}

}  // namespace outpost
