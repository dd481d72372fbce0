// Elements that move on their own: a resize on scene events, a label kept beside a
// turning object, one turned to face the camera, a label that pulses on new text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/scene/registry.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "hud/widgets/rect_transform_placer.h"
#include "hud/widgets/rect_transform_resizer.h"
#include "hud/widgets/scale_shake.h"
#include "hud/widgets/ui_billboard_effect.h"
#include "tests/support/stepping.h"
#include "tests/support/ui/ui_test_support.h"

namespace ui_test {
namespace {

namespace uie = VarnelFPSRuntime::UIModules::UIElements;
using uie::HUD::RectTransformPlacer;
using uie::HUD::RectTransformResizer;
using Side = RectTransformPlacer::Side;

constexpr float kFrame = 0.0625f;  // exact in binary
// Used for durations and smoothing that are not numbers, which the elements must survive.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A scene object whose events open and close a panel.
class PanelEvents : public Component {
 public:
  CallbackList<> onOpen;
  CallbackList<> onClose;
};

struct Motion : UIFixture {
  Canvas* canvas = nullptr;
  void SetUp() override {
    UIFixture::SetUp();
    // The resizer's callbacks look events up by name, so the names have to be registered with the
    // type before a test wires them.
    TypeRegistry::Register<PanelEvents>("PanelEvents").Event("onOpen", &PanelEvents::onOpen).Event("onClose", &PanelEvents::onClose);
    canvas = MakeCanvas();
    w.Tick(kFrame);
  }
  // Makes a sized element under the canvas. Passing false hides the object before anything is
  // added to it, so a test can fill in a component's fields before it first becomes active.
  RectTransform* Element(const std::string& name, Vec2 size, bool active = true) {
    GameObject* go = w.CreateGameObject(name, canvas->transform());
    go->SetActive(active);
    RectTransform* rt = EnsureRectTransform(go);
    rt->sizeDelta = size;
    return rt;
  }
  void Frames(int n, float dt = kFrame) { testing_support::TickFrames(w, n, dt); }
};

TEST_F(Motion, ResizerReachesItsSizeInItsDurationAndAtOnceWithoutOne) {
  struct Case {
    float duration;
    // The duration divided by kFrame: 0.5 / 0.0625 = 8. Zero, negative, NaN and infinite durations
    // count as having none, and the size must then be reached within the call.
    int frames;  // of kFrame that make up the duration
  } cases[] = {{0.5f, 8}, {1.f, 16}, {0.125f, 2}, {0.f, 0}, {-1.f, 0}, {kNaN, 0},
               {std::numeric_limits<float>::infinity(), 0}};
  const auto curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    RectTransform* rt = Element("panel", {200, 80});
    auto* r = rt->gameObject()->AddComponent<RectTransformResizer>();
    // Deliberately not the element's own 200 by 80: ToOriginalSize has to return to this field and
    // not to the size the element had.
    r->size = {300, 120};
    r->ToZeroSize(c.duration, curve);
    if (c.frames == 0) {
      EXPECT_EQ(rt->size(), Vec2(0, 0)) << "no duration: at once";
    } else {
      // The first step runs with the call; the rest one a frame.
      Frames(c.frames - 2);
      EXPECT_GT(rt->size().x, 0.f) << "not there before its time";
      Frames(2);
      EXPECT_EQ(rt->size(), Vec2(0, 0));
    }
    r->ToOriginalSize(c.duration, curve);
    // With no duration this runs no frame at all, so the full size must be there as soon as the
    // call returns.
    Frames(c.frames);
    EXPECT_EQ(rt->size(), Vec2(300, 120));
    Destroy(rt->gameObject());
    Frames(1);
  }
}

TEST_F(Motion, ResizerFollowsTheTimeScale) {
  RectTransform* rt = Element("panel", {200, 80});
  auto* r = rt->gameObject()->AddComponent<RectTransformResizer>();
  r->size = {200, 80};
  w.SetTimeScale(0);
  // The resize takes its first step inside the call, so a frame with the clock stopped has to pass
  // first; otherwise that step could move the panel.
  Frames(1);
  r->ToZeroSize(0.5f, AnimationCurve::Linear(0, 0, 1, 1));
  // These 20 frames are 1.25 s of real time, more than twice the duration, so a resize on real
  // time would have finished.
  Frames(20);
  EXPECT_EQ(rt->size(), Vec2(200, 80)) << "a paused game holds the resize";
  EXPECT_TRUE(std::isfinite(rt->size().x));
  w.SetTimeScale(1);
  // Eight frames make up the 0.5 s, and one more leaves room for the step spent while time stood
  // still.
  Frames(9);
  EXPECT_EQ(rt->size(), Vec2(0, 0));
}

TEST_F(Motion, ResizerAnswersItsSceneEvents) {
  GameObject* eventsGo = w.CreateGameObject("events");
  auto* events = eventsGo->AddComponent<PanelEvents>();
  // The panel starts hidden, so its callbacks have their target and event names by the time it is
  // switched on.
  RectTransform* rt = Element("panel", {0, 0}, false);
  auto* r = rt->gameObject()->AddComponent<RectTransformResizer>();
  r->size = {400, 100};
  for (auto* cb : {&r->showCallback, &r->hideCallback}) cb->SetTarget(events);
  r->showCallback.SetEventName("onOpen");
  r->hideCallback.SetEventName("onClose");
  // The show event resizes over 0.25 s, which is 4 frames. The hide event has a duration of 0, so
  // the size is checked right after Invoke with no frame between.
  r->showCallback.arg1 = 0.25f;
  r->showCallback.arg2 = AnimationCurve::Linear(0, 0, 1, 1);
  r->hideCallback.arg1 = 0.f;
  rt->gameObject()->SetActive(true);
  Frames(1);
  events->onOpen.Invoke();
  Frames(4);
  EXPECT_EQ(rt->size(), Vec2(400, 100));
  events->onClose.Invoke();
  EXPECT_EQ(rt->size(), Vec2(0, 0));
  // Replaced mid-way: the newer resize wins.
  events->onOpen.Invoke();
  events->onClose.Invoke();
  // Five frames outlast the 4 of the opening. Had it kept running beside the newer resize, the
  // panel would be back at 400 by 100.
  Frames(5);
  EXPECT_EQ(rt->size(), Vec2(0, 0));
}

TEST(RectTransformPlacerSides, DirectionFollowsTheReferencesAxes) {
  const Vec3 up{0, 1, 0}, down{0, -1, 0}, right{1, 0, 0}, left{-1, 0, 0};
  // The angles are tilts away from straight up, so the height of the reference's up axis is the
  // cosine: about -0.17 at 100 degrees and -0.5 at 120.
  const float c100 = std::cos(glm::radians(100.f)), s100 = std::sin(glm::radians(100.f));
  const float c120 = std::cos(glm::radians(120.f)), s120 = std::sin(glm::radians(120.f));
  struct Case {
    Side side;
    Vec3 refUp, refRight;
    Vec2 d;
    const char* what;
  } cases[] = {
      {Side::Top, up, right, {0, 1}, "upright: above"},
      {Side::Top, down, left, {0, -1}, "upside down: below"},
      {Side::Top, right, down, {0, 1}, "on its side: still above"},
      {Side::Top, {s100, c100, 0}, right, {0, 1}, "over by 10 degrees, inside the tolerance"},
      {Side::Top, {s120, c120, 0}, right, {0, -1}, "over by 30 degrees, past it"},
      {Side::Bottom, up, right, {0, -1}, "upright: below"},
      {Side::Bottom, down, left, {0, 1}, "upside down: above"},
      {Side::Left, up, right, {1, 0}, "unmirrored: to the right"},
      {Side::Left, up, left, {-1, 0}, "mirrored: to the left"},
      {Side::Right, up, right, {-1, 0}, "unmirrored: to the left"},
      {Side::Right, up, left, {1, 0}, "mirrored: to the right"},
  };
  // The 0.2 is how far the up axis may dip before Top flips: -0.17 is still within it and -0.5 is
  // past it. Left and Right go by the reference's right axis instead, Left along its sign and
  // Right against it.
  for (const Case& c : cases) EXPECT_EQ(RectTransformPlacer::Direction(c.side, c.refUp, c.refRight, 0.2f), c.d) << c.what;
}

TEST_F(Motion, PlacerKeepsTheLabelItsHeightAboveAndMovesItBelowWhenTheObjectTurnsOver) {
  GameObject* crate = w.CreateGameObject("crate");
  RectTransform* rt = Element("label", {120, 40});
  // Set before the placer is added, because the placer records the position it finds as its
  // original one.
  rt->anchoredPosition = {10, 20};
  auto* p = rt->gameObject()->AddComponent<RectTransformPlacer>();
  p->relativeObject = Ref<Transform>(crate->transform());
  EXPECT_EQ(p->originalAnchoredPosition, Vec2(10, 20));
  // The label eases towards its place, so 60 frames (3.75 s) are given for it to settle.
  Frames(60);
  EXPECT_NEAR(rt->anchoredPosition.x, 10.f, 1e-3f);
  // The offset is the label's height of 40 plus a gap of 0.1, added to the original 20.
  EXPECT_NEAR(rt->anchoredPosition.y, 20.f + 40.1f, 1e-3f);
  // Turned over, the label belongs at 20 - 40.1 = -20.1. From 60.1 that is 80.2 to travel, and the
  // first frame covers 0.46875 of it, down to about 22.5.
  crate->transform()->SetEulerAngles({0, 0, 180});
  Frames(1);
  // One frame goes smooth x frame time of the way: 7.5 / 16.
  EXPECT_NEAR(rt->anchoredPosition.y, 60.1f + (20.f - 40.1f - 60.1f) * 7.5f / 16.f, 1e-3f);
  Frames(60);
  EXPECT_NEAR(rt->anchoredPosition.y, 20.f - 40.1f, 1e-3f);
  // A long frame does not overshoot: the share is clamped to the whole way.
  crate->transform()->SetEulerAngles({0, 0, 0});
  // Smoothing of 7.5 over a whole second would be 7.5 times the distance; held to 1, it lands
  // exactly on the target.
  Frames(1, 1.f);
  EXPECT_NEAR(rt->anchoredPosition.y, 60.1f, 1e-3f);
  // The label is already in place here, so any movement or NaN would come from the smoothing.
  p->smooth = kNaN;
  Frames(3);
  EXPECT_NEAR(rt->anchoredPosition.y, 60.1f, 1e-3f) << "a broken smoothing holds the label, never NaN";
}

// No relativeObject is given; the placer takes the top of its own hierarchy, here the canvas.
TEST_F(Motion, PlacerWithoutAReferenceUsesTheRootOfItsHierarchy) {
  RectTransform* rt = Element("label", {50, 30});
  auto* p = rt->gameObject()->AddComponent<RectTransformPlacer>();
  EXPECT_EQ(p->relativeObject.get(), canvas->transform());
  p->side = Side::Right;
  Frames(60);
  // The canvas is not mirrored, so Right places the label towards negative x by its width of 50
  // plus the 0.1 gap.
  EXPECT_NEAR(rt->anchoredPosition.x, -50.1f, 1e-3f);
}

TEST_F(Motion, BillboardFacesItsReferenceAndFindsATaggedOneThatComesLater) {
  RectTransform* rt = Element("label", {50, 30});
  auto* b = rt->gameObject()->AddComponent<uie::UIBillboardEffect>();
  b->targetTag = "MainCamera";
  // With no tagged object in the world yet, the reference has to stay empty while the search keeps
  // going.
  Frames(10);
  EXPECT_FALSE(b->targetReference);
  GameObject* cam = w.CreateGameObject("camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetEulerAngles({10, 40, 0});
  // The search looks once a second of game time and keeps what it found after the next.
  testing_support::TickSeconds(w, 2.25f, kFrame);
  // An assertion that stops the test, because what follows relies on the camera having been found.
  ASSERT_EQ(b->targetReference.get(), cam->transform());
  Frames(1);
  const Quat q = cam->transform()->rotation();
  // A quaternion and its negative are the same turn, so the sign of the dot product is dropped and
  // 1 means equal. The label takes on the camera's rotation; it does not aim at the camera's
  // position.
  EXPECT_NEAR(std::abs(glm::dot(rt->transform()->rotation(), q)), 1.f, 1e-5f);
  Destroy(cam);
  // After the camera is gone the reference must read as empty and the search must start again, so
  // a later camera can be picked up.
  Frames(2);
  EXPECT_FALSE(b->targetReference);
  EXPECT_TRUE(b->searchCoroutine()->IsProcessing()) << "looking again";
}

TEST_F(Motion, BillboardWithNoTagPicksNothing) {
  w.CreateGameObject("untagged");
  RectTransform* rt = Element("label", {50, 30});
  auto* b = rt->gameObject()->AddComponent<uie::UIBillboardEffect>();
  b->targetTag = "";
  // A tilt of its own, so a billboard that reset or copied another rotation would be noticed.
  rt->transform()->SetEulerAngles({0, 0, 30});
  const Quat before = rt->transform()->rotation();
  // Three seconds leave time for several of the once-a-second searches.
  testing_support::TickSeconds(w, 3.f, kFrame);
  EXPECT_FALSE(b->targetReference);
  EXPECT_NEAR(std::abs(glm::dot(rt->transform()->rotation(), before)), 1.f, 1e-6f);
}

struct Pulse : Motion {
  Text* label = nullptr;
  uie::ScaleShake* shake = nullptr;
  // Adds a fresh label with its pulse and points the two fields at it, so a test that calls this
  // repeatedly must destroy the previous label itself.
  void Make(float duration) {
    GameObject* go = w.CreateGameObject("coins", canvas->transform());
    label = go->AddComponent<Text>();
    shake = go->AddComponent<uie::ScaleShake>();
    shake->duration = duration;
  }
  Vec3 Scale() const { return label->transform()->localScale(); }
};

TEST_F(Pulse, NewTextPulsesTheLabelAndItEndsAtItsOwnSize) {
  Make(0.5f);
  Frames(2);
  EXPECT_EQ(Scale(), Vec3(1, 1, 1)) << "an empty label that stays empty does not pulse";
  label->SetText("500");
  float peak = 0;
  // Eight frames cover the 0.5 s. The scale is sampled after each one, since the pulse is back at
  // 1 by the end and only the peak shows that it happened.
  for (int i = 0; i < 8; ++i) {
    Frames(1);
    peak = std::max(peak, Scale().x);
    // Width and height must grow together, or the text would be stretched.
    EXPECT_EQ(Scale().x, Scale().y);
  }
  EXPECT_GT(peak, 1.1f);
  // Two spare frames let the coroutine finish after its last step.
  Frames(2);
  EXPECT_FLOAT_EQ(Scale().x, 1.f);
  EXPECT_FLOAT_EQ(Scale().z, 1.f) << "the depth scale is kept: zero would make the transform singular";
  EXPECT_FALSE(shake->shakeCoroutine()->IsProcessing());
  Frames(10);
  EXPECT_FLOAT_EQ(Scale().x, 1.f) << "no new text, no pulse";
}

TEST_F(Pulse, PulsesOnAPausedScreenAndWithoutADurationJumpsToItsEnd) {
  struct Case {
    float duration;
    float timeScale;
  } cases[] = {{0.5f, 0.f}, {0.f, 1.f}, {-2.f, 1.f}, {kNaN, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    w.SetTimeScale(c.timeScale);
    Make(c.duration);
    label->SetText("1200");
    Frames(1);
    // NaN compares false here, so it is treated like the other unusable durations and no visible
    // pulse is required of it.
    if (c.duration > 0) EXPECT_GT(Scale().x, 1.f) << "real time runs while paused";
    // Twelve frames are 0.75 s, enough for the 0.5 s pulse to end; the other rows must be at rest
    // too, at a scale of 1 and not NaN.
    Frames(12);
    EXPECT_FLOAT_EQ(Scale().x, 1.f);
    EXPECT_TRUE(std::isfinite(Scale().y));
    Destroy(label->gameObject());
    Frames(1);
  }
  // The last row leaves the clock stopped, so it is set running again before teardown.
  w.SetTimeScale(1);
}

}  // namespace
}  // namespace ui_test
