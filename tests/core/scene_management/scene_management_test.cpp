// The loading scene's parts on their own: the stored target, the progress text, the
// continue button and the tips.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/scene_management/loading_progress.h"
#include "core/scene_management/loading_tips.h"
#include "core/scene_management/scene_load_button_handler.h"
#include "core/scene_management/scene_manager.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "tests/support/temp_folder.h"

namespace sm = VarnelFPSRuntime::CoreModules::SceneManagement;
namespace uie = VarnelFPSRuntime::UIModules::UIElements;

namespace {

// Opens the preference store in a temporary folder, so a stored target does not carry over between
// tests. TearDown closes the store before the folder member is destroyed.
struct SceneManagement : ::testing::Test {
  testing_support::TempFolder folder{"outpost-scenemgmt"};
  engine::World w;
  void SetUp() override { engine::PlayerPrefs::Open(folder.path()); }
  void TearDown() override { engine::PlayerPrefs::Close(); }
  // At the default step, 60 frames are about one second, which the tip tests rely on for their
  // timing.
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) w.Tick(dt);
  }
};

TEST_F(SceneManagement, TheTargetIsStoredReadAndRemovedAndTheButtonFollowsIt) {
  engine::GameObject* go = w.CreateGameObject("Continue");
  auto* button = go->AddComponent<engine::ui::Button>();
  // No button is assigned to the handler, so it has to use the one on its own object.
  go->AddComponent<sm::SceneLoadButtonHandler>();
  Frames(1);
  // -1 stands for no stored target, which leaves 0 free to be a real scene index.
  EXPECT_EQ(sm::SceneManager::GetTargetScene(), -1);
  EXPECT_FALSE(button->interactable());
  sm::SceneManager::SetTargetScene(3);
  // The handler follows the store from frame to frame, so a change shows on the button after the
  // next tick and not at once.
  Frames(1);
  EXPECT_EQ(sm::SceneManager::GetTargetScene(), 3);
  EXPECT_TRUE(button->interactable());
  sm::SceneManager::SetTargetScene(0);
  Frames(1);
  EXPECT_TRUE(button->interactable()) << "scene 0 is a target like any other";
  sm::SceneManager::DeleteSceneGUID();
  Frames(1);
  EXPECT_EQ(sm::SceneManager::GetTargetScene(), -1);
  EXPECT_FALSE(button->interactable());
}

TEST_F(SceneManagement, EachWayOfTheContinueButtonFollowsThePendingTarget) {
  using Type = sm::SceneLoadButtonHandler::InteractiveType;
  // Disable changes interactable and leaves the button shown, Hide does the opposite, and None
  // leaves both alone whatever the target is.
  struct Case {
    Type type;
    bool pending;
    bool interactable, shown;
  } cases[] = {{Type::Disable, false, false, true}, {Type::Disable, true, true, true},
               {Type::Hide, false, true, false},    {Type::Hide, true, true, true},
               {Type::None, false, true, true},     {Type::None, true, true, true}};
  for (const Case& c : cases) {
    // The last digit of the trace is the pending flag, and the digits before it are the enum's
    // number.
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.pending);
    // The handler on the panel, the button below it: hiding the handler's own object
    // would stop it for good.
    engine::GameObject* panel = w.CreateGameObject("Panel");
    engine::GameObject* go = w.CreateGameObject("Continue", panel->transform());
    auto* button = go->AddComponent<engine::ui::Button>();
    auto* handler = panel->AddComponent<sm::SceneLoadButtonHandler>();
    handler->interactiveType = c.type;
    handler->button = engine::Ref<engine::ui::Button>(button);
    // The store outlasts a single case, so the target is set or removed explicitly instead of
    // relying on what the previous case left.
    if (c.pending) sm::SceneManager::SetTargetScene(2);
    else sm::SceneManager::DeleteSceneGUID();
    Frames(1);
    EXPECT_EQ(button->interactable(), c.interactable);
    EXPECT_EQ(go->activeSelf(), c.shown);
    // And back the other way: a hidden button comes back when a target is stored.
    if (c.pending) sm::SceneManager::DeleteSceneGUID();
    else sm::SceneManager::SetTargetScene(2);
    Frames(1);
    if (c.type == Type::Hide) EXPECT_EQ(go->activeSelf(), !c.pending);
    if (c.type == Type::Disable) EXPECT_EQ(button->interactable(), !c.pending);
    // The panel goes before the next case, so its handler and button do not run alongside the new
    // ones.
    engine::Destroy(panel);
    Frames(1);
  }
  sm::SceneManager::DeleteSceneGUID();
}

TEST(ValueLoadingProgress, ShowsWholePercentsUnlessAskedForDecimals) {
  // Progress is clamped to 0..1 before it becomes a percentage, so 1.7 shows 100 and -0.2 shows 0,
  // and NaN counts as 0. An empty format acts like F0, and F99 is held to six decimals.
  struct Case {
    float progress;
    const char* format;
    const char* shown;
  } cases[] = {{0, "F0", "0"},           {1, "F0", "100"},       {0.456f, "F0", "46"},     {0.456f, "F1", "45.6"},
               {1.7f, "F0", "100"},      {-0.2f, "F0", "0"},     {std::nanf(""), "F0", "0"}, {0.5f, "", "50"},
               {0.5f, "F99", "50.000000"}};
  for (const auto& c : cases)
    EXPECT_EQ(uie::ValueLoadingProgress::Format(c.progress, c.format), c.shown) << c.progress << " " << c.format;
}

struct Tips : SceneManagement {
  uie::LoadingTips* tips = nullptr;
  engine::ui::Text* label = nullptr;
  void Make(uie::LoadingTips::FetchType type, int buffer, std::vector<uie::LoadingTips::Tip> list) {
    engine::GameObject* go = w.CreateGameObject("Tips");
    // Activation starts the tips, so the object is built inactive and switched on last, once the
    // label, type, buffer and list are in place.
    go->SetActive(false);
    label = w.CreateGameObject("Tip", go->transform())->AddComponent<engine::ui::Text>();
    tips = go->AddComponent<uie::LoadingTips>();
    tips->text = engine::Ref<engine::ui::Text>(label);
    tips->fetchType = type;
    tips->bufferSize = buffer;
    tips->tips = std::move(list);
    go->SetActive(true);
  }
};

TEST_F(Tips, SequentialTipsWrapFromTheLastToTheFirst) {
  Make(uie::LoadingTips::FetchType::Sequental, 0, {{"a", 1}, {"b", 1}, {"c", 1}});
  std::string seen;
  // The label is read before the frames run, so activation alone must already show the first tip.
  // One second per step then matches the one-second tips: a, b, c, and around to a, b.
  for (int s = 0; s < 5; ++s) {
    seen += label->text();
    Frames(60);
  }
  EXPECT_EQ(seen, "abcab");
}

TEST_F(Tips, ARandomPickWithAFullBufferShowsNoRepeatAndKeepsDrawing) {
  // The buffer of five is larger than the list of three, so once all three have been shown no
  // candidate is left that is not recent.
  Make(uie::LoadingTips::FetchType::Random, 5, {{"a", 0.5f}, {"b", 0.5f}, {"c", 0.5f}});
  std::set<std::string> shown;
  // Four seconds is ample for three tips of half a second, even when random draws hit recent tips
  // and have to be repeated.
  for (int i = 0; i < 60 * 4; ++i) {
    shown.insert(label->text());
    Frames(1);
  }
  EXPECT_EQ(shown, (std::set<std::string>{"a", "b", "c"}));
  const std::string last = label->text();
  Frames(60 * 3);
  EXPECT_EQ(label->text(), last) << "every tip is recent: nothing new is shown";
  EXPECT_TRUE(tips->IsShowing()) << "the routine still draws one candidate a frame";
  EXPECT_EQ(tips->recent().size(), 3u);
}

TEST_F(Tips, NoTipsShowNothingAndEndTheRoutine) {
  Make(uie::LoadingTips::FetchType::Random, 2, {});
  // Old text is put in place first to show that an empty list clears the label and does not just
  // leave it alone.
  label->SetText("stale");
  tips->ShowTips();
  Frames(3);
  EXPECT_EQ(label->text(), "");
  EXPECT_FALSE(tips->IsShowing());
  // This replaces tips and label with new objects, so the check below is about the sequential
  // routine.
  Make(uie::LoadingTips::FetchType::Sequental, 0, {});
  Frames(3);
  EXPECT_FALSE(tips->IsShowing());
}

TEST_F(Tips, ManualTipsWaitForShowTipsAndPauseStopsThem) {
  // Built by hand because Make does not set the show method. No label is assigned either, so the
  // routine has to run without one.
  engine::GameObject* go = w.CreateGameObject("Tips");
  go->SetActive(false);
  auto* t = go->AddComponent<uie::LoadingTips>();
  t->showMethod = uie::LoadingTips::ShowMethod::Manually;
  t->tips = {{"a", 1}};
  go->SetActive(true);
  Frames(2);
  EXPECT_FALSE(t->IsShowing());
  t->ShowTips();
  Frames(1);
  EXPECT_TRUE(t->IsShowing());
  t->Pause();
  // There is no frame between the two lines, so Pause must take effect at once.
  EXPECT_FALSE(t->IsShowing());
}

}  // namespace
