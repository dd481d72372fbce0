// The settings panel in the real scenes: what a player changes in the menu holds after
// a restart on the same data folder and takes effect in the level, and the pause
// screen's panel applies its changes at once.
#include <gtest/gtest.h>

#include "camera/player_camera/player_camera.h"
#include "engine/audio/audio_listener.h"
#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/prefs/data_path.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "core/input/input_receiver.h"
#include "engine/input/actions.h"
#include "engine/input/named_input.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/settings_ui/controls_panel.h"
#include "engine/input/gyro.h"
#include "game/settings_ui/game_settings.h"
#include <cmath>
#include <limits>
#include "game/settings_ui/touch_layout.h"
#include "engine/input/touch_controls.h"
#include "engine/input/touch_widgets.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "settings/rebinding/control_buttons.h"
#include "game/scenes/scenes.h"
#include "settings/system/settings_system.h"
#include "tests/support/level/level_scene_fixture.h"

namespace {

namespace in = engine::input;
using VarnelFPSRuntime::SettingsSystem;
using FirstPersonCamera = VarnelFPSRuntime::SystemModules::CameraSystems::FirstPersonCamera;

struct SettingsPanelScenes : level_test::LevelSceneTest {
  SettingsPanelScenes() : LevelSceneTest("settings-panel") {}
  void SetUp() override {
    LevelSceneTest::SetUp();
    engine::log::SetConsoleEnabled(false);
    engine::SetPersistentDataPath(dir);
    Restart();
    engine::AudioListener::SetVolume(1.f);
  }
  void TearDown() override {
    LevelSceneTest::TearDown();
    SettingsSystem::ResetForTests();
    engine::SetPersistentDataPath("");
    engine::AudioListener::SetVolume(1.f);
    engine::log::SetConsoleEnabled(true);
  }
  // What a new run of the game does: the settings read again from the folder, a new world.
  void Restart() {
    SettingsSystem::ResetForTests();
    SettingsSystem::Initialize();
    w = std::make_unique<engine::World>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      in::Update();
      w->Tick(1.f / 60.f);
    }
  }
  template <class T>
  T* Control(const char* name) {
    engine::GameObject* go = w->Find(name);
    return go ? go->GetComponent<T>() : nullptr;
  }
  void Press(const char* button) {
    auto* b = Control<engine::ui::Button>(button);
    ASSERT_NE(b, nullptr) << button;
    b->Press();
    Frames(2);
  }
  FirstPersonCamera* RigCamera() {
    engine::GameObject* player = w->FindWithTag("Player");
    return player ? player->GetComponent<FirstPersonCamera>() : nullptr;
  }
};

TEST_F(SettingsPanelScenes, MenuChangesHoldAfterARestartAndReachTheLevel) {
  ASSERT_TRUE(w->LoadScene(outpost::kCompoundScene));
  Frames(3);
  FirstPersonCamera* cam = RigCamera();
  ASSERT_NE(cam, nullptr);
  const float tuned = cam->Senstivity_Speed;
  ASSERT_GT(tuned, 0.f);

  ASSERT_TRUE(w->LoadScene(outpost::kMenuScene));
  Frames(3);
  Press("Settings");
  auto* volume = Control<engine::ui::Slider>("Volume");
  auto* look = Control<engine::ui::Slider>("LookSpeed");
  auto* invert = Control<engine::ui::Toggle>("InvertLook");
  ASSERT_TRUE(volume && look && invert);
  EXPECT_FLOAT_EQ(volume->value(), 1.f) << "nothing stored: the defaults";
  EXPECT_FLOAT_EQ(look->value(), 1.f);
  volume->SetValue(0.3f);
  look->SetValue(2.f);
  invert->SetIsOn(true);
  Press("Back");
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.3f);

  Restart();
  engine::AudioListener::SetVolume(1.f);  // a new process starts loud
  ASSERT_TRUE(w->LoadScene(outpost::kCompoundScene));
  Frames(3);
  cam = RigCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->Senstivity_Speed, tuned * 2.f);
  EXPECT_EQ(cam->invertRotation.y, -1);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.3f) << "applied in the level without opening the panel";
  // Aiming slows the look by its own factor (0.6 unless the player set one).
  cam->ZoomIn();
  Frames(1);
  EXPECT_FLOAT_EQ(cam->Senstivity_Speed, tuned * 2.f * 0.6f);
  cam->ZoomOut();
  Frames(1);
  EXPECT_FLOAT_EQ(cam->Senstivity_Speed, tuned * 2.f);

  // The pause screen's panel: a change applies to the rig as soon as BACK saves it.
  outpost::GamePlay_UI_Manager::ins()->StartQuest();
  Frames(2);
  outpost::GamePlay_UI_Manager::ins()->Pause(true);
  Frames(1);
  Press("Settings");
  look = Control<engine::ui::Slider>("LookSpeed");
  ASSERT_NE(look, nullptr);
  EXPECT_FLOAT_EQ(look->value(), 2.f) << "the panel shows the stored value";
  look->SetValue(0.5f);
  Press("Back");
  EXPECT_FLOAT_EQ(cam->Senstivity_Speed, tuned * 0.5f);
}

// Keys on the desktop: rebinding Jump to J in the controls screen swaps nothing (J is
// free), is saved with BACK and applies at the next start before any scene runs.
TEST_F(SettingsPanelScenes, AReboundKeyHoldsAfterARestart) {
  using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
  InputReceiver::Initialize();
  ASSERT_TRUE(w->LoadScene(outpost::kMenuScene));
  Frames(3);
  Press("Settings");
  Press("Controls");
  engine::GameObject* key = w->Find("key JUMP");
  ASSERT_NE(key, nullptr);
  auto* rebinder = key->GetComponent<VarnelFPSRuntime::ControlButtonRebinder>();
  ASSERT_NE(rebinder, nullptr);
  rebinder->StartRebind();
  in::Script::KeyDown(in::Key::J);
  Frames(1);
  in::Script::KeyUp(in::Key::J);
  Frames(1);
  auto jumpPath = [] {
    auto* jump = InputReceiver::Asset().FindAction("Player/Jump");
    return jump ? jump->bindings()[0].effectivePath() : std::string();
  };
  EXPECT_EQ(jumpPath(), "<Keyboard>/j");
  // The controls screen's BACK saves the keys; the settings panel's BACK the rest.
  engine::GameObject* controls = w->Find("ControlsPanel");
  ASSERT_NE(controls, nullptr);
  for (auto* b : controls->GetComponentsInChildren<engine::ui::Button>())
    if (b->gameObject()->name() == "Back") b->Press();
  Frames(1);
  InputReceiver::Shutdown();

  Restart();
  InputReceiver::Initialize();
  EXPECT_EQ(jumpPath(), "<Keyboard>/space") << "a fresh asset";
  outpost::ApplyStoredBindings();
  EXPECT_EQ(jumpPath(), "<Keyboard>/j");
  InputReceiver::Shutdown();
  in::ResetDevices();
}

// The touch layout: a button dragged in the editor and the kit mirrored for a left hand
// hold after a restart, and the level's kit is built that way (the button answers a
// finger at its new place).
TEST_F(SettingsPanelScenes, TouchLayoutEditsHoldAfterARestart) {
  namespace touch = engine::input::touch;
  engine::ui::SetScreenOverride(engine::ui::MakeScreen(1280, 720));
  ASSERT_TRUE(w->LoadScene(outpost::kMenuScene));
  Frames(3);
  Press("Settings");
  Press("TouchLayout");
  ASSERT_NE(w->Find("Edit Jump"), nullptr);
  // Jump sits 90 px left of and 330 px above the bottom-right corner: drag it 200 px
  // left and 100 px up.
  in::Script::TouchDown(0, {1190, 330});
  Frames(1);
  in::Script::TouchMove(0, {1090, 380});
  in::Script::TouchMove(0, {990, 430});
  Frames(1);
  in::Script::TouchUp(0, {990, 430});
  Frames(1);
  Press("Hand");
  Press("Save");

  Restart();
  ASSERT_TRUE(w->LoadScene(outpost::kCompoundScene));
  Frames(3);
  outpost::GamePlay_UI_Manager::ins()->StartQuest();
  Frames(2);
  EXPECT_TRUE(touch::TouchControls::IsLeftHanded());
  engine::GameObject* fire1 = nullptr;
  if (engine::GameObject* kit = touch::TouchControls::Root())
    for (auto* b : kit->GetComponentsInChildren<touch::TouchButton>(true))
      if (b->buttonName == "Jump") fire1 = b->gameObject();
  ASSERT_NE(fire1, nullptr);
  const engine::Vec2 at = fire1->GetComponent<engine::ui::RectTransform>()->anchoredPosition;
  EXPECT_NEAR(at.x, 290.f, 1.f) << "mirrored: from the bottom-left corner";
  EXPECT_NEAR(at.y, 430.f, 1.f);
  in::Script::TouchDown(1, {290, 430});
  Frames(1);
  EXPECT_TRUE(touch::TouchControls::GetButton("Jump"));
  in::Script::TouchUp(1, {290, 430});
  Frames(1);
  engine::ui::SetScreenOverride(std::nullopt);
}

// Aiming by turning the phone: off until the player turns it on, then the view follows
// the gyroscope (a left turn of the phone turns the view left); nothing turns when the
// sensor is missing or its reading is not a number.
TEST_F(SettingsPanelScenes, GyroAimTurnsTheViewOnlyWhenOn) {
  engine::input::Gyro::Reset();
  engine::input::Gyro::SetAvailable(true);
  ASSERT_TRUE(w->LoadScene(outpost::kCompoundScene));
  Frames(3);
  outpost::GamePlay_UI_Manager::ins()->StartQuest();
  Frames(2);
  engine::GameObject* player = w->FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  auto yaw = [&] { return player->transform()->eulerAngles().y; };
  const float before = yaw();
  engine::input::Gyro::Feed({1.f, 0, 0});  // 1 rad/s about the screen's up axis: turning left
  Frames(30);
  EXPECT_NEAR(yaw(), before, 0.5f) << "off by default";
  SettingsSystem::AddValue("Input", "gyroAim", true);
  SettingsSystem::Save("Input");  // receivers apply what was saved
  Frames(30);
  float turned = std::remainder(yaw() - before, 360.f);
  EXPECT_LT(turned, -10.f) << "the view turned left";
  engine::input::Gyro::Feed({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  Frames(30);  // the camera's own smoothing settles
  const float at = yaw();
  Frames(30);
  EXPECT_NEAR(std::remainder(yaw() - at, 360.f), 0.f, 0.5f) << "a reading that is not a number turns nothing";
  engine::input::Gyro::Reset();
}

// The video screen starts from what is in force (opening it changes nothing), and a
// choice there reaches the renderer's settings and holds after a restart; the battery
// saver caps at 30 and drops to Low while on, and gives the player's choices back off.
TEST_F(SettingsPanelScenes, VideoScreenAndBatterySaver) {
  using engine::QualitySettings;
  QualitySettings::SetQualityLevel(2);
  QualitySettings::SetMasterTextureLimit(0);
  QualitySettings::SetAnisotropicFiltering(0);
  engine::Screen::SetTargetFrameRate(0);
  ASSERT_TRUE(w->LoadScene(outpost::kMenuScene));
  Frames(3);
  EXPECT_EQ(engine::Screen::targetFrameRate(), 60) << "the default cap";
  Press("Settings");
  Press("Video");
  ASSERT_NE(w->Find("VideoPanel"), nullptr);
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::Medium) << "opening changed nothing";
  EXPECT_EQ(QualitySettings::masterTextureLimit(), 0);
  auto* textures = Control<engine::ui::Dropdown>("Textures");
  auto* aniso = Control<engine::ui::Dropdown>("Anisotropy");
  ASSERT_TRUE(textures && aniso);
  textures->SetValue(1);  // Medium: two levels skipped
  aniso->SetValue(3);     // High: 16
  engine::GameObject* video = w->Find("VideoPanel");
  for (auto* b : video->GetComponentsInChildren<engine::ui::Button>())
    if (b->gameObject()->name() == "Back") b->Press();
  Frames(1);
  EXPECT_EQ(QualitySettings::masterTextureLimit(), 2);
  EXPECT_EQ(QualitySettings::anisotropicLevel(), 16);

  auto* saver = Control<engine::ui::Toggle>("BatterySaver");
  ASSERT_NE(saver, nullptr);
  saver->SetIsOn(true);
  Press("Back");
  EXPECT_EQ(engine::Screen::targetFrameRate(), 30);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);

  Restart();
  QualitySettings::SetQualityLevel(2);
  ASSERT_TRUE(w->LoadScene(outpost::kCompoundScene));
  Frames(3);
  EXPECT_EQ(engine::Screen::targetFrameRate(), 30) << "the saver holds after a restart";
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  SettingsSystem::AddValue("Video", "batterySaver", false);
  SettingsSystem::Save("Video");
  EXPECT_EQ(engine::Screen::targetFrameRate(), 60) << "the player's cap back";
  EXPECT_NE(QualitySettings::GetQualityLevel(), 0);
  QualitySettings::SetQualityLevel(2);
  engine::Screen::SetTargetFrameRate(0);
}

TEST(GyroLook, TurnRatesBecomeDegreesForEitherLandscape) {
  struct Case {
    engine::Vec3 rate;
    bool right;
    float dt, scale;
    engine::Vec2 degrees;
  } cases[] = {
      {{1, 0, 0}, false, 0.5f, 1, {-28.6479f, 0}},
      {{1, 0, 0}, true, 0.5f, 1, {28.6479f, 0}},
      {{0, -1, 0}, false, 0.1f, 2, {0, 11.4592f}},
      {{0, 0, 5}, false, 1, 1, {0, 0}},  // roll is not aim
      {{1, 1, 0}, false, 0, 1, {0, 0}},  // paused
      {{1, 1, 0}, false, std::numeric_limits<float>::quiet_NaN(), 1, {0, 0}},
  };
  for (const Case& c : cases) {
    const engine::Vec2 d = outpost::GyroLookDelta(c.rate, c.right, c.dt, c.scale);
    EXPECT_NEAR(d.x, c.degrees.x, 1e-3f);
    EXPECT_NEAR(d.y, c.degrees.y, 1e-3f);
  }
}

TEST(TouchLayoutText, DamagedTextLeavesTheLayoutAndNumbersStayOnScreen) {
  engine::input::touch::Layout base = outpost::DefaultTouchLayout();
  for (const char* bad : {"", "not json", "[1,2]", "{\"buttons\":5}", "\x01\x02"}) {
    engine::input::touch::Layout l = base;
    EXPECT_FALSE(outpost::DecodeTouchLayout(bad, l)) << bad;
    EXPECT_EQ(l.buttons[0].position, base.buttons[0].position);
  }
  engine::input::touch::Layout l = base;
  ASSERT_TRUE(outpost::DecodeTouchLayout(
      "{\"leftHanded\":true,\"buttons\":{\"Fire1\":[500,-90,9000],\"Nope\":[1,1,1],\"Jump\":[\"x\",1,2]}}", l));
  EXPECT_TRUE(l.leftHanded);
  EXPECT_EQ(l.buttons[0].name, "Fire1");
  EXPECT_EQ(l.buttons[0].position, engine::Vec2(0, 0)) << "kept on the screen";
  EXPECT_EQ(l.buttons[0].radius, 120.f);
  engine::input::touch::Layout back = base;
  ASSERT_TRUE(outpost::DecodeTouchLayout(outpost::EncodeTouchLayout(l), back));
  EXPECT_EQ(back.buttons[0].position, l.buttons[0].position);
  EXPECT_TRUE(back.leftHanded);
}

}  // namespace

namespace {

// The volume typed as a percentage beside its slider: the two agree both ways, and what
// is typed is what BACK stores and the next run plays at.
TEST_F(SettingsPanelScenes, TheVolumeFieldAndTheSliderAgreeAndTheTypedVolumeHolds) {
  ASSERT_TRUE(w->LoadScene(outpost::kMenuScene));
  Frames(3);
  Press("Settings");
  auto* volume = Control<engine::ui::Slider>("Volume");
  auto* field = Control<engine::ui::InputField>("VolumeField");
  ASSERT_TRUE(volume && field);
  EXPECT_EQ(field->text(), "100");
  volume->SetValue(0.42f);
  Frames(1);
  EXPECT_EQ(field->text(), "42");
  struct Case {
    const char* typed;
    float volume;
    const char* shown;
  } cases[] = {{"25", 0.25f, "25"}, {"250", 1.f, "100"}, {"-4", 0.f, "0"}, {"", 0.f, "0"}, {"66.6", 0.666f, "67"},
               {"7.", 0.07f, "7"}};
  for (const Case& c : cases) {
    field->ActivateInputField();
    field->SetText(c.typed);
    field->DeactivateInputField();
    Frames(1);
    EXPECT_NEAR(volume->value(), c.volume, 1e-5f) << c.typed;
    EXPECT_EQ(field->text(), c.shown) << c.typed;
  }
  field->ActivateInputField();
  field->SetText("35");
  field->DeactivateInputField();
  Press("Back");
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.35f);

  Restart();
  engine::AudioListener::SetVolume(1.f);
  ASSERT_TRUE(w->LoadScene(outpost::kMenuScene));
  Frames(3);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.35f);
  Press("Settings");
  EXPECT_EQ(Control<engine::ui::InputField>("VolumeField")->text(), "35");
}

}  // namespace
