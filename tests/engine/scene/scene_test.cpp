/*
 * Loads registered scenes and checks when the switch happens, what survives it and how an
 * asynchronous load reports progress. A scene is registered by name with code that builds it,
 * either one function or a list of stages; a load only asks for it, and later ticks build and
 * activate it. The old scene goes at activation, except for objects marked to persist.
 */
#include <gtest/gtest.h>

#include "tests/engine/scene/recorder.h"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

void RegisterTestScenes() {
  World::RegisterScene("A", [] { CreateGameObject("a-root")->AddComponent<Recorder>("A"); });
  SceneDefinition b;
  for (int i = 0; i < 4; ++i) {
    // Captures i by value, since the stages run long after this loop has ended.
    b.stages.push_back([i] {
      auto* go = CreateGameObject("b" + std::to_string(i));
      go->AddComponent<Recorder>("B" + std::to_string(i));
    });
  }
  World::RegisterScene("B", std::move(b));
}

TEST(Scenes, LoadReplacesTheActiveSceneAtEndOfFrameKeepingPersistentObjects) {
  RegisterTestScenes();
  World w;
  auto* keeper = w.CreateGameObject("keeper");
  w.CreateGameObject("keeper-child", keeper->transform());
  w.DontDestroyOnLoad(keeper);
  // Turns false once the object is destroyed, so the test can ask about it after the load without
  // touching a dead pointer.
  Ref<GameObject> old(w.CreateGameObject("old"));

  EXPECT_TRUE(w.LoadScene("A"));
  EXPECT_TRUE(old);  // nothing happens before the frame ends
  EXPECT_EQ(w.sceneActivations(), 0u);
  w.Tick(0.01f);
  EXPECT_EQ(w.sceneActivations(), 1u);
  EXPECT_EQ(w.lastScenePrebuiltMs(), 0.0) << "built in the frame that activated it";
  EXPECT_FALSE(old);
  EXPECT_EQ(w.activeScene()->name(), "A");
  ASSERT_NE(w.Find("a-root"), nullptr);
  EXPECT_EQ(w.Find("a-root")->scene(), w.activeScene());
  EXPECT_NE(w.Find("keeper"), nullptr);
  EXPECT_NE(w.Find("keeper/keeper-child"), nullptr);
  EXPECT_EQ(keeper->scene(), w.persistentScene());
  auto roots = w.activeScene()->GetRootGameObjects();
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0]->name(), "a-root");
}

TEST(Scenes, UnknownSceneIsLoggedOnceAndChangesNothing) {
  World w;
  int lines = 0;
  auto tok = log::AddListener([&](LogLevel l, std::string_view) { lines += l == LogLevel::Error; });
  log::SetConsoleEnabled(false);
  EXPECT_FALSE(w.LoadScene("../../etc/passwd"));
  EXPECT_FALSE(w.LoadScene("../../etc/passwd"));
  EXPECT_EQ(w.LoadSceneAsync("../../etc/passwd"), nullptr);
  log::SetConsoleEnabled(true);
  log::RemoveListener(tok);
  // Three requests for one unknown name give one line.
  EXPECT_EQ(lines, 1);
  w.Tick(0.01f);
  EXPECT_EQ(w.activeScene()->name(), "");
}

TEST(Scenes, AsyncLoadReportsProgressOverFramesAndWaitsForActivation) {
  RegisterTestScenes();
  Journal().clear();
  World w;
  auto* current = w.CreateGameObject("loading-screen");
  current->AddComponent<Recorder>("L");
  auto op = w.LoadSceneAsync("B");
  ASSERT_TRUE(op);
  op->allowSceneActivation = false;
  bool completed = false;
  op->completed = [&] { completed = true; };
  std::vector<float> progress;
  for (int i = 0; i < 6; ++i) {
    w.Tick(0.01f);
    progress.push_back(op->progress());
    // Built objects stay asleep and invisible until activation.
    EXPECT_EQ(w.Find("b0"), nullptr);
  }
  // One of the four stages is built per frame and building counts for 0.9 of the whole: 0.9 * 1/4
  // = 0.225, then 0.45, 0.675 and 0.9. There it stays until activation is allowed.
  const float expected[] = {0.225f, 0.45f, 0.675f, 0.9f, 0.9f, 0.9f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(progress[i], expected[i], 1e-5) << "frame " << i;
  EXPECT_FALSE(op->isDone());
  for (auto& line : Journal()) EXPECT_EQ(line.rfind("B", 0), std::string::npos) << line;
  EXPECT_NE(w.Find("loading-screen"), nullptr);

  EXPECT_EQ(w.sceneActivations(), 0u) << "built, not yet activated";
  op->allowSceneActivation = true;
  w.Tick(0.01f);
  EXPECT_EQ(w.sceneActivations(), 1u);
  EXPECT_GE(w.lastScenePrebuiltMs(), 0.0);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  EXPECT_EQ(w.activeScene()->name(), "B");
  EXPECT_EQ(w.Find("loading-screen"), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_NE(w.Find("b" + std::to_string(i)), nullptr);
  // Drops the lines written up to activation, so the next frame must open with the Start of the
  // first stage's component.
  Journal().clear();
  w.Tick(0.01f);
  EXPECT_EQ(Journal().front(), "B0:Start");
}

}  // namespace
