/*
 * Builds a walled 60 m yard out of simple blocks and describes it to the game as a level.
 * BuildCompoundMap places the fixed scenery and the sun; CompoundMap fills one shared LevelMap
 * with that builder, an extra step for the gate and further barrels, and tables of starts, spawn
 * points, pickups and plan shapes. The tables are typed by hand in the scenery's coordinates, x to
 * the east and z to the north, so moving a building means updating them too.
 */
#include "game/scenes/compound_map.h"

#include "engine/scene/world.h"
#include "game/scenes/compound_barrels.h"
#include "game/scenes/compound_gate.h"
#include "game/scenes/map_parts.h"
#include "game/scenes/scenes.h"

using engine::Vec3;

namespace outpost {

using namespace map_parts;

void BuildCompoundMap(engine::Transform* root) {
  Palette p;
  // The blocks, houses and other scenery go under this node, but the sun is given root itself, so
  // it is not a child of Map.
  engine::GameObject* mapGo = engine::CreateGameObject("Map", root);
  engine::Transform* m = mapGo->transform();

  // Ground: a wide plain around the compound so the horizon is not an edge.
  Block("ground", {0, -0.5f, 0}, {240, 0.5f, 240}, p.ground, m);
  // Heights are given at the underside: -0.24 + 0.25 puts the road's top at 0.01, just above the
  // ground's top at 0, so the two surfaces do not flicker through each other.
  Block("road", {0, -0.24f, -45}, {8, 0.25f, 30}, p.road, m);
  // The yard's gravel runs up to the walls' feet.
  Block("yard", {0, -0.24f, 0}, {59.4f, 0.25f, 59.4f}, p.road, m);

  // Perimeter walls with a gate gap in the south wall.
  const float half = 30, wh = 3.5f, wt = 0.6f;
  Block("wall-n", {0, 0, half}, {2 * half + wt, wh, wt}, p.wall, m);
  Block("wall-e", {half, 0, 0}, {wt, wh, 2 * half}, p.wall, m);
  Block("wall-w", {-half, 0, 0}, {wt, wh, 2 * half}, p.wall, m);
  // Centre -17 and length 26.6 run this piece from -30.3 to -3.7; its mirror image starts at 3.7,
  // leaving a 7.4 m gateway.
  Block("wall-s-w", {-(half + 4) * 0.5f, 0, -half}, {half - 4 + wt, wh, wt}, p.wall, m);
  Block("wall-s-e", {(half + 4) * 0.5f, 0, -half}, {half - 4 + wt, wh, wt}, p.wall, m);
  Block("gate-post-w", {-4.4f, 0, -half}, {0.9f, 4.3f, 0.9f}, p.wallCap, m);
  Block("gate-post-e", {4.4f, 0, -half}, {0.9f, 4.3f, 0.9f}, p.wallCap, m);
  for (float x = -half + 6; x < half; x += 12) {
    // x takes -24, -12, 0, 12 and 24; the 0 is dropped because its south pillar would stand in the
    // gateway, and the other three walls lose their middle pillar with it.
    if (x > -6 && x < 6) continue;
    Block("wall-pillar", {x, 0, half}, {0.9f, 3.9f, 0.9f}, p.wallCap, m);
    Block("wall-pillar", {x, 0, -half}, {0.9f, 3.9f, 0.9f}, p.wallCap, m);
    Block("wall-pillar", {half, 0, x}, {0.9f, 3.9f, 0.9f}, p.wallCap, m);
    Block("wall-pillar", {-half, 0, x}, {0.9f, 3.9f, 0.9f}, p.wallCap, m);
  }

  // Buildings.
  House("barracks", {-17, 0, 16}, {11, 4.2f, 7}, 0, p.house, p, m);
  House("office", {15, 0, 17}, {8, 5.5f, 8}, -8, p.house2, p, m);
  House("depot", {-16, 0, -13}, {9, 4.0f, 10}, 90, p.house, p, m);
  House("guardhouse", {10, 0, -22}, {5, 3.2f, 4}, 0, p.house2, p, m);

  Watchtower({24, 0, 24}, p, m);
  Watchtower({-25, 0, 24}, p, m);

  // Cover: containers, crates, barrels and sandbags.
  Block("container", {8, 0, -15}, {6.1f, 2.6f, 2.4f}, p.container, m, 12);
  Block("container", {-4, 0, 24}, {6.1f, 2.6f, 2.4f}, p.container2, m, -4);
  Block("container", {22, 0, -2}, {2.4f, 2.6f, 6.1f}, p.container, m);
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
  Block("sandbags", {-6.5f, 0, -25}, {4.5f, 0.9f, 0.9f}, p.sandbag, m);
  Block("sandbags", {6.5f, 0, -25}, {4.5f, 0.9f, 0.9f}, p.sandbag, m);
  Block("sandbags", {0, 0, 12}, {5, 0.9f, 0.9f}, p.sandbag, m, 90);

  // The sun: low and warm enough for long, readable shadows; the sky's sun disc is
  // drawn where this light comes from.
  Sun(root, 48, -35, {1.0f, 0.95f, 0.86f}, 1.15f);
}

const LevelMap& CompoundMap() {
  // Filled once, on the first call; later calls return the same object, so a reference to it stays
  // valid until the program exits.
  static const LevelMap map = [] {
    LevelMap m;
    m.scene = kCompoundScene;
    m.title = "THE COMPOUND";
    m.tagline = "A walled outpost: barracks, a depot and two watchtowers";
    m.build = BuildCompoundMap;
    // Kept apart from build, so BuildCompoundMap alone gives the scenery without the gate and
    // these barrels.
    m.extras = [] {
      PlaceCompoundGate();
      PlaceCompoundBarrels();
    };
    m.starts = {
        {{0, 0.1f, -26}, 0},   {{-24, 0.1f, -17}, 30}, {{25, 0.1f, -25}, -30}, {{-25, 0.1f, 8}, 90},
        {{25, 0.1f, 5}, -90},  {{0, 0.1f, -2}, 0},     {{-6, 0.1f, 27}, 180},  {{10, 0.1f, -6}, -20},
        {{-11, 0.1f, 0}, 45},  {{20, 0.1f, 10}, -120}, {{0, 0.1f, -12}, 0},
    };
    m.killTargets = {3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12};
    // Each the middle of a 3 m box soldiers are placed anywhere in: clear of the
    // barracks, crates, sandbags and containers by that much.
    m.spawnPoints = {
        {-12, 0.1f, 22}, {-23.5f, 0.1f, 10.5f}, {4, 0.1f, 24},   {20, 0.1f, 24},  {26, 0.1f, 12}, {13.5f, 0.1f, 5},
        {-3, 0.1f, 9},   {-14, 0.1f, 4},        {-25, 0.1f, -6}, {-8, 0.1f, -18}, {4, 0.1f, -19}, {18, 0.1f, -8},
        {26, 0.1f, -18}, {-3, 0.1f, 1},         {9, 0.1f, 13},   {-18, 0.1f, -24},
    };
    m.aidKits = {{-3, 0.1f, 1}, {14, 0.1f, 6}};
    m.ammo = {{{3, 0.1f, -23}, WeaponKey::Rifle_Key, 60},
              {{-3, 0.1f, -23}, WeaponKey::Shotgun_Key, 16},
              {{2, 0.1f, -4}, WeaponKey::SubMac_key, 64},
              {{-2, 0.1f, -4}, WeaponKey::Macgun_Key, 100}};
    m.looseCrates = {{-6.f, 0.4f, -27.5f}};
    const engine::Color wall{0.62f, 0.61f, 0.58f, 1}, roof{0.42f, 0.30f, 0.24f, 1}, green{0.28f, 0.42f, 0.32f, 1},
        wood{0.55f, 0.39f, 0.22f, 1};
    m.planGround = {0.60f, 0.56f, 0.48f, 1};
    // Each row is centre x, centre z, width, depth, turn in degrees and colour. Walls are drawn 1
    // m thick instead of their real 0.6, and crates, barrels and sandbags are left out.
    m.plan = {{0, 30, 60, 1, 0, wall},       {30, 0, 1, 60, 0, wall},       {-30, 0, 1, 60, 0, wall},
              {-17, -30, 26, 1, 0, wall},    {17, -30, 26, 1, 0, wall},     {-17, 16, 11, 7, 0, roof},
              {15, 17, 8, 8, -8, roof},      {-16, -13, 9, 10, 90, roof},   {10, -22, 5, 4, 0, roof},
              {24, 24, 4, 4, 0, wood},       {-25, 24, 4, 4, 0, wood},      {8, -15, 6, 2.4f, 12, green},
              {-4, 24, 6, 2.4f, -4, green},  {22, -2, 2.4f, 6, 0, green}};
    return m;
  }();
  return map;
}

}  // namespace outpost
