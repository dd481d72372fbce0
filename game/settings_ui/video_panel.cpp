/*
 * Builds the video screen, a column of dropdowns whose processors each tie one row to a key of the
 * Video section. The Current classes replace only their base's default, working it out from the
 * running screen and quality settings when asked. Rows are numbered as they are added, so the ones
 * left out on Android leave no gap. BACK saves the section, hides the screen and then calls
 * onClose.
 */
#include "game/settings_ui/video_panel.h"

#include <algorithm>
#include <string>

#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/settings_ui/game_settings.h"
#include "game/ui_kit/ui_kit.h"
#include "settings/processors/video_processors.h"
#include "settings/system/settings_system.h"

namespace outpost {

namespace ui = engine::ui;
namespace k = settings_keys;
using engine::Color;
using VarnelFPSRuntime::SettingValue;
using namespace uikit;

namespace {

const Color kPanel{0.05f, 0.06f, 0.07f, 0.96f}, kAccent{1.0f, 0.69f, 0.0f, 1}, kControl{0.22f, 0.24f, 0.27f, 1},
    kGreen{0.2f, 0.55f, 0.28f, 0.95f};

// The design's defaults (the largest mode, full screen, High shadows...) would change the
// picture the first time the screen opens; these start from what is in force instead.
class CurrentResolution : public VarnelFPSRuntime::ResolutionSettingsProcessor {
 public:
  // Width and height joined by an x without spaces, such as "1920x1080".
  SettingValue GetDefaultValue() const override {
    const engine::Resolution r = engine::Screen::currentResolution();
    return std::to_string(r.width) + "x" + std::to_string(r.height);
  }
};
class CurrentDisplayMode : public VarnelFPSRuntime::DisplayModeSettingsProcessor {
 public:
  SettingValue GetDefaultValue() const override {
    return std::string(engine::Screen::fullScreen() ? "Fullscreen" : "Windowed");
  }
};
class CurrentVSync : public VarnelFPSRuntime::VSyncSettingsProcessor {
 public:
  // Any positive count reads as on, so 2 gives "Enabled" just as 1 does.
  SettingValue GetDefaultValue() const override {
    return std::string(engine::Screen::vSyncCount() > 0 ? "Enabled" : "Disabled");
  }
};
class CurrentShadows : public VarnelFPSRuntime::ShadowSettingsProcessor {
 public:
  // The engine's names and the option names do not line up: its Medium is the option "High" and
  // its High is "Ultra". Matching them by name would show the wrong level.
  SettingValue GetDefaultValue() const override {
    switch (engine::QualitySettings::shadows()) {
      case engine::ShadowQuality::Off: return std::string("Disabled");
      case engine::ShadowQuality::Low: return std::string("Low");
      case engine::ShadowQuality::Medium: return std::string("High");
      case engine::ShadowQuality::High: return std::string("Ultra");
    }
    // Reached only for a value outside the four cases; the function must still return an option.
    return std::string("High");
  }
};
class CurrentTextures : public VarnelFPSRuntime::TexturesSettingsProcessor {
 public:
  // Looks the limit up in the inherited levels, and the first match wins. A limit that no level
  // has shows as "Ultra".
  SettingValue GetDefaultValue() const override {
    const int limit = engine::QualitySettings::masterTextureLimit();
    for (const auto& l : levels)
      if (l.limit == limit) return l.name;
    return std::string("Ultra");
  }
};
class CurrentAniso : public VarnelFPSRuntime::AnisoLevelSettingsProcessor {
 public:
  SettingValue GetDefaultValue() const override {
    const int level = engine::QualitySettings::anisotropicLevel();
    const bool forced = engine::QualitySettings::anisotropicForced();
    // Level and forced flag must both match, since levels may differ in the flag alone; with no
    // match the row shows "Disabled".
    for (const auto& l : levels)
      if (l.level == level && l.forced == forced) return l.name;
    return std::string("Disabled");
  }
};

// Shares ApplyTouchKitChoice and the "Auto" default with TouchKitReceiver, so this row and the
// receiver in a scene treat a choice alike.
class TouchKitProcessor : public VarnelFPSRuntime::DropdownProcessor {
 public:
  SettingValue GetDefaultValue() const override { return std::string("Auto"); }

 protected:
  std::vector<std::string> BuildOptions() override { return {"Auto", "Always"}; }
  bool Apply(const std::string& text) override { return ApplyTouchKitChoice(text); }
};

// Adds one labelled dropdown with processor P. The key is the name the value is stored under, so
// it must stay the same between releases.
template <class P>
void Row(engine::Transform* p, const char* label, const char* name, const char* key, int row) {
  // Row 0 is at 200 and each next one 62 lower, which leaves 10 between boxes 52 high. The seventh
  // desktop row is at -172, above BACK at -295.
  const float y = 200.f - 62.f * float(row);
  Label(p, std::string("label ") + label, label, 24, {0.5f, 0.5f}, {-130, y}, {300, 50}, {0.92f, 0.92f, 0.92f, 1},
        5 /* middle right */);
  ui::Image* box = Panel(p, name, {0.5f, 0.5f}, {150, y}, {260, 52}, kControl);
  auto* d = box->gameObject()->AddComponent<ui::Dropdown>();
  d->captionText = Label(box->transform(), "caption", "", 22, {0.5f, 0.5f}, {0, 0}, {250, 52});
  // Lets a press on the caption reach the box, which carries the dropdown.
  d->captionText->raycastTarget = false;
  d->itemHeight = 44;
  d->listFontSize = 22;
  // Added after the dropdown so that it finds one on its object when it wakes. Section and key are
  // set in time because the panel is still hidden.
  auto* proc = box->gameObject()->AddComponent<P>();
  proc->section = k::kVideo;
  proc->guid = key;
}

}  // namespace

engine::GameObject* BuildVideoPanel(engine::Transform* parent, std::function<void()> onClose) {
  engine::GameObject* root = Stretch(parent, "VideoPanel");
  root->AddComponent<ui::Image>()->color = {0, 0, 0, 0.6f};
  root->SetActive(false);  // rows read their values when the screen first opens
  ui::Image* panel = Panel(root->transform(), "panel", {0.5f, 0.5f}, {0, 0}, {760, 700}, kPanel);
  engine::Transform* p = panel->transform();
  Label(p, "title", "VIDEO", 40, {0.5f, 0.5f}, {0, 290}, {600, 60}, kAccent);
  // Counts only the rows really added: VSYNC is row 2 on the desktop and row 0 on Android.
  int row = 0;
#ifndef __ANDROID__
  // A phone's screen is what it is: no resolution or window to choose there.
  Row<CurrentResolution>(p, "RESOLUTION", "Resolution", "resolution", row++);
  Row<CurrentDisplayMode>(p, "DISPLAY", "DisplayMode", "displayMode", row++);
#endif
  Row<CurrentVSync>(p, "VSYNC", "VSync", "vsync", row++);
  Row<CurrentShadows>(p, "SHADOWS", "Shadows", "shadows", row++);
  Row<CurrentTextures>(p, "TEXTURES", "Textures", "textures", row++);
  Row<CurrentAniso>(p, "ANISOTROPY", "Anisotropy", "anisotropy", row++);
#ifndef __ANDROID__
  // The touch kit on a computer: shown once a finger touches the screen, or always (to
  // play it with the mouse).
  Row<TouchKitProcessor>(p, "TOUCH KIT", "TouchKit", k::kTouchControls, row++);
#endif
  engine::Ref<engine::GameObject> self(root);
  Button(p, "Back", "BACK", {0.5f, 0.5f}, {0, -295}, {260, 70}, kGreen, [self, onClose] {
    // Quality, frame-rate cap and battery saver are in this section too, so changes made to them
    // in the settings panel are saved along with these rows.
    VarnelFPSRuntime::SettingsSystem::Save(k::kVideo);
    if (auto* r = self.get()) r->SetActive(false);
    // May be empty: the settings panel passes none, and hiding this screen is enough to return to
    // it.
    if (onClose) onClose();
  }, 32);
  return root;
}

}  // namespace outpost
