#pragma once
// Modes and the level board of the menu: three modes, each with its own progress; ten
// level buttons marked locked, done or current from the mode's stored progress.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace outpost {

inline constexpr int kModeCount = 3;
inline constexpr int kBoardLevels = 10;
// The modes' names on their buttons and over the board.
const char* ModeName(int mode);

class ModeSelection : public engine::Component {
 public:
  // Child 0 the lock icon, 1 the done mark, 2 the current mark.
  std::vector<engine::Ref<engine::GameObject>> levels;
  engine::Ref<engine::GameObject> LevelSelectionPanel, Content, BordOne, BordTwo;
  engine::Ref<engine::ui::Text> ModeTitle;
  std::vector<engine::Ref<engine::ui::Text>> LevelNoText;
  int levelcompleted = 0;
  int levelToplay = 0;
  int ModeToplay = 0;

  void SelectMode(int n);
  void SelectLevel(int n);
  void LockLevels();
  void PlayGame();
  // A level button may be played: on the board and not locked.
  bool IsPlayable(int n) const { return n >= 0 && n < static_cast<int>(levels.size()) && n <= levelcompleted; }
};

}  // namespace outpost
