#pragma once
// The two kinds of settings component. Both own one key (`guid`) in one section and
// take their value on their first frame: the stored one if there is one, else their
// default. A processor sits on a menu control: it shows the value and hands the
// control's value back before its section is saved. A receiver sits on whatever the
// value steers (a camera, an audio source) and applies the value again after every
// save of its section.
//
// Scenes built in code give every component a fixed key; the random default key only
// keeps two unnamed components from sharing one.
#include <string>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "settings/system/settings_value.h"

namespace VarnelFPSRuntime {

class SettingsComponent : public engine::Component {
 public:
  std::string section;
  std::string guid = NewGuid();
  bool autoRemove = true;

  void SetGuid(std::string g) { guid = std::move(g); }
  bool AutoRemove() const { return autoRemove; }
  void AutoRemove(bool v) { autoRemove = v; }

  virtual void OnLoad(const SettingValue& value) = 0;
  virtual SettingValue GetDefaultValue() const = 0;

  // 36 characters, 8-4-4-4-12 hexadecimal digits, version 4.
  static std::string NewGuid();

  void Start() override;
  void OnDestroy() override;

 protected:
  // Takes the stored value (out of the buffer with autoRemove) or the default, and
  // loads it.
  void LoadStoredOrDefault();
  void Subscribe(engine::CallbackList<const std::string&>& list);

 private:
  engine::CallbackList<const std::string&>* list_ = nullptr;
  engine::CallbackToken token_ = 0;
  virtual void OnSaveBuffer(const std::string& section) = 0;
};

class SettingsProcessor : public SettingsComponent {
 public:
  void Awake() override;
  // The control's value, after applying it.
  virtual SettingValue OnSave() = 0;

 private:
  void OnSaveBuffer(const std::string& s) override;
};

class SettingsReceiver : public SettingsComponent {
 public:
  void Awake() override;

 private:
  void OnSaveBuffer(const std::string& s) override;
};

}  // namespace VarnelFPSRuntime
