#pragma once
// Delivery of hit messages by name ("OnHit", "ChangeHealth") to the objects a shot
// strikes. Only receivers registered here for a message are ever called: a name no one
// registered, or an object with no registered receiver on it, reaches nothing.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"


namespace outpost {

inline constexpr const char* kOnHitMessage = "OnHit";
inline constexpr const char* kChangeHealthMessage = "ChangeHealth";
// A blast reaching a character ("value" the damage, "point" its centre).
inline constexpr const char* kBlastMessage = "OnBlast";

struct HitMessage {
  float value = 0;  // damage for "OnHit", the health change (negative hurts) for "ChangeHealth"
  engine::Vec3 point{0.f};
  engine::Vec3 normal{0.f};
  engine::Ref<engine::GameObject> attacker;
};

class HitRegistry {
 public:
  // Looks on one object for what it handles; returns how many receivers it reached.
  using Receiver = std::function<int(engine::GameObject&, const HitMessage&)>;

  // The game's own table.
  static HitRegistry& Game();

  void Register(const std::string& message, Receiver receiver);
  // A receiver for every component of type T on the struck object.
  template <class T, class Fn>
  void RegisterFor(const std::string& message, Fn fn) {
    Register(message, [fn](engine::GameObject& go, const HitMessage& m) {
      int n = 0;
      for (T* c : go.GetComponents<T>()) {
        fn(*c, m);
        ++n;
      }
      return n;
    });
  }
  // To the object alone; returns the receivers reached (0 is normal).
  int Send(engine::GameObject* target, const std::string& message, const HitMessage& m) const;
  // To the object and each of its parents.
  int SendUpwards(engine::GameObject* target, const std::string& message, const HitMessage& m) const;

 private:
  std::unordered_map<std::string, std::vector<Receiver>> receivers_;
};

// "ChangeHealth" to a character's health; safe to call again.
void RegisterHealthReceivers();

}  // namespace outpost
