// The level played in a real window loop (SDL's offscreen driver) while the phone
// goes to the background and comes back: the level is paused behind its pause panel,
// silent while away, and stays paused after the return until the player resumes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/platform/offscreen.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "tests/support/level/level_scene_fixture.h"
#include "tests/support/stepping.h"

using namespace outpost;

namespace {

// One look at the level, taken inside the running loop and checked only after the loop has ended.
// The world's pause and the time scale are kept apart because they part ways on the return: the
// world runs again while the time scale is still 0.
struct Seen {
  bool panel = false, worldPaused = false, audioPaused = false;
  float timeScale = 1;
};

struct Background : level_test::LevelSceneTest {
  Background() : LevelSceneTest("background") {}
  void SetUp() override {
    LevelSceneTest::SetUp();
    std::string why;
    if (!engine::OffscreenGL::Create(8, 8, &why)) GTEST_SKIP() << "no offscreen GL here: " << why;
    // Copied into a string, since the setenv below may invalidate the pointer getenv returned. An
    // empty optional means the variable was not set, so TearDown unsets it instead of restoring a
    // value.
    if (const char* v = std::getenv("SDL_VIDEODRIVER")) savedDriver = v;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  void TearDown() override {
    // Done here as well as in the loop over trips, because a failed ASSERT leaves the test body
    // early with its hook still registered.
    for (engine::HookToken t : hooks) engine::RemoveHook(t);
    if (savedDriver) ::setenv("SDL_VIDEODRIVER", savedDriver->c_str(), 1);
    else ::unsetenv("SDL_VIDEODRIVER");
    LevelSceneTest::TearDown();
  }
  Seen Look() {
    Seen s;
    auto* ui = GamePlay_UI_Manager::ins();
    // A missing manager or canvas also reads as no panel, so the test asserts both exist before it
    // relies on a false here.
    s.panel = ui && ui->pauseCanvas && ui->pauseCanvas->activeSelf();
    s.worldPaused = w->paused();
    s.audioPaused = engine::AudioSystem::Of(*w).appPaused();
    s.timeScale = w->time().timeScale;
    return s;
  }
  std::optional<std::string> savedDriver;
  std::vector<engine::HookToken> hooks;
};

// Sent away during play, or during the mission brief (time already held there: a
// pause panel would resume into a running level behind the brief).
struct Trip {
  const char* when;
  bool startQuest;
  bool panelAfter;
  float timeScaleAfter;
};

TEST_F(Background, TheLevelWaitsForThePlayerAfterATripToTheBackground) {
  const Trip trips[] = {{"playing", true, true, 0.f}, {"during the brief", false, false, 0.f}};
  for (const Trip& trip : trips) {
    SCOPED_TRACE(trip.when);
    // The previous trip's hook holds a reference to that iteration's `seen`, which is gone by now;
    // it has to go before the loop runs again.
    for (engine::HookToken t : hooks) engine::RemoveHook(t);
    hooks.clear();
    w = std::make_unique<engine::World>();
    ASSERT_TRUE(w->LoadScene(outpost::LevelSceneForMode(DB::Mode_ID())));
    testing_support::TickFrames(*w, 3, 1.f / 60.f);
    auto* ui = GamePlay_UI_Manager::ins();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->pauseCanvas);
    if (trip.startQuest) ui->StartQuest();

    std::vector<Seen> seen;
    // Looks at frames 4, 7 and 11 fall before, during and after the trip, each two frames after
    // the events at 5 and 9 so that they have taken effect. Both trips use the same numbers, which
    // relies on the frame index starting over with each RunLoop.
    hooks.push_back(engine::AddPreTickHook([&] {
      switch (engine::FrameIndex()) {
        case 4: seen.push_back(Look()); break;
        case 5:
          engine::PushLifecycleEvent(engine::LifecycleEvent::WillEnterBackground);
          engine::PushLifecycleEvent(engine::LifecycleEvent::DidEnterBackground);
          break;
        case 7: seen.push_back(Look()); break;
        case 9:
          engine::PushLifecycleEvent(engine::LifecycleEvent::WillEnterForeground);
          engine::PushLifecycleEvent(engine::LifecycleEvent::DidEnterForeground);
          break;
        case 11: seen.push_back(Look()); break;
        default: break;
      }
    }));
    engine::AppOptions o;
    // Enough frames to reach the last look at index 11.
    o.frames = 12;
    o.width = 96;
    o.height = 64;
    o.vsync = false;
    ASSERT_EQ(engine::RunLoop(*w, o), 0);
    // Fatal on failure, as the checks below index all three looks.
    ASSERT_EQ(seen.size(), 3u);

    EXPECT_FALSE(seen[0].panel) << "no panel before the trip";
    EXPECT_EQ(seen[0].timeScale > 0.f, trip.startQuest);

    EXPECT_EQ(seen[1].panel, trip.panelAfter);
    EXPECT_TRUE(seen[1].worldPaused);
    EXPECT_TRUE(seen[1].audioPaused) << "silent while away";

    EXPECT_EQ(seen[2].panel, trip.panelAfter) << "on return the player resumes, not the phone";
    EXPECT_EQ(seen[2].timeScale, trip.timeScaleAfter);
    EXPECT_FALSE(seen[2].worldPaused);
    EXPECT_FALSE(seen[2].audioPaused) << "the app's sound is back";

    if (trip.panelAfter) {
      ui->Pause(false);
      EXPECT_FALSE(ui->pauseCanvas->activeSelf());
      EXPECT_EQ(w->time().timeScale, 1.f);
    }
  }
}

}  // namespace
