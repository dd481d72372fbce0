/*
 * One lazily built settings object; Reset overwrites it, so references stay valid.
 */
#include "engine/render/render_settings.h"

namespace engine {

RenderSettings& RenderSettings::Current() {
  static RenderSettings s;
  return s;
}
void RenderSettings::Reset() { Current() = RenderSettings{}; }

}  // namespace engine
