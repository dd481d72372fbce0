/*
 * Keeps the enabled rigs in one shared list, oldest first: enabling appends, disabling removes,
 * and the last entry is the live one.
 */
#include "game/shop/camera_rig.h"

#include <algorithm>

namespace outpost {

std::vector<engine::Ref<CameraRig>>& CameraRig::Enabled() {
  static std::vector<engine::Ref<CameraRig>> rigs;
  return rigs;
}

CameraRig* CameraRig::Live() {
  auto& rigs = Enabled();
  // Rigs of a world that has gone read empty.
  std::erase_if(rigs, [](const engine::Ref<CameraRig>& r) { return !r; });
  return rigs.empty() ? nullptr : rigs.back().get();
}

void CameraRig::OnEnable() {
  auto& rigs = Enabled();
  // Dropping an earlier entry for this rig keeps it unique and moves it to the back.
  std::erase_if(rigs, [this](const engine::Ref<CameraRig>& r) { return !r || r.get() == this; });
  rigs.emplace_back(this);
}

void CameraRig::OnDisable() {
  std::erase_if(Enabled(), [this](const engine::Ref<CameraRig>& r) { return !r || r.get() == this; });
}

}  // namespace outpost
