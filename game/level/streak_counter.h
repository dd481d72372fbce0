#pragma once
// The kill-streak banner of the level HUD: from the third first death of any
// character in the level on, every kill shows "<n>X Kill" for a second.
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/presentation.h"

namespace engine {
class GameObject;
}

namespace outpost {

class StreakCounter : public engine::Component {
 public:
  engine::Ref<engine::GameObject> StreakParent;
  engine::Ref<engine::ITextLabel> Streak_text;
  int counter = 0;

  void OnEnable() override;
  void OnDisable() override;
  void ShowStreak();
  void OnStreakChange() {}

 private:
  engine::CallbackToken token_ = 0;
};

}  // namespace outpost
