/*
 * Waits for the player to press a control and writes it as an override onto one binding of an
 * action. Start records how far each control is actuated, disables the action and puts the
 * operation in a shared list; RebindingAfterEvent then calls Check on each waiting one after an
 * event. A started operation ends in Finish, which removes it from the list, enables the action
 * again if it was enabled before, and runs a handler if one is set.
 */
#include "engine/input/rebinding.h"

#include <algorithm>
#include <cctype>

#include "engine/base/log.h"
#include "engine/input/input_internal.h"

namespace engine::input {

namespace {
// The list shares ownership of each waiting operation, so it lives on even if the caller drops its
// handle.
std::vector<std::shared_ptr<RebindingOperation>>& Active() {
  static std::vector<std::shared_ptr<RebindingOperation>> ops;
  return ops;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Never offered: they move all the time or stand for many controls.
bool NeverChosen(const std::string& lowerPath) {
  static const char* kSkip[] = {"<mouse>/position", "<mouse>/delta", "<touch>/position", "<touch>/delta",
                                "<keyboard>/anykey", "<touch>/press"};
  for (const char* s : kSkip) {
    const size_t n = std::char_traits<char>::length(s);
    if (lowerPath.compare(0, n, s) == 0 && (lowerPath.size() == n || lowerPath[n] == '/')) return true;
  }
  return false;
}
}  // namespace

namespace detail {
bool RebindingActive() { return !Active().empty(); }
void RebindingAfterEvent() {
  auto ops = Active();  // copy: handlers may start or end operations
  for (auto& op : ops)
    if (op->waiting()) op->Check();
}
}  // namespace detail

RebindingOperation::RebindingOperation(InputAction& action, int bindingIndex)
    : action_(&action), actionAlive_(action.aliveToken()), bindingIndex_(bindingIndex) {}

RebindingOperation::~RebindingOperation() = default;

// Null once the action is gone, so callers ask again at each use instead of keeping the raw
// pointer across events.
InputAction* RebindingOperation::action() const {
  auto alive = actionAlive_.lock();
  return (alive && *alive) ? action_ : nullptr;
}

RebindingOperation& RebindingOperation::WithCancelingThrough(std::string_view path) {
  if (!path.empty()) cancelPaths_.push_back(Lower(path));
  return *this;
}
RebindingOperation& RebindingOperation::WithControlsExcluding(std::string_view path) {
  if (!path.empty()) excluded_.push_back(Lower(path));
  return *this;
}
RebindingOperation& RebindingOperation::OnComplete(Handler h) {
  onComplete_ = std::move(h);
  return *this;
}
RebindingOperation& RebindingOperation::OnCancel(Handler h) {
  onCancel_ = std::move(h);
  return *this;
}

bool RebindingOperation::Excluded(const std::string& lowerPath) const {
  for (const auto& e : excluded_) {
    if (lowerPath == e) return true;
    // Matches whole path segments: "<gamepad>/dpad" excludes "<gamepad>/dpad/up" but not a name
    // that merely begins with the same letters.
    if (lowerPath.compare(0, e.size(), e) == 0 && lowerPath.size() > e.size() &&
        (lowerPath[e.size()] == '/' || e.back() == '/'))
      return true;
  }
  return false;
}

RebindingOperation& RebindingOperation::Start() {
  if (started_) return *this;
  InputAction* a = action();
  started_ = true;
  const int count = a ? static_cast<int>(a->bindings().size()) : 0;
  if (!a || bindingIndex_ < 0 || bindingIndex_ >= count || a->bindings()[static_cast<size_t>(bindingIndex_)].isComposite) {
    log::Warning("input: rebinding needs an action and one of its (non-composite) bindings; canceled");
    Finish(false);
    return *this;
  }
  const auto& b = a->bindings()[static_cast<size_t>(bindingIndex_)];
  buttonsOnly_ = b.isPartOfComposite || a->type() == ActionType::Button;
  const ControlId current = FindControl(b.effectivePath());
  preferred_ = current.valid() ? KindOf(current) : ControlKind::Button;
  baseline_.resize(static_cast<size_t>(ControlCount()));
  for (int i = 0; i < ControlCount(); ++i) baseline_[static_cast<size_t>(i)] = Actuation(ControlAt(i));
  wasEnabled_ = a->enabled();
  // The action is off while waiting, so the press being chosen does not trigger it; Finish relies
  // on wasEnabled_, read just before.
  a->Disable();
  Active().push_back(shared_from_this());
  return *this;
}

void RebindingOperation::Check() {
  if (!action()) {
    Finish(false);
    return;
  }
  // A control counts once, the first time it reaches the press point since Start; one
  // already past it must come back under first (the baseline follows it down).
  int best = -1;
  int bestScore = -1;
  bool cancel = false;
  for (int i = 0; i < ControlCount(); ++i) {
    const float now = Actuation(ControlAt(i));
    float& base = baseline_[static_cast<size_t>(i)];
    const bool crossed = now >= kDefaultPressPoint && base < kDefaultPressPoint;
    base = std::min(base, now);
    if (!crossed) continue;
    // Marks this press as used: a control rejected below is not offered again while held, and the
    // min above lowers the baseline once it is released.
    base = now;
    const std::string lower = Lower(ControlPath(ControlAt(i)));
    if (std::find(cancelPaths_.begin(), cancelPaths_.end(), lower) != cancelPaths_.end()) {
      cancel = true;
      break;
    }
    if (NeverChosen(lower) || Excluded(lower)) continue;
    const ControlId id = ControlAt(i);
    if (buttonsOnly_ && !IsButtonLike(id)) continue;
    // The binding's own kind first, then buttons, then the rest.
    const int score = KindOf(id) == preferred_ ? 2 : IsButtonLike(id) ? 1 : 0;
    // On equal scores the control with the lower index stays.
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  // A cancel control wins over a candidate found earlier in the same pass.
  if (cancel) {
    Finish(false);
    return;
  }
  if (best < 0) return;
  selected_ = ControlPath(ControlAt(best));
  if (InputAction* a = action()) a->ApplyBindingOverride(bindingIndex_, selected_);
  Finish(true);
}

// Ends the operation once; later calls return at the top. The action is enabled before the handler
// runs, so the handler meets it in its earlier state.
void RebindingOperation::Finish(bool complete) {
  if (completed_ || canceled_) return;
  (complete ? completed_ : canceled_) = true;
  auto self = shared_from_this();  // handlers may drop the last outside handle
  std::erase_if(Active(), [this](const auto& p) { return p.get() == this; });
  if (InputAction* a = action(); a && wasEnabled_) a->Enable();
  // Called through a copy, because the handler may call Dispose, which clears the members.
  Handler h = complete ? onComplete_ : onCancel_;
  if (h) h(*this);
}

void RebindingOperation::Cancel() {
  // Before Start there is no list entry and no disabled action to undo. Setting started_ also
  // keeps a later Start from doing anything.
  if (!started_) {
    started_ = true;
    canceled_ = true;
    if (onCancel_) onCancel_(*this);
    return;
  }
  Finish(false);
}

void RebindingOperation::Dispose() {
  // Cleared first so the Finish below ends silently.
  onComplete_ = nullptr;
  onCancel_ = nullptr;
  if (waiting()) Finish(false);
}

std::shared_ptr<RebindingOperation> PerformInteractiveRebinding(InputAction& action, int bindingIndex) {
  return std::make_shared<RebindingOperation>(action, bindingIndex);
}

}  // namespace engine::input
