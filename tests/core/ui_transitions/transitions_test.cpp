/*
 * Drives the UI transitions frame by frame in a test world and checks opacity, callbacks and
 * pointer blocking. A fade takes its first step inside the call that starts it, moves on with each
 * tick in real time, and announces completion after its last step; with a zero duration the whole
 * fade happens inside the call. Many tests use that zero duration to check end values without
 * ticking. Components that listen to a transition, or set themselves up in their first frame, need
 * a tick before the fade they should follow.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/ui_transitions/transition_helpers.h"
#include "core/ui_transitions/transitions.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "tests/support/ui/ui_test_support.h"

namespace ui_test {
namespace {

using namespace VarnelFPSRuntime::UIModules::UIElements::Animation;

// Frames of 1/16 s against the default 0.25 s: four steps of exactly 0.25 progress.
constexpr float kFrame = 0.0625f;

// Sets up a transparent full-size overlay with a group and its fade. The callbacks feed the
// counters, so a test can tell a completed fade from one that was merely replaced. inDone follows
// the code callback and inEvents the scene event.
struct TransitionTest : UIFixture {
  Canvas* canvas = nullptr;
  GameObject* overlay = nullptr;
  CanvasGroup* group = nullptr;
  GroupTransition* fade = nullptr;
  int inDone = 0, outDone = 0, inEvents = 0;
  std::vector<float> steps;

  void SetUp() override {
    UIFixture::SetUp();
    canvas = MakeCanvas();
    overlay = w.CreateGameObject("pause overlay", canvas->transform());
    EnsureRectTransform(overlay)->Stretch();
    group = overlay->AddComponent<CanvasGroup>();
    // Set before the first tick, so the group comes up invisible; the pointer test relies on it
    // not blocking from the start.
    group->SetAlpha(0);
    fade = overlay->AddComponent<GroupTransition>();
    fade->OnFadeInCompleteCallback.Add([this] { ++inDone; });
    fade->OnFadeOutCompleteCallback.Add([this] { ++outDone; });
    fade->onFadeInCompleteEvent.Add([this] { ++inEvents; });
    fade->OnFadeInCallback.Add([this](float s) { steps.push_back(s); });
    w.Tick(kFrame);  // first frame: Start runs
  }
};

TEST_F(TransitionTest, FadeRunsInRealTimeWhilePausedAndCompletesTheFrameAfterItsLastStep) {
  // Scaled time now stands still, so whatever progress follows must come from real time.
  w.SetTimeScale(0);
  // The expected weights fit the curve 3t² − 2t³: at t = 0.25 that is 0.1875 − 0.03125 = 0.15625,
  // and at t = 0.5 it is 0.5.
  ASSERT_TRUE(fade->FadeIn());
  // The first step runs at once; each step moves the rest of the way by the curve weight.
  EXPECT_NEAR(group->alpha(), 0.15625f, 1e-5f);  // ease(0.25)
  w.Tick(kFrame);
  // Works out as 0.15625 + 0.84375 × 0.5 = 0.578125. The weight applies to what is left and not to
  // the full range, so opacity runs ahead of the plain curve.
  EXPECT_NEAR(group->alpha(), 0.15625f + (1 - 0.15625f) * 0.5f, 1e-5f);  // ease(0.5) of the remainder
  w.Tick(kFrame);
  w.Tick(kFrame);  // t = 1: the last step, weight 1
  EXPECT_FLOAT_EQ(group->alpha(), 1.f);
  EXPECT_EQ(inDone, 0);
  w.Tick(kFrame);
  EXPECT_EQ(inDone, 1);
  EXPECT_EQ(inEvents, 1);  // the scene event rides on the completion
  // One step from the FadeIn call plus three from ticks; the completion frame adds no further
  // step.
  EXPECT_EQ(steps.size(), 4u);
  EXPECT_FALSE(fade->IsFading());
  for (float s : steps) EXPECT_TRUE(std::isfinite(s));
}

TEST_F(TransitionTest, ZeroOrBrokenDurationCompletesAtOnceWithoutNaN) {
  // NaN fails every ordered comparison, so a plain test for zero or less would let it through and
  // it could spread into the opacity.
  for (float d : {0.f, -1.f, NAN}) {
    group->SetAlpha(0);
    inDone = 0;
    fade->duration = d;
    ASSERT_TRUE(fade->FadeIn());
    EXPECT_FLOAT_EQ(group->alpha(), 1.f) << d;
    EXPECT_EQ(inDone, 1) << d;
    EXPECT_FALSE(fade->IsFading()) << d;
  }
  // Even with a zero frame time (the very first frame of a run).
  World fresh;
  // This world has never ticked, so there is no frame time to divide by or to advance with.
  GameObject* go = fresh.CreateGameObject("g");
  auto* g = go->AddComponent<CanvasGroup>();
  g->SetAlpha(1);
  auto* t = go->AddComponent<GroupTransition>();
  t->duration = 0;
  EXPECT_TRUE(t->FadeOut());
  EXPECT_EQ(g->alpha(), 0.f);
  // Makes the fixture's world the current one again before the local world goes out of scope.
  w.MakeCurrent();
}

TEST_F(TransitionTest, FadeOutHalfwayStopsTheFadeInAndStartsFromTheCurrentOpacity) {
  fade->FadeIn();
  w.Tick(kFrame);
  // After one immediate step and one tick this is about 0.578, well between the two ends.
  const float mid = group->alpha();
  ASSERT_GT(mid, 0.f);
  ASSERT_LT(mid, 1.f);
  fade->FadeOut();
  // With the first weight of 0.15625, opacity falls to about 0.488. Starting from full opacity
  // instead would show as a jump up.
  EXPECT_LT(group->alpha(), mid);  // first step of the fade out, from where it was
  EXPECT_GT(group->alpha(), 0.f);
  // More frames than the remaining steps and the completion need, so a late announcement from the
  // replaced fade would be caught too.
  for (int i = 0; i < 6; ++i) w.Tick(kFrame);
  EXPECT_EQ(inDone, 0);  // replaced fades never announce completion
  EXPECT_EQ(outDone, 1);
  EXPECT_EQ(group->alpha(), 0.f);
}

// The coroutine keeps both raw pointers while it is suspended, so the flag and the transition must
// outlive it.
Routine ShowThenMark(GroupTransition* t, bool* done) {
  co_await t->WaitForFadeIn();
  *done = true;
}

TEST_F(TransitionTest, WaitForFadeInResumesWhenTheFadeEnds) {
  bool done = false;
  overlay->AddComponent<Probe>()->StartCoroutine(ShowThenMark(fade, &done));
  // Nobody called FadeIn here: the wait itself started the fade, and the routine ran up to that
  // wait inside StartCoroutine.
  EXPECT_TRUE(fade->IsFading());
  for (int i = 0; i < 4; ++i) w.Tick(kFrame);
  // Four ticks do not yet release the routine, so code after such a wait must not count on running
  // in the frame of the last step.
  EXPECT_FALSE(done);
  w.Tick(kFrame);  // completion frame
  w.Tick(kFrame);  // the waiting routine sees it
  EXPECT_TRUE(done);
  EXPECT_EQ(inDone, 1);
}

TEST_F(TransitionTest, GroupBlocksPointersOnlyOnceFadedInAndStopsAsSoonAsFadeOutStarts) {
  auto* button = MakeBox(canvas->transform(), "under", 0, 0, 200, 200)->gameObject()->AddComponent<Button>();
  // The button was created after the overlay and would lie above it. Moving the overlay to the end
  // puts its panel on top.
  overlay->transform()->SetAsLastSibling();
  // Gives the overlay a graphic that covers the button, so a blocking group has something for the
  // pointer to hit.
  MakeBox(overlay->transform(), "panel", 0, 0, 1280, 720);
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });

  // Started invisible: not blocking, not interactive.
  EXPECT_FALSE(group->blocksRaycasts);
  EXPECT_FALSE(group->interactable);
  // The panel lies on top, but its group does not block, so the tap falls through to the button.
  Tap(0, {50, 50});
  EXPECT_EQ(clicks, 1);

  fade->FadeIn();
  w.Tick(kFrame);
  EXPECT_FALSE(group->blocksRaycasts);  // still fading in
  for (int i = 0; i < 4; ++i) w.Tick(kFrame);
  EXPECT_TRUE(group->blocksRaycasts);
  EXPECT_TRUE(group->interactable);
  Tap(0, {50, 50});
  EXPECT_EQ(clicks, 1);  // the overlay takes it

  fade->FadeOut();
  // Released in the FadeOut call itself, while the overlay is still visible, so the player need
  // not wait for the fade to end.
  EXPECT_FALSE(group->blocksRaycasts);  // at once
  Tap(0, {50, 50});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UIFixture, AwakeActionStartsAFadeWhenTheObjectComesAlive) {
  Canvas* c = MakeCanvas();
  GameObject* go = w.CreateGameObject("banner", c->transform());
  // Deactivated before the transition is added, so the awake action cannot run until
  // SetActive(true) below.
  go->SetActive(false);
  auto* g = go->AddComponent<CanvasGroup>();
  g->SetAlpha(0);
  auto* t = go->AddComponent<GroupTransition>(Transition::AwakeAction::FadeIn);
  // Must be set before activation: the fade then finishes within SetActive, and the opacity can be
  // checked without a tick.
  t->duration = 0;
  EXPECT_FALSE(t->FadeIn());  // inactive: refused, nothing breaks
  EXPECT_EQ(g->alpha(), 0.f);
  go->SetActive(true);
  EXPECT_EQ(g->alpha(), 1.f);
}

TEST_F(UIFixture, SingleAndCollectionTransitionsFadeOpacityOnly) {
  Canvas* c = MakeCanvas();
  Image* reticle = MakeBox(c->transform(), "reticle", 600, 320, 80, 80);
  reticle->color = Color(1, 0.2f, 0.2f, 0);
  auto* single = reticle->gameObject()->AddComponent<SingleTransition>();
  // The fade in ends here instead of at 1. The colour channels have to stay as they are.
  single->maxAlpha = 0.8f;
  single->duration = 0;
  single->FadeIn();
  EXPECT_EQ(reticle->color, Color(1, 0.2f, 0.2f, 0.8f));
  single->FadeOut();
  EXPECT_EQ(reticle->color.a, 0.f);
  EXPECT_EQ(reticle->color.g, 0.2f);

  Image* a = MakeBox(c->transform(), "a", 0, 0, 10, 10);
  Image* b = MakeBox(c->transform(), "b", 0, 0, 10, 10);
  a->color.a = b->color.a = 0;
  auto* coll = c->gameObject()->AddComponent<CollectionTransition>();
  // The first element uses the default maximum of 1 and the second its own 0.5. The null entry
  // must be skipped.
  coll->elements = {CollectionTransition::GraphicElement(a), CollectionTransition::GraphicElement(b, 0.5f),
                    CollectionTransition::GraphicElement(nullptr)};
  coll->duration = 0;
  coll->FadeIn();
  EXPECT_EQ(a->color.a, 1.f);
  EXPECT_EQ(b->color.a, 0.5f);
}

TEST_F(UIFixture, ProceduralHandlerAndShaderHandlerFollowTheirTransitions) {
  Canvas* c = MakeCanvas();
  GameObject* root = w.CreateGameObject("hud", c->transform());
  Image* x = MakeBox(root->transform(), "x", 0, 0, 10, 10);
  Image* y = MakeBox(root->transform(), "y", 0, 0, 10, 10);
  x->color.a = y->color.a = 0;
  auto* tx = x->gameObject()->AddComponent<SingleTransition>();
  auto* ty = y->gameObject()->AddComponent<SingleTransition>();
  tx->duration = ty->duration = 0;
  // Added after both children have their transitions, since the list is already expected to hold
  // them right after this call.
  auto* all = root->AddComponent<ProceduralTransitionHandler>();
  EXPECT_EQ(all->transitions.size(), 2u);
  all->FadeIn();
  EXPECT_EQ(x->color.a, 1.f);
  EXPECT_EQ(y->color.a, 1.f);
  Destroy(y->gameObject());
  // Lets a frame pass after the destruction, so the handler meets an entry whose object is gone.
  w.Tick(kFrame);
  all->FadeOut();  // the destroyed one is skipped
  EXPECT_EQ(x->color.a, 0.f);

  // Shader handler: a private copy of the material, its property driven by the fade.
  auto shared = UIMaterial::CreateDefault();
  shared->SetFloat("_Dissolve", 0.f);
  // The image starts on the shared material. Writing the property there would change every other
  // graphic that uses it.
  x->SetMaterial(shared);
  auto* sh = x->gameObject()->AddComponent<UIShaderTransitionHandler>();
  sh->property = "_Dissolve";
  sh->value = 0.6f;
  // Needed before the fade: with zero duration it runs entirely inside FadeIn, and a handler that
  // has not subscribed would miss it.
  w.Tick(kFrame);  // first frame: it subscribes
  EXPECT_NE(x->material(), shared);
  tx->FadeIn();
  EXPECT_NEAR(x->material()->GetFloat("_Dissolve"), 0.6f, 1e-6f);
  EXPECT_EQ(shared->GetFloat("_Dissolve"), 0.f);
  tx->FadeOut();
  EXPECT_EQ(x->material()->GetFloat("_Dissolve"), 0.f);
}

TEST_F(UIFixture, HighlightScaleGrowsUnderThePointer) {
  Canvas* c = MakeCanvas();
  Image* other = MakeBox(c->transform(), "other", 500, 500, 50, 50);
  Image* card = MakeBox(c->transform(), "card", 100, 100, 100, 100);
  MakeBox(c->transform(), "last", 900, 500, 50, 50);
  // The order becomes card, other, last, so the card has two siblings it could be moved past.
  card->transform()->SetSiblingIndex(0);
  auto* button = card->gameObject()->AddComponent<Button>();
  auto* hl = card->gameObject()->AddComponent<HighlightScale>();
  hl->ratio = 1.2f;
  hl->duration = 0;
  hl->autoBringToFront = true;
  // Stops the card at index 1; without the limit, bringing it to the front would mean index 2.
  hl->maxLayerPosition = 1;
  (void)other;
  const int original = hl->originalSiblingIndex;
  EXPECT_EQ(original, 0);

  // The point lies inside the card, which spans 100 to 200 on both axes. With zero duration the
  // scale and order change within the event, so no tick is needed.
  EventSystem::InjectPointer(kMousePointerId, {150, 150}, PointerPhase::Move);
  EXPECT_FLOAT_EQ(card->transform()->localScale().x, 1.2f);
  EXPECT_FLOAT_EQ(card->transform()->localScale().y, 1.2f);
  EXPECT_EQ(card->transform()->GetSiblingIndex(), 1);  // brought forward, but not past the limit
  // This point misses the three boxes, so the card loses the pointer and returns to its original
  // scale and place.
  EventSystem::InjectPointer(kMousePointerId, {700, 700}, PointerPhase::Move);
  EXPECT_FLOAT_EQ(card->transform()->localScale().x, 1.f);
  EXPECT_EQ(card->transform()->GetSiblingIndex(), 0);

  // With a duration it eases there over real time, also while paused.
  hl->duration = 0.25f;
  w.SetTimeScale(0);
  EventSystem::InjectPointer(kMousePointerId, {150, 150}, PointerPhase::Move);
  w.Tick(kFrame);
  const float mid = card->transform()->localScale().x;
  EXPECT_GT(mid, 1.f);
  EXPECT_LT(mid, 1.2f);
  for (int i = 0; i < 5; ++i) w.Tick(kFrame);
  EXPECT_FLOAT_EQ(card->transform()->localScale().x, 1.2f);

  // Not interactable: no reaction.
  button->SetInteractable(false);
  EventSystem::InjectPointer(kMousePointerId, {700, 700}, PointerPhase::Move);
  for (int i = 0; i < 6; ++i) w.Tick(kFrame);
  EXPECT_FLOAT_EQ(card->transform()->localScale().x, 1.2f);
}

TEST_F(UIFixture, BlendColorColoursByValueAndSurvivesTextThatIsNoNumber) {
  Canvas* c = MakeCanvas();
  GameObject* go = w.CreateGameObject("health", c->transform());
  auto* label = go->AddComponent<Text>("50");
  auto* blend = go->AddComponent<BlendColor>();
  blend->minNumber = 0;
  blend->maxNumber = 100;
  blend->minNumberColor = Color(1, 0, 0, 1);
  blend->maxNumberColor = Color(1, 1, 1, 1);
  w.Tick(kFrame);
  // 50 lies halfway between 0 and 100, so green is halfway between 0 and 1, while red is 1 at both
  // ends.
  EXPECT_NEAR(label->color.g, 0.5f, 1e-5f);
  EXPECT_NEAR(label->color.r, 1.f, 1e-5f);

  // The surrounding spaces are accepted as part of a number.
  label->SetText(" 150 ");  // above the range: clamped to the max colour
  w.Tick(kFrame);
  EXPECT_NEAR(label->color.g, 1.f, 1e-5f);

  log::SetConsoleEnabled(false);
  for (const char* junk : {"abc", "", "50%", "nan", "1e999", "--5", "12abc"}) {
    // Blue lies outside the red-to-white blend, so a write from junk text would show. Texts such
    // as "50%" and "12abc" must be refused whole and not read as their leading digits.
    label->color = Color(0, 0, 1, 1);
    label->SetText(junk);
    w.Tick(kFrame);  // no throw, no NaN: the colour stays
    EXPECT_EQ(label->color, Color(0, 0, 1, 1)) << junk;
  }
  log::SetConsoleEnabled(true);

  float v = 0;
  // The tags are stripped before parsing, so the digits in the colour code don't count, and a
  // leading plus sign is accepted.
  EXPECT_TRUE(BlendColor::TryParseNumber("<#FF0000>+25.5</color>", v));
  EXPECT_FLOAT_EQ(v, 25.5f);
  EXPECT_TRUE(BlendColor::TryParseNumber("-3", v));
  EXPECT_FLOAT_EQ(v, -3.f);
}

}  // namespace
}  // namespace ui_test
