#pragma once
// The device's gyroscope, for aiming by turning the phone: its angular speed in radians
// a second about the device's own axes (x right, y up, z out of the screen, with the
// device upright in portrait), read once a frame. Off until enabled; a device without
// one reads zero. The platform opens SDL's first gyroscope sensor at start.
#include "engine/base/types.h"

namespace engine::input {

class Gyro {
 public:
  Gyro() = delete;
  static bool Available();
  static bool Enabled();
  static void SetEnabled(bool on);
  // Zero when off, unavailable, or the reading is not finite.
  static Vec3 AngularVelocity();

  // ---- the platform and tests ----
  static void SetAvailable(bool available);
  static void Feed(Vec3 radiansPerSecond);
  static void Reset();
};

}  // namespace engine::input
