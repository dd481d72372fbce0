/*
 * Starts animator cross-fades, clears layer bits and makes random identifiers. GenerateID builds
 * its result from NewGuidText, and both take their randomness from the source they are given, so
 * the same stream state yields the same text.
 */
#include "core/math/varnel_extension.h"

#include <algorithm>

#include "core/valuetypes/animator_state.h"
#include "engine/anim/animator.h"
#include "engine/base/random.h"

namespace VarnelFPSRuntime::CoreModules {

void VarnelExtension::CrossFadeInFixedTime(engine::Animator* animator, const ValueTypes::AnimatorState& state) {
  if (!animator) return;
  animator->CrossFadeInFixedTime(state.GetNameHash(), state.GetFixedTime(), state.GetLayer());
}

int32_t VarnelExtension::ExcludeLayer(int32_t mask, int32_t layer) {
  // The unsigned cast and the mask keep the shift count in 0 to 31, so layer 33 clears bit 1 and
  // no shift is undefined.
  const uint32_t bit = 1u << (static_cast<uint32_t>(layer) & 31u);
  return static_cast<int32_t>(static_cast<uint32_t>(mask) & ~bit);
}

std::string VarnelExtension::NewGuidText(engine::Random& source) {
  uint8_t bytes[16];
  for (int i = 0; i < 16; i += 4) {
    const uint32_t r = source.NextU32();
    // Bytes are taken lowest first by shifting, so the text does not depend on the machine's byte
    // order.
    for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

std::string VarnelExtension::GenerateID(int32_t length) { return GenerateID(length, engine::random::Global()); }

std::string VarnelExtension::GenerateID(int32_t length, engine::Random& source) {
  if (length <= 0) return {};
  // Identifiers are short; a runaway length from bad data must not allocate gigabytes.
  length = std::min(length, kMaxIdLength);
  std::string id;
  while (id.size() < static_cast<std::size_t>(length)) id += NewGuidText(source);
  // Cut first, strip second: length 40 takes two GUID texts, keeps 40 characters with four dashes,
  // and returns 36 digits.
  id.resize(static_cast<std::size_t>(length));
  std::erase(id, '-');
  return id;
}

}  // namespace VarnelFPSRuntime::CoreModules
