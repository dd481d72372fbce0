/*
 * Runs one coroutine that picks a tip, writes it to the label, fades it in, holds it and fades it
 * out, until the list is empty. Draw chooses the tip by order or at random. The list of recent
 * texts belongs to the component, so it outlives a restart, while the sequential position starts
 * again at zero.
 */
#include "core/scene_management/loading_tips.h"

#include "core/ui_transitions/transition.h"
#include "engine/base/random.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

void LoadingTips::OnEnable() {
  if (showMethod == ShowMethod::WhenEnabled) ShowTips();
}

void LoadingTips::ShowTips() {
  // Stopping the old routine first keeps two of them from writing to the same label.
  Pause();
  if (!gameObject()->activeInHierarchy()) return;
  routine_ = StartCoroutine(TipsRoutine());
}

void LoadingTips::Pause() {
  if (routine_) StopCoroutine(routine_);
  routine_ = {};
}

int LoadingTips::Draw(size_t& position) {
  const size_t count = tips.size();
  if (fetchType == FetchType::Sequental) {
    // Wraps after the last tip, and also covers a list that shrank: three tips give 0, 1, 2, 0.
    if (position >= count) position = 0;
    return static_cast<int>(position++);
  }
  const int pick = engine::random::Range(0, static_cast<int>(count));
  if (bufferSize <= 0) return pick;
  const std::string& t = tips[static_cast<size_t>(pick)].text;
  // Recent tips are matched by text, so two entries with equal text count as one. With bufferSize
  // 2 and A, B shown, drawing A returns -1, while drawing C drops A and leaves B, C.
  if (bufferHash_.count(t)) return -1;
  if (static_cast<int>(buffer_.size()) >= bufferSize) {
    bufferHash_.erase(buffer_.front());
    buffer_.pop_front();
  }
  buffer_.push_back(t);
  bufferHash_.insert(t);
  return pick;
}

engine::Routine LoadingTips::TipsRoutine() {
  size_t position = 0;
  for (;;) {
    // No tips: the label stays empty rather than the routine spinning on nothing.
    if (tips.empty()) {
      if (auto* l = text.get()) l->SetText("");
      co_return;
    }
    int index = Draw(position);
    // A random pick with every tip recent draws again next frame, one draw a frame.
    while (index < 0) {
      co_await engine::NextFrame{};
      if (tips.empty()) break;
      index = Draw(position);
    }
    // Reached with -1 when the list was emptied during the wait; the next pass then clears the
    // label and ends.
    if (index < 0 || static_cast<size_t>(index) >= tips.size()) continue;
    // A copy, because the list may change while the routine is suspended below.
    const Tip tip = tips[static_cast<size_t>(index)];
    if (auto* l = text.get()) l->SetText(tip.text);
    if (auto* t = transition.get()) co_await t->WaitForFadeIn();
    // A time of zero or less still waits one frame; without a transition nothing else in the pass
    // suspends, and the loop would never give control back.
    if (tip.time > 0) co_await engine::WaitForSecondsRealtime{tip.time};
    else co_await engine::NextFrame{};
    if (auto* t = transition.get()) co_await t->WaitForFadeOut();
  }
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements
