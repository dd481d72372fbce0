/*
 * Registers callbacks that pass SDL events to the device layer, update input and then the
 * gyroscope before each tick, open the gamepad subsystem and sensor at startup, and release the
 * cursor and sensor at shutdown.
 */
#include "engine/input/platform_hooks.h"

#include <SDL.h>

#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/input/gyro.h"
#include "engine/input/named_input.h"
#include "engine/platform/platform.h"

namespace engine::input {

namespace {
SDL_Sensor* gyroSensor = nullptr;

void OpenGyro() {
  // If the sensor subsystem does not start, the gyroscope stays at its unavailable default.
  if (SDL_WasInit(SDL_INIT_SENSOR) == 0 && SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
  for (int i = 0, n = SDL_NumSensors(); i < n && !gyroSensor; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_GYRO) gyroSensor = SDL_SensorOpen(i);
  Gyro::SetAvailable(gyroSensor != nullptr);
  if (gyroSensor) log::Info(std::string("input: gyroscope '") + SDL_SensorGetName(gyroSensor) + "' found");
}

void ReadGyro() {
  if (!gyroSensor || !Gyro::Enabled()) return;
  SDL_SensorUpdate();
  float d[3] = {0, 0, 0};
  // A failed read keeps the previous rate.
  if (SDL_SensorGetData(gyroSensor, d, 3) == 0) Gyro::Feed(Vec3(d[0], d[1], d[2]));
}
}  // namespace

void Install() {
  static bool installed = false;
  // A second registration would run Update twice per tick.
  if (installed) {
    log::Info("input: platform hooks already installed");
    return;
  }
  installed = true;
  AddEventHook([](const SDL_Event& e) { HandleSdlEvent(e); });
  AddPreTickHook([] {
    Update();
    ReadGyro();
  });
  AddStartupHook([] {
    if (IsHeadless()) return;
    // Pads plugged in already arrive as "added" events after this.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      log::Warning(std::string("input: no game controller support: ") + SDL_GetError());
    Cursor::SetLockState(Cursor::lockState());  // the window exists now
    OpenGyro();
  });
  AddShutdownHook([] {
    Cursor::SetLockState(CursorLockMode::None);
    // The pointer is cleared after closing so ReadGyro cannot use it, and marking the gyroscope
    // unavailable zeroes its last rate.
    if (gyroSensor) SDL_SensorClose(gyroSensor);
    gyroSensor = nullptr;
    Gyro::SetAvailable(false);
  });
}

}  // namespace engine::input
