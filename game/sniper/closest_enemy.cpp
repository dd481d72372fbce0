/*
 * Each frame finds the object tagged Enemy that is nearest the player, stores it and turns the
 * arrow towards it. Without a player, an enemy or a finite distance, the component's own object
 * stands in.
 */
#include "game/sniper/closest_enemy.h"

#include <cmath>
#include <limits>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost {

int NearestIndex(engine::Vec3 from, const std::vector<engine::Vec3>& points) {
  int best = -1;
  float bestD = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < points.size(); ++i) {
    const engine::Vec3 d = points[i] - from;
    // Squared distances sort like real ones and need no root; a NaN or overflowed one is skipped.
    const float d2 = glm::dot(d, d);
    if (std::isfinite(d2) && d2 < bestD) {
      bestD = d2;
      best = static_cast<int>(i);
    }
  }
  return best;
}

engine::GameObject* ClosestEnemy::NearEnemy() {
  const std::vector<engine::GameObject*> all = world().FindGameObjectsWithTag("Enemy");
  engine::GameObject* player = Player.get();
  if (!player || all.empty()) return gameObject();
  std::vector<engine::Vec3> at;
  at.reserve(all.size());
  // Kept in the same order as the objects, so the index found fits both lists.
  for (auto* g : all) at.push_back(g->transform()->position());
  const int i = NearestIndex(player->transform()->position(), at);
  return i < 0 ? gameObject() : all[static_cast<size_t>(i)];
}

void ClosestEnemy::Update() {
  engine::GameObject* e = NearEnemy();
  enemy = e;
  if (auto* a = arrow.get(); a && e && e != a) a->transform()->LookAt(e->transform()->position());
}

}  // namespace outpost
