#include "game/scenes/depot_map.h"

#include "engine/scene/world.h"
#include "game/scenes/map_parts.h"
#include "game/scenes/scenes.h"

using engine::Vec3;

namespace outpost {

using namespace map_parts;

namespace {

constexpr float kContainerLength = 6.1f, kContainerHeight = 2.6f, kContainerWidth = 2.4f;

// A row of containers along x centred on `z`, one at each of `xs`; `stacked` says which
// carry a second one on top (out of reach: nobody stands up there).
void ContainerRow(float z, std::initializer_list<float> xs, std::initializer_list<bool> stacked, Palette& p,
                  engine::Transform* m) {
  const MaterialPtr* colours[] = {&p.container, &p.container2, &p.container3};
  size_t i = 0;
  auto up = stacked.begin();
  for (float x : xs) {
    // The row's place picks its first colour; rows south of the yard's middle give a
    // negative pick, so the remainder is brought back into 0..2.
    const long pick = static_cast<long>(i) + static_cast<long>(z * 7.f + 100.f);
    const MaterialPtr& c = *colours[((pick % 3) + 3) % 3];
    Block("container", {x, 0, z}, {kContainerLength, kContainerHeight, kContainerWidth}, c, m);
    if (up != stacked.end() && *up)
      Block("container", {x + 0.2f, kContainerHeight, z}, {kContainerLength, kContainerHeight, kContainerWidth},
            *colours[(i + 1) % 3], m, 2);
    if (up != stacked.end()) ++up;
    ++i;
  }
}

// The warehouse: x 8..26, z 8..24, 6 m high, walls on the north, east and west, the
// south side open under its roof beam.
void Shed(Palette& p, engine::Transform* m) {
  const float w = 8, e = 26, s = 8, n = 24, h = 6.f, t = 0.4f;
  Block("shed-wall-n", {(w + e) * 0.5f, 0, n}, {e - w + t, h, t}, p.wall, m);
  Block("shed-wall-e", {e, 0, (s + n) * 0.5f}, {t, h, n - s}, p.wall, m);
  Block("shed-wall-w", {w, 0, (s + n) * 0.5f}, {t, h, n - s}, p.wall, m);
  for (float x = w; x <= e + 0.01f; x += 6.f) Block("shed-post", {x, 0, s}, {0.4f, h, 0.4f}, p.metal, m);
  Block("shed-beam", {(w + e) * 0.5f, h - 0.6f, s}, {e - w + t, 0.6f, 0.4f}, p.metal, m);
  Block("shed-roof", {(w + e) * 0.5f, h, (s + n) * 0.5f}, {e - w + 1.2f, 0.3f, n - s + 1.2f}, p.metal, m);
  Block("shed-floor", {(w + e) * 0.5f, -0.24f, (s + n) * 0.5f}, {e - w, 0.26f, n - s}, p.wall, m);
  // Inside: pallets of crates, a forklift and racks along the back wall.
  CrateStack({12, 0, 15}, 4, 0, p, m);
  CrateStack({20, 0, 13}, 3, 20, p, m);
  Block("forklift", {16.5f, 0, 19}, {1.4f, 2.1f, 2.6f}, p.container2, m, 10);
  Block("rack", {17, 0, 23}, {12, 3.2f, 1.2f}, p.metal, m);
}

}  // namespace

void BuildDepotMap(engine::Transform* root) {
  Palette p;
  engine::GameObject* mapGo = engine::CreateGameObject("Map", root);
  engine::Transform* m = mapGo->transform();

  // Gravel round the depot so the horizon is not an edge; the yard is concrete.
  Block("ground", {0, -0.5f, 0}, {240, 0.5f, 240}, p.ground, m);
  Block("yard", {0, -0.24f, 0}, {60, 0.25f, 60}, p.wall, m)->SetName("yard");
  Block("road", {0, -0.23f, -45}, {8, 0.25f, 30}, p.road, m);

  // The perimeter fence, posts every few metres.
  const float half = 30, fh = 2.8f;
  Fence({-half, 0, -half}, {half, 0, -half}, fh, p, m);
  Fence({half, 0, -half}, {half, 0, half}, fh, p, m);
  Fence({half, 0, half}, {-half, 0, half}, fh, p, m);
  Fence({-half, 0, half}, {-half, 0, -half}, fh, p, m);
  for (float x : {-4.4f, 4.4f}) Block("gate-post", {x, 0, -half}, {0.5f, 3.4f, 0.5f}, p.wallCap, m);

  // The container yard: rows along x in the west half, lanes between them.
  ContainerRow(-24, {-24.5f, -16.5f, -8.5f}, {false, true, false}, p, m);
  ContainerRow(-15, {-24.5f, -16.5f, -8.5f}, {true, false, false}, p, m);
  ContainerRow(-6, {-24.5f, -8.5f}, {false, true}, p, m);
  ContainerRow(8, {-24.5f, -16.5f, -8.5f}, {false, false, true}, p, m);
  ContainerRow(16, {-24.5f, -16.5f}, {true, false}, p, m);
  ContainerRow(24, {-16.5f, -8.5f}, {false, true}, p, m);

  Shed(p, m);
  // The loading dock against the shed's west wall, its ramp coming up from the west.
  Block("dock", {5, 0, 14}, {6, 1.2f, 6}, p.wallCap, m);
  Ramp({-4, 0, 14}, 6.f, 1.2f, 4.f, 90, p.wallCap, m);

  // The tank farm: three tanks behind a low bund wall, pipes along it.
  FuelTank({15, 0, -18}, 5.f, 5.f, p, m);
  FuelTank({23.5f, 0, -18}, 5.f, 5.f, p, m);
  FuelTank({23.5f, 0, -8.5f}, 4.f, 4.f, p, m);
  Block("bund", {19, 0, -24}, {14, 0.8f, 0.5f}, p.wall, m);
  Block("pipe", {19, 1.0f, -12.5f}, {10, 0.35f, 0.35f}, p.metal, m);
  for (float x : {15.f, 19.f}) Block("pipe-stand", {x, 0, -12.5f}, {0.3f, 1.0f, 0.3f}, p.metal, m);

  // Two containers dropped off by the gate: they screen the way in from the container
  // lanes and from the tank farm's south side.
  Block("container", {-1, 0, -19.5f}, {kContainerLength, kContainerHeight, kContainerWidth}, p.container3, m, 0);
  Block("container", {12, 0, -27.5f}, {kContainerLength, kContainerHeight, kContainerWidth}, p.container, m, 0);

  // Loose cover about the open ground.
  CrateStack({2, 0, -14}, 3, 15, p, m);
  CrateStack({-1, 0, 3}, 2, -20, p, m);
  CrateStack({5, 0, 24}, 3, 0, p, m);
  for (Vec3 b : {Vec3{6, 0, -5}, Vec3{6.8f, 0, -5.6f}, Vec3{6.2f, 0, -6.4f}}) Barrel(b, p.barrelBlue, m);
  for (Vec3 b : {Vec3{10, 0, -24}, Vec3{-28, 0, 12}, Vec3{27, 0, 3}}) Barrel(b, p.barrelRust, m);
  Block("sandbags", {-6.5f, 0, -26}, {4.5f, 0.9f, 0.9f}, p.sandbag, m);
  Block("sandbags", {6.5f, 0, -26}, {4.5f, 0.9f, 0.9f}, p.sandbag, m);
  Watchtower({-25, 0, 2}, p, m);

  // The sun: late afternoon, low from the west, long shadows down the container lanes.
  Sun(root, 38, 70, {1.0f, 0.90f, 0.76f}, 1.1f);
}

const LevelMap& DepotMap() {
  static const LevelMap map = [] {
    LevelMap m;
    m.scene = kDepotScene;
    m.title = "THE DEPOT";
    m.tagline = "Container rows, a warehouse and a tank farm";
    m.build = BuildDepotMap;
    m.starts = {
        {{0, 0.1f, -27}, 0},   {{-26, 0.1f, -27.5f}, 30}, {{27, 0.1f, -27}, -30}, {{-19, 0.1f, 1}, 90},
        {{27.5f, 0.1f, 0}, -90}, {{0, 0.1f, -4}, 0},    {{-2, 0.1f, 27}, 180},   {{16, 0.1f, 11}, 180},
        {{-14, 0.1f, -10.5f}, 90}, {{5, 0.1f, -17}, 0},    {{0, 0.1f, -12}, 0},
    };
    m.killTargets = {3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12};
    m.spawnPoints = {
        {-16, 0.1f, -19.5f}, {-24, 0.1f, -10.5f}, {-4, 0.1f, -10.5f}, {-16, 0.1f, 1},  {-24, 0.1f, 12},
        {-8, 0.1f, 20},      {-20, 0.1f, 27.5f},  {4, 0.1f, 6},       {14, 0.1f, 4},   {22, 0.1f, 17},
        {27.5f, 0.1f, -3},   {6, 0.1f, -21},      {20, 0.1f, -27.5f}, {27.5f, 0.1f, 27.5f}, {-3, 0.1f, 20},
        {10, 0.1f, -9},
    };
    m.aidKits = {{-3, 0.1f, -1}, {19, 0.1f, 10}};
    m.ammo = {{{3, 0.1f, -24}, WeaponKey::Rifle_Key, 60},
              {{-3, 0.1f, -24}, WeaponKey::Shotgun_Key, 16},
              {{2, 0.1f, -6}, WeaponKey::SubMac_key, 64},
              {{-3, 0.1f, -6}, WeaponKey::Macgun_Key, 100}};
    m.looseCrates = {{-2.f, 0.4f, -21.f}};
    const engine::Color fence{0.45f, 0.47f, 0.48f, 1}, green{0.28f, 0.42f, 0.32f, 1}, ochre{0.60f, 0.48f, 0.22f, 1},
        blue{0.30f, 0.38f, 0.55f, 1}, shed{0.38f, 0.38f, 0.40f, 1}, tank{0.80f, 0.80f, 0.76f, 1},
        dock{0.50f, 0.49f, 0.47f, 1};
    m.planGround = {0.62f, 0.61f, 0.58f, 1};
    m.plan = {{0, 30, 60, 0.5f, 0, fence},   {0, -30, 60, 0.5f, 0, fence}, {30, 0, 0.5f, 60, 0, fence},
              {-30, 0, 0.5f, 60, 0, fence},  {17, 16, 18, 16, 0, shed},    {5, 14, 6, 6, 0, dock},
              {-1, 14, 6, 4, 0, dock},    {15, -18, 5, 5, 45, tank},    {23.5f, -18, 5, 5, 45, tank},
              {23.5f, -8.5f, 4, 4, 45, tank}, {-1, -19.5f, 6.1f, 2.4f, 0, blue}, {12, -27.5f, 6.1f, 2.4f, 0, green}};
    const float rows[] = {-24, -15, -6, 8, 16, 24};
    const engine::Color colours[] = {green, ochre, blue};
    int i = 0;
    for (float z : rows)
      for (float x : {-24.5f, -16.5f, -8.5f}) {
        if ((z == -6 && x == -16.5f) || (z == 16 && x == -8.5f) || (z == 24 && x == -24.5f)) continue;
        m.plan.push_back({x, z, kContainerLength, kContainerWidth, 0, colours[i++ % 3]});
      }
    return m;
  }();
  return map;
}

}  // namespace outpost
