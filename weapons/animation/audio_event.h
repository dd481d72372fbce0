#pragma once
// Sounds for animation events: a clip once on the weapon's own source, or left behind
// at its position (it goes on when the weapon is put away). Clips are named; the
// animation event's string names one of the clips listed here.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {

class AudioEvent : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> audioSource;
  std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> clips;

  void Awake() override;
  void PlaySound(const std::shared_ptr<engine::AudioClip>& clip);
  void PlayIndependentSound(const std::shared_ptr<engine::AudioClip>& clip);
  // The animation-event forms, by clip name; an unknown name plays nothing.
  void PlaySoundNamed(std::string name);
  void PlayIndependentSoundNamed(std::string name);
  // Makes the named forms callable from animation events. Safe to call again.
  static void RegisterType();

 private:
  std::shared_ptr<engine::AudioClip> Find(const std::string& name) const;
};

}  // namespace VarnelFPSRuntime::WeaponModules
