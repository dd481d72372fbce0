/*
 * Counts streak callbacks from ObjectHealth while enabled and shows a banner from the third on,
 * hiding it again after a second.
 */
#include "game/level/streak_counter.h"

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"
#include "game/level/flow_helpers.h"
#include "health/health.h"

namespace outpost {

using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

namespace {
// Takes the reference by value and resolves it only after the wait, since the object may be gone
// by then.
engine::Routine HideAfter(engine::Ref<engine::GameObject> target, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  if (auto* g = target.get()) g->SetActive(false);
}
}  // namespace

// The callback captures this, so it must be removed in OnDisable before the component can go away.
void StreakCounter::OnEnable() { token_ = ObjectHealth::AddOnStreakCallback([this] { ShowStreak(); }); }
void StreakCounter::OnDisable() {
  ObjectHealth::RemoveOnStreakCallback(token_);
  token_ = 0;
}

void StreakCounter::ShowStreak() {
  counter += 1;
  // Counts 1 and 2 return here; the banner first appears with "3X Kill".
  if (counter <= 2) return;
  flow::SetActive(StreakParent, true);
  flow::PlayState(StreakParent, "Streak");
  flow::SetText(Streak_text, std::to_string(counter) + "X Kill");
  if (gameObject()->activeInHierarchy()) StartCoroutine(HideAfter(StreakParent, 1.f));
}

}  // namespace outpost
