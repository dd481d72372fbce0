// The hold-to-use ring: fills over the hold, unwinds over the time held when let go
// early, and a press during the unwinding picks up where it had unwound to.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/image.h"
#include "hud/long_press_image_fill.h"
#include "tests/hud/hud_fixture.h"

namespace {

using namespace hud_test;
namespace hud = VarnelFPSRuntime::UIModules::UIElements::HUD;
namespace in = engine::input;

struct LongPress : HudTest {
  hud::LongPressImageFill* fill = nullptr;
  engine::ui::Image* ring = nullptr;
  in::Interaction hold;
  void SetUp() override {
    HudTest::SetUp();
    engine::GameObject* g = world->CreateGameObject("ring");
    ring = g->AddComponent<engine::ui::Image>();
    fill = g->AddComponent<hud::LongPressImageFill>();
    hold.kind = in::Interaction::Kind::Hold;
    hold.duration = 1;
    Frame();
  }
  void Phase(in::InputActionPhase p) {
    in::CallbackContext c;
    c.phase = p;
    c.interaction = &hold;
    fill->OnLootHoldAction(c);
  }
};

TEST_F(LongPress, FillUnwindAndResumeTable) {
  constexpr float kStep = 1.f / 10.f;  // 0.1 s frames
  struct Step {
    enum Kind { Press, Release, Wait } kind;
    int frames = 0;
    float fill = 0;  // expected after the step
  };
  struct Case {
    const char* name;
    float duration;
    std::vector<Step> steps;
  };
  using S = Step;
  const Case cases[] = {
      // Held to the end: the last fill shown stays just under full.
      {"held through", 1, {{S::Press, 0, 0}, {S::Wait, 5, 0.4f}, {S::Wait, 6, 0.9f}, {S::Wait, 3, 0.9f}}},
      // Let go after 0.6 s at half full: unwinds over those 0.6 s to nothing.
      {"let go early", 1,
       {{S::Press, 0, 0}, {S::Wait, 6, 0.5f}, {S::Release, 0, 0.5f}, {S::Wait, 2, 0.5f * (1 - 0.1f / 0.6f)},
        {S::Wait, 5, 0}}},
      // Pressed again 0.2 s into the unwinding: resumes from 0.4 s of 1 s.
      {"pressed again while unwinding", 1,
       {{S::Press, 0, 0}, {S::Wait, 6, 0.5f}, {S::Release, 0, 0.5f}, {S::Wait, 2, 0.5f * (1 - 0.1f / 0.6f)},
        {S::Press, 0, 0.5f * (1 - 0.1f / 0.6f)}, {S::Wait, 1, 0.4f}, {S::Wait, 2, 0.6f}}},
      // A hold of no length never divides by it.
      {"zero-length hold", 0, {{S::Press, 0, 0}, {S::Wait, 3, 0}, {S::Release, 0, 0}, {S::Wait, 2, 0}}},
  };
  for (const Case& c : cases) {
    fill->ClearFillForce();
    hold.duration = c.duration;
    int i = 0;
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case S::Press: Phase(in::InputActionPhase::Started); break;
        case S::Release: Phase(in::InputActionPhase::Canceled); break;
        case S::Wait: Frames(s.frames, kStep); break;
      }
      EXPECT_NEAR(ring->fillAmount(), s.fill, 1e-4f) << c.name << ", step " << i;
      ++i;
    }
  }
}

TEST_F(LongPress, RunsOnRealTimeWhileTheWorldIsFrozen) {
  world->SetTimeScale(0);
  Phase(in::InputActionPhase::Started);
  Frames(5, 0.1f);
  EXPECT_NEAR(ring->fillAmount(), 0.4f, 1e-4f);
}

}  // namespace
