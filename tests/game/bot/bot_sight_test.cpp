// Where the bot may hide on the real compound map: a cover spot is reached by a short
// walk, never a detour round a wall, and fewer soldiers see it than see the bot now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/scene/world.h"
#include "game/bot/bot_sight.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "tests/support/level/level_scene_fixture.h"
#include "tests/support/stepping.h"

using namespace outpost;
using engine::Vec3;

namespace {

struct BotCover : level_test::LevelSceneTest {
  BotCover() : LevelSceneTest("bot-cover") {}
  void SetUp() override {
    LevelSceneTest::SetUp();
    DB::Mode_ID(0);
    ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
    testing_support::TickFrames(*w, 3, 1.f / 60.f);
    nav = w->GetSystem<engine::NavMeshSystem>();
    ASSERT_TRUE(nav && nav->hasNavMesh());
  }
  engine::NavMeshSystem* nav = nullptr;
};

TEST_F(BotCover, CoverIsAShortWalkInsideTheWallsAndBetterHidden) {
  struct Case {
    const char* name;
    Vec3 from;
    std::vector<Vec3> soldiers;
  };
  const Case cases[] = {
      // By the west wall: the far side of the wall is hidden, but only out through the gate.
      {"west wall, soldiers to the south-east", {-26, 0.1f, 2}, {{-14, 0.1f, -8}, {-18, 0.1f, -10}}},
      {"west wall, soldiers on both sides", {-26, 0.1f, -2}, {{-20, 0.1f, -14}, {-16, 0.1f, 8}}},
      {"by the south gate, inside", {-6, 0.1f, -27}, {{4, 0.1f, -14}, {-4, 0.1f, -12}}},
      {"east wall by the container", {27, 0.1f, -6}, {{14, 0.1f, -12}, {16, 0.1f, 4}}},
      // Surrounded inside: only the far side of the wall is out of sight, a long way
      // round through the gate.
      {"west wall, surrounded", {-27, 0.1f, 2}, {{-21, 0.1f, -6}, {-21, 0.1f, 9}, {-16, 0.1f, 2}}},
      {"east wall, surrounded", {27, 0.1f, 12}, {{21, 0.1f, 5}, {21, 0.1f, 18}, {15, 0.1f, 12}}},
      {"north wall, surrounded", {10, 0.1f, 27}, {{3, 0.1f, 21}, {17, 0.1f, 21}, {10, 0.1f, 14}}},
      {"middle of the yard", {2, 0.1f, -2}, {{10, 0.1f, 8}, {-8, 0.1f, -12}, {12, 0.1f, -10}}},
      {"north-west by the barracks", {-24, 0.1f, 10}, {{-11, 0.1f, -3}, {-8, 0.1f, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int seenNow = bot::Watchers(c.from, c.soldiers);
    const auto spot = bot::FindCover(*w, c.from, c.soldiers);
    if (!spot) continue;  // nowhere better: the bot holds its ground
    EXPECT_LT(bot::Watchers(*spot, c.soldiers), seenNow == 0 ? 1 : seenNow);
    if (seenNow == 0) continue;  // already hidden: it stays
    engine::NavMeshPath path;
    ASSERT_TRUE(nav->CalculatePath(c.from, *spot, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::Complete);
    EXPECT_LE(path.Length(), bot::MaxCoverWalk(engine::math::Distance(c.from, *spot)) + 0.01f)
        << "a detour to " << spot->x << ", " << spot->z;
  }
}

}  // namespace
