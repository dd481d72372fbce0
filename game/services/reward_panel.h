#pragma once
// The pop-up that tells the player what a reward was: an amount with its icon, or a line
// of text alone. It opens a second after it is asked for, so it follows the advert that
// earned it rather than flashing under it.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "engine/ui/sprite.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
class Image;
}  // namespace ui
}  // namespace engine

namespace outpost {

class RewardPanel : public engine::Component {
 public:
  static RewardPanel* ins() { return ins_.get(); }
  engine::Ref<engine::GameObject> rewardPanel;
  engine::Ref<engine::ui::Text> rewardTxt;
  engine::Ref<engine::ui::Image> rewardIcon;
  engine::ui::Sprite defaultSprite;
  int rewardAmount = 0;
  bool justMsg = false;
  float delay = 1;  // seconds of real time before it opens

  void Awake() override;
  void OnDestroy() override;
  void ShowConfirmReward(int amount, const engine::ui::Sprite& sprite = {});
  void ShowConfirmReward(const std::string& msg, const engine::ui::Sprite& sprite = {});
  void ConfirmReward();

 private:
  engine::Routine Open(std::string text, engine::ui::Sprite sprite, bool icon);
  static inline engine::Ref<RewardPanel> ins_;
  engine::RoutineHandle cor1_;
};

}  // namespace outpost
