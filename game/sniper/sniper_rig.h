#pragma once
// The sniper on the player's rig: which of the rig's sniper guns is out ("GlobalGunIndex",
// written when a sniper is equipped in the shop, checked against the rig when read), and
// the controls that drive it: fire held, the zoom button toggling the scope, the mouse
// wheel or a drag turning the zoom dial.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/sniper/scope_view.h"
#include "game/sniper/sniper_gun.h"

namespace engine {
class Transform;
}
namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class FirstPersonCamera;
}

namespace outpost {

// The stored sniper index, or 0 when it names no gun of a rig of `count` guns (one log line).
int StoredSniperRigGun(int count);
void StoreSniperRigGun(int index);

class SniperControls : public engine::Component {
 public:
  engine::Ref<GunController> gun;
  engine::Ref<RadialScope> dial;
  // The player's look, slowed to match the scope's magnification; none: found above the gun.
  engine::Ref<VarnelFPSRuntime::SystemModules::CameraSystems::FirstPersonCamera> look;
  void Start() override;
  void Update() override;
  void OnDisable() override;
};

// Puts the sniper in the player's hands: builds it under `camera` with its scope view,
// and puts the rack of the other guns away (`rack` may be null).
GunController* AddSniperToRig(engine::Transform* camera, engine::GameObject* rack);

}  // namespace outpost
