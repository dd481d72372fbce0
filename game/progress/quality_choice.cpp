/*
 * Chooses the graphics quality level, applies it to the engine and stores it only when nothing was
 * stored before.
 */
#include "game/progress/quality_choice.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/platform/quality_settings.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/db.h"

namespace outpost {

namespace {
constexpr const char* kKey = "qualityLevel";  // DB::QualityLevel's key
constexpr int kLow = 0, kHigh = 2;
}  // namespace

int PickQualityLevel(bool hasStored, int stored, bool softwareRenderer) {
  // The highest valid index: with three presets a stored 7 becomes 2, and with two presets the
  // High pick becomes 1.
  const int last = std::max(0, int(engine::QualitySettings::names().size()) - 1);
  if (hasStored) return std::clamp(stored, 0, last);
  return std::min(softwareRenderer ? kLow : kHigh, last);
}

int ApplyQualityChoice(bool softwareRenderer) {
  // Asked separately because DB::QualityLevel returns 0 for a missing key, which looks just like a
  // stored Low.
  const bool stored = engine::PlayerPrefs::HasKey(kKey);
  const int level = PickQualityLevel(stored, DB::QualityLevel(), softwareRenderer);
  if (!stored) {
    DB::QualityLevel(level);
    engine::log::Info("quality: first start on a " + std::string(softwareRenderer ? "software" : "hardware") +
                      " renderer: " + engine::QualitySettings::names()[size_t(level)]);
  }
  // A clamped level is applied but not written back, so the stored number stays as it was.
  engine::QualitySettings::SetQualityLevel(level);
  return level;
}

}  // namespace outpost
