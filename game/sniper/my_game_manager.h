#pragma once
// Which of the rig's guns is out: the one the stored "GlobalGunIndex" names (or, while
// testing, testGunId), every other put away. An index that names no gun of the rig
// draws the first one, with one log line, rather than reaching past the list.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
}

namespace outpost {

class GunController;

class MyGameManager : public engine::Component {
 public:
  static MyGameManager* instance() { return instance_.get(); }

  bool testing = false;
  int testGunId = 0;
  std::vector<engine::Ref<engine::Transform>> Guns;
  engine::Ref<GunController> currentGun;
  int currentGunIndex = -1;

  void Awake() override;
  void OnDestroy() override;
  // Puts the chosen gun out; the first frame does it when nobody did before.
  void ChooseGun();
  void Start() override;

 private:
  static inline engine::Ref<MyGameManager> instance_;
  bool chosen_ = false;
};

}  // namespace outpost
