// Both crosshairs: the spread each movement state drives it to, the kick of a shot
// and its decay, the hit, head-shot and kill markers, hiding presets, and the
// immediate-mode layout.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/rect_transform.h"
#include "hud/crosshair.h"
#include "hud/imgui_crosshair.h"
#include "tests/hud/hud_fixture.h"

namespace {

using namespace hud_test;
namespace ui = VarnelFPSRuntime::UIModules::UIElements;
namespace im = VarnelFPSRuntime::UIModules::IMGUI;
using engine::Vec2;

struct CanvasCrosshair : HudTest {
  ui::Crosshair* cross = nullptr;
  StateStub* player = nullptr;
  std::shared_ptr<ui::GunCrosshairPreset> gun;
  std::shared_ptr<ui::ShotgunCrosshairPreset> hitRing, headRing, killRing;
  engine::ui::RectTransform* up = nullptr;

  engine::ui::RectTransform* Element(const char* name, Vec2 at, Vec2 size = {3, 12}) {
    engine::GameObject* g = world->CreateGameObject(name);
    auto* r = engine::ui::EnsureRectTransform(g);
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return r;
  }
  std::shared_ptr<ui::ShotgunCrosshairPreset> Ring(const char* name) {
    auto p = std::make_shared<ui::ShotgunCrosshairPreset>();
    p->element = engine::Ref<engine::ui::RectTransform>(Element(name, {0, 0}, {10, 10}));
    return p;
  }
  void SetUp() override {
    HudTest::SetUp();
    player = Controller();
    gun = std::make_shared<ui::GunCrosshairPreset>();
    up = Element("up", {0, 10});
    gun->upElement = engine::Ref<engine::ui::RectTransform>(up);
    gun->downElement = engine::Ref<engine::ui::RectTransform>(Element("down", {0, -10}));
    gun->leftElement = engine::Ref<engine::ui::RectTransform>(Element("left", {-10, 0}));
    gun->rightElement = engine::Ref<engine::ui::RectTransform>(Element("right", {10, 0}));
    hitRing = Ring("hit");
    headRing = Ring("head");
    killRing = Ring("kill");
    cross = world->CreateGameObject("crosshair")->AddComponent<ui::Crosshair>();
    cross->crosshairPreset = gun;
    cross->hit = {hitRing, 4, 5, 0};
    cross->head = {headRing, 4, 5, 0};
    cross->kill = {killRing, 4, 5, 0};
    cross->SetController(player);
    Frame();
  }
  bool Shown(const std::shared_ptr<ui::ShotgunCrosshairPreset>& p) { return p->element->gameObject()->activeSelf(); }
};

// The spread after some frames in one state, from a known start: each frame takes
// clamp01(speed × dt) of the remaining gap toward the state's value.
TEST_F(CanvasCrosshair, SpreadFollowsTheMovementStateAndTheShots) {
  const float k = 7 * kDt;  // default speed
  struct Case {
    const char* name;
    ControllerState state;
    float start;
    int frames;
    float expected;
  };
  const auto gap = [&](float from, float to, int n) { return to + (from - to) * std::pow(1 - k, static_cast<float>(n)); };
  const Case cases[] = {
      {"idle", ControllerState::Idle, 0, 1, gap(0, 30, 1)},
      {"idle settles", ControllerState::Idle, 0, 60, gap(0, 30, 60)},
      {"walk", ControllerState::Walking, 30, 4, gap(30, 50, 4)},
      {"run", ControllerState::Running, 30, 4, gap(30, 80, 4)},
      {"sprint", ControllerState::Sprinting, 30, 8, gap(30, 120, 8)},
      {"crouch", ControllerState::Crouched, 30, 4, gap(30, 15, 4)},
      // Combined states name no default entry: the spread stays where it was.
      {"walking crouched", ControllerState::Walking | ControllerState::Crouched, 42, 5, 42},
      {"zooming", ControllerState::Idle | ControllerState::Zooming, 42, 5, 42},
  };
  for (const Case& c : cases) {
    player->Set(c.state);
    cross->SetSpread(c.start);
    Frames(c.frames);
    EXPECT_NEAR(cross->GetSpread(), c.expected, 1e-3f) << c.name;
    EXPECT_NEAR(up->anchoredPosition.y, 10 + c.expected, 1e-3f) << c.name;
  }

  // A scene may name the combined states: zooming then draws it in.
  cross->crosshairStates.push_back({ControllerState::Idle | ControllerState::Zooming, {8, 7}});
  player->Set(ControllerState::Idle | ControllerState::Zooming);
  cross->SetSpread(30);
  Frame();
  EXPECT_NEAR(cross->GetSpread(), gap(30, 8, 1), 1e-3f);

  // A shot kicks it at the moment it fires; standing still draws it back.
  struct Kick {
    const char* name;
    ui::CrosshairSpread spread;
    float from;
    float expected;
  };
  const Kick kicks[] = {
      {"speed 16 at 1/16 s: all the way", {100, 16}, 30, 100},
      {"speed 60 is clamped to the whole gap", {100, 60}, 30, 100},
      {"speed 1.6: a tenth of the way", {100, 1.6f}, 30, 37},
      {"no speed: no kick", {100, 0}, 30, 30},
      {"broken value ignored", {std::nanf(""), 16}, 30, 30},
  };
  player->Set(ControllerState::Idle);
  for (const Kick& c : kicks) {
    cross->SetSpread(c.from);
    cross->fireEvent.Invoke(c.spread);
    EXPECT_NEAR(cross->GetSpread(), c.expected, 1e-3f) << c.name;
  }
  cross->SetSpread(30);
  cross->fireEvent.Invoke({100, 16});
  Frames(3);
  EXPECT_NEAR(cross->GetSpread(), gap(100, 30, 3), 1e-3f) << "decay after the kick";

  // Paused: nothing moves, nothing turns NaN.
  world->SetTimeScale(0);
  Frame();
  const float before = cross->GetSpread();
  cross->fireEvent.Invoke({100, 16});
  Frames(3);
  EXPECT_FLOAT_EQ(cross->GetSpread(), before);
}

TEST_F(CanvasCrosshair, MarkersFlashAndAKillOrHeadShotReplacesTheHitMarker) {
  EXPECT_FALSE(Shown(hitRing));
  cross->hitEvent.Invoke({20, 16});
  Frame();
  EXPECT_TRUE(Shown(hitRing));
  EXPECT_FALSE(Shown(killRing));
  EXPECT_GT(hitRing->element->sizeDelta.x, 10);

  cross->headEvent.Invoke({24, 16});
  Frame();
  EXPECT_FALSE(Shown(hitRing)) << "a head shot takes the hit marker's place";
  EXPECT_TRUE(Shown(headRing));

  cross->killEvent.Invoke({30, 16});
  Frame();
  EXPECT_FALSE(Shown(hitRing));
  EXPECT_FALSE(Shown(headRing));
  EXPECT_TRUE(Shown(killRing));

  // The kill marker shrinks away and hides once under its hide value of 5.
  float last = cross->kill.stored;
  int frames = 0;
  while (Shown(killRing) && frames < 200) {
    Frame();
    ++frames;
    if (Shown(killRing)) {
      EXPECT_LE(cross->kill.stored, last);
      last = cross->kill.stored;
    }
  }
  EXPECT_FALSE(Shown(killRing));
  EXPECT_LT(cross->kill.stored, 5.f);
  EXPECT_LT(frames, 200);
}

TEST_F(CanvasCrosshair, APresetHidesInItsHideState) {
  gun->hideState = ControllerState::Zooming;
  player->Set(ControllerState::Idle | ControllerState::Zooming);
  Frame();
  EXPECT_FALSE(up->gameObject()->activeSelf());
  player->Set(ControllerState::Idle);
  Frame();
  EXPECT_TRUE(up->gameObject()->activeSelf());
}

// ------------------------------------------------------------------ immediate mode

struct ImmediateCrosshair : HudTest {};

TEST_F(ImmediateCrosshair, LaysTheTicksOutAroundTheScreenCentre) {
  StateStub* player = Controller();
  auto* cross = world->CreateGameObject("imgui crosshair")->AddComponent<im::Crosshair>();
  auto gun = std::make_shared<im::GunCrosshairPreset>();
  gun->upElement.outlineAmount = gun->downElement.outlineAmount = 0;
  gun->leftElement.outlineAmount = gun->rightElement.outlineAmount = gun->centerPoint.outlineAmount = 0;
  cross->crosshairPreset = gun;
  cross->SetController(player);
  Frame();
  // Spread 0 at first: one frame of idle takes 7/16 of the way to 30.
  const Vec2 screen{1280, 720};
  const std::vector<im::Quad> q = cross->Layout(screen);
  const float s = cross->GetSpread();
  ASSERT_NEAR(s, 30 * 7 * kDt, 1e-3f);
  ASSERT_EQ(q.size(), 5u);
  // Up: ((W - w) / 2, (H - s) / 2 - h) with a 3 x 15 tick.
  EXPECT_NEAR(q[0].corners[0].x, (1280 - 3) / 2.f, 1e-3f);
  EXPECT_NEAR(q[0].corners[0].y, (720 - s) / 2 - 15, 1e-3f);
  // Right: ((W + s) / 2, (H - w) / 2), drawn 15 wide and 3 high.
  EXPECT_NEAR(q[3].corners[0].x, (1280 + s) / 2, 1e-3f);
  EXPECT_NEAR(q[3].corners[1].x - q[3].corners[0].x, 15, 1e-3f);
  EXPECT_NEAR(q[3].corners[2].y - q[3].corners[1].y, 3, 1e-3f);
  // A second pass in the same frame draws the same: the spread advances per frame.
  const std::vector<im::Quad> again = cross->Layout(screen);
  EXPECT_FLOAT_EQ(cross->GetSpread(), s);
  EXPECT_FLOAT_EQ(again[0].corners[0].y, q[0].corners[0].y);

  // An outline is drawn first, grown by its amount on each side.
  gun->upElement.outlineAmount = 1;
  Frame();
  const std::vector<im::Quad> outlined = cross->Layout(screen);
  ASSERT_EQ(outlined.size(), 6u);
  EXPECT_NEAR(outlined[1].corners[0].x - outlined[0].corners[0].x, 1, 1e-3f);
}

TEST_F(ImmediateCrosshair, MarkersAndRotation) {
  auto* cross = world->CreateGameObject("imgui crosshair")->AddComponent<im::Crosshair>();
  auto hit = std::make_shared<im::ShotgunCrosshairPreset>();
  auto kill = std::make_shared<im::ShotgunCrosshairPreset>();
  cross->hitPreset = hit;
  cross->killPreset = kill;
  cross->hitSpread = {20, 3};
  cross->killSpread = {30, 3};
  Frame();
  const Vec2 screen{800, 600};
  EXPECT_TRUE(cross->Layout(screen).empty());
  cross->ShowHitEffect();
  EXPECT_FLOAT_EQ(cross->GetStoredHitSpread(), 20);
  Frame();
  EXPECT_EQ(cross->Layout(screen).size(), 2u);  // outline and ring
  cross->ShowKillEffect();
  Frame();
  cross->Layout(screen);
  EXPECT_LT(cross->GetStoredHitSpread(), 0) << "a kill hides the hit marker";
  EXPECT_GT(cross->GetStoredKillSpread(), 5);
  for (int i = 0; i < 200 && cross->GetStoredKillSpread() >= 5; ++i) {
    Frame();
    cross->Layout(screen);
  }
  Frame();
  EXPECT_TRUE(cross->Layout(screen).empty());

  // A turning preset wraps past a full turn; a still one keeps its angle.
  struct Case {
    im::RotationSide side;
    float angle;
    float start;
    float expected;
  };
  const Case cases[] = {
      {im::RotationSide::None, 45, 0, 45},
      {im::RotationSide::Right, 0, 0, 25 * kDt},
      {im::RotationSide::Left, 0, 0, -25 * kDt},
  };
  for (const Case& c : cases) {
    im::ShotgunCrosshairPreset p;
    p.rotationSide = c.side;
    p.angle = c.angle;
    std::vector<im::Quad> out;
    p.DrawElementsLayout(0, screen, kDt, out);
    EXPECT_NEAR(p.GetUpdatedAngle(), c.expected, 1e-4f);
  }
  im::ShotgunCrosshairPreset spin;
  spin.rotationSide = im::RotationSide::Right;
  spin.rotationSpeed = 1000;
  std::vector<im::Quad> out;
  for (int i = 0; i < 6; ++i) spin.DrawElementsLayout(0, screen, kDt, out);
  EXPECT_FLOAT_EQ(spin.GetUpdatedAngle(), -360) << "over 360 it starts again from -360";
}

}  // namespace
