#pragma once
// A gun's attachment objects (scopes, silencers): all put away on the gun's first frame.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
}

namespace outpost {

class GunAttachment : public engine::Component {
 public:
  int gunID = 0;
  bool gunIsLocked = false;
  std::vector<engine::Ref<engine::GameObject>> scope, silencer;

  void Start() override;
};

}  // namespace outpost
