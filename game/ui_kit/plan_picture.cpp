#include "game/ui_kit/plan_picture.h"

#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "game/ui_kit/ui_kit.h"

namespace outpost::uikit {

engine::GameObject* PlanPicture(engine::Transform* parent, const std::string& name, engine::Vec2 pos, float side,
                                float halfExtent, engine::Color ground, const std::vector<PlanShape>& shapes) {
  engine::ui::Image* frame = Panel(parent, name, {0.5f, 0.5f}, pos, {side + 8, side + 8}, {0.1f, 0.1f, 0.1f, 1});
  engine::ui::Image* field = Panel(frame->transform(), "ground", {0.5f, 0.5f}, {0, 0}, {side, side}, ground);
  // A map with no extent draws its ground only rather than dividing by zero.
  if (halfExtent <= 0) return frame->gameObject();
  const float scale = side / (2.f * halfExtent);
  for (const PlanShape& s : shapes) {
    engine::ui::Image* r = Panel(field->transform(), "shape", {0.5f, 0.5f}, {s.x * scale, s.z * scale},
                                 {s.width * scale, s.depth * scale}, s.colour);
    // A yaw turns clockwise seen from above; the screen's z turn is the other way.
    r->transform()->SetLocalEulerAngles({0, 0, -s.yaw});
  }
  return frame->gameObject();
}

}  // namespace outpost::uikit
