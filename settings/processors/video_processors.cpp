/*
 * Turns option texts and a typed number into calls on the screen and the quality settings. The
 * drop-down classes build their lists from a table or, for the resolution, from the display's
 * filtered modes; DropdownProcessor then hands the chosen text to Apply, which finds the matching
 * row or parses the size and passes the values on. A text that fits nothing changes nothing and
 * returns false. The frame-rate field stands apart: it checks a number itself and falls back to
 * the default or to the rate in force.
 */
#include "settings/processors/video_processors.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/input_field.h"

namespace VarnelFPSRuntime {

// ------------------------------------------------------------------ resolution

bool ResolutionSettingsProcessor::ParseResolution(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto w = SettingValues::ParseInt(std::string_view(text).substr(0, x));
  const auto h = SettingValues::ParseInt(std::string_view(text).substr(x + 1));
  // The outputs are written only after both numbers pass, so a false return leaves the caller's
  // variables untouched.
  if (!w || !h || *w <= 0 || *h <= 0 || *w > 16384 || *h > 16384) return false;
  width = *w;
  height = *h;
  return true;
}

std::vector<std::string> ResolutionSettingsProcessor::ListFor(const std::vector<engine::Resolution>& modes,
                                                              int currentRate) const {
  std::vector<std::string> out;
  for (const engine::Resolution& r : modes) {
    // The rate must match exactly: with a current rate of 60, a size offered only at 144 is left
    // out.
    if (filterRefreshRate && r.refreshRate != currentRate) continue;
    // One side below the minimum is enough to reject a mode: against 1280x720, 1600x600 fails on
    // its height.
    if (r.width < minResolution.width || r.height < minResolution.height) continue;
    if ((maxResolution.width > 0 || maxResolution.height > 0) &&
        (r.width > maxResolution.width || r.height > maxResolution.height))
      continue;
    // Only the size is compared, so an excluded resolution disappears at every refresh rate.
    if (std::any_of(exceptResolutions.begin(), exceptResolutions.end(),
                    [&](const engine::Resolution& e) { return e.width == r.width && e.height == r.height; }))
      continue;
    std::string text = std::to_string(r.width) + "x" + std::to_string(r.height);
    // A mode offered at several rates (when the rate filter is off) is listed once.
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
  }
  return out;
}

std::vector<std::string> ResolutionSettingsProcessor::BuildOptions() {
  return ListFor(engine::Screen::resolutions(), engine::Screen::currentResolution().refreshRate);
}

SettingValue ResolutionSettingsProcessor::GetDefaultValue() const {
  // Filters the modes afresh instead of using the built options, so the default follows the
  // display's present modes and does not depend on Awake having run.
  const std::vector<std::string> list =
      ListFor(engine::Screen::resolutions(), engine::Screen::currentResolution().refreshRate);
  // No mode passes the filters (a small phone screen, no display list): the size in use.
  if (list.empty()) {
    const engine::Resolution r = engine::Screen::currentResolution();
    return std::to_string(r.width) + "x" + std::to_string(r.height);
  }
  // The last mode that passed; it is the largest only if the display lists its modes in ascending
  // order.
  return list.back();
}

bool ResolutionSettingsProcessor::Apply(const std::string& text) {
  int w = 0, h = 0;
  if (!ParseResolution(text, w, h)) return false;
  // Keeping the full-screen state: the one asked for this frame (the display mode loads
  // next to the resolution), else the window's.
  const auto& pending = engine::Screen::requests();
  engine::Screen::SetResolution(w, h, pending.serial ? pending.fullScreen : engine::Screen::fullScreen());
  return true;
}

// ------------------------------------------------------------------ display mode

std::vector<std::string> DisplayModeSettingsProcessor::BuildOptions() {
  std::vector<std::string> out;
  for (const DisplayMode& m : modes) out.push_back(m.name);
  return out;
}

bool DisplayModeSettingsProcessor::Apply(const std::string& text) {
  for (const DisplayMode& m : modes) {
    if (m.name != text) continue;
    // Only the flag reaches the screen, so modes with the same flag, such as the default table's
    // first two, have the same effect.
    engine::Screen::SetFullScreen(m.fullScreen);
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ vertical sync

std::vector<std::string> VSyncSettingsProcessor::BuildOptions() {
  std::vector<std::string> out;
  for (const VSyncLevel& l : levels) out.push_back(l.name);
  return out;
}

bool VSyncSettingsProcessor::Apply(const std::string& text) {
  for (const VSyncLevel& l : levels) {
    if (l.name != text) continue;
    engine::Screen::SetVSyncCount(l.count);
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ shadows

std::vector<std::string> ShadowSettingsProcessor::BuildOptions() {
  std::vector<std::string> out;
  for (const ShadowLevel& l : levels) out.push_back(l.name);
  return out;
}

bool ShadowSettingsProcessor::Apply(const std::string& text) {
  for (const ShadowLevel& l : levels) {
    if (l.name != text) continue;
    // The three values come from one row and are set together. In the default table "Medium" gives
    // Low quality, Medium resolution and a distance of 75.
    engine::QualitySettings::SetShadows(l.quality);
    engine::QualitySettings::SetShadowResolution(l.resolution);
    engine::QualitySettings::SetShadowDistance(l.distance);
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ texture sampling

std::vector<std::string> AnisoLevelSettingsProcessor::BuildOptions() {
  std::vector<std::string> out;
  for (const auto& l : levels) out.push_back(l.name);
  return out;
}

bool AnisoLevelSettingsProcessor::Apply(const std::string& text) {
  for (const auto& l : levels) {
    if (l.name != text) continue;
    // The flag goes along with the level because the default "High" and "Ultra" both use 16 and
    // differ only in it.
    engine::QualitySettings::SetAnisotropicFiltering(l.level, l.forced);
    return true;
  }
  return false;
}

std::vector<std::string> TexturesSettingsProcessor::BuildOptions() {
  std::vector<std::string> out;
  for (const auto& l : levels) out.push_back(l.name);
  return out;
}

bool TexturesSettingsProcessor::Apply(const std::string& text) {
  for (const auto& l : levels) {
    if (l.name != text) continue;
    // The number counts skipped top mip levels, each half the size of the one before: with a limit
    // of 3, a 2048 texture starts at 256.
    engine::QualitySettings::SetMasterTextureLimit(l.limit);
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ frame rate

void FrameRateSettingsProcessor::Awake() {
  SettingsProcessor::Awake();
  if (!field) field = engine::Ref<engine::ui::InputField>(gameObject()->GetComponent<engine::ui::InputField>());
}

namespace {
std::optional<int> ValidRate(const SettingValue& v) {
  // Text is parsed and other types go through AsInt, but both then meet the same range check, so
  // "1001" and the number 1001 are refused alike.
  std::optional<int> n = std::holds_alternative<std::string>(v) ? SettingValues::ParseInt(std::get<std::string>(v))
                                                                 : SettingValues::AsInt(v);
  if (!n || *n < 1 || *n > FrameRateSettingsProcessor::kMaxRate) return std::nullopt;
  return n;
}
}  // namespace

void FrameRateSettingsProcessor::OnLoad(const SettingValue& value) {
  // An unusable stored value gives defaultRate, which is applied even when there is no field to
  // show it.
  const int rate = ValidRate(value).value_or(defaultRate);
  engine::Screen::SetTargetFrameRate(rate);
  if (auto* f = field.get()) f->SetTextWithoutNotify(std::to_string(rate));
}

SettingValue FrameRateSettingsProcessor::OnSave() {
  // Starts from the cap in force, or defaultRate when none is set, so a refused text such as "abc"
  // changes nothing while a cap of 144 is running.
  int rate = engine::Screen::targetFrameRate() > 0 ? engine::Screen::targetFrameRate() : defaultRate;
  if (auto* f = field.get()) {
    if (auto typed = ValidRate(f->text())) rate = *typed;
    f->SetTextWithoutNotify(std::to_string(rate));  // what is in force, not the rejected text
  }
  engine::Screen::SetTargetFrameRate(rate);
  return rate;
}

}  // namespace VarnelFPSRuntime
