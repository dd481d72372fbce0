/*
 * Holds the settings of the running game in two maps for each section: the buffer, which takes new
 * values, and the stored copy of the file. Load fills both and then tells its listeners. Save
 * first lets listeners add their values, lays the buffer over the stored copy, writes the result,
 * and then announces the save. Reads look in the buffer first and fall back to the stored copy.
 * Loading and saving do nothing until Initialize has set a config.
 */
#include "settings/system/settings_system.h"

#include <cmath>
#include <map>

#include "engine/base/log.h"
#include "engine/prefs/files.h"

namespace VarnelFPSRuntime {

namespace {
struct State {
  std::unique_ptr<SettingsConfig> config;
  std::map<std::string, SettingsMap> buffer;
  std::map<std::string, SettingsMap> stored;  // what each file holds (as loaded or last saved)
  engine::CallbackList<const std::string&> onLoad, onBeforeSave, onSave;
};
// Built on first use, so components can subscribe or add values before Initialize has run.
State& S() {
  static State s;
  return s;
}
}  // namespace

void SettingsSystem::Initialize(std::unique_ptr<SettingsConfig> config) {
  State& s = S();
  if (s.config) return;
  // Set before LoadAll, which returns at once without a config. A second Initialize changes
  // nothing and drops the config it was given.
  s.config = config ? std::move(config) : std::make_unique<JSONSettingsConfig>();
  LoadAll();
}

bool SettingsSystem::IsInitialized() { return S().config != nullptr; }
SettingsConfig* SettingsSystem::Config() { return S().config.get(); }

void SettingsSystem::LoadAll() {
  if (!S().config) return;
  const std::vector<Section> sections = S().config->sections;  // a callback may edit the list
  for (const Section& sec : sections) Load(sec.name);
}

void SettingsSystem::SaveAll() {
  if (!S().config) return;
  const std::vector<Section> sections = S().config->sections;
  for (const Section& sec : sections) Save(sec.name);
}

void SettingsSystem::Load(const std::string& section) {
  State& s = S();
  if (!s.config) return;
  const std::string path = s.config->GetSectionPath(section);
  if (path.empty()) return;
  SettingsMap map;
  const SettingsLoadResult r = s.config->Load(path, map);
  if (r.status == SettingsLoadStatus::Damaged) {
    // One line for the whole recovery; the bad file is kept beside the new one for
    // whoever wants to look at it, and the next save writes a fresh file.
    const std::string aside = engine::files_detail::MoveAsideSilently(path);
    engine::log::Warning("settings: " + section + " file '" + path + "' is damaged (" + r.why +
                         "); using its defaults" +
                         (aside.empty() ? std::string("; it could not be moved aside") : "; kept as '" + aside + "'"));
    map.clear();
  } else if (r.status == SettingsLoadStatus::Empty) {
    engine::log::Info("settings: " + section + " file '" + path + "' is empty; using its defaults");
  }
  // Replaces the section in both maps, so values added but not yet saved are lost. Both are set
  // before the callback, so a listener that reads a value gets the new one.
  s.buffer[section] = map;
  s.stored[section] = std::move(map);
  s.onLoad.Invoke(section);
}

void SettingsSystem::Save(const std::string& section) {
  State& s = S();
  if (!s.config) return;
  // Nothing loaded or set for the section: nothing to write and nobody to tell.
  if (!s.buffer.count(section) && !s.stored.count(section)) return;
  // Must come before the merge: processors put their controls' values into the buffer here.
  s.onBeforeSave.Invoke(section);
  // What the file held, with everything the buffer now says on top.
  SettingsMap merged = s.stored[section];
  // Starting from the stored copy keeps keys that left the buffer when a component took them with
  // autoRemove. If the file holds fov 85 and volume 1 and the buffer only fov 90, the file gets
  // fov 90 and volume 1.
  for (const auto& [k, v] : s.buffer[section]) merged[k] = v;
  const std::string path = s.config->GetSectionPath(section);
  const Section* sec = s.config->FindSection(section);
  if (!path.empty() && sec && sec->directory == Section::Directory::Installed) {
    engine::log::Once(engine::LogLevel::Warning, "settings-installed-" + section,
                      "settings: section " + section + " lives in the installed folder, which is never written");
  } else if (!path.empty() && !merged.empty()) {
    // The stored copy moves on only after a successful write, so it keeps matching the file.
    if (s.config->Save(path, merged)) s.stored[section] = merged;
  }
  // Sent even when nothing was written or the write failed, so receivers still apply the buffered
  // values.
  s.onSave.Invoke(section);
}

void SettingsSystem::AddValue(const std::string& section, const std::string& key, SettingValue value) {
  // JSON has no form for NaN or infinity, so such a float is refused and the key keeps the value
  // it had.
  if (const float* f = std::get_if<float>(&value); f && !std::isfinite(*f)) {
    engine::log::Once(engine::LogLevel::Warning, "settings-nonfinite-" + section + "/" + key,
                      "settings: " + section + "/" + key + " refused a value that is not a number");
    return;
  }
  S().buffer[section][key] = std::move(value);
}

// Clears the buffered value only; TryGetValue then falls back to the stored one, if there is one.
void SettingsSystem::RemoveValue(const std::string& section, const std::string& key) {
  auto it = S().buffer.find(section);
  if (it != S().buffer.end()) it->second.erase(key);
}

std::optional<SettingValue> SettingsSystem::TryGetValue(const std::string& section, const std::string& key) {
  const State& s = S();
  for (const auto* maps : {&s.buffer, &s.stored}) {
    auto sec = maps->find(section);
    // A section found in the buffer without the key does not end the search; the stored map is
    // still tried.
    if (sec == maps->end()) continue;
    auto it = sec->second.find(key);
    if (it != sec->second.end()) return it->second;
  }
  return std::nullopt;
}

const SettingsMap* SettingsSystem::Buffer(const std::string& section) {
  auto it = S().buffer.find(section);
  return it == S().buffer.end() ? nullptr : &it->second;
}

engine::CallbackList<const std::string&>& SettingsSystem::OnLoadCallback() { return S().onLoad; }
engine::CallbackList<const std::string&>& SettingsSystem::OnBeforeSaveCallback() { return S().onBeforeSave; }
engine::CallbackList<const std::string&>& SettingsSystem::OnSaveCallback() { return S().onSave; }

// Drops the config and all subscribers along with the values, so Initialize can run again.
void SettingsSystem::ResetForTests() { S() = State{}; }

}  // namespace VarnelFPSRuntime
