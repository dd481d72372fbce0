#include <gtest/gtest.h>
#include <cstdio>
#include "engine/render/light.h"
#include "game/figures/soldier.h"
#include "tests/support/render/render_test_support.h"
using namespace engine;
using namespace outpost::figures;
class Crowd : public render_test::RenderFixture {};
TEST_F(Crowd, Measure) {
  world_.MakeCurrent();
  MakeCamera({0, 1.7f, -4}, {0, 1.f, 8});
  GameObject* sun = world_.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(Vec3(50.f, -30.f, 0.f));
  auto* l = sun->AddComponent<Light>();
  l->SetShadows(LightShadows::Soft);
  for (int i = 0; i < 20; ++i) {
    GameObject* s = BuildSoldier(world_, "S");
    s->transform()->SetPosition(Vec3(float(i % 5) * 1.2f - 2.4f, 0, 2.f + float(i / 5) * 2.f));
  }
  world_.Tick(1 / 30.f);
  const RenderStats& st = Render();
  std::printf("draws %d shadow %d batches %d tris %d\n", st.drawCalls, st.shadowDrawCalls, st.batches, st.triangles);
}
