/*
 * Turns one blast message into one call of TakeDamage on a character. The registry's receiver
 * leads to TakeBlast, which picks the nearest living body part from a list gathered once and falls
 * back to a health component on the object or its parents.
 */
#include "game/sniper/hit_boxes_container.h"

#include <cmath>
#include <limits>

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "health/health.h"
#include "health/hitbox/hitbox.h"

namespace outpost {

namespace hm = VarnelFPSRuntime::SystemModules::HealthModules;

// Runs its body once; a second receiver would make each blast hurt the character twice.
void RegisterBlastReceivers() {
  static bool done = false;
  if (done) return;
  done = true;
  HitRegistry::Game().RegisterFor<HitBoxesContainer>(
      kBlastMessage, [](HitBoxesContainer& c, const HitMessage& m) { c.TakeBlast(m); });
}

void HitBoxesContainer::Awake() { RegisterBlastReceivers(); }

void HitBoxesContainer::Start() {
  if (!collected_) Collect();
}

void HitBoxesContainer::Collect() {
  collected_ = true;
  list.clear();
  for (hm::Hitbox* hb : GetComponentsInChildren<hm::Hitbox>(true)) list.emplace_back(hb);
}

bool HitBoxesContainer::TakeBlast(const HitMessage& blast) {
  if (!std::isfinite(blast.value) || blast.value <= 0) return false;
  // A blast may arrive before Start has run; Collect sets the flag, so Start does not gather
  // again.
  if (!collected_) Collect();
  hm::Hitbox* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& r : list) {
    hm::Hitbox* hb = r.get();
    if (!hb || !hb->GetTargetHealth()) continue;
    // A part's collider centre, not its bone: the bone sits at the joint.
    auto* col = hb->GetComponent<engine::Collider>();
    const engine::Vec3 at = col ? col->bounds().center : hb->transform()->position();
    const engine::Vec3 d = at - blast.point;
    const float d2 = glm::dot(d, d);
    // Squared distances order the parts just as well: 1 m and 2 m compare as 1 and 4. On a tie the
    // earlier part stays.
    if (std::isfinite(d2) && d2 < best) {
      best = d2;
      nearest = hb;
    }
  }
  if (nearest) {
    nearest->TakeDamage(blast.value);
    return true;
  }
  // A character without body parts takes it on its health.
  if (auto* h = GetComponentInParent<hm::HealthComponent>()) {
    h->TakeDamage(blast.value);
    return true;
  }
  return false;
}

}  // namespace outpost
