#include "engine/input/gyro.h"

#include <cmath>

namespace engine::input {

namespace {
struct State {
  bool available = false, enabled = false;
  Vec3 rate{0};
};
State& S() {
  static State s;
  return s;
}
}  // namespace

bool Gyro::Available() { return S().available; }
bool Gyro::Enabled() { return S().enabled; }
void Gyro::SetEnabled(bool on) { S().enabled = on; }

Vec3 Gyro::AngularVelocity() {
  const State& s = S();
  if (!s.available || !s.enabled) return Vec3(0);
  return s.rate;
}

void Gyro::SetAvailable(bool available) {
  S().available = available;
  if (!available) S().rate = Vec3(0);
}

void Gyro::Feed(Vec3 r) {
  // A sensor glitch must not spin the view: anything not finite reads as still.
  S().rate = (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)) ? r : Vec3(0);
}

void Gyro::Reset() { S() = State{}; }

}  // namespace engine::input
