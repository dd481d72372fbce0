#pragma once
// The curves the controllers and cameras use as defaults.
#include <initializer_list>
#include <utility>

#include "engine/anim/animation_curve.h"

namespace VarnelFPSRuntime::SystemModules::Curves {

// 3t² − 2t³ on [0, 1], 0 before and 1 after.
engine::AnimationCurve EaseInOut01();
// t on [0, 1], 0 before and 1 after.
engine::AnimationCurve Linear01();
// Keys at the given (time, value) pairs with smooth (averaged-slope) tangents.
engine::AnimationCurve Smooth(std::initializer_list<std::pair<float, float>> keys);

}  // namespace VarnelFPSRuntime::SystemModules::Curves
