#pragma once
// The player's own body: a soldier figure under the rig, legs and boots drawn (they show
// when the player looks down at their feet) while the torso, head, arms and the rifle
// in its hands only throw their shadows, so the shadow on the ground is a whole soldier
// holding a gun and nothing of it comes between the eye and the view. Its legs walk and
// run with the rig's pace.
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Animator;
class CharacterController;
class GameObject;
}  // namespace engine

namespace outpost {

inline constexpr const char* kPlayerBodyName = "PlayerBody";

// Sets the body's pace from the rig's speed over the ground (the clips' walk is about
// 1.4 m/s, their run 3.6 m/s); the body does not move itself.
class PlayerBodyPace final : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::CharacterController> body;
  void Update() override;

 private:
  float speed_ = 0.f;
};

// Builds the body under the rig `root` (null: nothing) and returns it.
engine::GameObject* BuildPlayerBody(engine::GameObject* root);

}  // namespace outpost
