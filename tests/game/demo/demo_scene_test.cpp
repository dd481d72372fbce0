// The Demo scene built headless: everything it promises is there and cheap to draw.
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "game/demo/demo_scene.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;
using render_test::RenderFixture;

namespace {

TEST_F(RenderFixture, DemoSceneHasItsPiecesAndRendersInFewDrawCalls) {
  // Static, so the lambda can reach it without a capture and it outlives this test body, as the
  // registered builder may too.
  static int extrasRun = 0;
  outpost::RegisterDemoScene();
  outpost::AddDemoSceneExtra([] { ++extrasRun; });
  // Read after registration and before the load, so the check below counts only the runs that this
  // load and the first tick cause.
  const int before = extrasRun;
  ASSERT_TRUE(world_.LoadScene(outpost::kDemoSceneName));
  world_.Tick(0.f);
  EXPECT_EQ(extrasRun, before + 1) << "extra builders run with the scene";

  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->gameObject()->tag(), "MainCamera");
  Light* sun = Light::Sun();
  ASSERT_NE(sun, nullptr);
  // Without a shadow-casting sun the shadowDrawCalls check at the end could not hold.
  EXPECT_NE(sun->shadows(), LightShadows::None);
  auto* sparks = world_.FindObjectOfType<ParticleSystem>();
  ASSERT_NE(sparks, nullptr);
  auto* trail = world_.FindObjectOfType<TrailRenderer>();
  ASSERT_NE(trail, nullptr);
  EXPECT_NE(world_.Find("Figure"), nullptr);
  EXPECT_NE(world_.Find("Floor"), nullptr);

  // Three seconds: the burst loops, the trail follows its drone.
  for (int i = 0; i < 180; ++i) world_.Tick(1 / 60.f);
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_GT(sparks->particleCount(), 10);
  EXPECT_GT(trail->positionCount(), 3);

  // Drawn after the three seconds of ticks, so the counts are taken with sparks and trail already
  // built up.
  const RenderStats& st = Render();
  EXPECT_GE(st.visibleRenderers, 15);
  EXPECT_GT(st.shadowDrawCalls, 0);
  // The total includes the shadow draws, so colour and shadow passes together must stay below 40.
  EXPECT_LT(st.drawCalls, 40);
  EXPECT_GT(st.triangles, 1000);
}

}  // namespace
