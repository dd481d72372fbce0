// State behind Screen and QualitySettings. Kept free of SDL so that the renderer and
// headless tests link it without a window library.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"

namespace engine {

namespace {
// What the display currently is, as opposed to R(), which holds what was asked for. Being a
// function-local static, it is built on first use and can be called during static initialisation.
Screen::State& S() {
  static Screen::State s;
  return s;
}
// SetResolution and SetFullScreen write only here, so the getters keep returning the old values
// until SetSurface and SetFullScreenState report the outcome.
Screen::Requests& R() {
  static Screen::Requests r;
  return r;
}
struct Modes {
  std::vector<Resolution> list;
  int currentRate = 60;
};
Modes& M() {
  static Modes m;
  return m;
}
}  // namespace

const std::vector<Resolution>& Screen::resolutions() {
  Modes& m = M();
  // Nothing reported (headless, or a platform that lists no modes): the surface alone.
  if (m.list.empty()) {
    // Static so the returned reference stays valid, but refilled on each call: a caller holding it
    // sees the contents change after a later call.
    static std::vector<Resolution> surface;
    surface = {Resolution{S().width, S().height, m.currentRate}};
    return surface;
  }
  return m.list;
}
Resolution Screen::currentResolution() { return Resolution{S().width, S().height, M().currentRate}; }
void Screen::SetResolutions(std::vector<Resolution> modes, int currentRefreshRate) {
  // Modes without a positive size are dropped. If none are left, resolutions() falls back to the
  // surface size.
  std::erase_if(modes, [](const Resolution& r) { return r.width <= 0 || r.height <= 0; });
  M().list = std::move(modes);
  M().currentRate = currentRefreshRate > 0 ? currentRefreshRate : 60;
}

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }
ScreenRect Screen::safeArea() { return S().safeArea; }
ScreenOrientation Screen::orientation() { return S().orientation; }
bool Screen::fullScreen() { return S().fullScreen; }

void Screen::SetFullScreen(bool value) {
  auto& r = R();
  r.fullScreen = value;
  // A size asked for earlier and not yet applied stays asked for: the settings load the
  // resolution and the display mode in the same frame.
  ++r.serial;
}
void Screen::SizeRequestApplied() {
  // Zero means no size is pending. The serial is left alone so that clearing the size does not
  // look like a new request.
  R().width = 0;
  R().height = 0;
}

void Screen::SetResolution(int w, int h, bool full) {
  // A refused size drops the whole request, including the full-screen flag, and the serial does
  // not move.
  if (w <= 0 || h <= 0) {
    log::Warning("Screen::SetResolution: size " + std::to_string(w) + "x" + std::to_string(h) + " refused");
    return;
  }
  auto& r = R();
  r.fullScreen = full;
  r.width = w;
  r.height = h;
  // Raised even when the same values are asked for again, so a repeated request can still be told
  // from the previous one.
  ++r.serial;
}

int Screen::targetFrameRate() { return S().targetFrameRate; }
// Zero stands for no target, and negative values are folded into it. 5000 is stored as 1000.
void Screen::SetTargetFrameRate(int fps) { S().targetFrameRate = fps > 0 ? std::min(fps, 1000) : 0; }
int Screen::vSyncCount() { return S().vSyncCount; }
void Screen::SetVSyncCount(int count) { S().vSyncCount = std::clamp(count, 0, 1); }
float Screen::pixelsPerPoint() { return S().pixelsPerPoint; }

const Screen::State& Screen::state() { return S(); }
const Screen::Requests& Screen::requests() { return R(); }

void Screen::SetSurface(int w, int h, float dpi, ScreenRect safe, float ppp) {
  auto& s = S();
  s.pixelsPerPoint = (std::isfinite(ppp) && ppp > 0) ? ppp : 1.f;
  // At least one pixel each way, so a minimised or missing surface never leads to a division by
  // zero in aspect ratios.
  s.width = std::max(1, w);
  s.height = std::max(1, h);
  s.dpi = (std::isfinite(dpi) && dpi > 0) ? dpi : 96.f;
  // Uses the clamped width and height just stored, so it has to come after them. The negated test
  // also catches NaN, and an empty safe area becomes the whole surface.
  if (!(safe.width > 0 && safe.height > 0)) safe = ScreenRect(0, 0, float(s.width), float(s.height));
  s.safeArea = safe;
}
void Screen::SetOrientation(ScreenOrientation o) { S().orientation = o; }
void Screen::SetFullScreenState(bool value) { S().fullScreen = value; }
void Screen::ResetForTests() {
  S() = State{};
  R() = Requests{};
  M() = Modes{};
}

// ---------------------------------------------------------------------------- quality

namespace {
// The settings a quality level replaces as one block. Anything meant to survive a change of level
// belongs in QualityState instead.
struct Quality {
  ShadowQuality shadows;
  ShadowResolution resolution;
  float distance;
  int aa;
  bool fastShading;
};
// Lowest first. "High" is the desktop default: filtered two-cascade shadows out to
// 45 m and 4x MSAA. A software rasteriser keeps its frame rate only at "Low" (no
// shadows, no MSAA, cheap shading), which the first start picks for one.
const Quality kPresets[] = {
    {ShadowQuality::Off, ShadowResolution::Low, 20.f, 0, true},
    {ShadowQuality::Low, ShadowResolution::Medium, 30.f, 0, false},
    {ShadowQuality::Medium, ShadowResolution::High, 45.f, 4, false},
    {ShadowQuality::High, ShadowResolution::VeryHigh, 70.f, 8, false},
};
// Index into kPresets and names(): 2 is "High".
constexpr int kDefaultLevel = 2;

struct QualityState {
  Quality q = kPresets[kDefaultLevel];
  int level = kDefaultLevel;
  float renderScale = 1.f;
  float renderScaleFloor = QualitySettings::kMinRenderScale;
  bool dynamicResolution = true;
  int aniso = 0;
  bool anisoForced = false;
  int textureLimit = 0;
  uint64_t textureSerial = 0;
};
QualityState& Q() {
  static QualityState q;
  return q;
}
// Setters call this after storing, so listeners that read the settings back get the new values.
// Most setters notify even when the value is the same, so a listener that calls such a setter
// unconditionally would recurse.
void Changed() { QualitySettings::changed().Invoke(); }
}  // namespace

ShadowQuality QualitySettings::shadows() { return Q().q.shadows; }
void QualitySettings::SetShadows(ShadowQuality q) {
  // An enum can carry any integer cast into it, for instance from a saved setting, so the range is
  // checked before it is stored.
  if (static_cast<int>(q) < 0 || static_cast<int>(q) > static_cast<int>(ShadowQuality::High)) return;
  Q().q.shadows = q;
  Changed();
}
float QualitySettings::shadowDistance() { return Q().q.distance; }
void QualitySettings::SetShadowDistance(float metres) {
  if (!std::isfinite(metres) || metres < 0) {
    log::Once(LogLevel::Warning, "quality-shadow-distance", "QualitySettings: shadow distance must be >= 0; ignored");
    return;
  }
  Q().q.distance = metres;
  Changed();
}
ShadowResolution QualitySettings::shadowResolution() { return Q().q.resolution; }
void QualitySettings::SetShadowResolution(ShadowResolution r) {
  if (static_cast<int>(r) < 0 || static_cast<int>(r) > static_cast<int>(ShadowResolution::VeryHigh)) return;
  Q().q.resolution = r;
  Changed();
}
// Doubles with each step of the enum: a value of 0 gives 512 and a value of 2 gives 2048.
int QualitySettings::ShadowMapSize() { return 512 << static_cast<int>(Q().q.resolution); }
int QualitySettings::antiAliasing() { return Q().q.aa; }
void QualitySettings::SetAntiAliasing(int samples) {
  // Rounds down to a supported count: 6 becomes 4, 16 becomes 8, and 1 or less turns it off.
  int s = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 0;
  Q().q.aa = s;
  Changed();
}

int QualitySettings::anisotropicLevel() { return Q().aniso; }
bool QualitySettings::anisotropicForced() { return Q().anisoForced; }
void QualitySettings::SetAnisotropicFiltering(int level, bool forced) {
  Q().aniso = std::clamp(level, 0, 16);
  // Forcing means nothing at level 0, so the flag is cleared whenever the clamped level is 0.
  Q().anisoForced = forced && Q().aniso > 0;
  // Only the anisotropy and texture limit setters raise this, so comparing it with a remembered
  // value tells texture changes from the other changes that changed() also announces.
  ++Q().textureSerial;
  Changed();
}
int QualitySettings::masterTextureLimit() { return Q().textureLimit; }
void QualitySettings::SetMasterTextureLimit(int skipped) {
  Q().textureLimit = std::clamp(skipped, 0, 3);
  ++Q().textureSerial;
  Changed();
}
uint64_t QualitySettings::textureSettingsSerial() { return Q().textureSerial; }

bool QualitySettings::fastShading() { return Q().q.fastShading; }
void QualitySettings::SetFastShading(bool on) {
  Q().q.fastShading = on;
  Changed();
}

float QualitySettings::renderScale() { return Q().renderScale; }
void QualitySettings::SetRenderScale(float scale) {
  if (!std::isfinite(scale)) {
    log::Once(LogLevel::Warning, "quality-render-scale", "QualitySettings: render scale must be a number; ignored");
    return;
  }
  scale = std::clamp(scale, Q().renderScaleFloor, 1.f);
  // Compared after clamping, so asking again for a scale below the floor does not notify listeners
  // each time.
  if (scale == Q().renderScale) return;
  Q().renderScale = scale;
  Changed();
}
float QualitySettings::renderScaleFloor() { return Q().renderScaleFloor; }
void QualitySettings::SetRenderScaleFloor(float floor) {
  if (!std::isfinite(floor)) {
    log::Once(LogLevel::Warning, "quality-render-floor", "QualitySettings: render scale floor must be a number; ignored");
    return;
  }
  Q().renderScaleFloor = std::clamp(floor, kLowestRenderScale, 1.f);
  // Keeps the scale from ever sitting under the floor: with a scale of 0.5, a floor of 0.7 lifts
  // it to 0.7 and notifies. Lowering the floor leaves the scale where it is and stays silent.
  if (Q().renderScale < Q().renderScaleFloor) {
    Q().renderScale = Q().renderScaleFloor;
    Changed();
  }
}
bool QualitySettings::dynamicResolution() { return Q().dynamicResolution; }
void QualitySettings::SetDynamicResolution(bool on) {
  if (on == Q().dynamicResolution) return;
  Q().dynamicResolution = on;
  // Otherwise the picture would stay at whatever reduced scale was last set.
  if (!on) Q().renderScale = 1.f;
  Changed();
}

const std::vector<std::string>& QualitySettings::names() {
  // Same order and length as kPresets, since the position is the level number.
  static const std::vector<std::string> n = {"Low", "Medium", "High", "Ultra"};
  return n;
}
int QualitySettings::GetQualityLevel() { return Q().level; }
void QualitySettings::SetQualityLevel(int index) {
  constexpr int count = static_cast<int>(std::size(kPresets));
  if (index < 0 || index >= count) {
    log::Warning("QualitySettings::SetQualityLevel: no level " + std::to_string(index));
    return;
  }
  Q().level = index;
  // Overwrites individual choices made through setters such as SetShadows. Those setters leave the
  // level untouched, so GetQualityLevel names the last preset chosen, not necessarily the settings
  // in force. Anisotropy, texture limit, scale floor and dynamic resolution are kept.
  Q().q = kPresets[index];
  // Valid under any floor, because the floor is clamped to at most 1.
  Q().renderScale = 1.f;
  Changed();
}

CallbackList<>& QualitySettings::changed() {
  static CallbackList<> c;
  return c;
}

}  // namespace engine
