/*
 * Drives sliders, toggles, dropdowns, input fields and UI animations the way a player would:
 * pointer, key and text events are injected into the event system, and the widget's value, its
 * visuals and the recorded callbacks are compared. Positions are screen pixels on an unscaled
 * canvas, so expected values can be worked out from where MakeBox put each widget. Most input
 * takes effect during the inject call, while fades and clips need the world to tick. Callbacks
 * write into test-owned variables, so the order and number of notifications are checked as well as
 * the final state.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_animation.h"
#include "tests/support/ui/ui_test_support.h"

namespace ui_test {
namespace {

// ---------------------------------------------------------------------------- slider

struct SliderTest : UIFixture {
  Canvas* canvas = nullptr;
  Slider* slider = nullptr;
  // One entry for each onValueChanged call, so both the values and the number of notifications can
  // be checked.
  std::vector<float> changes;
  void SetUp() override {
    UIFixture::SetUp();
    canvas = MakeCanvas();
    // 1000 px long track from x = 100.
    Image* track = MakeBox(canvas->transform(), "slider", 100, 300, 1000, 20);
    slider = track->gameObject()->AddComponent<Slider>();
    slider->SetRange(0, 10);
    slider->onValueChanged.Add([this](float v) { changes.push_back(v); });
  }
  // Press, MoveTo and Lift all use pointer 0, so together they form a single drag. A press must
  // come before the moves and a lift after them.
  void Press(Vec2 p) { EventSystem::InjectPointer(0, p, PointerPhase::Down); }
  void MoveTo(Vec2 p) { EventSystem::InjectPointer(0, p, PointerPhase::Move); }
  void Lift(Vec2 p) { EventSystem::InjectPointer(0, p, PointerPhase::Up); }
};

TEST_F(SliderTest, PressJumpsAndDragFollowsFromTheFirstPixel) {
  Press({350, 310});
  // The track starts at x = 100 and is 1000 long for a range of 10, so (350 - 100) / 100 = 2.5.
  EXPECT_NEAR(slider->value(), 2.5f, 1e-4f);
  MoveTo({352, 310});  // sliders ignore the drag threshold
  EXPECT_NEAR(slider->value(), 2.52f, 1e-4f);
  MoveTo({850, 400});  // off the track vertically still drags along x
  EXPECT_NEAR(slider->value(), 7.5f, 1e-4f);
  MoveTo({5000, 310});
  // Past either end the value is clamped to the range, while the drag itself stays alive.
  EXPECT_EQ(slider->value(), 10.f);
  MoveTo({-50, 310});
  EXPECT_EQ(slider->value(), 0.f);
  Lift({-50, 310});
  // The press and the four moves each changed the value; letting go adds no notification.
  EXPECT_EQ(changes.size(), 5u);
  EXPECT_NEAR(slider->normalizedValue(), 0.f, 1e-6f);
}

TEST_F(SliderTest, WholeNumbersRoundAndOnlyRealChangesNotify) {
  slider->SetWholeNumbers(true);
  Press({362, 310});  // 2.62 -> 3
  EXPECT_EQ(slider->value(), 3.f);
  MoveTo({370, 310});  // 2.7 -> still 3: no notification
  MoveTo({440, 310});  // 3.4 -> 3
  MoveTo({460, 310});  // 3.6 -> 4
  Lift({460, 310});
  // Four pointer positions gave 3, 3, 3 and 4. The comparison is made on the rounded value, so the
  // two repeats stay silent.
  EXPECT_EQ(changes, (std::vector<float>{3.f, 4.f}));
}

TEST_F(SliderTest, DirectionRangeAndVisuals) {
  GameObject* fillGo = w.CreateGameObject("fill", slider->transform());
  slider->fillRect = EnsureRectTransform(fillGo);
  // With no size of its own, the fill is exactly as wide as its share of the track: 2.5 of 10 is
  // 250 pixels.
  slider->fillRect->sizeDelta = {0, 0};
  GameObject* handleGo = w.CreateGameObject("handle", slider->transform());
  slider->handleRect = EnsureRectTransform(handleGo);
  // At 2.5 the handle is centred on x = 350 and reaches from 330 to 370, so the press at 360 below
  // lands on it and not on the bare track.
  slider->handleRect->sizeDelta = {40, 40};
  slider->SetValue(2.5f);
  EXPECT_NEAR(slider->fillRect->screenRect().width, 250.f, 0.01f);
  EXPECT_NEAR(slider->handleRect->screenRect().center().x, 350.f, 0.01f);

  // Grabbing the handle 10 px right of its centre must not make it jump.
  Press({360, 310});
  EXPECT_NEAR(slider->value(), 2.5f, 1e-4f);
  MoveTo({460, 310});
  // The grab offset of 10 pixels is kept for the whole drag: 460 - 10 = 450, which is 3.5 on the
  // track.
  EXPECT_NEAR(slider->value(), 3.5f, 1e-4f);
  Lift({460, 310});

  slider->direction = SliderDirection::RightToLeft;
  // This press is outside the handle, so the value jumps to the pointer instead of keeping a grab
  // offset.
  Press({300, 310});  // 20 % from the left is 80 % of a right-to-left slider
  EXPECT_NEAR(slider->value(), 8.f, 1e-4f);
  Lift({300, 310});

  slider->SetRange(NAN, 5);  // refused
  EXPECT_EQ(slider->maxValue(), 10.f);
  slider->SetValue(NAN);
  EXPECT_NEAR(slider->value(), 8.f, 1e-4f);
  slider->SetRange(4, 4);  // empty range: value pinned, normalised value 0, no NaN
  // With equal ends the normalised value would be 0 divided by 0, so this case needs its own
  // answer.
  EXPECT_EQ(slider->value(), 4.f);
  EXPECT_EQ(slider->normalizedValue(), 0.f);
  slider->SetInteractable(false);
  Press({900, 310});
  EXPECT_EQ(slider->value(), 4.f);
}

// ---------------------------------------------------------------------------- toggles

TEST_F(UIFixture, ToggleGroupActsLikeRadioButtons) {
  Canvas* c = MakeCanvas();
  auto* group = c->gameObject()->AddComponent<ToggleGroup>();
  std::vector<Toggle*> t;
  std::vector<int> changes(3, 0);
  for (int i = 0; i < 3; ++i) {
    auto* tog = MakeBox(c->transform(), "t" + std::to_string(i), 100.f + 200 * i, 100, 100, 100)->gameObject()->AddComponent<Toggle>();
    // The starting state is set before the toggle joins the group and before the callback is
    // added, so the counters start at zero.
    tog->SetIsOnWithoutNotify(i == 0);
    tog->SetGroup(group);
    tog->onValueChanged.Add([&changes, i](bool) { ++changes[i]; });
    t.push_back(tog);
  }
  EXPECT_EQ(group->ActiveToggle(), t[0]);
  // The boxes begin at x = 100, 300 and 500 and are 100 wide, so x = 350 hits the second.
  Tap(0, {350, 150});  // second
  EXPECT_FALSE(t[0]->isOn());
  EXPECT_TRUE(t[1]->isOn());
  // One call for the first toggle going off and one for the second going on; the third did not
  // change and must not be told.
  EXPECT_EQ(changes, (std::vector<int>{1, 1, 0}));
  Tap(0, {350, 150});  // clicking the one that is on keeps it on
  EXPECT_TRUE(t[1]->isOn());
  EXPECT_EQ(changes, (std::vector<int>{1, 1, 0}));
  group->allowSwitchOff = true;
  Tap(0, {350, 150});
  // Once switching off is allowed, the same tap that did nothing before leaves the group with no
  // toggle on.
  EXPECT_FALSE(group->AnyTogglesOn());

  // Outside a group a toggle just flips, and its checkmark fades with it.
  auto* solo = MakeBox(c->transform(), "solo", 900, 500, 50, 50)->gameObject()->AddComponent<Toggle>();
  Image* check = MakeBox(solo->transform(), "check", 900, 500, 10, 10);
  solo->graphic = check;
  solo->SetIsOn(false);
  // The checkmark fades over time, so its alpha is checked only after the world has moved on.
  w.Tick(0.2f);
  EXPECT_NEAR(check->tint().a, 0.f, 1e-5f);
  Tap(0, {920, 520});
  EXPECT_TRUE(solo->isOn());
}

// ---------------------------------------------------------------------------- dropdown

TEST_F(UIFixture, DropdownOpensAListAndPicks) {
  Canvas* c = MakeCanvas();
  Image* box = MakeBox(c->transform(), "quality", 500, 400, 300, 40);
  auto* dd = box->gameObject()->AddComponent<Dropdown>();
  GameObject* captionGo = w.CreateGameObject("caption", box->transform());
  auto* caption = captionGo->AddComponent<Text>();
  caption->rectTransform()->Stretch();
  dd->captionText = caption;
  dd->AddOptions({"Low", "Medium", "High"});
  // Adding options to an empty dropdown shows the first one in the caption without any pick.
  EXPECT_EQ(caption->text(), "Low");
  std::vector<int> picked;
  dd->onValueChanged.Add([&](int v) { picked.push_back(v); });

  Tap(0, {650, 420});
  ASSERT_TRUE(dd->IsExpanded());
  auto items = dd->listItems();
  // Stops the test if an item is missing, since the third one is indexed next.
  ASSERT_EQ(items.size(), 3u);
  // The list opens below the box, items in order, on top of everything.
  const Rect third = items[2]->GetComponent<RectTransform>()->screenRect();
  // The box's bottom edge is at y = 400, so the top of the last item must lie under it. The
  // rectangle is read while the list is open, because the pick closes it.
  EXPECT_LT(third.yMax(), 400.f);
  EXPECT_NEAR(third.center().x, 650.f, 1.f);
  Tap(0, third.center());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(caption->text(), "High");
  EXPECT_FALSE(dd->IsExpanded());
  w.Tick(0.016f);

  // A press outside the list closes it without a change.
  Tap(0, {650, 420});
  ASSERT_TRUE(dd->IsExpanded());
  Tap(0, {50, 650});
  EXPECT_FALSE(dd->IsExpanded());
  // Only the actual pick was reported; opening the list and dismissing it are not changes.
  EXPECT_EQ(picked, (std::vector<int>{2}));
  dd->SetValue(99);  // clamped
  // The highest index of three options is 2, so 99 ends there.
  EXPECT_EQ(dd->value(), 2);
}

// ---------------------------------------------------------------------------- input field

struct TypeCase {
  ContentType type;
  const char* typed;
  const char* expect;
};

// Integer keeps a minus only at the front. Decimal turns a comma into a point and keeps just the
// first separator, so "-1.2.3,4" becomes "-1.234". Name capitalises the first letter of each word,
// lowers the rest, and keeps neither a second space in a row, a second apostrophe in a word, nor a
// space or apostrophe at the start.
const TypeCase kTypes[] = {
    {ContentType::Standard, "Hi there!", "Hi there!"},
    {ContentType::Standard, "a\x01" "b\nc", "abc"},  // single line: no control characters
    {ContentType::Integer, "-12a3-4", "-1234"},
    {ContentType::Integer, "12-3", "123"},
    {ContentType::Decimal, "-1.2.3,4", "-1.234"},
    {ContentType::Decimal, "3,5", "3.5"},
    {ContentType::Alphanumeric, "ab_c 9!\xC3\xA9", "abc9"},
    {ContentType::Name, "jOHN  o'ne'il", "John O'neil"},
    {ContentType::Name, " 'x", "X"},
    {ContentType::Password, "s3cr3t", "s3cr3t"},
};

class InputFieldTypes : public UIFixture, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(InputFieldTypes, TypedTextIsFiltered) {
  const TypeCase& c = GetParam();
  Canvas* canvas = MakeCanvas();
  Image* box = MakeBox(canvas->transform(), "field", 100, 100, 400, 50);
  auto* field = box->gameObject()->AddComponent<InputField>();
  field->SetContentType(c.type);
  Tap(0, {200, 120});  // pressing selects and starts editing
  ASSERT_TRUE(field->isFocused());
  // Typed one character at a time, as a keyboard delivers it.
  for (char32_t ch : DecodeUtf8(c.typed)) {
    std::string s;
    AppendUtf8(s, ch);
    EventSystem::InjectText(s);
  }
  EXPECT_EQ(field->text(), c.expect);
  // Setting the text from code goes through the same filter.
  field->SetText(c.typed);
  // The whole string at once must give the same result as typing it, so the filter has to judge
  // each character against the text already accepted.
  EXPECT_EQ(field->text(), c.expect);
}

// Without a name function GoogleTest numbers the cases by their place in the table, so inserting a
// row renames those after it.
INSTANTIATE_TEST_SUITE_P(Table, InputFieldTypes, ::testing::ValuesIn(kTypes));

struct InputFieldTest : UIFixture {
  Canvas* canvas = nullptr;
  InputField* field = nullptr;
  Text* label = nullptr;
  // The text passed to each onEndEdit call, in order. Its size tells how many edits have ended.
  std::vector<std::string> ended;
  int changed = 0;
  void SetUp() override {
    UIFixture::SetUp();
    canvas = MakeCanvas();
    Image* box = MakeBox(canvas->transform(), "field", 100, 100, 400, 50);
    field = box->gameObject()->AddComponent<InputField>();
    GameObject* l = w.CreateGameObject("label", box->transform());
    label = l->AddComponent<Text>();
    label->rectTransform()->Stretch();
    field->textComponent = label;
    field->onEndEdit.Add([this](const std::string& s) { ended.push_back(s); });
    field->onValueChanged.Add([this](const std::string&) { ++changed; });
  }
  // The world outlives this fixture's members and ends the edit as it goes down.
  void TearDown() override {
    field->onEndEdit.Clear();
    field->onValueChanged.Clear();
    UIFixture::TearDown();
  }
};

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
  field->SetCharacterLimit(3);
  Tap(0, {200, 120});
  EventSystem::InjectText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // four e-acutes at once
  // Four two-byte characters arrive together; the first three are kept, which is six bytes.
  EXPECT_EQ(field->text(), "\xC3\xA9\xC3\xA9\xC3\xA9");
  EventSystem::InjectKey(UIKey::Backspace);
  EventSystem::InjectText("xy");
  // Backspace removed a whole character, not one byte, which leaves room for a single character:
  // "x" goes in and "y" is dropped.
  EXPECT_EQ(field->text(), "\xC3\xA9\xC3\xA9x");
  field->SetCharacterLimit(2);  // lowering the limit trims what is there
  EXPECT_EQ(field->text(), "\xC3\xA9\xC3\xA9");
}

TEST_F(InputFieldTest, EndEditOnReturnOnPressElsewhereAndEscapeRestores) {
  // Set without notifying, so this text does not add to the change count checked at the end of the
  // test.
  field->SetTextWithoutNotify("Ghost");
  Tap(0, {200, 120});
  EventSystem::InjectKey(UIKey::Home);
  EventSystem::InjectText("X");
  EventSystem::InjectKey(UIKey::End);
  EventSystem::InjectKey(UIKey::Backspace);
  // Home and "X" give "XGhost", then End and Backspace remove the last letter.
  EXPECT_EQ(field->text(), "XGhos");
  EXPECT_EQ(label->text(), "XGhos");
  EventSystem::InjectKey(UIKey::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"XGhos"}));
  // The field may still be the selected object after Return, but text reaches it only while an
  // edit is running.
  EventSystem::InjectText("ignored");  // not editing any more
  EXPECT_EQ(field->text(), "XGhos");

  // Re-select by deselecting first (the field is still the selected object).
  Tap(0, {900, 600});
  Tap(0, {200, 120});
  EventSystem::InjectText("!!");
  EventSystem::InjectKey(UIKey::Escape);
  // Escape goes back to the text from when this edit began, "XGhos", not to the original "Ghost".
  EXPECT_EQ(field->text(), "XGhos");
  // A cancelled edit is also reported as ended, so a listener gets one call for each edit,
  // whichever way it finishes.
  EXPECT_EQ(ended.size(), 2u);

  Tap(0, {200, 120});
  Tap(0, {200, 120});  // pressing the field again keeps editing
  EXPECT_TRUE(field->isFocused());
  EventSystem::InjectText("?");
  Tap(0, {900, 600});  // a press elsewhere ends the edit
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended.back(), "XGhos?");
  EXPECT_EQ(changed, 5);  // X, backspace, "!!", escape restore, "?"
}

TEST_F(InputFieldTest, PasswordShowsStarsAndEditingUsesTheKeyboardHooks) {
  int starts = 0, stops = 0;
  // The hooks refer to local counters, so they must be taken out again at the end of the test,
  // before the counters go away.
  SetTextInputHooks([&] { ++starts; }, [&] { ++stops; });
  field->SetContentType(ContentType::Password);
  Tap(0, {200, 120});
  EventSystem::InjectText("p\xC3\xA4ss");
  // One star for each character: the text is five bytes long but has four characters.
  EXPECT_EQ(label->text(), "****");
  EXPECT_EQ(field->text(), "p\xC3\xA4ss");
  field->gameObject()->SetActive(false);  // disabling ends the edit
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_EQ(starts, 1);
  // Each start must be matched by one stop, even when the field is disabled in the middle of an
  // edit; otherwise an on-screen keyboard would stay open.
  EXPECT_EQ(stops, 1);
  SetTextInputHooks(nullptr, nullptr);
}

// ---------------------------------------------------------------------------- animations

TEST_F(UIFixture, UIAnimationsPlayByNameInRealTime) {
  Canvas* c = MakeCanvas();
  Image* points = MakeBox(c->transform(), "points", 600, 600, 100, 40);
  auto* anim = points->gameObject()->AddComponent<UIAnimation>();
  // The clips are only stored under their names here. Nothing moves until Play is called with one
  // of them.
  anim->AddClip(UIAnimationClip::ScalePop("GameplayPoints", 0.4f, 1.5f));
  anim->AddClip(UIAnimationClip::SlideIn("Streak", UIEdge::Left, 0.3f, 300));
  anim->AddClip(UIAnimationClip::FadeOut("Hide", 0.2f));
  std::vector<std::string> finished;
  anim->onFinished.Add([&](const std::string& n) { finished.push_back(n); });

  log::SetConsoleEnabled(false);
  EXPECT_FALSE(anim->Play("NoSuchClip"));
  log::SetConsoleEnabled(true);

  // A tick at time scale 0 still carries real time, and that is what the clips must follow.
  w.SetTimeScale(0);  // paused game: UI still animates
  ASSERT_TRUE(anim->Play("GameplayPoints"));
  w.Tick(0.14f);
  // 0.14 s of a 0.4 s clip is 35 %, where the pop reaches its full 1.5.
  EXPECT_NEAR(points->transform()->localScale().x, 1.5f, 0.02f);  // the peak is at 35 %
  w.Tick(0.3f);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_FLOAT_EQ(points->transform()->localScale().x, 1.f);
  // The failed Play above left no entry, and the finished clip is reported once.
  EXPECT_EQ(finished, (std::vector<std::string>{"GameplayPoints"}));

  // Slides are offsets from the layout: it ends where it was designed to be.
  ASSERT_TRUE(anim->Play("Streak"));
  // Play applies the first pose at once, before any tick, so the box never shows for a frame at
  // its resting place. It is designed at x = 600 and the slide starts 300 to the left.
  EXPECT_NEAR(points->rectTransform()->anchoredPosition.x, 300.f, 0.01f);
  w.Tick(0.1f);
  EXPECT_LT(points->rectTransform()->anchoredPosition.x, 600.f);
  EXPECT_GT(points->rectTransform()->anchoredPosition.x, 300.f);
  w.Tick(0.5f);
  EXPECT_NEAR(points->rectTransform()->anchoredPosition.x, 600.f, 0.01f);
  EXPECT_NEAR(points->groupAlpha(), 1.f, 1e-5f);

  ASSERT_TRUE(anim->Play("Hide"));
  w.Tick(0.25f);
  // The clip has run past its 0.2 s and its last pose must hold, leaving the element invisible.
  EXPECT_NEAR(points->groupAlpha(), 0.f, 1e-5f);

  // A zero-length clip jumps to its end at once.
  anim->AddClip(UIAnimationClip::FadeIn("Show", 0));
  ASSERT_TRUE(anim->Play("Show"));
  EXPECT_NEAR(points->groupAlpha(), 1.f, 1e-5f);
  // The fade in undoes the earlier fade out within the Play call itself, with no tick. Its length
  // of 0 must not be divided by when working out progress.
  EXPECT_FALSE(anim->IsPlaying());
}

}  // namespace
}  // namespace ui_test
