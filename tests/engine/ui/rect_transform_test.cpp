/*
 * Checks how anchors, pivot, size and canvas scale turn into screen rectangles, with the origin at
 * the bottom left and y upwards. Two tables drive the parameterised tests: one lays out a single
 * element on an unscaled canvas, the other puts a scaler on the canvas and repeats a corner and a
 * stretched layout at several screen sizes. The remaining tests cover nesting, rotation and scale,
 * edge insets, the safe area and degenerate input. Elements are set through plain fields and read
 * straight back through screenRect(), so layout has to be worked out on demand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/mathx.h"
#include "tests/support/ui/ui_test_support.h"

namespace ui_test {
namespace {

// Compares within a hundredth of a pixel, which absorbs float rounding. The label goes into each
// failure message, since a test may compare several rectangles.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.width, want.width, 0.01f) << what;
  EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

struct LayoutCase {
  const char* name;
  // The size is the anchors' span of the parent plus sizeDelta, so a negative sizeDelta is a
  // margin on a stretched axis. The pivot lands at the point that its own fraction picks between
  // the anchors, moved by anchoredPosition.
  Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  Rect screen;  // on a 1280 x 720 unscaled canvas
};

// Top-right corner as an example: the anchor point is (1280, 720), the pivot goes to (1270, 710),
// and a pivot of (1, 1) puts the 200 x 100 box to its lower left, at (1070, 610). For the right
// column the height is 720 - 100 = 620, centred on 360, so it starts at y = 50.
const LayoutCase kLayouts[] = {
    {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {590, 335, 100, 50}},
    {"centre, pivot at a corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {30, 40}, {670, 400, 100, 100}},
    {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-10, -10}, {1070, 610, 200, 100}},
    {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {64, 32}, {8, 4}, {8, 4, 64, 32}},
    {"stretch both with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {10, 20, 1260, 680}},
    {"stretch both, shifted", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {5, -5}, {5, -5, 1280, 720}},
    {"bottom bar stretched across", {0, 0}, {1, 0}, {0.5f, 0}, {0, 80}, {0, 16}, {0, 16, 1280, 80}},
    {"right column stretched down", {1, 0}, {1, 1}, {1, 0.5f}, {300, -100}, {0, 0}, {980, 50, 300, 620}},
    {"anchors spanning the middle", {0.25f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {320, 180, 640, 360}},
};

class RectLayout : public UIFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, ScreenRect) {
  const LayoutCase& c = GetParam();
  Canvas* canvas = MakeCanvas();
  GameObject* go = w.CreateGameObject("e", canvas->transform());
  RectTransform* rt = EnsureRectTransform(go);
  rt->anchorMin = c.anchorMin;
  rt->anchorMax = c.anchorMax;
  rt->pivot = c.pivot;
  rt->sizeDelta = c.sizeDelta;
  rt->anchoredPosition = c.anchoredPosition;
  ExpectRect(rt->screenRect(), c.screen, c.name);
  // rect() is the same size, with the pivot at the origin.
  EXPECT_NEAR(rt->rect().width, c.screen.width, 0.01f);
  // With a pivot of 0.5 and a width of 100 the local rectangle starts at -50; with a pivot of 0 it
  // starts at 0.
  EXPECT_NEAR(rt->rect().x, -c.pivot.x * c.screen.width, 0.01f);
  // Offsets describe the same rectangle: writing them back changes nothing.
  const Vec2 omin = rt->offsetMin(), omax = rt->offsetMax();
  rt->SetOffsets(omin, omax);
  ExpectRect(rt->screenRect(), c.screen, std::string(c.name) + " after SetOffsets");
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so each other
// character becomes an underscore. Two table names that differ only in punctuation would collide
// and be rejected.
INSTANTIATE_TEST_SUITE_P(Table, RectLayout, ::testing::ValuesIn(kLayouts), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

struct ScalerCase {
  const char* name;
  float screenW, screenH;
  ScreenMatchMode mode;
  // The weight between the width's scale (0) and the height's scale (1). The Expand and Shrink
  // rows leave it at 0, and their results come from the mode alone.
  float match;
  float expectScale;
};

// The blend is a geometric mean, not an average: the square root of 1.828 * 1.5 is about 1.656.
// Expand takes the smaller of the two scales, so the whole reference area stays visible, and
// Shrink takes the larger.
const ScalerCase kScalers[] = {
    {"1440p", 2560, 1440, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 2.f},
    {"1080p", 1920, 1080, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.5f},
    {"reference size", 1280, 720, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.f},
    // 19.5:9 phone: width says 1.828, height says 1.5.
    {"tall phone, match height", 2340, 1080, ScreenMatchMode::MatchWidthOrHeight, 1.f, 1.5f},
    {"tall phone, match width", 2340, 1080, ScreenMatchMode::MatchWidthOrHeight, 0.f, 2340.f / 1280.f},
    {"tall phone, blended", 2340, 1080, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(1.5f * 2340.f / 1280.f)},
    {"tall phone, expand", 2340, 1080, ScreenMatchMode::Expand, 0.f, 1.5f},
    {"tall phone, shrink", 2340, 1080, ScreenMatchMode::Shrink, 0.f, 2340.f / 1280.f},
};

class ScalerLayout : public UIFixture, public ::testing::WithParamInterface<ScalerCase> {};

TEST_P(ScalerLayout, CornersStayInCornersAndSizesScale) {
  const ScalerCase& c = GetParam();
  SetScreenOverride(MakeScreen(c.screenW, c.screenH));
  Canvas* canvas = MakeCanvas();
  auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {1280, 720};
  scaler->screenMatchMode = c.mode;
  scaler->matchWidthOrHeight = c.match;
  const float k = c.expectScale;
  EXPECT_NEAR(canvas->scaleFactor(), k, 1e-4f);
  // Canvas units are screen pixels divided by the scale: 2340 pixels at a scale of 1.5 make a
  // canvas 1560 units wide.
  EXPECT_NEAR(canvas->canvasSize().x, c.screenW / k, 0.01f);

  // The canvas covers the screen exactly.
  ExpectRect(canvas->rectTransform()->screenRect(), Rect{0, 0, c.screenW, c.screenH}, "canvas");

  GameObject* go = w.CreateGameObject("corner", canvas->transform());
  RectTransform* rt = EnsureRectTransform(go);
  rt->anchorMin = rt->anchorMax = {1, 1};
  rt->pivot = {1, 1};
  rt->sizeDelta = {200, 100};
  rt->anchoredPosition = {-10, -10};
  // Both the margin and the size grow with the scale. At 1080p, with k = 1.5, the left edge is
  // 1920 - 210 * 1.5 = 1605, the bottom is 1080 - 110 * 1.5 = 915 and the size is 300 x 150.
  ExpectRect(rt->screenRect(),
             Rect{c.screenW - (10 + 200) * k, c.screenH - (10 + 100) * k, 200 * k, 100 * k}, c.name);

  GameObject* full = w.CreateGameObject("full", canvas->transform());
  RectTransform* frt = EnsureRectTransform(full);
  frt->Stretch();
  ExpectRect(frt->screenRect(), Rect{0, 0, c.screenW, c.screenH}, std::string(c.name) + " stretched");
}

INSTANTIATE_TEST_SUITE_P(Table, ScalerLayout, ::testing::ValuesIn(kScalers), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

using RectTransformTest = UIFixture;

TEST_F(RectTransformTest, ScalerGuardsDegenerateInput) {
  // The scaler stands alone, without a canvas or game object, because ComputeScaleFactor needs
  // only its fields and the size passed in. Where no sensible scale exists the answer is 1, so a
  // caller dividing by it never meets 0 or NaN.
  CanvasScaler s;
  s.referenceResolution = {0, 720};
  EXPECT_EQ(s.ComputeScaleFactor({1920, 1080}), 1.f);
  s.referenceResolution = {1280, 720};
  EXPECT_EQ(s.ComputeScaleFactor({0, 0}), 1.f);
  // Only a finite result is asked for here, so the weight that takes the place of NaN can change
  // without breaking this test.
  s.matchWidthOrHeight = NAN;
  EXPECT_TRUE(std::isfinite(s.ComputeScaleFactor({1920, 1080})));
  s.uiScaleMode = ScaleMode::ConstantPixelSize;
  s.scaleFactor = 0;
  EXPECT_EQ(s.ComputeScaleFactor({1920, 1080}), 1.f);
  // A minimised window reports 0 x 0: layout keeps the last real size instead.
  SetScreenOverride(MakeScreen(0, 0));
  EXPECT_GT(CurrentScreen().width, 0.f);
}

TEST_F(RectTransformTest, NestedElementsFollowTheirParent) {
  Canvas* canvas = MakeCanvas();
  Image* panel = MakeBox(canvas->transform(), "panel", 100, 100, 400, 200);
  GameObject* child = w.CreateGameObject("child", panel->transform());
  RectTransform* rt = EnsureRectTransform(child);
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 0};
  rt->pivot = {0.5f, 0};
  rt->sizeDelta = {-20, 30};
  rt->anchoredPosition = {0, 10};
  // The panel spans x 100 to 500. The child is 400 - 20 = 380 wide and centred on 300, so it
  // starts at 110; its bottom is 10 above the panel's, at 110.
  ExpectRect(rt->screenRect(), Rect{110, 110, 380, 30}, "child of panel");
  // Moving the parent moves the child; changes take effect without any refresh call.
  panel->rectTransform()->anchoredPosition = {200, 50};
  ExpectRect(rt->screenRect(), Rect{210, 60, 380, 30}, "after parent moved");
}

TEST_F(RectTransformTest, RotationAndScaleComeFromTheTransform) {
  Canvas* canvas = MakeCanvas();
  GameObject* go = w.CreateGameObject("e", canvas->transform());
  RectTransform* rt = EnsureRectTransform(go);
  rt->sizeDelta = {200, 100};  // centred on (640, 360)
  go->transform()->SetLocalEulerAngles({0, 0, 90});
  // screenRect() is the upright box around the turned corners: 200 x 100 becomes 100 x 200, still
  // centred on (640, 360).
  ExpectRect(rt->screenRect(), Rect{590, 260, 100, 200}, "quarter turn");
  Vec2 c[4];
  rt->GetWorldCorners(c);
  // Counter-clockwise: the local bottom-left corner (-100, -50) goes to (+50, -100).
  EXPECT_NEAR(c[0].x, 690, 0.01f);
  EXPECT_NEAR(c[0].y, 260, 0.01f);
  EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(rt, {640, 450}));   // inside once turned
  EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(rt, {730, 360}));  // inside only unturned

  go->transform()->SetLocalEulerAngles({0, 0, 0});
  go->transform()->SetLocalScale({2, 0.5f, 1});
  // 200 * 2 = 400 and 100 * 0.5 = 50, around the same centre.
  ExpectRect(rt->screenRect(), Rect{440, 335, 400, 50}, "scaled about the pivot");

  Vec2 local;
  ASSERT_TRUE(rt->ScreenToLocal({740, 360}, local));
  // The point is 100 pixels right of the pivot, and a horizontal scale of 2 makes that 50 local
  // units.
  EXPECT_NEAR(local.x, 50, 0.01f);

  // Collapsed to nothing: no hit and no NaN, just a refusal.
  go->transform()->SetLocalScale({0, 0, 1});
  EXPECT_FALSE(rt->ScreenToLocal({640, 360}, local));
  EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(rt, {640, 360}));
}

TEST_F(RectTransformTest, EdgeInsetAndSizedAnchors) {
  Canvas* canvas = MakeCanvas();
  GameObject* go = w.CreateGameObject("e", canvas->transform());
  RectTransform* rt = EnsureRectTransform(go);
  rt->SetInsetAndSizeFromParentEdge(RectEdge::Right, 20, 100);
  rt->SetInsetAndSizeFromParentEdge(RectEdge::Top, 10, 50);
  // The inset is measured to the near side: 1280 - 20 - 100 = 1160 across and 720 - 10 - 50 = 660
  // up. Each call handles one axis and must leave the other axis as it was.
  ExpectRect(rt->screenRect(), Rect{1160, 660, 100, 50}, "inset from the top-right");
  rt->anchorMin = {0, 0};
  rt->anchorMax = {0.5f, 1};
  rt->SetSizeWithCurrentAnchors(RectAxis::Horizontal, 300);
  // The anchors now span half the canvas, 640 units, so a width of 300 needs a sizeDelta of -340.
  // Storing 300 in sizeDelta directly would give 940.
  EXPECT_NEAR(rt->rect().width, 300, 0.01f);
}

TEST_F(RectTransformTest, SafeAreaKeepsContentOutOfTheNotch) {
  ScreenInfo phone{2340, 1080, Rect{100, 40, 2140, 1040}};
  SetScreenOverride(phone);
  Canvas* canvas = MakeCanvas();
  canvas->gameObject()->AddComponent<CanvasScaler>()->matchWidthOrHeight = 1;
  GameObject* safe = w.CreateGameObject("safe", canvas->transform());
  safe->AddComponent<SafeArea>();
  RectTransform* rt = safe->GetComponent<RectTransform>();
  // The safe area is given in screen pixels while the canvas is scaled, so the component has to
  // undo the scale for the two rectangles to agree.
  ExpectRect(rt->screenRect(), phone.safeArea, "safe area");
  // Rotating the phone moves the notch: the next layout use follows.
  phone.safeArea = Rect{0, 40, 2240, 1040};
  SetScreenOverride(phone);
  // No tick runs between the new override and the check, so the test asks the world's UI system to
  // apply the safe areas itself.
  UISystem::Of(w)->ApplySafeAreas();
  ExpectRect(rt->screenRect(), phone.safeArea, "after rotation");
}

}  // namespace
}  // namespace ui_test
