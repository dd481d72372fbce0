/*
 * Builds the controller in memory by appending parameters, layers, states and transitions to
 * vectors, and finds them again by linear search on the name. The calls that add a layer, state or
 * transition return a reference to the new element, so the caller can fill in its remaining
 * fields. A later add to the same list can reallocate it, so finish with that reference first.
 * Layer indices are forgiving when adding but strict when looking up.
 */
#include "engine/anim/controller.h"

#include <algorithm>

#include "engine/base/hash.h"
#include "engine/base/log.h"

namespace engine {

bool AnimatorController::AddParameter(std::string name, AnimatorParameterType type, float defaultFloat,
                                      int32_t defaultInt, bool defaultBool) {
  if (FindParameter(name) >= 0) return false;
  AnimatorControllerParameter p;
  // Hash before the move below, which leaves `name` unspecified.
  p.nameHash = StringHash(name);
  p.name = std::move(name);
  p.type = type;
  p.defaultFloat = defaultFloat;
  p.defaultInt = defaultInt;
  p.defaultBool = defaultBool;
  params_.push_back(std::move(p));
  return true;
}

AnimatorLayerDef& AnimatorController::AddLayer(std::string name) {
  layers_.emplace_back();
  layers_.back().name = std::move(name);
  return layers_.back();
}

AnimatorStateDef& AnimatorController::AddState(int layer, std::string name, std::shared_ptr<AnimationClip> clip) {
  if (layers_.empty()) AddLayer("Base Layer");
  // The line above guarantees a layer, so the upper bound is at least 0. With two layers, 5
  // becomes 1 and -3 becomes 0.
  layer = std::clamp(layer, 0, static_cast<int>(layers_.size()) - 1);
  auto& states = layers_[static_cast<size_t>(layer)].states;
  states.emplace_back();
  states.back().name = std::move(name);
  states.back().clip = std::move(clip);
  return states.back();
}

AnimatorTransition& AnimatorController::AddTransition(int layer, std::string_view from, std::string to) {
  if (layers_.empty()) AddLayer("Base Layer");
  layer = std::clamp(layer, 0, static_cast<int>(layers_.size()) - 1);
  AnimatorLayerDef& l = layers_[static_cast<size_t>(layer)];
  std::vector<AnimatorTransition>* list = &l.anyStateTransitions;
  if (!from.empty()) {
    AnimatorStateDef* s = FindState(layer, from);
    // An unknown source still returns a usable transition; it is simply never taken.
    static thread_local AnimatorTransition orphan;
    if (!s) {
      log::Warning("AnimatorController '" + name_ + "': transition from unknown state '" + std::string(from) +
                   "' ignored");
      // Clears whatever an earlier caller wrote, since all unknown sources on this thread share
      // this one object.
      orphan = AnimatorTransition{};
      return orphan;
    }
    list = &s->transitions;
  }
  list->emplace_back();
  list->back().destination = std::move(to);
  return list->back();
}

AnimatorStateDef* AnimatorController::FindState(int layer, std::string_view name) {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return nullptr;
  for (auto& s : layers_[static_cast<size_t>(layer)].states)
    if (s.name == name) return &s;
  return nullptr;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::vector<std::shared_ptr<AnimationClip>> AnimatorController::AllClips() const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  auto add = [&](const std::shared_ptr<AnimationClip>& c) {
    // Clips are compared by pointer, so two different clips with equal names are both kept.
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  };
  for (const auto& l : layers_)
    for (const auto& s : l.states) {
      add(s.clip);
      for (const auto& ch : s.blend.children) add(ch.clip);
    }
  return out;
}

}  // namespace engine
