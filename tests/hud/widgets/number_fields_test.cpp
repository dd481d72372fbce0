// Typed numbers: the en-US reading and writing every field shares, the range and
// frame-rate checks at the end of an edit, and a slider's number field both ways.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "hud/widgets/input_frame_rate_validator.h"
#include "hud/widgets/input_number_validator.h"
#include "hud/widgets/number_text.h"
#include "hud/widgets/slider_field.h"
#include "tests/support/ui/ui_test_support.h"

namespace ui_test {
namespace {

namespace uie = VarnelFPSRuntime::UIModules::UIElements;
namespace nt = uie::NumberText;

// A sixteenth of a second is exact in binary, so repeated frames add no rounding error to the
// clock.
constexpr float kFrame = 0.0625f;

// Commas are accepted only as thousands marks: one to three digits, then groups of exactly three,
// so "12,345,678.5" reads and "1234,567" does not. A well-formed number too large for a double
// becomes the largest finite one with its sign, and one too small becomes 0. Spelled-out
// infinities and NaN are refused.
TEST(NumberText, ReadsTheEnUsFormOnlyAndNothingThatMerelyLooksLikeANumber) {
  const double big = std::numeric_limits<double>::max();
  struct Case {
    const char* text;
    bool number;
    double value;
  } cases[] = {
      {"0.5", true, 0.5},      {" 0.5 ", true, 0.5},   {"+2", true, 2},         {"-5", true, -5},
      {".5", true, 0.5},       {"5.", true, 5},        {"1e3", true, 1000},     {"2.5E-1", true, 0.25},
      {"1,500", true, 1500},   {"12,345,678.5", true, 12345678.5},
      {"1e309", true, big},    {"-1e309", true, -big}, {"1e-400", true, 0},     {"99999e99999999999", true, big},
      {"", false, 0},          {"   ", false, 0},     {"abc", false, 0},       {"1,5", false, 0},
      {"1,50", false, 0},      {",500", false, 0},    {"1,5000", false, 0},    {"1234,567", false, 0},
      {"1.5.2", false, 0},     {"0x10", false, 0},    {"inf", false, 0},       {"-Infinity", false, 0},
      {"nan", false, 0},       {"1e", false, 0},      {"e5", false, 0},        {".", false, 0},
      {"-", false, 0},         {"5abc", false, 0},    {"1 000", false, 0},     {"++1", false, 0},
      {"1,000.", true, 1000},
  };
  for (const Case& c : cases) {
    const auto v = nt::ParseDecimal(c.text);
    // Stops the test on a mismatch, because the next check dereferences the result and a refused
    // text has no value to read.
    ASSERT_EQ(v.has_value(), c.number) << '"' << c.text << '"';
    if (c.number) EXPECT_DOUBLE_EQ(*v, c.value) << '"' << c.text << '"';
  }
}

// Ties go to the even digit, so 0.5 becomes "0" while 1.5 becomes "2", and -2.25 to one place
// becomes "-2.2". A result of zero loses its minus sign, NaN and infinity are written as zero, a
// negative count of decimals acts as 0, and a count of 40 is cut back.
TEST(NumberText, WritesAFixedNumberOfDecimalsAndRoundsHalvesToEven) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{0.5, 2, "0.50"},      {0.5, 0, "0"},        {1.5, 0, "2"},     {100, 1, "100.0"},
               {-0.001, 2, "0.00"},    {-0.0, 0, "0"},       {-2.25, 1, "-2.2"}, {12345.678, 2, "12345.68"},
               {std::nan(""), 2, "0.00"}, {INFINITY, 0, "0"}, {3, -4, "3"},      {0.1, 40, "0.100000000000000"}};
  for (const Case& c : cases) EXPECT_EQ(nt::Format(c.value, c.decimals), c.text) << c.value << " " << c.decimals;

  // RoundTo differs from Format at 0 places: it hands 2.5 back untouched where Format would round
  // it. 0.125f is an exact tie and goes to the even 0.12.
  struct Round {
    double value;
    int decimals;
    double rounded;
  } rounds[] = {{0.125f, 2, 0.12},   {0.135f, 2, 0.14},   {2.5, 0, 2.5} /* 0 places: as it is */,
                {0.5, 1, 0.5},       {12.345, 1, 12.3},   {-0.125, 2, -0.12},
                {1e300, 2, 1e300} /* no places left */};
  for (const Round& r : rounds) EXPECT_DOUBLE_EQ(nt::RoundTo(r.value, r.decimals), r.rounded) << r.value;
}

TEST(NumberText, IgnoresTheMachinesLocale) {
  // A locale whose decimal mark is a comma, where the machine has one.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // Stays null on a machine with none of these locales; the checks then run under the locale
  // already in force.
  const char* comma = nullptr;
  // setlocale returns null and changes nothing for a name it does not know, so the first one that
  // succeeds stays active for the checks below.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_ALL, name)) {
      comma = name;
      break;
    }
  EXPECT_EQ(nt::Format(0.5, 2), "0.50") << (comma ? comma : "C");
  ASSERT_TRUE(nt::ParseDecimal("0.5").has_value());
  EXPECT_DOUBLE_EQ(*nt::ParseDecimal("0.5"), 0.5);
  // Under a comma locale a reader that followed the machine would take this as a half.
  EXPECT_FALSE(nt::ParseDecimal("0,5").has_value());
  // The locale belongs to the whole process, so it is put back for later tests. The name was
  // copied into a string because a later setlocale call may overwrite the text it returned.
  std::setlocale(LC_ALL, before.c_str());
}

// Empty text counts as zero and is then held to the range, ignoring the fallback; text that is no
// number gives the fallback. With 0 decimals an accepted number stays as typed, so "1,500" keeps
// its comma, while with 2 decimals "7" in 0..1 becomes "1.00". Bounds given the wrong way round
// still work: 3 in 1..0 gives "1".
TEST(InputNumberValidator, KeepsTypedNumbersInTheirRange) {
  struct Case {
    float min, max;
    int decimals;
    const char* typed;
    const char* fallback;
    const char* shown;
  } cases[] = {
      {0, 1, 0, "", "0.5", "0"},          {0, 1, 0, "5", "0", "1"},           {0, 1, 0, "0.5", "0", "0.5"},
      {0, 1, 0, "-5", "0", "0"},          {0, 1, 0, "1e309", "0", "1"},       {0, 1, 0, "-1e309", "0", "0"},
      {0, 1, 0, "abc", "0.3", "0.3"},     {0, 1, 0, "1,5", "0", "0"},         {0, 1, 0, "nan", "0", "0"},
      {0, 1, 2, "7", "0", "1.00"},        {0, 1, 2, "", "0", "0.00"},         {0, 1, 0, "1", "0", "1"},
      {0, 1, 0, "0", "0", "0"},           {10, 20, 1, "9.99", "10", "10.0"},  {10, 20, 1, "20.5", "10", "20.0"},
      {-5, 5, 0, "-5", "0", "-5"},        {0, 5000, 0, "1,500", "0", "1,500"}, {1, 0, 0, "0.5", "0", "0.5"},
      {1, 0, 0, "3", "0", "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(uie::InputNumberValidator::Validate(c.typed, c.min, c.max, c.decimals, c.fallback), c.shown)
        << '"' << c.typed << "\" in " << c.min << ".." << c.max;
}

// The text must begin with a digit from 1 to 9, which rules out "030" and a leading space, though
// a trailing space is dropped. A run of digits too long for a 64-bit integer still ends at the
// maximum instead of wrapping.
TEST(InputFrameRateValidator, ClearsWhatIsNoFrameRateAndCapsAtTheMaximum) {
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"0", ""},   {"030", ""},  {"x", ""},    {"", ""},     {"-5", ""},     {" 45", ""},
               {"45.5", ""}, {"45abc", ""}, {"45", "45"}, {"45 ", "45"}, {"60", "60"},   {"61", "60"},
               {"120", "60"}, {"1", "1"},  {"99999999999999999999", "60"}};
  for (const Case& c : cases) EXPECT_EQ(uie::InputFrameRateValidator::Validate(c.typed, 60), c.shown) << c.typed;
  EXPECT_EQ(uie::InputFrameRateValidator::Validate("200", 144), "144");
}

struct Fields : UIFixture {
  GameObject* go = nullptr;
  InputField* field = nullptr;
  void SetUp() override {
    UIFixture::SetUp();
    go = w.CreateGameObject("field", MakeCanvas()->transform());
    field = go->AddComponent<InputField>();
    w.Tick(kFrame);
  }
  // A player's edit: the field focused, the text typed (as the field filters it), the
  // edit ended.
  void Type(const std::string& text) {
    field->ActivateInputField();
    field->SetText(text);
    // Ending the edit is what sets off the validators and the slider field. They act within this
    // call, so tests can check the text straight after Type without a frame in between.
    field->DeactivateInputField();
  }
};

TEST_F(Fields, NumberValidatorRewritesTheFieldAtTheEndOfAnEdit) {
  auto* v = go->AddComponent<uie::InputNumberValidator>();
  v->minValue = 0;
  v->maxValue = 10;
  w.Tick(kFrame);
  Type("12");
  EXPECT_EQ(field->text(), "10");
  Type("2.5");
  EXPECT_EQ(field->text(), "2.5");
  Type("two");  // no number: what was last accepted comes back
  EXPECT_EQ(field->text(), "2.5");
  // Unlike "two", an empty text does not bring back the last accepted 2.5; it is read as zero.
  Type("");
  EXPECT_EQ(field->text(), "0");
  go->SetActive(false);
  go->SetActive(true);
  Type("99");  // still listening after a disable and enable, and only once
  EXPECT_EQ(field->text(), "10");
}

TEST_F(Fields, FrameRateValidatorRewritesTheFieldAtTheEndOfAnEdit) {
  auto* v = go->AddComponent<uie::InputFrameRateValidator>();
  v->maxFrameRate = 60;
  w.Tick(kFrame);
  Type("120");
  EXPECT_EQ(field->text(), "60");
  // The 60 accepted just before does not come back: this validator clears a bad entry, where the
  // number validator restores the old one.
  Type("030");
  EXPECT_EQ(field->text(), "");
  Type("45");
  EXPECT_EQ(field->text(), "45");
}

struct SliderFields : Fields {
  Slider* slider = nullptr;
  uie::SliderField* sf = nullptr;
  int notified = 0;
  void Make(float min, float max, int decimals, bool normalized, bool percent, bool whole = false) {
    // The slider is a sibling of the field, not its child, so either can be destroyed or disabled
    // without touching the other.
    GameObject* s = w.CreateGameObject("slider", go->transform()->parent());
    slider = s->AddComponent<Slider>();
    slider->SetRange(min, max);
    slider->SetWholeNumbers(whole);
    slider->SetValue(min);
    // Added after the range and starting value are set, so that setup is not counted. The count
    // runs on across calls to Make, so tests compare it with an earlier reading.
    slider->onValueChanged.Add([this](float) { ++notified; });
    sf = go->AddComponent<uie::SliderField>();
    sf->slider = Ref<Slider>(slider);
    sf->decimalPoint = decimals;
    sf->editNormalized = normalized;
    sf->asPercent = percent;
    w.Tick(kFrame);
  }
};

// The slider already sits at its minimum of 0, so no change of value comes along to fill the
// field; the frame inside Make has to do it.
TEST_F(SliderFields, FieldShowsTheSliderFromTheFirstFrameEvenAtZero) {
  Make(0, 1, 2, false, false);
  EXPECT_EQ(field->text(), "0.00");
  EXPECT_EQ(field->contentType(), ContentType::Decimal);
}

// With normalized editing the field shows the share of the range, times 100 for percent: on
// -10..10 the value 0 is (0 + 10) / 20, shown as "50.00", and typing "75" gives -10 + 0.75 * 20 =
// 5. Typed numbers are rounded to the shown places, so "0.257" sets 0.26, and then held to the
// range. Empty text counts as zero, which on 20..100 ends at 20.
TEST_F(SliderFields, SliderToFieldAndBack) {
  struct Case {
    float min, max;
    int decimals;
    bool normalized, percent;
    float sliderValue;   // set on the slider ...
    const char* shown;   // ... and shown
    float keptValue;     // what the slider holds after the field's rounding
    const char* typed;   // then typed ...
    float typedValue;    // ... sets the slider
    const char* reshown; // ... and the field reads
  } cases[] = {
      {0, 1, 2, false, false, 0.125f, "0.12", 0.12f, "0.5", 0.5f, "0.50"},
      {0, 1, 2, false, false, 0.135f, "0.14", 0.14f, "0.257", 0.26f, "0.26"},
      {0, 1, 0, true, true, 0.5f, "50", 0.5f, "25", 0.25f, "25"},
      {0, 1, 0, true, true, 1.f, "100", 1.f, "150", 1.f, "100"},
      {0, 1, 1, true, true, 0.25f, "25.0", 0.25f, "12.5", 0.125f, "12.5"},
      {0, 10, 2, true, false, 2.5f, "0.25", 2.5f, "0.5", 5.f, "0.50"},
      {0, 10, 2, true, false, 2.5f, "0.25", 2.5f, "7", 10.f, "1.00"},
      {-10, 10, 2, true, true, 0.f, "50.00", 0.f, "75", 5.f, "75.00"},
      {0, 100, 1, false, false, 40.f, "40.0", 40.f, "12.345", 12.3f, "12.3"},
      {0, 100, 1, false, false, 40.f, "40.0", 40.f, "-3", 0.f, "0.0"},
      {0, 100, 1, false, false, 40.f, "40.0", 40.f, "", 0.f, "0.0"},
      {20, 100, 1, false, false, 40.f, "40.0", 40.f, "", 20.f, "20.0"},
      {0.1f, 3, 2, false, false, 1.f, "1.00", 1.f, "2.5", 2.5f, "2.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shown) + " / " + c.typed);
    // All rows share one input field, so the previous slider field must go first, or two of them
    // would answer the same edit. The first row has nothing to remove.
    if (sf) {
      Destroy(sf);
      Destroy(slider->gameObject());
      w.Tick(kFrame);
      sf = nullptr;
    }
    Make(c.min, c.max, c.decimals, c.normalized, c.percent);
    slider->SetValue(c.sliderValue);
    w.Tick(kFrame);
    EXPECT_EQ(field->text(), c.shown);
    // Rounding reaches the slider as well as the text: 0.135 shown as "0.14" leaves the slider at
    // 0.14.
    EXPECT_NEAR(slider->value(), c.keptValue, 1e-6f);
    const int before = notified;
    Type(c.typed);
    EXPECT_NEAR(slider->value(), c.typedValue, 1e-5f);
    EXPECT_EQ(field->text(), c.reshown);
    // A row whose typed value lands where the slider already was, such as "150" percent with the
    // slider at 1, is not required to notify.
    if (c.typedValue != c.keptValue) EXPECT_GT(notified, before) << "whatever listens to the slider hears of it";
    w.Tick(kFrame);
    EXPECT_EQ(field->text(), c.reshown) << "the next frame shows the same";
  }
}

TEST_F(SliderFields, TextThatIsNoNumberLeavesTheSliderWhereItWas) {
  Make(0, 100, 1, false, false);
  slider->SetValue(40);
  w.Tick(kFrame);
  // These go straight to the handler instead of through Type, so the field's own filtering cannot
  // change them first.
  for (const char* typed : {"abc", "1,5", "nan", "inf", "--4", "4 4"}) {
    sf->OnInputFieldChanged(typed);
    EXPECT_FLOAT_EQ(slider->value(), 40.f) << typed;
    EXPECT_EQ(field->text(), "40.0") << typed;
    EXPECT_TRUE(std::isfinite(slider->value()));
  }
  sf->OnInputFieldChanged("1e309");  // a number, just a huge one: the top of the range
  EXPECT_FLOAT_EQ(slider->value(), 100.f);
  sf->OnInputFieldChanged("-1e309");
  EXPECT_FLOAT_EQ(slider->value(), 0.f);
  // The slider stands at 0 here, so reaching 100 shows that the text was read as 1000 and capped;
  // a refused text would have left it at 0.
  sf->OnInputFieldChanged("1,000");  // en-US grouping is a number
  EXPECT_FLOAT_EQ(slider->value(), 100.f);
}

TEST_F(SliderFields, WholeNumberSlidersTakeIntegers) {
  Make(0, 10, 0, false, false, true);
  EXPECT_EQ(field->contentType(), ContentType::Integer);
  Type("7");
  EXPECT_FLOAT_EQ(slider->value(), 7.f);
  EXPECT_EQ(field->text(), "7");
}

TEST_F(SliderFields, StopsListeningWhenDisabled) {
  Make(0, 1, 2, false, false);
  go->SetActive(false);
  Type("0.5");  // the field is inactive too, but its event may still be raised
  // The slider is on its own object and still active, so a handler left attached would move it to
  // 0.5.
  field->onEndEdit.Invoke("0.5");
  EXPECT_FLOAT_EQ(slider->value(), 0.f);
  go->SetActive(true);
  w.Tick(kFrame);
  Type("0.5");
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
}

}  // namespace
}  // namespace ui_test
