/*
 * Connects a component to the settings buffer. Awake subscribes it to one of the system's
 * callbacks, Start loads its first value, and each later save of its section reaches OnSaveBuffer,
 * where a processor writes a value and a receiver reads one.
 */
#include "settings/system/settings_component.h"

#include <random>

#include "settings/system/settings_system.h"

namespace VarnelFPSRuntime {

std::string SettingsComponent::NewGuid() {
  // Not the game's random stream: making a menu must not change what the game rolls.
  static std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string g;
  for (int i = 0; i < 32; ++i) {
    int nibble = int(rng() & 15u);
    if (i == 12) nibble = 4;                 // version 4
    if (i == 16) nibble = 8 | (nibble & 3);  // variant 10xx
    if (i == 8 || i == 12 || i == 16 || i == 20) g += '-';
    g += kHex[nibble];
  }
  return g;
}

void SettingsComponent::Subscribe(engine::CallbackList<const std::string&>& list) {
  // The list is remembered because the callback captures this: OnDestroy must remove it before the
  // component goes away.
  list_ = &list;
  token_ = list.Add([this](const std::string& s) { OnSaveBuffer(s); });
}

void SettingsComponent::OnDestroy() {
  if (list_) list_->Remove(token_);
  list_ = nullptr;
}

void SettingsComponent::Start() { LoadStoredOrDefault(); }

void SettingsComponent::LoadStoredOrDefault() {
  if (auto v = SettingsSystem::TryGetValue(section, guid)) {
    OnLoad(*v);
    // Only the buffered copy goes; a copy the system holds as stored can still be found later.
    if (autoRemove) SettingsSystem::RemoveValue(section, guid);
  } else {
    OnLoad(GetDefaultValue());
  }
}

void SettingsProcessor::Awake() { Subscribe(SettingsSystem::OnBeforeSaveCallback()); }
void SettingsProcessor::OnSaveBuffer(const std::string& s) {
  // Runs before Save merges the buffer, so the value added here reaches the file in that same
  // save.
  if (s == section) SettingsSystem::AddValue(section, guid, OnSave());
}

void SettingsReceiver::Awake() { Subscribe(SettingsSystem::OnSaveCallback()); }
void SettingsReceiver::OnSaveBuffer(const std::string& s) {
  if (s == section) LoadStoredOrDefault();
}

}  // namespace VarnelFPSRuntime
