#pragma once
// The state-machine asset an Animator runs: parameters, layers, states, blends and
// transitions. Built in code or read from a JSON file under content/ (see
// LoadAnimatorController). Immutable once handed to an Animator: many animators share
// one controller, each with its own runtime state.
//
// Names: a state is found by its short name ("Fire") or its full path
// ("Base Layer.Fire" = layer name + '.' + state name); parameters and states are also
// found by hash, always engine::StringHash of the name, the same function the
// framework's parameter and state value types use.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/anim/humanoid.h"
#include "engine/base/types.h"

namespace engine {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  int32_t nameHash = 0;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int32_t defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string destination;  // state name on the same layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  // Normalised time of the source state. Below 1 on a looping state it is checked on
  // every loop; otherwise once the state's time has passed it.
  float exitTime = 1.f;
  float duration = 0.25f;       // 0 completes at once
  bool hasFixedDuration = true;  // seconds; otherwise in normalised time of the source
  float offset = 0;             // normalised start time of the destination
  bool canTransitionToSelf = true;  // any-state transitions only
};

// A blend of clips driven by one or two parameters. Children stay in step: they share
// one normalised time, and the blend's length is the weighted mean of theirs.
struct BlendTree {
  enum class Type : uint8_t {
    Simple1D,            // by `parameter`, between the neighbouring thresholds
    FreeformCartesian2D  // by (parameter, parameterY), gradient-band weights
  };
  struct Child {
    std::shared_ptr<AnimationClip> clip;
    float threshold = 0;      // 1-D
    Vec2 position{0.f, 0.f};  // 2-D
    float timeScale = 1;
  };
  Type type = Type::Simple1D;
  std::string parameter;
  std::string parameterY;
  std::vector<Child> children;
};

// A state-machine behaviour: registered methods of the component of registered type
// `type` found on the animated object (or its parents). Each method is looked up by
// name through TypeRegistry and may take a prefix of (Object* animator, int32_t
// layerIndex, int32_t stateFullPathHash, float normalizedTime). An empty name skips
// that call.
struct StateBehaviour {
  std::string type;
  std::string onEnter = "OnStateEnter";
  std::string onUpdate = "OnStateUpdate";
  std::string onExit = "OnStateExit";
};

struct AnimatorStateDef {
  std::string name;
  std::shared_ptr<AnimationClip> clip;  // ignored when the blend tree has children
  BlendTree blend;
  float speed = 1;
  std::string speedParameter;  // float parameter multiplying speed ("" = none)
  std::string tag;
  std::vector<AnimatorTransition> transitions;
  std::vector<StateBehaviour> behaviours;

  bool isBlend() const { return !blend.children.empty(); }
};

enum class AnimatorLayerBlending : uint8_t {
  Override,  // replaces the layers below by its weight
  Additive   // adds its difference from each clip's first frame
};

// Which joints a layer may touch: the listed paths (and everything below them when
// `recursive`) and the listed humanoid bones. Empty = the whole figure.
struct AvatarMask {
  std::vector<std::string> paths;
  std::vector<HumanBodyBones> bones;
  bool recursive = true;
  bool empty() const { return paths.empty() && bones.empty(); }
};

struct AnimatorLayerDef {
  std::string name;
  float defaultWeight = 1;  // the first layer always weighs 1
  AnimatorLayerBlending blending = AnimatorLayerBlending::Override;
  AvatarMask mask;
  bool ikPass = false;  // calls the Animator's IK callback for this layer
  std::string defaultState;  // "" = the first state
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> anyStateTransitions;  // checked before the state's own
};

class AnimatorController {
 public:
  explicit AnimatorController(std::string name = "Controller") : name_(std::move(name)) {}
  static std::shared_ptr<AnimatorController> Create(std::string name = "Controller") {
    return std::make_shared<AnimatorController>(std::move(name));
  }

  const std::string& name() const { return name_; }

  // A second parameter with the same name replaces nothing and returns false.
  bool AddParameter(std::string name, AnimatorParameterType type, float defaultFloat = 0,
                    int32_t defaultInt = 0, bool defaultBool = false);
  AnimatorLayerDef& AddLayer(std::string name);
  AnimatorStateDef& AddState(int layer, std::string name, std::shared_ptr<AnimationClip> clip = nullptr);
  // Convenience: a transition from `from` to `to` on `layer`; from "" = any state.
  AnimatorTransition& AddTransition(int layer, std::string_view from, std::string to);

  const std::vector<AnimatorControllerParameter>& parameters() const { return params_; }
  std::vector<AnimatorLayerDef>& layers() { return layers_; }
  const std::vector<AnimatorLayerDef>& layers() const { return layers_; }
  AnimatorStateDef* FindState(int layer, std::string_view name);
  int FindParameter(std::string_view name) const;  // index or -1

  // Every clip the controller can play (states and blend children), once each.
  std::vector<std::shared_ptr<AnimationClip>> AllClips() const;

 private:
  std::string name_;
  std::vector<AnimatorControllerParameter> params_;
  std::vector<AnimatorLayerDef> layers_;
};

// Clips by name, for controller files that refer to clips built in code.
using ClipLibrary = std::unordered_map<std::string, std::shared_ptr<AnimationClip>>;

// Reads a controller from JSON text. Clips are taken from the file's own "clips" block
// first, then from `library`. Entries that make no sense (an unknown parameter type, a
// transition to a missing state, a key list that is not numbers) are skipped with a
// log line; unreadable JSON logs one line and returns null.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view json, const ClipLibrary& library = {});
// The same from a file under content/ ("Anim/Soldier.json"); null (one log line) when
// it is missing or unreadable. Shipped assets are only read, never moved or rewritten.
std::shared_ptr<AnimatorController> LoadAnimatorController(std::string_view contentRelativePath,
                                                           const ClipLibrary& library = {});

}  // namespace engine
