/*
 * Holds the one shared palette, made from its default colours.
 */
#include "game/art/palette.h"

namespace outpost::art {

const Palette& CurrentPalette() {
  static const Palette p;
  return p;
}

}  // namespace outpost::art
