#pragma once
// Helpers on animation state machines, layer masks and generated identifiers.
#include <cstdint>
#include <string>

namespace engine {
class Animator;
class Random;
}  // namespace engine
namespace VarnelFPSRuntime::CoreModules::ValueTypes {
class AnimatorState;
}

namespace VarnelFPSRuntime::CoreModules {

struct VarnelExtension {
  static constexpr int32_t kMaxIdLength = 4096;

  // Cross-fades the state machine into the state with state's name hash, on state's
  // layer, over state's fixed time in seconds (0 switches at once). No animator: nothing.
  static void CrossFadeInFixedTime(engine::Animator* animator, const ValueTypes::AnimatorState& state);

  // mask with bit (layer mod 32) cleared; a negative layer counts from the top bit
  // (-1 is bit 31), as a 5-bit shift count would.
  static int32_t ExcludeLayer(int32_t mask, int32_t layer);

  // Random identifier: GUID texts (36 characters, lower-case hex in 8-4-4-4-12 groups)
  // appended until at least length characters, cut to length, then every "-" removed.
  // The result is shorter than length when the cut keeps a "-" (10 gives 9 digits).
  // length <= 0 gives ""; lengths above kMaxIdLength are cut to it. Draws from the
  // process-wide random stream unless given one.
  static std::string GenerateID(int32_t length);
  static std::string GenerateID(int32_t length, engine::Random& source);

  // One random (version 4) GUID in its 36-character text form.
  static std::string NewGuidText(engine::Random& source);
};

}  // namespace VarnelFPSRuntime::CoreModules
