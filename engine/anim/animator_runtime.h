#pragma once
// Private to engine/anim: the per-animator runtime state behind Animator. Everything
// here is sized when the animator binds, so a frame allocates nothing.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/ik.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/scene/transform.h"

namespace engine {

struct Animator::Runtime {
  struct Bone {
    Ref<Transform> transform;
    int parent = -1;      // index in bones; -1 = the animator's own object
    int subtreeEnd = 0;   // one past the last descendant (bones are in depth-first order)
    Vec3 bindPos{0.f};
    Quat bindRot = QuatIdentity();
    Vec3 bindEuler{0.f};
    Vec3 bindScale{1.f};
    bool writePos = false, writeRot = false, writeScale = false;
    // Position and scale are owned per axis: an axis no clip animates stays whatever
    // else sets it. Rotation is owned as a whole.
    uint8_t posAxes = 0, scaleAxes = 0;
  };
  struct BoundClip {
    std::shared_ptr<const AnimationClip> clip;
    uint64_t version = 0;
    std::vector<int> trackBone;  // per track: bone index, -1 unbound
    int rootTrack = -1;
  };
  struct Cond {
    AnimatorConditionMode mode;
    int param;
    float threshold;
  };
  struct Trans {
    const AnimatorTransition* def = nullptr;
    int dest = -1;
    bool hasExitTime = false;
    std::vector<Cond> conds;
  };
  struct State {
    const AnimatorStateDef* def = nullptr;
    int32_t fullHash = 0, shortHash = 0, tagHash = 0;
    int clip = -1;                 // bound clip, single-clip states
    std::vector<int> childClip;    // bound clip per blend child (-1 = none)
    std::vector<int> order;        // 1-D: children by threshold
    int speedParam = -1, blendX = -1, blendY = -1;
    std::vector<Trans> trans;
  };
  struct Playing {
    int state = -1;
    double time = 0;  // normalised, unwrapped
    double prev = 0;  // at the start of this frame's step
    bool fresh = false;    // the next event sweep includes the start time
    bool entered = false;  // entered during this frame's step
  };
  struct Pending {
    enum class Kind : uint8_t { None, Play, Fade } kind = Kind::None;
    int state = -1;
    float time = 0;
    bool timeFixed = false;
    float duration = 0;
    bool durationFixed = true;
    float transitionTime = 0;
  };
  struct Layer {
    const AnimatorLayerDef* def = nullptr;
    std::vector<State> states;
    std::vector<Trans> any;
    int defaultState = -1;
    float weight = 1;
    bool additive = false;
    bool ik = false;
    std::vector<float> mask;  // per bone
    Playing cur, next;
    bool inTransition = false;
    bool transitionAny = false;
    float progress = 0;  // 0..1
    float duration = 0;
    bool durationFixed = true;
    bool enterQueued = false;
    Pending pending;
    // Weighted sums of this frame's samples, and the weight each bone received for
    // position, rotation and scale.
    std::vector<Vec3> accPos, accScale, cover;
    std::vector<Quat> accRot;
  };
  struct Param {
    int32_t hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float f = 0;
    int32_t i = 0;
    bool b = false;
    float velocity = 0;  // damped SetFloat
  };
  struct Call {
    enum class Kind : uint8_t { Enter, Update, Exit, Event } kind;
    int layer = 0;
    int state = 0;
    float normalizedTime = 0;
    const AnimationEvent* event = nullptr;
    const AnimationClip* clip = nullptr;
  };
  struct Goal {
    Vec3 pos{0.f};
    Quat rot = QuatIdentity();
    float posWeight = 0, rotWeight = 0;
    Vec3 animPos{0.f};
    Quat animRot = QuatIdentity();
  };
  struct Hint {
    Vec3 pos{0.f};
    float weight = 0;
  };

  Animator* self = nullptr;
  bool bound = false;
  std::vector<Bone> bones;
  std::vector<Vec3> pos, scale, wpos, wscale;
  std::vector<Vec3> basePos, baseScale;  // this frame's unanimated pose
  std::vector<Quat> rot, wrot;
  std::vector<uint8_t> turnedByIK;  // rotations the IK pass changed, written after it
  Vec3 rootPos{0.f}, rootScale{1.f};
  Quat rootRot = QuatIdentity();
  std::vector<BoundClip> clips;
  std::vector<Layer> layers;
  std::vector<Param> params;
  std::array<int, kHumanBoneCount> human{};
  bool isHuman = false;
  bool hasIKLayer = false;
  bool hasRootMotion = false;
  Vec3 headLocalForward{0.f, 0.f, 1.f};
  std::array<Vec3, 2> eyeLocalForward{Vec3(0.f, 0.f, 1.f), Vec3(0.f, 0.f, 1.f)};

  std::vector<Call> calls;
  std::vector<float> blendWeights;  // scratch, one per blend child
  std::array<ScriptValue, 4> behaviourArgs;
  bool busy = false;  // inside Advance: rebinds wait until it ends
  bool rebindAfter = false;
  bool controllerAfter = false;
  std::shared_ptr<const AnimatorController> nextController;

  std::array<Goal, kIKGoalCount> goals;
  std::array<Hint, kIKGoalCount> hints;
  Vec3 lookPos{0.f};
  ik::LookAtWeights look;
  bool inIK = false;

  Vec3 deltaPos{0.f}, vel{0.f}, angVel{0.f};
  Quat deltaRot = QuatIdentity();
};

namespace anim_detail {
using R = Animator::Runtime;
// Seconds of one cycle of a state at speed 1 (blend: weighted by the current blend).
float StateLength(R& r, const R::Layer& layer, int state);
bool StateLoops(const R& r, const R::Layer& layer, int state);
float StateSpeedMultiplier(const R& r, const R::Layer& layer, int state);
// Fills r.blendWeights for a blend state from the current parameters.
void BlendWeights(R& r, const R::State& s);
// One whole frame of the animator (everything Advance does).
void Step(R& r, float dt);
void ComputeWorld(R& r, int from, int to);
}  // namespace anim_detail

}  // namespace engine
