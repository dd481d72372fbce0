/*
 * Opens the reward pop-up after a delay, through one coroutine that both ShowConfirmReward
 * overloads start. A new request stops the one before it, so the latest wins, and ConfirmReward
 * hides the panel. The first instance to awake stays the shared one until it is destroyed.
 */
#include "game/services/reward_panel.h"

#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace outpost {

void RewardPanel::Awake() {
  if (!ins_) ins_ = engine::Ref<RewardPanel>(this);
}
void RewardPanel::OnDestroy() {
  if (ins_.get() == this) ins_.reset();
}

void RewardPanel::ShowConfirmReward(int amount, const engine::ui::Sprite& sprite) {
  rewardAmount = amount;
  justMsg = false;
  if (cor1_) StopCoroutine(cor1_);
  if (gameObject()->activeInHierarchy()) cor1_ = StartCoroutine(Open(std::to_string(amount), sprite, true));
}

void RewardPanel::ShowConfirmReward(const std::string& msg, const engine::ui::Sprite& sprite) {
  justMsg = true;
  if (cor1_) StopCoroutine(cor1_);
  if (gameObject()->activeInHierarchy()) cor1_ = StartCoroutine(Open(msg, sprite, false));
}

void RewardPanel::ConfirmReward() {
  justMsg = false;
  if (auto* p = rewardPanel.get()) p->SetActive(false);
}

// Text and sprite are taken by value, since the caller's references may be gone once the wait is
// over.
engine::Routine RewardPanel::Open(std::string text, engine::ui::Sprite sprite, bool icon) {
  // Real time: the panel may be asked for while the game stands still.
  if (delay > 0) co_await engine::WaitForSecondsRealtime{delay};
  if (auto* p = rewardPanel.get()) p->SetActive(true);
  if (auto* t = rewardTxt.get()) t->SetText(text);
  if (auto* i = rewardIcon.get()) {
    i->gameObject()->SetActive(icon);
    if (icon) i->sprite = sprite ? sprite : defaultSprite;
  }
}

}  // namespace outpost
