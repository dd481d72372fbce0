#pragma once
// The screen the game draws to: size in pixels, DPI, safe area, full-screen, frame
// pacing. Plain state with no window library behind it, so the renderer, the UI and
// tests can read it headless (1280x720 unless told otherwise). The platform loop
// fills it in from the real window and applies the requests made through the setters
// at the start of the next frame.
#include <cstdint>
#include <vector>

namespace engine {

// Pixel rectangle or, for camera viewports, a rectangle in 0..1 of the target.
// Origin bottom-left, y up, like every screen-space value in the engine.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr ScreenRect() = default;
  constexpr ScreenRect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool operator==(const ScreenRect&) const = default;
};

// One mode the display offers.
struct Resolution {
  int width = 0, height = 0;
  int refreshRate = 60;  // Hz
  bool operator==(const Resolution&) const = default;
};

enum class ScreenOrientation : uint8_t { LandscapeLeft, LandscapeRight, Portrait, PortraitUpsideDown, AutoRotation };

class Screen {
 public:
  // Drawable size in pixels (high-DPI pixels, not window points).
  static int width();
  static int height();
  static float dpi();
  // The part of the screen not covered by notches or rounded corners; the whole
  // screen on desktop.
  static ScreenRect safeArea();
  static ScreenOrientation orientation();

  static bool fullScreen();
  static void SetFullScreen(bool value);
  // Asks for a window size (points) and full-screen state; ignored headless.
  // Non-positive sizes are refused.
  static void SetResolution(int width, int height, bool fullScreen);

  // Frame-rate cap; <= 0 means none (vsync still paces the frame when on).
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  // 0 = no vsync, 1 = every vertical blank. Other values are clamped to 0..1.
  static int vSyncCount();
  static void SetVSyncCount(int count);

  // The display's modes, as the platform found them (largest first on SDL); headless,
  // the surface size alone. currentResolution() is the drawable size at the display's
  // current rate.
  static const std::vector<Resolution>& resolutions();
  static Resolution currentResolution();

  // Drawable pixels per window point (2 on a high-DPI laptop). SDL reports mouse and
  // window positions in points; multiply by this to get pixels.
  static float pixelsPerPoint();

  // ---- for the platform loop (and tests) ----
  struct State {
    int width = 1280, height = 720;
    float dpi = 96.f;
    ScreenRect safeArea{0, 0, 1280, 720};
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool fullScreen = false;
    int targetFrameRate = 0;
    int vSyncCount = 1;
    float pixelsPerPoint = 1.f;
  };
  // Pending requests; `serial` grows with every request so the loop can tell.
  struct Requests {
    uint64_t serial = 0;
    bool fullScreen = false;
    int width = 0, height = 0;  // 0 = keep
  };
  static const State& state();
  static const Requests& requests();
  // Called by the platform loop once it knows the real surface. Sizes below 1 are
  // raised to 1 so nothing divides by zero.
  static void SetSurface(int widthPx, int heightPx, float dpi, ScreenRect safeArea, float pixelsPerPoint = 1.f);
  static void SetOrientation(ScreenOrientation o);
  static void SetFullScreenState(bool value);  // what the window really is
  static void SizeRequestApplied();            // the loop has resized the window
  static void SetResolutions(std::vector<Resolution> modes, int currentRefreshRate);
  static void ResetForTests();
};

}  // namespace engine
