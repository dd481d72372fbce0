#pragma once
// Small steps every level-flow component takes on its scene references: each one
// skips a reference the scene left unset or whose target is gone.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/presentation.h"

namespace outpost::flow {

// Enemy characters live on this layer.
inline constexpr int kEnemyLayer = 10;

inline void SetActive(const engine::Ref<engine::GameObject>& r, bool on) {
  if (auto* g = r.get()) g->SetActive(on);
}
inline void SetText(const engine::Ref<engine::ITextLabel>& r, std::string s) {
  if (auto* t = r.get()) t->SetText(std::move(s));
}
inline void PlayState(const engine::Ref<engine::GameObject>& r, std::string_view state) {
  if (auto* g = r.get())
    if (auto* a = g->GetComponent<engine::INamedAnimation>()) a->PlayFromStart(state);
}

// Scores grow without bound over a long play: conversions and sums saturate instead of
// overflowing (which would be undefined, and would wipe a player's coins).
inline int SaturatingInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.f) return std::numeric_limits<int>::min();
  return static_cast<int>(std::trunc(v));
}
inline int SaturatingAdd(int a, int b) {
  const long long r = static_cast<long long>(a) + b;
  return static_cast<int>(
      std::clamp<long long>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace outpost::flow
