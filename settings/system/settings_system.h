#pragma once
// The player's options in memory, one map a section, loaded from the section files at
// start and written back when a menu saves a section. Menu controls (processors) and
// the things the options steer (receivers) meet here by section and key.
//
// Two copies are kept a section: the buffer, which processors and receivers take
// values from (and, with autoRemove, take them out of), and what the file last held.
// Reads fall back to the file's copy and a save writes both together, so a value is
// never lost because its component was not in the scene when the section was saved,
// nor because an earlier component took it out of the buffer.
#include <memory>
#include <optional>
#include <string>

#include "engine/base/callback.h"
#include "settings/system/settings_config.h"

namespace VarnelFPSRuntime {

class SettingsSystem {
 public:
  SettingsSystem() = delete;

  // Once at start, before any settings component reads a value (again: no effect).
  // Without a config given, the JSON one with the four default sections.
  static void Initialize(std::unique_ptr<SettingsConfig> config = nullptr);
  static bool IsInitialized();
  static SettingsConfig* Config();

  static void Load(const std::string& section);
  static void Save(const std::string& section);
  static void LoadAll();
  static void SaveAll();

  static void AddValue(const std::string& section, const std::string& key, SettingValue value);
  static void RemoveValue(const std::string& section, const std::string& key);
  static std::optional<SettingValue> TryGetValue(const std::string& section, const std::string& key);
  // The buffer alone (what components have put or left there).
  static const SettingsMap* Buffer(const std::string& section);

  static engine::CallbackList<const std::string&>& OnLoadCallback();
  static engine::CallbackList<const std::string&>& OnBeforeSaveCallback();
  static engine::CallbackList<const std::string&>& OnSaveCallback();

  static void ResetForTests();  // forgets everything, callbacks included
};

}  // namespace VarnelFPSRuntime
