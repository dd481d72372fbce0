// The local rewarded-video stand-in: the reward comes once, after the whole video, and
// never for a skipped one, whatever the time scale.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/shop/rewarded_video.h"

namespace {

using outpost::LocalRewardedVideo;

// Plays a two-second video in a small world ticked by hand and checks how often its reward
// callback runs. Show starts a video whose callback raises granted, Seconds moves time on, and the
// tests then compare the count, IsShowing and the panel's state.
struct Video : ::testing::Test {
  engine::World w;
  LocalRewardedVideo* video = nullptr;
  engine::GameObject* panel = nullptr;
  int granted = 0;
  void SetUp() override {
    panel = w.CreateGameObject("panel");
    panel->SetActive(false);
    video = w.CreateGameObject("video")->AddComponent<LocalRewardedVideo>();
    video->duration = 2;
    video->panel = engine::Ref<engine::GameObject>(panel);
    w.Tick(0);
  }
  void Seconds(float s) {
    // The count is truncated: 2.5 seconds gives 150 ticks, and 0 gives none, so the case skipped
    // at once calls Skip in the same frame as Show.
    for (int i = 0; i < int(s * 60); ++i) w.Tick(1.f / 60.f);
  }
  bool Show() {
    return video->ShowRewardedVideo([this] { ++granted; });
  }
};

TEST_F(Video, ItGrantsOnceAfterItsDurationAndNothingWhenSkipped) {
  struct Case {
    const char* name;
    float timeScale;
    float skipAfter;  // < 0: watched to the end
    int granted;
  } cases[] = {{"watched", 1, -1, 1}, {"watched, world paused", 0, -1, 1}, {"skipped", 1, 1, 0},
               {"skipped at once", 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    granted = 0;
    // At scale 0 the ticks still carry 1/60 of real time, so the paused case passes only if the
    // video counts unscaled time.
    w.SetTimeScale(c.timeScale);
    ASSERT_TRUE(Show());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(Show()) << "one video at a time";
    if (c.skipAfter >= 0) {
      Seconds(c.skipAfter);
      video->Skip();
    }
    Seconds(3);
    EXPECT_EQ(granted, c.granted);
    EXPECT_FALSE(video->IsShowing());
    EXPECT_FALSE(panel->activeSelf());
    Seconds(3);
    video->Skip();
    EXPECT_EQ(granted, c.granted) << "no second grant later";
  }
}

TEST_F(Video, ARewardThatStartsTheNextVideoGetsItsOwnGrant) {
  int second = 0;
  ASSERT_TRUE(video->ShowRewardedVideo([&] {
    ++granted;
    // Since a second video is refused while one shows, the first must already have ended when its
    // reward runs.
    EXPECT_TRUE(video->ShowRewardedVideo([&] { ++second; }));
  }));
  Seconds(2.5f);
  EXPECT_EQ(granted, 1);
  EXPECT_TRUE(video->IsShowing());
  EXPECT_EQ(second, 0);
  Seconds(2.5f);
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(second, 1);
}

TEST_F(Video, TheStandInIsThePlayerTheMenuFindsUntilItGoes) {
  EXPECT_EQ(outpost::RewardedVideo(), video);
  engine::Destroy(video->gameObject());
  w.Tick(0);
  EXPECT_EQ(outpost::RewardedVideo(), nullptr);
}

}  // namespace
