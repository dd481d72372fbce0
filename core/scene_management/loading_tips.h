#pragma once
// Tips that take turns on the loading screen, each faded in, held for its time and faded
// out. A random pick can avoid the last few shown.
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine::ui {
class Text;
}
namespace VarnelFPSRuntime::UIModules::UIElements::Animation {
class Transition;
}

namespace VarnelFPSRuntime::UIModules::UIElements {

class LoadingTips : public engine::Component {
 public:
  enum class ShowMethod { WhenEnabled = 0, Manually = 1 };
  enum class FetchType { Sequental = 0, Random = 1 };
  struct Tip {
    std::string text;
    float time = 3;
    bool operator==(const Tip& o) const { return text == o.text; }
  };

  ShowMethod showMethod = ShowMethod::WhenEnabled;
  FetchType fetchType = FetchType::Random;
  engine::Ref<engine::ui::Text> text;
  engine::Ref<Animation::Transition> transition;
  int bufferSize = 0;
  std::vector<Tip> tips;

  void OnEnable() override;
  // Starts the tips from the first (or restarts them).
  void ShowTips();
  void Pause();
  bool IsShowing() const { return routine_.IsRunning(); }
  const std::deque<std::string>& recent() const { return buffer_; }

 private:
  engine::Routine TipsRoutine();
  // The next tip's index, or -1 while a random pick with a full buffer finds only recent ones.
  int Draw(size_t& position);
  std::deque<std::string> buffer_;
  std::unordered_set<std::string> bufferHash_;
  engine::RoutineHandle routine_;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements
