#pragma once
// An animation clip: key-frame curves on joint paths, plus events at clip times.
//
// A track animates the transform at `path` below the object carrying the Animator
// ("Hips/Spine"). Rotation channels are Euler degrees applied like Transform's
// (Z, then X, then Y). A track on the empty path animates that object itself and is
// never written as a pose: it is the clip's root motion (see Animator).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/anim/curve_keys.h"
#include "engine/base/types.h"
#include "engine/scene/object.h"

namespace engine {

enum class ClipChannel : uint8_t {
  PositionX, PositionY, PositionZ,
  RotationX, RotationY, RotationZ,  // Euler degrees
  ScaleX, ScaleY, ScaleZ,
};
inline constexpr int kClipChannelCount = 9;

// "position.x", "rotation.y", "scale.z" (the names controller files use).
std::string_view ClipChannelName(ClipChannel c);
bool ClipChannelFromName(std::string_view name, ClipChannel& out);

// Called on components of the animated object through TypeRegistry: the registered
// method `functionName` taking nothing, or one float, int, bool (intParameter != 0),
// string or object parameter, which is filled from the matching field.
struct AnimationEvent {
  float time = 0;  // seconds into the clip
  std::string functionName;
  float floatParameter = 0;
  int32_t intParameter = 0;
  std::string stringParameter;
  Ref<Object> objectReferenceParameter;
};

class AnimationClip {
 public:
  struct Track {
    std::string path;
    std::array<AnimationCurve, kClipChannelCount> curves;
    uint16_t channels = 0;  // bit per ClipChannel that has a curve
    bool Has(ClipChannel c) const { return channels & (1u << static_cast<unsigned>(c)); }
    bool HasPosition() const { return channels & 0x007; }
    bool HasRotation() const { return channels & 0x038; }
    bool HasScale() const { return channels & 0x1C0; }
  };
  struct VecKey {
    float time = 0;
    Vec3 value{0.f};
  };

  explicit AnimationClip(std::string name = "Clip");
  static std::shared_ptr<AnimationClip> Create(std::string name = "Clip");

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  // Seconds. The explicit length when one was set, otherwise the last key time of any
  // curve; a clip without keys is 0 long (it shows its first frame).
  float length() const { return length_; }
  void SetLength(float seconds);  // <= 0 or non-finite: derive from the keys again
  bool isLooping() const { return loop_; }
  void SetLooping(bool loop) { loop_ = loop; }

  // An empty curve removes the channel.
  void SetCurve(std::string_view path, ClipChannel channel, AnimationCurve curve);
  const AnimationCurve* GetCurve(std::string_view path, ClipChannel channel) const;
  void ClearCurves();

  // Hand-authoring helpers. Loop seams follow isLooping() as it is when called, so set
  // the clip looping first.
  void SetKeys(std::string_view path, ClipChannel channel, std::initializer_list<CurvePoint> points,
               KeyInterpolation mode = KeyInterpolation::Smooth);
  // Three channels at once from (time, xyz) keys: local position, Euler degrees or scale.
  void SetPositionKeys(std::string_view path, std::initializer_list<VecKey> keys,
                       KeyInterpolation mode = KeyInterpolation::Smooth);
  void SetRotationKeys(std::string_view path, std::initializer_list<VecKey> keys,
                       KeyInterpolation mode = KeyInterpolation::Smooth);
  void SetScaleKeys(std::string_view path, std::initializer_list<VecKey> keys,
                    KeyInterpolation mode = KeyInterpolation::Smooth);

  void AddEvent(AnimationEvent e);  // kept sorted by time; a non-finite time is refused
  void ClearEvents() { events_.clear(); ++version_; }
  const std::vector<AnimationEvent>& events() const { return events_; }

  const std::vector<Track>& tracks() const { return tracks_; }
  int FindTrack(std::string_view path) const;  // -1 when the path has no track

  // Root motion: the track on the empty path.
  bool hasRootMotion() const { return FindTrack("") >= 0; }
  // Root displacement over one whole clip divided by its length (zero for a 0 s clip).
  Vec3 averageVelocity() const;

  // Values of `track` at `time` seconds (clamped into the clip). Channels the track
  // has no curve for keep what is passed in.
  void SampleTrack(int track, float time, Vec3& position, Vec3& eulerDegrees, Vec3& scale) const;

  // Bumped by every change, so animators can tell their bindings are stale.
  uint64_t version() const { return version_; }

 private:
  Track& TrackFor(std::string_view path);
  void Changed();  // bumps the version and recomputes the length
  void SetVecKeys(std::string_view path, int firstChannel, std::initializer_list<VecKey> keys,
                  KeyInterpolation mode);

  std::string name_;
  float explicitLength_ = 0;
  float length_ = 0;
  bool loop_ = false;
  std::vector<Track> tracks_;
  std::vector<AnimationEvent> events_;
  uint64_t version_ = 1;
};

}  // namespace engine
