#pragma once
// The video section's drop-downs and the frame-rate field: each applies its choice to
// the screen or the renderer's quality settings on load and on save.
#include <string>
#include <vector>

#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"
#include "engine/scene/object.h"
#include "settings/processors/dropdown_processor.h"

namespace engine::ui {
class InputField;
}

namespace VarnelFPSRuntime {

// "{w}x{h}" of the display's modes, filtered.
class ResolutionSettingsProcessor : public DropdownProcessor {
 public:
  bool filterRefreshRate = true;
  engine::Resolution minResolution{1280, 720, 0};
  engine::Resolution maxResolution{0, 0, 0};  // 0 x 0: no upper limit
  std::vector<engine::Resolution> exceptResolutions;

  SettingValue GetDefaultValue() const override;
  // The list for these modes and the current rate (also for tests).
  std::vector<std::string> ListFor(const std::vector<engine::Resolution>& modes, int currentRate) const;
  // "1920x1080" into its two numbers; false for anything else ("1920x", "x", "axb", 0 or
  // negative sizes, sizes past 16384).
  static bool ParseResolution(const std::string& text, int& width, int& height);

 protected:
  std::vector<std::string> BuildOptions() override;
  bool Apply(const std::string& text) override;
};

class DisplayModeSettingsProcessor : public DropdownProcessor {
 public:
  struct DisplayMode {
    std::string name;
    bool fullScreen;
  };
  std::vector<DisplayMode> modes{{"Fullscreen", true},
                                 {"Exclusive fullscreen", true},
                                 {"Maximized window", false},
                                 {"Windowed", false}};
  SettingValue GetDefaultValue() const override { return std::string("Fullscreen"); }

 protected:
  std::vector<std::string> BuildOptions() override;
  bool Apply(const std::string& text) override;
};

class VSyncSettingsProcessor : public DropdownProcessor {
 public:
  struct VSyncLevel {
    std::string name;
    int count;
  };
  std::vector<VSyncLevel> levels{{"Disabled", 0}, {"Enabled", 1}};
  SettingValue GetDefaultValue() const override { return std::string("Disabled"); }

 protected:
  std::vector<std::string> BuildOptions() override;
  bool Apply(const std::string& text) override;
};

class ShadowSettingsProcessor : public DropdownProcessor {
 public:
  // Hard-only levels map to hard shadows, hard-and-soft ones to the filtered and the
  // soft filter; the renderer fits its cascades itself, so projection and mask mode
  // have nothing to steer here.
  struct ShadowLevel {
    std::string name;
    engine::ShadowQuality quality;
    engine::ShadowResolution resolution;
    float distance;
  };
  std::vector<ShadowLevel> levels{
      {"Disabled", engine::ShadowQuality::Off, engine::ShadowResolution::Low, 0.f},
      {"Low", engine::ShadowQuality::Low, engine::ShadowResolution::Low, 35.f},
      {"Medium", engine::ShadowQuality::Low, engine::ShadowResolution::Medium, 75.f},
      {"High", engine::ShadowQuality::Medium, engine::ShadowResolution::High, 100.f},
      {"Ultra", engine::ShadowQuality::High, engine::ShadowResolution::VeryHigh, 125.f},
  };
  SettingValue GetDefaultValue() const override { return std::string("High"); }

 protected:
  std::vector<std::string> BuildOptions() override;
  bool Apply(const std::string& text) override;
};

class AnisoLevelSettingsProcessor : public DropdownProcessor {
 public:
  struct AnisotropicFilteringLevel {
    std::string name;
    bool forced;
    int level;  // 0: off
  };
  std::vector<AnisotropicFilteringLevel> levels{
      {"Disabled", false, 0}, {"Low", false, 3}, {"Medium", false, 7}, {"High", false, 16}, {"Ultra", true, 16}};
  SettingValue GetDefaultValue() const override { return std::string("High"); }

 protected:
  std::vector<std::string> BuildOptions() override;
  bool Apply(const std::string& text) override;
};

// Top mip levels skipped: "Low" 3, "Medium" 2, "High" 1, "Ultra" 0.
class TexturesSettingsProcessor : public DropdownProcessor {
 public:
  struct TextureLevel {
    std::string name;
    int limit;
  };
  std::vector<TextureLevel> levels{{"Low", 3}, {"Medium", 2}, {"High", 1}, {"Ultra", 0}};
  SettingValue GetDefaultValue() const override { return std::string("High"); }

 protected:
  std::vector<std::string> BuildOptions() override;
  bool Apply(const std::string& text) override;
};

// Stored and shown; nothing renders these choices yet.
class AntialiasingSettingsProcessor : public DropdownSettingsProcessor {
 public:
  AntialiasingSettingsProcessor() { options = {"Disabled", "FXAA", "SMAA", "TAA"}; }
  SettingValue GetDefaultValue() const override { return std::string("FXAA"); }
};
class AOSettingsProcessor : public DropdownSettingsProcessor {
 public:
  std::string toggleOn = "On", toggleOff = "Off";
  bool defaultValue = true;
  AOSettingsProcessor() { options = {toggleOn, toggleOff}; }
  SettingValue GetDefaultValue() const override { return defaultValue ? toggleOn : toggleOff; }
};
class MotionBlurSettingsProcessor : public DropdownSettingsProcessor {
 public:
  MotionBlurSettingsProcessor() { options = {"On", "Off"}; }
  SettingValue GetDefaultValue() const override { return std::string("On"); }
};

// A text field holding the frame-rate cap. Text that is not a whole number from 1 to
// 1000 ("abc", "0", "99999999999") is not applied; the field shows the cap in force.
class FrameRateSettingsProcessor : public SettingsProcessor {
 public:
  engine::Ref<engine::ui::InputField> field;  // the one on this object when empty
  int defaultRate = 60;

  void Awake() override;
  void OnLoad(const SettingValue& value) override;
  SettingValue OnSave() override;
  SettingValue GetDefaultValue() const override { return defaultRate; }
  static constexpr int kMaxRate = 1000;
};

}  // namespace VarnelFPSRuntime
