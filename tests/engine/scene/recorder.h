#pragma once
// A component that writes every lifecycle call into a shared journal, so tests can
// compare the exact order of calls with an expected list.
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace testing_support {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const std::string& what) { Journal().push_back(tag_ + ":" + what); }

 private:
  std::string tag_;
};

// No per-frame overrides: must never be put in the per-frame lists.
class Quiet : public engine::Component {};

}  // namespace testing_support
