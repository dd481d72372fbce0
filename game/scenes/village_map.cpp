/*
 * Builds the village from boxes, houses and props under one "Map" object, and describes it to the
 * game as a LevelMap. VillageMap fills that description on its first call and returns the same one
 * afterwards; it only stores BuildVillageMap as the build function, so asking for the description
 * creates no geometry. The plan repeats positions and sizes of the geometry as separate numbers,
 * so a house or wall moved in the builder has to be moved there as well.
 */
#include "game/scenes/village_map.h"

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "game/guns/surfaces.h"
#include "game/scenes/map_parts.h"
#include "game/scenes/scenes.h"

using engine::Vec3;

namespace outpost {

using namespace map_parts;

namespace {

// The farm's yard: a wall 2 m high round x 9..25, z 9..25, open to the lane on the
// west and to the square's side on the south.
constexpr float kYardW = 9, kYardE = 25, kYardS = 9, kYardN = 25, kYardWall = 2.0f, kYardThick = 0.5f;

void Well(Vec3 pos, Palette& p, engine::Transform* m) {
  // The ring is placed by its centre, so 0.45 below and above it puts its top at 0.9, where the
  // posts start. They are 1.4 high and end at 2.3, the roof's underside; changing one height means
  // changing the others.
  engine::GameObject* ring = engine::CreatePrimitive(engine::PrimitiveType::Cylinder, p.stone, "well", m);
  ring->transform()->SetPosition(pos + Vec3(0, 0.45f, 0));
  ring->transform()->SetLocalScale({2.f, 0.45f, 2.f});
  ring->AddComponent<engine::CapsuleCollider>(0.5f, 2.f);
  ApplySurface(ring, Surface::Concrete);
  for (float x : {-0.8f, 0.8f}) Block("well-post", pos + Vec3(x, 0.9f, 0), {0.12f, 1.4f, 0.12f}, p.crateDark, m);
  Block("well-roof", pos + Vec3(0, 2.3f, 0), {2.2f, 0.15f, 1.4f}, p.roofTile, m);
}

void MarketStall(Vec3 pos, float yaw, const MaterialPtr& awning, Palette& p, engine::Transform* m) {
  // Counter and awning share one centre and one yaw, so they stay aligned when the stall is
  // turned. The awning reaches past the counter by (3.4 - 3.0) / 2 = 0.2 at each end and by 0.4 at
  // front and back.
  Block("stall-counter", pos, {3.0f, 1.0f, 1.0f}, p.crate, m, yaw);
  Block("stall-awning", pos + Vec3(0, 2.2f, 0), {3.4f, 0.08f, 1.8f}, awning, m, yaw);
}

}  // namespace

void BuildVillageMap(engine::Transform* root) {
  Palette p;
  engine::GameObject* mapGo = engine::CreateGameObject("Map", root);
  engine::Transform* m = mapGo->transform();

  // Fields round the village so the horizon is not an edge; dirt lanes, a paved square.
  Block("ground", {0, -0.5f, 0}, {240, 0.5f, 240}, p.grass, m);
  // The tops rise a centimetre at a time so that overlapping surfaces do not flicker: the ground
  // ends at -0.5 + 0.5 = 0, this layer at -0.24 + 0.25 = 0.01, the lanes at 0.02 and the square at
  // 0.03.
  Block("village-ground", {0, -0.24f, 0}, {60, 0.25f, 60}, p.ground, m);
  Block("lane-ns", {0, -0.23f, 0}, {6, 0.25f, 60}, p.dirt, m);
  Block("lane-ew", {0, -0.23f, 0}, {60, 0.25f, 6}, p.dirt, m);
  // Half of 39 on either side of -10.5 gives x -30 to 9: from the west wall to the yard's kYardW.
  // Its z range, 13.5 to 17.5, takes in the whole gateway.
  Block("lane-farm", {-10.5f, -0.23f, 15.5f}, {39, 0.25f, 4}, p.dirt, m);
  Block("square", {0, -0.22f, 0}, {18, 0.25f, 18}, p.road, m)->SetName("square");

  // The ring of field-stone walls round the village.
  const float half = 30, wh = 2.8f, wt = 0.8f;
  // The north and south walls are longer by one thickness, -30.4 to 30.4, which fills the corners
  // where the 60 m east and west walls meet them.
  Block("wall-n", {0, 0, half}, {2 * half + wt, wh, wt}, p.stone, m);
  Block("wall-s", {0, 0, -half}, {2 * half + wt, wh, wt}, p.stone, m);
  Block("wall-e", {half, 0, 0}, {wt, wh, 2 * half}, p.stone, m);
  Block("wall-w", {-half, 0, 0}, {wt, wh, 2 * half}, p.stone, m);

  // Low houses, doors to the lanes.
  House("cottage-sw", {-13, 0, -20}, {7, 3.2f, 5.5f}, 0, p.house, p, m, Windows::FrontAndBack, &p.roofTile);
  House("cottage-w", {-21, 0, -9}, {6, 3.0f, 6}, 90, p.house3, p, m, Windows::FrontAndBack);
  House("bakery", {-13, 0, 8}, {8, 3.4f, 5}, 180, p.house2, p, m, Windows::FrontAndBack, &p.roofTile);
  House("cottage-nw", {-22, 0, 23}, {7, 3.0f, 5}, 180, p.house, p, m, Windows::FrontAndBack);
  House("chapel", {-8, 0, 24}, {5, 4.2f, 7}, 90, p.house3, p, m, Windows::FrontAndBack, &p.roofTile);
  House("cottage-se", {13, 0, -12}, {8, 3.2f, 6}, 0, p.house3, p, m, Windows::FrontAndBack, &p.roofTile);
  House("barn-s", {22, 0, -22}, {6, 3.6f, 5}, 0, p.house2, p, m, Windows::FrontAndBack);
  House("cottage-e", {22, 0, -5}, {6, 3.0f, 5}, -90, p.house, p, m, Windows::FrontAndBack, &p.roofTile);

  // The farm: a house in a walled yard, wagon and hay inside.
  Block("yard-wall-n", {(kYardW + kYardE) * 0.5f, 0, kYardN}, {kYardE - kYardW + kYardThick, kYardWall, kYardThick},
        p.stone, m);
  Block("yard-wall-e", {kYardE, 0, (kYardS + kYardN) * 0.5f}, {kYardThick, kYardWall, kYardN - kYardS}, p.stone, m);
  // The west side is open in its middle (the gateway off the lane), the south near
  // its west end.
  Block("yard-wall-w-s", {kYardW, 0, kYardS + 2.5f}, {kYardThick, kYardWall, 5.f}, p.stone, m);
  // The southern piece covers z 9 to 14 and this one 17 to 25, leaving a gateway 3 m wide.
  Block("yard-wall-w-n", {kYardW, 0, kYardN - 4.f}, {kYardThick, kYardWall, 8.f}, p.stone, m);
  // Begins 4.5 m in from the west corner: centre 19.25 and length 11.5 give x 13.5 to 25, so the
  // southern way in is x 9 to 13.5.
  Block("yard-wall-s", {(kYardW + 4.5f + kYardE) * 0.5f, 0, kYardS}, {kYardE - kYardW - 4.5f, kYardWall, kYardThick},
        p.stone, m);
  House("farmhouse", {19.5f, 0, 20.5f}, {8, 3.6f, 5.5f}, 0, p.house, p, m, Windows::FrontAndBack, &p.roofTile);
  Block("wagon", {19, 0, 12.5f}, {3.0f, 1.2f, 1.6f}, p.crateDark, m, 15);
  CrateStack({12.5f, 0, 20}, 3, 10, p, m);
  Block("hay", {23, 0, 14}, {1.6f, 1.1f, 2.4f}, p.sandbag, m);

  // The square: a well in the middle, market stalls, barrels and carts for cover.
  Well({0, 0, 0}, p, m);
  MarketStall({-6, 0, 6}, 0, p.barrelRust, p, m);
  MarketStall({6, 0, -6}, 0, p.barrelBlue, p, m);
  Block("cart", {6, 0, 5}, {2.4f, 1.0f, 1.4f}, p.crateDark, m, -25);
  CrateStack({-6, 0, -6}, 2, 15, p, m);
  for (Vec3 b : {Vec3{4.5f, 0, 8}, Vec3{5.2f, 0, 8.6f}, Vec3{-8, 0, -3.5f}}) Barrel(b, p.barrelRust, m);

  // Lane-side cover.
  CrateStack({-4.5f, 0, -16}, 3, -10, p, m);
  CrateStack({4.5f, 0, 18}, 2, 30, p, m);
  Block("woodpile", {-19, 0, -16}, {3.0f, 1.0f, 1.2f}, p.crate, m, 0);
  Block("woodpile", {17, 0, 4}, {2.6f, 1.0f, 1.2f}, p.crate, m, 90);
  Block("low-wall", {-20, 0, 3.5f}, {6, 1.0f, 0.5f}, p.stone, m);
  Block("low-wall", {12, 0, -25}, {5, 1.0f, 0.5f}, p.stone, m, 90);
  for (Vec3 b : {Vec3{-24, 0, 14}, Vec3{26, 0, 4}, Vec3{8, 0, -25}}) Barrel(b, p.barrelBlue, m);

  for (Vec3 t : {Vec3{-26, 0, -2}, Vec3{6.5f, 0, 10.f}, Vec3{-8.5f, 0, -8.5f}, Vec3{26, 0, -14}, Vec3{-27, 0, 27}})
    Tree(t, 6.f, p, m);

  // The sun: higher and whiter than the compound's, a midday over fields.
  Sun(root, 56, 25, {1.0f, 0.97f, 0.90f}, 1.2f);
}

const LevelMap& VillageMap() {
  static const LevelMap map = [] {
    LevelMap m;
    m.scene = kVillageScene;
    m.title = "THE VILLAGE";
    m.tagline = "Lanes, a square and a walled farm";
    m.build = BuildVillageMap;
    // The yaw at the outer walls points inward: 0 at the south, 180 at the north, 90 at the west,
    // -90 at the east. A y of 0.1 starts above the highest paving, which is at 0.03. There are
    // eleven starts and eleven kill targets.
    m.starts = {
        {{0, 0.1f, -26}, 0},    {{-26, 0.1f, -26}, 45}, {{26, 0.1f, -27}, -45}, {{-26, 0.1f, 6}, 90},
        {{27, 0.1f, 1}, -90},   {{0, 0.1f, -8}, 0},     {{-2, 0.1f, 27}, 180},  {{14, 0.1f, 2}, -90},
        {{-15, 0.1f, -2}, 90},  {{2, 0.1f, 13}, 180},   {{0, 0.1f, -13}, 0},
    };
    m.killTargets = {3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12};
    m.spawnPoints = {
        {-12, 0.1f, -26}, {-25, 0.1f, -16}, {-4, 0.1f, -11}, {7, 0.1f, -20},  {26, 0.1f, -11}, {16, 0.1f, -3},
        {13, 0.1f, 14},   {23, 0.1f, 27.5f}, {-8, 0.1f, 3},  {-25, 0.1f, 9},  {-14, 0.1f, 16}, {3, 0.1f, 25},
        {20, 0.1f, 2.5f}, {-17, 0.1f, -2.5f}, {16, 0.1f, -27}, {-26, 0.1f, 18},
    };
    m.aidKits = {{-9, 0.1f, -1.5f}, {15, 0.1f, 16}};
    m.ammo = {{{2, 0.1f, -24}, WeaponKey::Rifle_Key, 60},
              {{-2, 0.1f, -24}, WeaponKey::Shotgun_Key, 16},
              {{2, 0.1f, -4}, WeaponKey::SubMac_key, 64},
              {{-2, 0.1f, 4}, WeaponKey::Macgun_Key, 100}};
    m.looseCrates = {{-2.f, 0.4f, -20.f}};
    const engine::Color stone{0.66f, 0.60f, 0.52f, 1}, tile{0.62f, 0.32f, 0.22f, 1}, dirt{0.58f, 0.47f, 0.34f, 1},
        paving{0.60f, 0.56f, 0.48f, 1}, leaves{0.30f, 0.42f, 0.22f, 1};
    m.planGround = {0.46f, 0.54f, 0.33f, 1};
    // An entry is centre x, centre z, width, depth, yaw and colour. A rectangle looks the same
    // after half a turn, so the bakery, built at 180, is listed at 0, and cottage-e, built at -90,
    // at 90.
    m.plan = {{0, 0, 6, 60, 0, dirt},          {0, 0, 60, 6, 0, dirt},        {0, 0, 18, 18, 0, paving},
              {0, 30, 60, 1, 0, stone},        {0, -30, 60, 1, 0, stone},     {30, 0, 1, 60, 0, stone},
              {-30, 0, 1, 60, 0, stone},       {17, 25, 16, 0.6f, 0, stone},  {25, 17, 0.6f, 16, 0, stone},
              {-13, -20, 7, 5.5f, 0, tile},    {-21, -9, 6, 6, 90, tile},     {-13, 8, 8, 5, 0, tile},
              {-22, 23, 7, 5, 0, tile},        {-8, 24, 5, 7, 90, tile},      {13, -12, 8, 6, 0, tile},
              {22, -22, 6, 5, 0, tile},        {22, -5, 6, 5, 90, tile},      {19.5f, 20.5f, 8, 5.5f, 0, tile},
              {0, 0, 2, 2, 45, leaves}};
    return m;
  }();
  return map;
}

}  // namespace outpost
