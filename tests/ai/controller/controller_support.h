#pragma once
// Helpers shared by the AI controller tests: a behaviour that writes what happens to
// it into a journal, a condition set by hand, and a world that builds enemies.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/controller/ai_behaviour.h"
#include "ai/controller/ai_controller.h"
#include "ai/controller/conditions.h"
#include "ai/controller/nav_mesh_ai_controller.h"
#include "ai/controller/transition.h"
#include "engine/scene/world.h"

namespace ai_test {

using namespace engine;
using VarnelFPSRuntime::AIModules::AIController;
using VarnelFPSRuntime::AIModules::NavMeshAIController;
using VarnelFPSRuntime::AIModules::Behaviour::AIBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::AIIdleBehaviour;
using VarnelFPSRuntime::AIModules::Conditions::Condition;
using VarnelFPSRuntime::AIModules::Transitions::Transition;

using Journal = std::vector<std::string>;

// Logs "<name>:init", ":enable", ":update", ":disable"; hooks may act on each.
class Recording : public AIBehaviour {
 public:
  Recording(std::string name, Journal* journal) : name_(std::move(name)), journal_(journal) {}
  ~Recording() override {
    if (whenDestroyed) whenDestroyed();
  }
  std::function<void()> whenEnabled, whenUpdated, whenDisabled, whenDestroyed;
  int inits = 0, enables = 0, updates = 0, disables = 0;

  void Update() override {
    ++updates;
    Write("update");
    if (whenUpdated) whenUpdated();
  }

 protected:
  void OnInitialize() override {
    ++inits;
    Write("init");
  }
  void OnEnable() override {
    ++enables;
    Write("enable");
    if (whenEnabled) whenEnabled();
  }
  void OnDisable() override {
    ++disables;
    Write("disable");
    if (whenDisabled) whenDisabled();
  }

 private:
  void Write(const char* what) {
    if (journal_) journal_->push_back(name_ + ":" + what);
  }
  std::string name_;
  Journal* journal_;
};

// Holds while `value` is set; counts how often it was asked.
class Flag : public Condition {
 public:
  explicit Flag(bool v = false) : value(v) {}
  bool value;
  int asked = 0;
  std::function<void()> whenAsked;
  bool IsExecuted() override {
    ++asked;
    if (whenAsked) whenAsked();
    return value;
  }
};

inline std::shared_ptr<Transition> To(std::string target, std::vector<std::shared_ptr<Condition>> conditions = {}) {
  return std::make_shared<Transition>(std::move(target), std::move(conditions));
}

inline std::vector<std::string> Only(const Journal& j, const std::string& what) {
  std::vector<std::string> out;
  for (const std::string& line : j)
    if (line.size() >= what.size() && line.compare(line.size() - what.size(), what.size(), what) == 0)
      out.push_back(line);
  return out;
}

// A world that builds enemies.
struct ControllerScene {
  Journal journal;  // before the world: behaviours still write while it is torn down
  World w;

  std::shared_ptr<Recording> Behaviour(const std::string& name) { return std::make_shared<Recording>(name, &journal); }

  // An enemy whose controller is set up by `setup` before Awake; the first frame
  // (Start) has not run yet.
  template <class T = NavMeshAIController>
  T* Enemy(const std::function<void(GameObject&, T&)>& setup = {}, const char* name = "enemy") {
    GameObject* go = w.CreateGameObject(name);
    go->SetActive(false);
    T* c = go->AddComponent<T>();
    if (setup) setup(*go, *c);
    go->SetActive(true);
    return c;
  }
  // Replaces the controller's behaviours.
  template <class T>
  static void Set(T& c, std::vector<std::pair<std::string, std::shared_ptr<AIBehaviour>>> list,
                  const std::string& start) {
    c.behaviours.Clear();
    for (auto& [name, b] : list) c.behaviours.Add(name, b);
    c.startBehaviour = start;
  }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) w.Tick(dt);
  }
};

struct ControllerWorld : ::testing::Test, ControllerScene {};

}  // namespace ai_test
