// Processors on real controls and receivers on real targets, in a world: what a first
// start shows and applies, what a save hands over, and the bad values players type.
#include <filesystem>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "settings/processors/control_processors.h"
#include "settings/processors/video_processors.h"
#include "settings/receivers/receivers.h"
#include "tests/settings/system/settings_fixture.h"

namespace settings_test {
namespace {

using namespace VarnelFPSRuntime;
using engine::QualitySettings;
using engine::Resolution;
using engine::Screen;

// Fixture for tests that run processors and receivers in a live world. Screen, QualitySettings,
// AudioListener and SettingsSystem are reached through static calls, so what one test sets there
// is seen by the next unless it is put back.
class ProcessorsTest : public SettingsTest {
 protected:
  // Starts from values that differ from the expected defaults. The listener's volume is 0.5, for
  // instance, so the 1.0 checked after a first start must have been applied by the volume
  // processor.
  void SetUp() override {
    SettingsTest::SetUp();
    Screen::ResetForTests();
    QualitySettings::SetQualityLevel(2);
    engine::AudioListener::SetVolume(0.5f);
    // The modes cover each filter case at a current rate of 60: 1024x768 is under the minimum
    // size, and 1920x1080 comes at two rates. Three sizes are left to offer.
    Screen::SetResolutions({{1024, 768, 60}, {1280, 720, 60}, {1920, 1080, 60}, {1920, 1080, 144}, {2560, 1440, 60}},
                           60);
    world.MakeCurrent();
  }
  void TearDown() override {
    Screen::ResetForTests();
    SettingsTest::TearDown();
  }
  // Builds an inactive object with its control and processor, sets the key, then activates it.
  // Values load on the next Tick, so a test may still add a stored value between Make and Tick.
  // The world owns the result.
  template <class P, class Control>
  P* Make(const std::string& section, const std::string& key) {
    engine::GameObject* go = world.CreateGameObject(key);
    go->SetActive(false);  // the control first, so the processor finds it when made
    go->AddComponent<Control>();
    P* p = go->AddComponent<P>();
    p->section = section;
    p->guid = key;
    go->SetActive(true);
    return p;
  }
  engine::World world;
};

TEST_F(ProcessorsTest, FirstStartShowsAndAppliesTheDefaults) {
  SettingsSystem::Initialize();
  auto* res = Make<ResolutionSettingsProcessor, engine::ui::Dropdown>("Video", "resolution");
  auto* mode = Make<DisplayModeSettingsProcessor, engine::ui::Dropdown>("Video", "displayMode");
  auto* shadows = Make<ShadowSettingsProcessor, engine::ui::Dropdown>("Video", "shadows");
  auto* vsync = Make<VSyncSettingsProcessor, engine::ui::Dropdown>("Video", "vsync");
  auto* fps = Make<FrameRateSettingsProcessor, engine::ui::InputField>("Video", "frameRate");
  auto* volume = Make<GlobalVolumeSettingsProcessor, engine::ui::Slider>("Audio", "volume");
  // Set to 1 so that the 0 checked below shows the vsync processor at work, not a count that was 0
  // from the start.
  Screen::SetVSyncCount(1);
  world.Tick(0);  // first frame: everyone loads

  EXPECT_EQ(res->optionTexts(), (std::vector<std::string>{"1280x720", "1920x1080", "2560x1440"}))
      << "at least 1280x720, at the current 60 Hz, each once";
  // Index 2 is 2560x1440 in the list above, the same size the screen is then asked for.
  EXPECT_EQ(res->selectedIndex(), 2) << "the last offered";
  EXPECT_EQ(Screen::requests().width, 2560);
  EXPECT_EQ(Screen::requests().height, 1440);
  EXPECT_EQ(mode->dropdown->options[size_t(mode->dropdown->value())].text, "Fullscreen");
  EXPECT_TRUE(Screen::requests().fullScreen);
  // The option order matters here: index 3 goes with Medium, and index 1, chosen further down,
  // with Low. Adding or moving an option shifts these numbers.
  EXPECT_EQ(shadows->selectedIndex(), 3);
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::Medium);
  EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 100.f);
  EXPECT_EQ(vsync->selectedIndex(), 0);
  EXPECT_EQ(Screen::vSyncCount(), 0);
  EXPECT_EQ(Screen::targetFrameRate(), 60);
  EXPECT_EQ(fps->field->text(), "60");
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.f);
  EXPECT_FLOAT_EQ(volume->slider->value(), 1.f);

  // Changing the controls and saving writes them; the next start reads them back.
  shadows->dropdown->SetValue(1);
  volume->slider->SetValue(0.25f);
  // The leading zero is accepted and the text read as decimal, so 30 is applied and stored, not 24
  // as an octal reading would give.
  fps->field->SetText("030");
  SettingsSystem::SaveAll();
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::Low) << "a save applies";
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f);
  EXPECT_EQ(Screen::targetFrameRate(), 30);
  Restart();
  // Each value keeps its own type through the file: the shadow choice is stored by its option
  // name, not its index, the volume as a float and the frame rate as an integer.
  EXPECT_EQ(SettingsSystem::TryGetValue("Video", "shadows"), SettingValue(std::string("Low")));
  EXPECT_EQ(SettingsSystem::TryGetValue("Audio", "volume"), SettingValue(0.25f));
  EXPECT_EQ(SettingsSystem::TryGetValue("Video", "frameRate"), SettingValue(30));
}

// Each refused text leaves the last accepted rate in force, so the order of the cases matters.
// "030" sets 30 and the next five keep it; "144" sets 144, which "1001" and " 90" keep; "1000" is
// the highest rate shown to be accepted.
TEST_F(ProcessorsTest, FrameRateFieldTakesOnlyWholeNumbersInRange) {
  SettingsSystem::Initialize();
  auto* fps = Make<FrameRateSettingsProcessor, engine::ui::InputField>("Video", "frameRate");
  world.Tick(0);
  struct Case {
    const char* typed;
    int applied;
  } cases[] = {{"030", 30}, {"99999999999", 30}, {"0", 30}, {"-60", 30}, {"abc", 30},
               {"", 30},    {"144", 144},        {"1001", 144}, {" 90", 144}, {"1000", 1000}};
  for (const Case& c : cases) {
    fps->field->SetText(c.typed);
    // Saving is the step that checks the typed text. It applies a good number or falls back to the
    // rate in force, then writes that rate to both the field and the store.
    SettingsSystem::Save("Video");
    EXPECT_EQ(Screen::targetFrameRate(), c.applied) << "'" << c.typed << "'";
    EXPECT_EQ(fps->field->text(), std::to_string(c.applied)) << "the field shows what is in force";
    EXPECT_EQ(SettingsSystem::TryGetValue("Video", "frameRate"), SettingValue(c.applied));
  }
}

TEST_F(ProcessorsTest, ResolutionListFiltersAndBadStoredValuesApplyNothing) {
  // No game object or control is needed here, since ListFor works from its arguments and the
  // processor's filter fields.
  ResolutionSettingsProcessor p;
  const std::vector<Resolution> modes = {{800, 600, 60},  {1280, 720, 60}, {1920, 1080, 60},
                                         {1920, 1080, 144}, {2560, 1440, 75}, {3840, 2160, 60}};
  // At 60 Hz the 144 and 75 Hz modes drop out, and 800x600 fails the default minimum size. That
  // leaves three of the six modes.
  EXPECT_EQ(p.ListFor(modes, 60), (std::vector<std::string>{"1280x720", "1920x1080", "3840x2160"}));
  p.filterRefreshRate = false;
  EXPECT_EQ(p.ListFor(modes, 60), (std::vector<std::string>{"1280x720", "1920x1080", "2560x1440", "3840x2160"}))
      << "a mode at two rates listed once";
  // The maximum is inclusive, so 2560x1440 stays and 3840x2160 goes. The rate of 0 in these limits
  // plays no part: the 1920x1080 exception removes both the 60 and the 144 Hz mode.
  p.maxResolution = {2560, 1440, 0};
  p.exceptResolutions = {{1920, 1080, 0}};
  EXPECT_EQ(p.ListFor(modes, 60), (std::vector<std::string>{"1280x720", "2560x1440"}));
  EXPECT_TRUE(p.ListFor({}, 60).empty());

  int w = 0, h = 0;
  // A size must be two positive numbers in range with a single x between them. A missing half, a
  // sign, a zero, a space or a third part each makes the whole text fail.
  for (const char* bad : {"1920x", "x1080", "x", "", "1920", "axb", "-5x3", "0x0", "99999x1", "1920x1080x1", "1920 x 1080"})
    EXPECT_FALSE(ResolutionSettingsProcessor::ParseResolution(bad, w, h)) << bad;
  EXPECT_TRUE(ResolutionSettingsProcessor::ParseResolution("1920x1080", w, h));
  EXPECT_EQ(w, 1920);

  // Stored values a menu cannot show: nothing selected, nothing asked of the screen.
  for (const char* stored : {"1920x", "800x600", "garbage"}) {
    // Memory is cleared and the files deleted before Initialize, otherwise it could read back what
    // an earlier round left on disk.
    SettingsSystem::ResetForTests();
    std::filesystem::remove_all(ConfigDir());
    SettingsSystem::Initialize();
    SettingsSystem::AddValue("Video", "resolution", std::string(stored));
    Screen::ResetForTests();
    Screen::SetResolutions({{1280, 720, 60}, {1920, 1080, 60}}, 60);
    // Taken after the mode list is set, so a later difference can come only from the row loading
    // its value.
    const uint64_t serial = Screen::requests().serial;
    auto* res = Make<ResolutionSettingsProcessor, engine::ui::Dropdown>("Video", "resolution");
    world.Tick(0);
    // "800x600" is a well-formed size but is not among the offered modes, while the other two do
    // not parse. Both kinds end with nothing selected.
    EXPECT_EQ(res->selectedIndex(), -1) << stored;
    EXPECT_EQ(Screen::requests().serial, serial) << stored;
    // Removes this round's row and runs a frame before the next round makes another under the same
    // key.
    engine::Destroy(res->gameObject());
    world.Tick(0);
  }
}

TEST_F(ProcessorsTest, NoModeListFallsBackToTheSizeInUse) {
  Screen::ResetForTests();  // no modes reported: the surface alone (1280x720)
  Screen::SetSurface(1600, 900, 96, engine::ScreenRect(0, 0, 1600, 900));
  ResolutionSettingsProcessor p;
  EXPECT_EQ(p.GetDefaultValue(), SettingValue(std::string("1600x900")));
  // The minimum is larger than the 1600x900 surface, so the filter leaves nothing to offer, and
  // the default must still be a usable size.
  p.minResolution = {1920, 1080, 0};  // a small screen: nothing passes the filter
  EXPECT_EQ(p.GetDefaultValue(), SettingValue(std::string("1600x900")));
}

// The slider and both receivers share the key "Audio" and "music". That key is their sole link
// here: no receiver holds a pointer to the slider.
TEST_F(ProcessorsTest, ReceiversApplyAfterEverySaveAndKeepTheValueForLaterScenes) {
  SettingsSystem::Initialize();
  auto* slider = Make<SliderSettingsProcessor, engine::ui::Slider>("Audio", "music");
  auto* speaker = world.CreateGameObject("speaker");
  auto* source = speaker->AddComponent<engine::AudioSource>();
  auto* receiver = speaker->AddComponent<VolumeSettingsReceiver>();
  receiver->section = "Audio";
  receiver->guid = "music";
  world.Tick(0);
  EXPECT_FLOAT_EQ(source->volume(), 1.f) << "nothing stored: the receiver's default";
  slider->slider->SetValue(0.3f);
  SettingsSystem::Save("Audio");
  EXPECT_FLOAT_EQ(source->volume(), 0.3f);

  // A later scene's receiver with the same key: the player's value, not the default,
  // although the first receiver took it out of the buffer.
  auto* later = world.CreateGameObject("later speaker");
  // This source is new and has never been through a save, so its 0.3 must come from the kept value
  // when the receiver starts.
  auto* source2 = later->AddComponent<engine::AudioSource>();
  auto* receiver2 = later->AddComponent<VolumeSettingsReceiver>();
  receiver2->section = "Audio";
  receiver2->guid = "music";
  world.Tick(0);
  EXPECT_FLOAT_EQ(source2->volume(), 0.3f);
  Restart();
  EXPECT_EQ(SettingsSystem::TryGetValue("Audio", "music"), SettingValue(0.3f)) << "1.0-style floats stay floats";
}

TEST_F(ProcessorsTest, AStoredValueNoOptionHasAppliesNothing) {
  SettingsSystem::Initialize();
  SettingsSystem::AddValue("Video", "shadows", std::string("Extreme"));
  // High is neither the stored text nor the Medium applied on a first start, so finding it
  // unchanged proves that no fallback was applied either.
  QualitySettings::SetShadows(engine::ShadowQuality::High);
  auto* shadows = Make<ShadowSettingsProcessor, engine::ui::Dropdown>("Video", "shadows");
  world.Tick(0);
  EXPECT_EQ(shadows->selectedIndex(), -1);
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::High);
  SettingsSystem::AddValue("Video", "wrongType", 3);
  auto* slider = Make<SliderSettingsProcessor, engine::ui::Slider>("Video", "flag");
  // Added after Make but before Tick, which is early enough because the slider loads on its first
  // frame.
  SettingsSystem::AddValue("Video", "flag", std::string("loud"));
  world.Tick(0);
  EXPECT_FLOAT_EQ(slider->slider->value(), 0.f) << "a text where a number belongs: the default";
}

}  // namespace
}  // namespace settings_test
