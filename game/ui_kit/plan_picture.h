#pragma once
// A bird's-eye plan of a level map drawn with flat panels: the ground square and a
// rectangle for each building, wall, container or tank. The loading screens show one so
// the player sees where they are going before it has loaded.
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace outpost::uikit {

// One rectangle of the plan, in map metres (x east, z north) about the map's centre,
// turned `yaw` degrees like the thing it stands for.
struct PlanShape {
  float x, z, width, depth, yaw;
  engine::Color colour;
};

// The plan of a square map reaching `halfExtent` metres each way, drawn `side` pixels
// square at `pos` from the centre of `parent`, north up.
engine::GameObject* PlanPicture(engine::Transform* parent, const std::string& name, engine::Vec2 pos, float side,
                                float halfExtent, engine::Color ground, const std::vector<PlanShape>& shapes);

}  // namespace outpost::uikit
