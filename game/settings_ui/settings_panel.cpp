#include "game/settings_ui/settings_panel.h"

#include "engine/input/gyro.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/settings_ui/controls_panel.h"
#include "game/settings_ui/touch_layout.h"
#include "game/settings_ui/video_panel.h"
#include "game/settings_ui/game_settings.h"
#include "game/ui_kit/ui_kit.h"
#include "hud/widgets/slider_field.h"
#include "settings/processors/control_processors.h"
#include "settings/system/settings_system.h"

namespace outpost {

namespace ui = engine::ui;
namespace k = settings_keys;
using engine::Color;
using engine::Vec2;
using namespace uikit;

namespace {

const Color kPanel{0.05f, 0.06f, 0.07f, 0.94f}, kTrack{0.2f, 0.2f, 0.22f, 1}, kAccent{1.0f, 0.69f, 0.0f, 1},
    kControl{0.22f, 0.24f, 0.27f, 1}, kGreen{0.2f, 0.55f, 0.28f, 0.95f};
// Two columns of rows centred on the panel's middle: every label and control is centred
// on its row. A row number of 10 or more is in the right-hand column.
constexpr float kRowStep = 72, kFirstRow = 165, kColumn = 285;
constexpr engine::Vec2 kMid{0.5f, 0.5f};

float RowY(int row) { return kFirstRow - kRowStep * float(row % 10); }
float ColumnX(int row) { return row >= 10 ? kColumn : -kColumn; }

void RowLabel(engine::Transform* panel, const char* text, int row) {
  Label(panel, std::string("label ") + text, text, 24, kMid, {ColumnX(row) - 125, RowY(row)}, {230, 50},
        {0.92f, 0.92f, 0.92f, 1}, 5 /* middle right */);
}

// A slider (track, fill, handle) whose processor is added by the caller, so it is found
// on the object when the processor wakes.
ui::Slider* MakeSlider(engine::Transform* panel, const char* name, int row, float min, float max) {
  engine::GameObject* go = Element(panel, name, kMid, {ColumnX(row) + 120, RowY(row)}, {220, 24});
  go->AddComponent<ui::Image>()->color = kTrack;
  engine::GameObject* fill = Stretch(go->transform(), "fill");
  fill->AddComponent<ui::Image>()->color = kAccent;
  fill->GetComponent<ui::Image>()->raycastTarget = false;
  engine::GameObject* handle = Element(go->transform(), "handle", {0.5f, 0.5f}, {0, 0}, {30, 44});
  handle->AddComponent<ui::Image>()->color = {1, 1, 1, 1};
  auto* s = go->AddComponent<ui::Slider>();
  s->fillRect = fill->GetComponent<ui::RectTransform>();
  s->handleRect = handle->GetComponent<ui::RectTransform>();
  s->SetRange(min, max);
  return s;
}

ui::Dropdown* MakeDropdown(engine::Transform* panel, const char* name, int row) {
  ui::Image* box = Panel(panel, name, kMid, {ColumnX(row) + 120, RowY(row)}, {220, 52}, kControl);
  auto* d = box->gameObject()->AddComponent<ui::Dropdown>();
  d->captionText = Label(box->transform(), "caption", "", 24, {0.5f, 0.5f}, {0, 0}, {210, 52});
  d->captionText->raycastTarget = false;
  d->itemHeight = 48;
  d->listFontSize = 24;
  return d;
}

ui::Toggle* MakeToggle(engine::Transform* panel, const char* name, int row) {
  ui::Image* box = Panel(panel, name, kMid, {ColumnX(row) + 36, RowY(row)}, {52, 52}, kControl);
  ui::Image* mark = Panel(box->transform(), "check", {0.5f, 0.5f}, {0, 0}, {30, 30}, kAccent);
  mark->raycastTarget = false;
  auto* t = box->gameObject()->AddComponent<ui::Toggle>();
  t->graphic = engine::Ref<ui::Graphic>(mark);
  return t;
}

// Shows the gyroscope row each time the panel opens, if the device has one (the sensor
// is found once the window is up, after the menu is built).
class ShowWithGyro : public engine::Component {
 public:
  engine::Ref<engine::GameObject> row;
  void OnEnable() override {
    if (auto* r = row.get()) r->SetActive(engine::input::Gyro::Available());
  }
};

template <class P>
P* Attach(ui::Selectable* control, const char* section, const char* key) {
  auto* p = control->gameObject()->AddComponent<P>();
  p->section = section;
  p->guid = key;
  return p;
}

}  // namespace

engine::GameObject* BuildSettingsPanel(engine::Transform* canvasRoot, std::function<void()> onClose) {
  // A dimmed backdrop that takes every press meant for what lies behind.
  engine::GameObject* root = Stretch(canvasRoot, "SettingsPanel");
  root->AddComponent<ui::Image>()->color = {0, 0, 0, 0.55f};
  // Hidden before anything wakes: the processors read the stored values when the panel
  // first opens, not while the scene is built.
  root->SetActive(false);
  ui::Image* panel = Panel(root->transform(), "panel", {0.5f, 0.5f}, {0, 0}, {1180, 640}, kPanel);
  engine::Transform* p = panel->transform();
  Label(p, "title", "SETTINGS", 40, kMid, {0, 250}, {600, 60}, kAccent);

  // Left: sound and picture; right: looking.
  RowLabel(p, "VOLUME", 0);
  ui::Slider* volume = MakeSlider(p, "Volume", 0, 0, 1);
  Attach<VarnelFPSRuntime::GlobalVolumeSettingsProcessor>(volume, k::kAudio, k::kMasterVolume);
  // The volume as a typed percentage beside its slider.
  ui::Image* box = Panel(p, "VolumeField", kMid, {ColumnX(0) + 305, RowY(0)}, {72, 44}, kControl);
  auto* field = box->gameObject()->AddComponent<ui::InputField>();
  field->textComponent = Label(box->transform(), "text", "", 24, {0.5f, 0.5f}, {0, 0}, {66, 44});
  Label(p, "VolumePercent", "%", 22, kMid, {ColumnX(0) + 356, RowY(0)}, {24, 44}, {0.62f, 0.64f, 0.67f, 1});
  field->SetCharacterLimit(6);
  auto* percent = box->gameObject()->AddComponent<VarnelFPSRuntime::UIModules::UIElements::SliderField>();
  percent->slider = engine::Ref<ui::Slider>(volume);
  percent->decimalPoint = 0;
  percent->editNormalized = true;
  percent->asPercent = true;
  RowLabel(p, "GRAPHICS", 1);
  Attach<QualityPresetProcessor>(MakeDropdown(p, "Quality", 1), k::kVideo, k::kQuality);
  RowLabel(p, "FRAME RATE", 2);
  Attach<FrameRateCapProcessor>(MakeDropdown(p, "FrameRate", 2), k::kVideo, k::kFrameRateCap);
  RowLabel(p, "INVERT LOOK", 3);
  Attach<VarnelFPSRuntime::ToggleSettingsProcessor>(MakeToggle(p, "InvertLook", 3), k::kInput, k::kInvertLook);
  RowLabel(p, "BATTERY SAVER", 4);
  Attach<VarnelFPSRuntime::ToggleSettingsProcessor>(MakeToggle(p, "BatterySaver", 4), k::kVideo, k::kBatterySaver);
  // Aiming by turning the phone: only where there is a gyroscope to read.
  engine::GameObject* gyroRow = Stretch(p, "GyroRow");
  RowLabel(gyroRow->transform(), "GYRO AIM", 5);
  Attach<VarnelFPSRuntime::ToggleSettingsProcessor>(MakeToggle(gyroRow->transform(), "GyroAim", 5), k::kInput,
                                                    k::kGyroAim);
  root->AddComponent<ShowWithGyro>()->row = engine::Ref<engine::GameObject>(gyroRow);
  struct LookRow {
    const char* label;
    const char* name;
    const char* key;
    float byDefault;
  };
  const LookRow looks[] = {{"LOOK SPEED", "LookSpeed", k::kLookSensitivity, 1.f},
                           {"AIMING", "AimLookSpeed", k::kAimLookSensitivity, 0.6f},
                           {"MOUSE", "MouseLookSpeed", k::kMouseLook, 1.f},
                           {"GAMEPAD", "GamepadLookSpeed", k::kGamepadLook, 1.f},
                           {"TOUCH", "TouchLookSpeed", k::kTouchLook, 1.f}};
  for (int i = 0; i < 5; ++i) {
    RowLabel(p, looks[i].label, 10 + i);
    auto* slider = Attach<VarnelFPSRuntime::SliderSettingsProcessor>(
        MakeSlider(p, looks[i].name, 10 + i, LookSensitivityReceiver::kMin, LookSensitivityReceiver::kMax),
        k::kInput, looks[i].key);
    slider->defaultValue = looks[i].byDefault;
  }

  // A canvas of its own, scaled like the kit, over everything.
  engine::Ref<engine::GameObject> touchEditor(BuildTouchLayoutEditor(nullptr));
  engine::Ref<engine::GameObject> video(BuildVideoPanel(root->transform()));
#ifndef __ANDROID__
  // Keys are the desktop's: the phone plays with the touch kit.
  engine::Ref<engine::GameObject> controls(BuildControlsPanel(root->transform()));
  Button(p, "Controls", "CONTROLS", kMid, {-420, -240}, {220, 70}, kControl, [controls] {
    if (auto* c = controls.get()) c->SetActive(true);
  }, 26);
  const float touchX = -140, videoX = 140, backX = 420;
#else
  const float touchX = -260, videoX = 0, backX = 260;
#endif
  Button(p, "Video", "VIDEO", kMid, {videoX, -240}, {220, 70}, kControl, [video] {
    if (auto* v = video.get()) v->SetActive(true);
  }, 26);
  Button(p, "TouchLayout", "TOUCH LAYOUT", kMid, {touchX, -240}, {220, 70}, kControl, [touchEditor] {
    if (auto* t = touchEditor.get()) t->SetActive(true);
  }, 24);
  engine::Ref<engine::GameObject> self(root);
  Button(p, "Back", "BACK", kMid, {backX, -240}, {220, 70}, kGreen, [self, onClose] {
    VarnelFPSRuntime::SettingsSystem::SaveAll();
    if (auto* r = self.get()) r->SetActive(false);
    if (onClose) onClose();
  }, 32);
  return root;
}

}  // namespace outpost
