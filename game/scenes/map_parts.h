#pragma once
// The pieces every level map is built from: solid boxes with the right footstep and
// bullet surface, houses with a door and windows, barrels, crate stacks, a watchtower,
// fuel tanks, a ramp, fence runs and the sun. Each piece carries its own colliders.
#include <memory>

#include "engine/base/types.h"

namespace engine {
class GameObject;
class Material;
class Transform;
}  // namespace engine

namespace outpost::map_parts {

using MaterialPtr = std::shared_ptr<engine::Material>;

// The map's materials, by name from the game's art (its palette keeps the enemies'
// red readable from far away). While a palette lives, the fixed boxes placed through
// Block and the houses, towers and trees are drawn through its baker, one mesh a
// material with their ambient occlusion baked in; it draws them when it goes, and sets
// the outdoor sky and fog when made.
struct Palette {
  Palette();
  ~Palette();
  Palette(const Palette&) = delete;
  Palette& operator=(const Palette&) = delete;
  MaterialPtr ground, road, dirt, grass, wall, wallCap, stone, house, house2, house3, roof, roofTile, door, window,
      crate, crateDark, timber, timberDark, barrelRust, barrelBlue, container, container2, container3, metal, fence,
      tank, sandbag, leaves;
};

// A box standing on `pos` (its base there), turned `yaw` degrees about the vertical.
engine::GameObject* Block(const char* name, engine::Vec3 pos, engine::Vec3 size, const MaterialPtr& m,
                          engine::Transform* parent, float yaw = 0);
// A 1.2 m oil drum.
void Barrel(engine::Vec3 pos, const MaterialPtr& m, engine::Transform* parent);
// One to four 1.2 m crates, the third on top of the first two.
void CrateStack(engine::Vec3 base, int count, float yaw, Palette& p, engine::Transform* parent);
// Which faces of a house carry windows, besides the door's (south, local -z) face.
enum class Windows { DoorSideOnly, FrontAndBack };
// A house of `size` with a flat roof, a door and two windows on its south face (and on
// its north face with FrontAndBack).
void House(const char* name, engine::Vec3 pos, engine::Vec3 size, float yaw, const MaterialPtr& walls, Palette& p,
           engine::Transform* parent, Windows windows = Windows::DoorSideOnly, const MaterialPtr* roof = nullptr);
// A wooden watchtower with its ladder on the south side.
void Watchtower(engine::Vec3 pos, Palette& p, engine::Transform* parent);
// A standing fuel tank, `diameter` wide and `height` tall, with a ladder cage drawn up
// its side.
void FuelTank(engine::Vec3 pos, float diameter, float height, Palette& p, engine::Transform* parent);
// A slab rising from `foot` (ground level, at the low end's middle) by `rise` over
// `run` metres along the yaw's forward direction, `width` wide.
void Ramp(engine::Vec3 foot, float run, float rise, float width, float yaw, const MaterialPtr& m,
          engine::Transform* parent);
// A fence from `a` to `b` (ground level): posts, rails and a mesh panel drawn, one box
// of `height` the thing bodies and bullets meet.
void Fence(engine::Vec3 a, engine::Vec3 b, float height, Palette& p, engine::Transform* parent);
// A tree: trunk and crown; only the trunk is solid.
void Tree(engine::Vec3 pos, float height, Palette& p, engine::Transform* parent);
// The sun at `pitch`/`yaw` degrees, with soft shadows.
void Sun(engine::Transform* root, float pitch, float yaw, engine::Vec3 colour, float intensity);

}  // namespace outpost::map_parts
