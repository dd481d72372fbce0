// Controller files. Shape (every field optional unless noted):
//
// {
//   "name": "Soldier",
//   "parameters": [{"name": "Speed", "type": "float|int|bool|trigger", "default": 0}],
//   "clips": {"Wave": {"length": 1, "loop": true,
//              "tracks": [{"path": "Hips/Spine", "property": "rotation.x",
//                          "interpolation": "smooth|linear|constant",
//                          "keys": [[0, 0], [0.5, 10, 0, 0], [1, 0]]}],
//              "events": [{"time": 0.5, "function": "Step", "float": 1, "int": 0, "string": ""}]}},
//   "layers": [{"name": "Base Layer", "weight": 1, "blending": "override|additive",
//               "mask": ["Hips/Spine"], "maskBones": ["Head"], "ikPass": false,
//               "defaultState": "Idle",
//               "states": [{"name": "Idle", "clip": "Idle", "speed": 1, "speedParameter": "",
//                           "tag": "", "behaviours": [{"type": "ReloadSounds"}],
//                           "blend": {"type": "1d|2d", "parameter": "Speed", "parameterY": "",
//                                     "children": [{"clip": "Walk", "threshold": 1, "position": [0, 1]}]},
//                           "transitions": [{"to": "Run", "conditions": [{"parameter": "Speed",
//                                            "mode": "if|ifnot|greater|less|equals|notequal",
//                                            "threshold": 0.5}], "hasExitTime": false, "exitTime": 1,
//                                            "duration": 0.25, "fixedDuration": true, "offset": 0}]}],
//               "anyState": [ /* transitions */ ]}]
// }
//
// Keys are [time, value] or [time, value, inTangent, outTangent]; given tangents win
// over the interpolation.
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/anim/controller.h"
#include "engine/base/content.h"
#include "engine/base/content_file.h"
#include "engine/base/log.h"

namespace engine {

namespace {

using nlohmann::json;

// Carries the label for log lines while one controller is parsed. The static getters treat a
// missing key and a value of the wrong type alike and return the default without logging;
// reporting is left to the callers, through Skip.
struct Reader {
  std::string file;  // for log lines
  int skipped = 0;

  void Skip(const std::string& what) {
    ++skipped;
    log::Warning("anim: " + file + ": " + what + " skipped");
  }

  static std::string Str(const json& j, const char* key, std::string def = {}) {
    auto it = j.find(key);
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : def;
  }
  static float Num(const json& j, const char* key, float def) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return def;
    // A number that is not finite as a float gives the default too, so callers can clamp and
    // compare the result without meeting infinity or NaN.
    const float v = it->get<float>();
    return std::isfinite(v) ? v : def;
  }
  static bool Bool(const json& j, const char* key, bool def) {
    auto it = j.find(key);
    return (it != j.end() && it->is_boolean()) ? it->get<bool>() : def;
  }
  // The pointer refers into `j`, so it is valid only while the parsed document lives. An empty
  // array is not null; it simply loops zero times.
  static const json* Arr(const json& j, const char* key) {
    auto it = j.find(key);
    return (it != j.end() && it->is_array()) ? &*it : nullptr;
  }

  // Builds one track's curve. A single malformed key or an unknown interpolation name rejects the
  // whole track, and `out` is then left untouched.
  bool Curve(const json& t, bool loop, AnimationCurve& out) {
    const json* keys = Arr(t, "keys");
    if (!keys || keys->empty()) return false;
    const std::string interp = Str(t, "interpolation", "smooth");
    KeyInterpolation mode = KeyInterpolation::Smooth;
    if (interp == "linear") mode = KeyInterpolation::Linear;
    else if (interp == "constant") mode = KeyInterpolation::Constant;
    else if (interp != "smooth") return false;
    std::vector<Keyframe> frames;
    std::vector<bool> explicitTangents;
    for (const json& k : *keys) {
      if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return false;
      for (const json& v : k)
        if (!v.is_number()) return false;
      Keyframe f(k[0].get<float>(), k[1].get<float>());
      if (k.size() == 4) {
        f.inTangent = k[2].get<float>();
        f.outTangent = k[3].get<float>();
      }
      frames.push_back(f);
      explicitTangents.push_back(k.size() == 4);
    }
    // `frames` is copied rather than moved because SetCurveTangents overwrites every tangent, and
    // the loop below needs the ones read from the file.
    AnimationCurve c(frames);
    SetCurveTangents(c, mode, loop);
    // Keys that spelled out their tangents keep them.
    std::vector<Keyframe> result = c.keys();
    // Matching is by time, so it does not rely on the curve returning its keys in file order. With
    // linear keys [0, 0], [0.5, 10, 0, 0], [1, 0], the middle key is computed as 20 in and -20
    // out, then put back to 0 and 0; its neighbours keep their computed slopes.
    for (size_t i = 0; i < frames.size(); ++i) {
      if (!explicitTangents[i]) continue;
      for (Keyframe& r : result)
        if (r.time == frames[i].time) r.inTangent = frames[i].inTangent, r.outTangent = frames[i].outTangent;
    }
    out = AnimationCurve(std::move(result));
    // SetCurveTangents uses `loop` only for the slopes at the seam, so the wrap modes have to be
    // set here, on the final curve.
    if (loop) out.preWrapMode = out.postWrapMode = CurveWrapMode::Loop;
    return true;
  }

  // Builds a clip from one entry of the "clips" block. A bad track or event is dropped on its own
  // and the rest of the clip is kept; null comes back only when the entry is not an object.
  std::shared_ptr<AnimationClip> Clip(const std::string& name, const json& j) {
    auto clip = AnimationClip::Create(name);
    if (!j.is_object()) {
      Skip("clip '" + name + "' (not an object)");
      return nullptr;
    }
    // Must come before the tracks: Curve is given clip->isLooping() to choose the tangents and
    // wrap modes.
    clip->SetLooping(Bool(j, "loop", false));
    if (const json* tracks = Arr(j, "tracks")) {
      for (const json& t : *tracks) {
        ClipChannel ch;
        if (!t.is_object() || !ClipChannelFromName(Str(t, "property"), ch)) {
          Skip("a track of clip '" + name + "' with an unknown property");
          continue;
        }
        AnimationCurve c;
        if (!Curve(t, clip->isLooping(), c)) {
          Skip("track '" + Str(t, "path") + "' " + Str(t, "property") + " of clip '" + name + "' (bad keys)");
          continue;
        }
        clip->SetCurve(Str(t, "path"), ch, std::move(c));
      }
    }
    if (const json* events = Arr(j, "events")) {
      for (const json& e : *events) {
        if (!e.is_object() || Str(e, "function").empty()) {
          Skip("an event of clip '" + name + "' without a function");
          continue;
        }
        AnimationEvent ev;
        ev.time = Num(e, "time", 0.f);
        ev.functionName = Str(e, "function");
        ev.floatParameter = Num(e, "float", 0.f);
        ev.intParameter = static_cast<int32_t>(Num(e, "int", 0.f));
        ev.stringParameter = Str(e, "string");
        clip->AddEvent(std::move(ev));
      }
    }
    const float len = Num(j, "length", 0.f);
    // A missing, zero or negative "length" leaves the clip's own length as it is.
    if (len > 0.f) clip->SetLength(len);
    return clip;
  }

  // Fills `t` from one entry. On false, `t` may be half filled and must be thrown away. The
  // destination is kept as a name and only checked for being non-empty, so it may refer to a state
  // listed further on.
  bool Transition(const json& j, AnimatorTransition& t) {
    if (!j.is_object() || Str(j, "to").empty()) return false;
    t.destination = Str(j, "to");
    if (const json* conds = Arr(j, "conditions")) {
      for (const json& c : *conds) {
        static const std::pair<const char*, AnimatorConditionMode> kModes[] = {
            {"if", AnimatorConditionMode::If},         {"ifnot", AnimatorConditionMode::IfNot},
            {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
            {"equals", AnimatorConditionMode::Equals}, {"notequal", AnimatorConditionMode::NotEqual}};
        AnimatorCondition cond;
        // An entry that is not an object gets an empty parameter and mode, which the check below
        // refuses. An object without a mode means "if".
        cond.parameter = c.is_object() ? Str(c, "parameter") : "";
        const std::string mode = c.is_object() ? Str(c, "mode", "if") : "";
        bool known = false;
        for (const auto& [n, m] : kModes)
          if (mode == n) cond.mode = m, known = true;
        // One bad condition refuses the whole transition, rather than keeping it with fewer
        // conditions than the file asked for.
        if (cond.parameter.empty() || !known) return false;
        cond.threshold = Num(c, "threshold", 0.f);
        t.conditions.push_back(std::move(cond));
      }
    }
    t.hasExitTime = Bool(j, "hasExitTime", false);
    // Negative times are raised to 0, so an exitTime of -0.5 becomes 0; there is no upper limit.
    t.exitTime = std::max(0.f, Num(j, "exitTime", 1.f));
    t.duration = std::max(0.f, Num(j, "duration", 0.25f));
    t.hasFixedDuration = Bool(j, "fixedDuration", true);
    t.offset = std::max(0.f, Num(j, "offset", 0.f));
    t.canTransitionToSelf = Bool(j, "canTransitionToSelf", true);
    return true;
  }

  // A null list means the key was absent or not an array, and adds nothing. Each entry is read
  // into its own local, so a refused one leaves no trace in `out`.
  void Transitions(const json* list, std::vector<AnimatorTransition>& out, const std::string& where) {
    if (!list) return;
    for (const json& j : *list) {
      AnimatorTransition t;
      if (Transition(j, t)) out.push_back(std::move(t));
      else Skip("a transition of " + where + " (no destination or a bad condition)");
    }
  }
};

}  // namespace

// Clips are gathered first because states and blend children are resolved to clip pointers as they
// are read. Parameters and layers follow, each appended through the controller's own Add calls.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, const ClipLibrary& library) {
  Reader rd;
  rd.file = "controller";
  // The last argument turns parse exceptions off; a syntax error gives a discarded value, tested
  // on the next line.
  const json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log::Warning("anim: controller text is not a JSON object; not loaded");
    return nullptr;
  }
  try {
    auto ctrl = AnimatorController::Create(Reader::Str(doc, "name", "Controller"));
    // From here on, log lines carry the controller's own name instead of the generic label.
    rd.file = "controller '" + ctrl->name() + "'";

    // A copy of the map, so the file's clips can replace library entries of the same name without
    // changing the caller's library. If a clip in the file is refused, the library's entry of that
    // name stays in use.
    ClipLibrary clips = library;
    if (auto it = doc.find("clips"); it != doc.end() && it->is_object())
      for (const auto& [name, body] : it->items())
        if (auto c = rd.Clip(name, body)) clips[name] = std::move(c);
    // An empty name means no clip was asked for and gives null without a log line; a name that is
    // not found gives null and is logged.
    auto clipNamed = [&](const std::string& name, const std::string& where) -> std::shared_ptr<AnimationClip> {
      if (name.empty()) return nullptr;
      auto it = clips.find(name);
      if (it != clips.end()) return it->second;
      rd.Skip("unknown clip '" + name + "' in " + where);
      return nullptr;
    };

    if (const json* params = Reader::Arr(doc, "parameters")) {
      for (const json& p : *params) {
        // An entry that is not an object gets an empty type, which matches no branch below, so it
        // is skipped before `t` could be read unset.
        const std::string name = p.is_object() ? Reader::Str(p, "name") : "";
        const std::string type = p.is_object() ? Reader::Str(p, "type", "float") : "";
        AnimatorParameterType t;
        if (type == "float") t = AnimatorParameterType::Float;
        else if (type == "int") t = AnimatorParameterType::Int;
        else if (type == "bool") t = AnimatorParameterType::Bool;
        else if (type == "trigger") t = AnimatorParameterType::Trigger;
        else {
          rd.Skip("parameter '" + name + "' of unknown type '" + type + "'");
          continue;
        }
        if (name.empty()) {
          rd.Skip("a parameter without a name");
          continue;
        }
        // One "default" feeds all three typed defaults. The number 3 gives 3.0, 3 and true; the
        // boolean true is no number to Num, so it gives 0.0, 0 and true.
        const float def = Reader::Num(p, "default", 0.f);
        bool defBool = false;
        if (auto it = p.find("default"); it != p.end() && it->is_boolean()) defBool = it->get<bool>();
        if (!ctrl->AddParameter(name, t, def, static_cast<int32_t>(def), defBool || def != 0.f))
          rd.Skip("second parameter named '" + name + "'");
      }
    }

    if (const json* layers = Reader::Arr(doc, "layers")) {
      for (const json& lj : *layers) {
        if (!lj.is_object()) {
          rd.Skip("a layer that is not an object");
          continue;
        }
        // The fallback name uses the count before this layer is added, so an unnamed first layer
        // is "Layer 0". `L` points into the controller's vector and holds only until the next
        // AddLayer, which comes in the next round of this loop.
        AnimatorLayerDef& L = ctrl->AddLayer(Reader::Str(lj, "name", "Layer " + std::to_string(ctrl->layers().size())));
        L.defaultWeight = std::clamp(Reader::Num(lj, "weight", 1.f), 0.f, 1.f);
        const std::string blending = Reader::Str(lj, "blending", "override");
        if (blending == "additive") L.blending = AnimatorLayerBlending::Additive;
        else if (blending != "override") rd.Skip("blending '" + blending + "' of layer '" + L.name + "' (override used)");
        if (const json* mask = Reader::Arr(lj, "mask"))
          for (const json& m : *mask)
            if (m.is_string()) L.mask.paths.push_back(m.get<std::string>());
        if (const json* bones = Reader::Arr(lj, "maskBones")) {
          for (const json& b : *bones) {
            // LastBone doubles as "no such bone" here, so entries that are not strings and unknown
            // names take the same path.
            const HumanBodyBones hb = b.is_string() ? HumanBoneFromName(b.get<std::string>()) : HumanBodyBones::LastBone;
            if (hb == HumanBodyBones::LastBone) rd.Skip("an unknown mask bone in layer '" + L.name + "'");
            else L.mask.bones.push_back(hb);
          }
        }
        L.mask.recursive = Reader::Bool(lj, "maskRecursive", true);
        L.ikPass = Reader::Bool(lj, "ikPass", false);
        L.defaultState = Reader::Str(lj, "defaultState");
        if (const json* states = Reader::Arr(lj, "states")) {
          for (const json& sj : *states) {
            const std::string name = sj.is_object() ? Reader::Str(sj, "name") : "";
            if (name.empty()) {
              rd.Skip("a state without a name in layer '" + L.name + "'");
              continue;
            }
            // The state is assembled in a local and moved into the layer once complete. A clip
            // that cannot be found leaves a null pointer but does not drop the state.
            AnimatorStateDef s;
            s.name = name;
            s.clip = clipNamed(Reader::Str(sj, "clip"), "state '" + name + "'");
            s.speed = Reader::Num(sj, "speed", 1.f);
            s.speedParameter = Reader::Str(sj, "speedParameter");
            s.tag = Reader::Str(sj, "tag");
            if (auto bit = sj.find("blend"); bit != sj.end() && bit->is_object()) {
              const json& bj = *bit;
              const std::string type = Reader::Str(bj, "type", "1d");
              // Any type other than "2d" is read as 1-D, without a log line.
              s.blend.type = type == "2d" ? BlendTree::Type::FreeformCartesian2D : BlendTree::Type::Simple1D;
              s.blend.parameter = Reader::Str(bj, "parameter");
              s.blend.parameterY = Reader::Str(bj, "parameterY");
              if (const json* children = Reader::Arr(bj, "children")) {
                for (const json& cj : *children) {
                  BlendTree::Child c;
                  c.clip = cj.is_object() ? clipNamed(Reader::Str(cj, "clip"), "blend of '" + name + "'") : nullptr;
                  // Children without a clip are dropped. If none remain, isBlend() is false and
                  // the state counts as a plain one with its own clip.
                  if (!c.clip) continue;
                  c.threshold = Reader::Num(cj, "threshold", 0.f);
                  // Anything but exactly two numbers leaves the position at (0, 0).
                  if (const json* pos = Reader::Arr(cj, "position"); pos && pos->size() == 2 &&
                                                                        (*pos)[0].is_number() && (*pos)[1].is_number())
                    c.position = Vec2((*pos)[0].get<float>(), (*pos)[1].get<float>());
                  c.timeScale = Reader::Num(cj, "timeScale", 1.f);
                  s.blend.children.push_back(std::move(c));
                }
              }
            }
            if (const json* behaviours = Reader::Arr(sj, "behaviours")) {
              for (const json& bj : *behaviours) {
                StateBehaviour b;
                b.type = bj.is_object() ? Reader::Str(bj, "type") : "";
                if (b.type.empty()) {
                  rd.Skip("a behaviour without a type on state '" + name + "'");
                  continue;
                }
                // The struct's own method names serve as defaults. An empty string in the file is
                // still a string, so it replaces the default and switches that call off.
                b.onEnter = Reader::Str(bj, "onEnter", b.onEnter);
                b.onUpdate = Reader::Str(bj, "onUpdate", b.onUpdate);
                b.onExit = Reader::Str(bj, "onExit", b.onExit);
                s.behaviours.push_back(std::move(b));
              }
            }
            rd.Transitions(Reader::Arr(sj, "transitions"), s.transitions, "state '" + name + "'");
            L.states.push_back(std::move(s));
          }
        }
        rd.Transitions(Reader::Arr(lj, "anyState"), L.anyStateTransitions, "the any-state of '" + L.name + "'");
      }
    }
    return ctrl;
  } catch (const std::exception& e) {
    // Reached when anything in the block above throws a standard exception. The partly built
    // controller is released and the caller gets null, never a half-read one.
    log::Warning("anim: " + rd.file + " could not be read (" + std::string(e.what()) + "); not loaded");
    return nullptr;
  }
}

// Resolves the path, reads the text and hands it to ParseAnimatorController. Each step that fails
// ends in a log line and null.
std::shared_ptr<AnimatorController> LoadAnimatorController(std::string_view relativePath, const ClipLibrary& library) {
  const std::string path = ContentPath(relativePath);
  if (path.empty()) {
    log::Warning("anim: controller path '" + std::string(relativePath) + "' is outside the content folder");
    return nullptr;
  }
  const std::optional<std::string> text = ReadContentFile(path);
  if (!text) {
    log::Warning("anim: controller file '" + path + "' could not be opened");
    return nullptr;
  }
  auto ctrl = ParseAnimatorController(*text, library);
  // The parser has logged the cause but does not know the file, so this line adds the path.
  if (!ctrl) log::Warning("anim: controller file '" + path + "' not loaded");
  return ctrl;
}

}  // namespace engine
