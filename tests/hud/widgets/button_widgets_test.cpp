// The quit button's fade and the buttons' own sounds.
#include <gtest/gtest.h>

#include "core/ui_transitions/transitions.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "hud/widgets/button_sfx.h"
#include "hud/widgets/quit_button_handler.h"
#include "tests/support/stepping.h"
#include "tests/support/ui/ui_test_support.h"

namespace ui_test {
namespace {

namespace uie = VarnelFPSRuntime::UIModules::UIElements;
using uie::Animation::GroupTransition;

// A sixteenth of a second is exact in binary, so eight frames add up to exactly the 0.5 s of the
// fades below.
constexpr float kFrame = 0.0625f;

// A screen-wide cover with its fade, and a quit button on a separate object. The handler starts
// without a transition; a test that wants the fade assigns it. Quitting is replaced by a counter,
// so a test can see how often it happened and keep running.
struct Quitting : UIFixture {
  Canvas* canvas = nullptr;
  GameObject* cover = nullptr;
  GroupTransition* fade = nullptr;
  uie::QuitButtonHandler* handler = nullptr;
  int quits = 0;
  void SetUp() override {
    UIFixture::SetUp();
    canvas = MakeCanvas();
    cover = w.CreateGameObject("cover", canvas->transform());
    EnsureRectTransform(cover)->Stretch();
    // The cover starts clear, so an alpha of 1 later can only come from the fade.
    cover->AddComponent<CanvasGroup>()->SetAlpha(0);
    fade = cover->AddComponent<GroupTransition>();
    fade->duration = 0.5f;
    GameObject* b = w.CreateGameObject("quit", canvas->transform());
    handler = b->AddComponent<uie::QuitButtonHandler>();
    handler->quit = [this] { ++quits; };
    // One frame passes before the test body, so the components have been through an update when
    // the button is pressed.
    w.Tick(kFrame);
  }
  void Frames(int n) { testing_support::TickFrames(w, n, kFrame); }
};

// No frame runs in this test: with no transition set, the quit must happen inside the call.
// Afterwards both Quit and QuitGame must do nothing.
TEST_F(Quitting, WithoutATransitionQuitsAtOnce) {
  handler->QuitGame();
  EXPECT_EQ(quits, 1);
  handler->Quit();
  handler->QuitGame();
  EXPECT_EQ(quits, 1) << "a run ends once";
}

TEST_F(Quitting, QuitsOnceTheFadeHasCoveredTheScreenAndOnlyOnce) {
  handler->transition = Ref<GroupTransition>(fade);
  w.SetTimeScale(0);  // a paused game still fades out and quits: the fade runs in real time
  handler->QuitGame();
  EXPECT_TRUE(handler->IsQuitting());
  // Five frames are 0.3125 s of the 0.5 s fade, so the cover is only part of the way up.
  Frames(5);
  EXPECT_EQ(quits, 0) << "not before the cover is up";
  // The second press must neither quit early nor queue another quit; the count stays at 1 to the
  // end of the test.
  handler->QuitGame();  // pressed again mid-fade
  int frames = 0;
  // The limit of 100 frames turns a fade that never finishes into a failed check instead of an
  // endless loop.
  while (quits == 0 && frames < 100) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(quits, 1);
  EXPECT_FLOAT_EQ(cover->GetComponent<CanvasGroup>()->alpha(), 1.f);
  // Another 1.25 s, well past the length of the fade, would reveal a second quit from the repeated
  // press.
  Frames(20);
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(handler->IsQuitting());
}

TEST_F(Quitting, StillQuitsWhenTheFadeCannotRunOrGoesAway) {
  struct Case {
    const char* what;
    bool handlerInactive, coverInactive, destroyCover;
  } cases[] = {{"the button's object hidden", true, false, false},
               {"the cover hidden", false, true, false},
               {"the cover destroyed mid-fade", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own cover and button, because a handler that has quit once does not quit
    // again.
    GameObject* coverGo = w.CreateGameObject("cover2", canvas->transform());
    coverGo->AddComponent<CanvasGroup>();
    auto* f = coverGo->AddComponent<GroupTransition>();
    f->duration = 0.5f;
    GameObject* b = w.CreateGameObject("quit2", canvas->transform());
    auto* h = b->AddComponent<uie::QuitButtonHandler>();
    int n = 0;
    // The callback holds a reference to this round's counter, so the button has to be destroyed
    // before the round ends.
    h->quit = [&n] { ++n; };
    h->transition = Ref<GroupTransition>(f);
    Frames(1);
    if (c.handlerInactive) b->SetActive(false);
    if (c.coverInactive) coverGo->SetActive(false);
    h->QuitGame();
    // Only this case lets the fade get going: two frames are 0.125 s of 0.5 s, so the handler is
    // still waiting when its cover disappears.
    if (c.destroyCover) {
      Frames(2);
      EXPECT_EQ(n, 0);
      Destroy(coverGo);
    }
    // Three frames are too few for a 0.5 s fade, even added to the two above (0.3125 s in all). A
    // quit by now shows that the handler gave up waiting rather than that the fade finished.
    Frames(3);
    EXPECT_EQ(n, 1);
    Destroy(b);
    if (!c.destroyCover) Destroy(coverGo);  // that one is gone already
    Frames(1);
  }
}

struct Sounds : UIFixture {
  void SetUp() override {
    // The null backend is switched on before the world is set up and off only after it is torn
    // down, so the audio components spend their whole life on it.
    AudioSystem::ForceNullBackend(true);
    UIFixture::SetUp();
  }
  void TearDown() override {
    UIFixture::TearDown();
    AudioSystem::ForceNullBackend(false);
  }
};

TEST_F(Sounds, PlayOnEnterAndPressOnlyWhileTheButtonCanBeUsed) {
  Canvas* canvas = MakeCanvas();
  Image* box = MakeBox(canvas->transform(), "button", 100, 100, 200, 80);
  auto* button = box->gameObject()->AddComponent<Button>();
  auto* source = box->gameObject()->AddComponent<AudioSource>();
  // The source must not start by itself, since the test counts what the button plays.
  source->playOnAwake = false;
  auto* sfx = box->gameObject()->AddComponent<uie::ButtonSFX>();
  // A hundred samples at 1000 a second last 0.1 s, longer than one frame of 0.0625 s, so a press
  // is still sounding when it is checked after the tick.
  const auto tick = AudioClip::Create("tick", std::vector<float>(100, 0.5f), 1, 1000);
  const auto click = AudioClip::Create("click", std::vector<float>(100, 0.5f), 1, 1000);
  sfx->onEnterSound = tick;
  sfx->onClickSound = click;
  w.Tick(kFrame);
  struct Case {
    bool interactable;
    bool groupAllows;
    int expected;  // one-shots after an enter and a press
  } cases[] = {{true, true, 2}, {false, true, 0}, {true, false, 0}};
  // The group sits on the canvas, above the button, so the third case checks that a parent can
  // silence a button that is itself interactable.
  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  for (const Case& c : cases) {
    // Clears the one-shots of the case before, which would otherwise be counted again.
    source->Stop();
    button->SetInteractable(c.interactable);
    group->interactable = c.groupAllows;
    w.Tick(kFrame);
    PointerEventData e;
    // The handlers are called directly, one sound each, which gives the 2 of the first case.
    sfx->OnPointerEnter(e);
    sfx->OnPointerDown(e);
    EXPECT_EQ(source->activeOneShots(), c.expected) << c.interactable << c.groupAllows;
  }
  // Through the event system, as a tap: the press sounds.
  source->Stop();
  button->SetInteractable(true);
  group->interactable = true;
  w.Tick(kFrame);
  // The point lies inside the box, which runs from 100 to 300 across and from 100 to 180 the other
  // way.
  EventSystem::InjectPointer(0, {150, 130}, PointerPhase::Down);
  w.Tick(kFrame);
  // At least one, not exactly one, because a tap may bring an enter sound along with the press.
  EXPECT_GE(source->activeOneShots(), 1);
  // The release completes the tap, so the pointer is not left held down.
  EventSystem::InjectPointer(0, {150, 130}, PointerPhase::Up);
  w.Tick(kFrame);
}

}  // namespace
}  // namespace ui_test
