/*
 * Works out what the groups above an object add up to: opacity as a product, interaction and
 * raycast blocking as a test that every group must pass. The three queries share ForGroups, which
 * climbs from the object towards the root and hands each enabled group to a visitor.
 */
#include "engine/ui/canvas_group.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"

namespace engine::ui {

void CanvasGroup::SetAlpha(float a) {
  if (std::isnan(a)) {
    log::Once(LogLevel::Warning, "ui-group-alpha-nan", "ui: CanvasGroup alpha NaN ignored");
    return;
  }
  alpha_ = a < 0.f ? 0.f : (a > 1.f ? 1.f : a);
}

namespace {
// Visits the enabled groups from `go` up, stopping after one that ignores its parents.
template <class F>
void ForGroups(const GameObject* go, F&& f) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    bool stop = false;
    for (auto& c : t->gameObject()->components()) {
      auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (!g || !g->enabled()) continue;
      if (!f(*g)) return;
      // Only remembered here, so the other groups on the same object still count before the climb
      // ends.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float GroupAlphaOf(const GameObject* go) {
  float a = 1.f;
  // A 0.5 group inside another 0.5 group gives 0.25.
  ForGroups(go, [&](const CanvasGroup& g) {
    a *= g.alpha();
    return true;
  });
  return a;
}

bool GroupsAllowInteraction(const GameObject* go) {
  bool ok = true;
  ForGroups(go, [&](const CanvasGroup& g) {
    ok = g.interactable;
    return ok;
  });
  return ok;
}

bool GroupsBlockRaycasts(const GameObject* go) {
  bool ok = true;
  ForGroups(go, [&](const CanvasGroup& g) {
    ok = g.blocksRaycasts;
    return ok;
  });
  return ok;
}

}  // namespace engine::ui
