/*
 * Waits until the player has control and a main camera exists, counts game time up to the delay,
 * then feeds bullets to the unexploded barrel whose direction lies closest to the view. While no
 * barrel qualifies, the search repeats each frame.
 */
#include "game/sniper/barrel_demo.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/level/game_manager.h"
#include "game/sniper/explosion_barrel.h"

namespace outpost {

void BarrelDemo::Update() {
  if (fired_) return;
  GameManager* gm = GameManager::ins();
  engine::Camera* cam = engine::Camera::main();
  if (!gm || !gm->isControlable || !cam) return;
  since_ += engine::Time::deltaTime();
  if (since_ < delay) return;
  const engine::Vec3 eye = cam->transform()->position();
  const engine::Vec3 fwd = cam->transform()->forward();
  ExplosionBarrel* best = nullptr;
  // A dot product of unit vectors is at least -1, so even a barrel straight behind the eye beats
  // this start value.
  float bestDot = -2.f;
  for (ExplosionBarrel* b : world().FindObjectsOfType<ExplosionBarrel>()) {
    if (b->exploded) continue;
    const engine::Vec3 to = b->transform()->position() - eye;
    const float len = glm::length(to);
    if (!std::isfinite(len) || len < 1e-3f) continue;
    if (const float dot = glm::dot(to / len, fwd); dot > bestDot) {
      bestDot = dot;
      best = b;
    }
  }
  if (!best) return;
  fired_ = true;
  // The bound allows one hit more than kBulletsItTakes, and the loop stops early once the barrel
  // has exploded.
  for (int i = 0; i <= ExplosionBarrel::kBulletsItTakes && !best->exploded; ++i) best->BulletHit();
}

}  // namespace outpost
