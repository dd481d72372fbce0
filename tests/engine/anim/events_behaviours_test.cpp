// State-machine behaviours and animation events reach components only through the
// type registry's named methods.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/scene/registry.h"
#include "tests/support/anim/anim_fixture.h"

using namespace engine;
using namespace anim_test;

namespace {

constexpr ClipChannel kX = ClipChannel::PositionX;

// One journal is shared by all probes, so the order of calls across states can be compared as a
// single list. It outlives a test, which is why SetUp clears it.
std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

// A hash cannot be turned back into a name, so the known full paths are hashed and compared.
// substr(11) cuts "Base Layer." (10 characters and the dot), leaving "Idle" or "Walk"; other
// hashes give "?".
std::string StateName(int32_t hash) {
  for (const char* n : {"Base Layer.Idle", "Base Layer.Walk"})
    if (StringHash(n) == hash) return std::string(n).substr(11);
  return "?";
}

// Its handlers take three, four and no arguments, so delivery is tried with argument lists of
// different lengths.
class StateProbe : public Component {
 public:
  void Enter(Object* animator, int32_t layer, int32_t state) {
    // A wrong animator or layer adds a suffix to the entry, so the one comparison of the journal
    // also checks the arguments.
    Journal().push_back("enter:" + StateName(state) + (dynamic_cast<Animator*>(animator) ? "" : "(no animator)") +
                        (layer == 0 ? "" : "(layer?)"));
  }
  void Tick(Object*, int32_t, int32_t state, float normalizedTime) {
    Journal().push_back("update:" + StateName(state));
    lastTime = normalizedTime;
  }
  void Leave() { Journal().push_back("exit"); }
  // Starts at a value no played time can have, so a missing update shows.
  float lastTime = -1;
};

// The parameter type of a method decides which part of the event it gets: Step takes the float,
// Shout the string.
class Footsteps : public Component {
 public:
  void Step(float side) {
    ++steps;
    lastSide = side;
  }
  void Shout(std::string word) { words.push_back(std::move(word)); }
  int steps = 0;
  float lastSide = 0;
  std::vector<std::string> words;
};

// Unregistered: must never be called, whatever its method names are.
class Bystander : public Component {
 public:
  // Same name and signature as Footsteps::Step, so the missing registration is all that sets it
  // apart.
  void Step(float) { ++calls; }
  int calls = 0;
};

class Delivery : public ::testing::Test {
 protected:
  // Runs before each test and each frame-length case, so the same types are registered repeatedly
  // in one process. The names given here must match the strings in StateBehaviour::type.
  void SetUp() override {
    TypeRegistry::Register<StateProbe>("AnimTestStateProbe")
        .Method("OnStateEnter", &StateProbe::Enter)
        .Method("OnStateUpdate", &StateProbe::Tick)
        .Method("OnStateExit", &StateProbe::Leave);
    TypeRegistry::Register<Footsteps>("AnimTestFootsteps")
        .Method("Step", &Footsteps::Step)
        .Method("Shout", &Footsteps::Shout);
    Journal().clear();
  }
};

TEST_F(Delivery, BehavioursRunEnterUpdateExitInOrder) {
  auto c = AnimatorController::Create();
  c->AddParameter("Go", AnimatorParameterType::Trigger);
  c->AddLayer("Base Layer");
  StateBehaviour probe;
  probe.type = "AnimTestStateProbe";
  c->AddState(0, "Idle", Hold("Idle", "Bone", kX, 0)).behaviours.push_back(probe);
  c->AddState(0, "Walk", Hold("Walk", "Bone", kX, 1)).behaviours.push_back(probe);
  auto& t = c->AddTransition(0, "Idle", "Walk");
  t.duration = 0.25f;
  t.conditions.push_back({AnimatorConditionMode::If, "Go", 0});

  World w;
  // The behaviour component sits on the parent of the animated object.
  GameObject* parent = w.CreateGameObject("Enemy");
  auto* probeComp = parent->AddComponent<StateProbe>();
  GameObject* model = w.CreateGameObject("Model", parent->transform());
  Joint(w, model->transform(), "Bone", Vec3(0.f));
  auto* anim = model->AddComponent<Animator>();
  anim->SetController(c);

  // 0.125 is exact in binary, so the 0.25 s fade ends exactly two ticks after it starts, with no
  // rounding that could shift it by a frame.
  w.Tick(0.125f);
  w.Tick(0.125f);
  anim->SetTrigger("Go");
  w.Tick(0.125f);  // the fade starts
  w.Tick(0.125f);  // half way
  w.Tick(0.125f);  // done: Idle leaves
  w.Tick(0.125f);
  // Play has no fade, so the old state exits before the new one enters; in the fade above Walk
  // enters two frames before Idle exits.
  anim->Play("Idle");
  w.Tick(0.125f);
  // A state gets no update on the frame it is entered, so the frame that starts the fade updates
  // Idle alone.
  const std::vector<std::string> expected = {
      "enter:Idle",                   // first frame
      "update:Idle",                  //
      "enter:Walk", "update:Idle",    // transition starts
      "update:Idle", "update:Walk",   // both play during the fade
      "exit", "update:Walk",          // the fade completes
      "update:Walk",                  //
      "exit", "enter:Idle",           // Play jumps
  };
  EXPECT_EQ(Journal(), expected);
  // Walk enters on the third tick at time 0 and plays on the next three, reaching 0.375. The jump
  // to Idle brings an enter but no update, so that value stays.
  EXPECT_NEAR(probeComp->lastTime, 3 * 0.125f, 1e-5f) << "updates carry the state's normalised time";
}

TEST_F(Delivery, MissingBehaviourTargetLogsOnceAndGoesOn) {
  auto c = AnimatorController::Create();
  c->AddLayer("Base Layer");
  StateBehaviour b;
  b.type = "AnimTestNotRegistered";
  c->AddState(0, "Idle", Hold("Idle", "Bone", kX, 4)).behaviours.push_back(b);
  OneBone f(c);
  // Capturing starts after the controller is set, so the line counted below comes from the ticks.
  LogCapture logs;
  for (int i = 0; i < 5; ++i) f.world.Tick(0.1f);
  EXPECT_EQ(logs.Count("AnimTestNotRegistered"), 1);
  EXPECT_FLOAT_EQ(f.x(), 4.f);
}

struct EventCase {
  float frame;  // seconds per frame
  int frames;
};

// Joins the registrations in Delivery::SetUp with a test parameter, while Delivery itself stays
// usable with plain TEST_F.
class EventPerLoop : public Delivery, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventPerLoop, FiresOncePerLoopWhateverTheFrameLength) {
  const EventCase ec = GetParam();
  auto walk = Hold("Walk", "Bone", kX, 0, 1.f, true);
  walk->AddEvent({0.25f, "Step", -1.f, 0, {}, {}});
  auto c = AnimatorController::Create();
  c->AddLayer("Base Layer");
  c->AddState(0, "Walk", walk);
  OneBone f(c);
  auto* feet = f.root->AddComponent<Footsteps>();
  auto* bystander = f.root->AddComponent<Bystander>();
  double played = 0;  // the first frame shows the start and plays no time
  for (int i = 0; i < ec.frames; ++i) {
    const int before = feet->steps;
    const double prev = played;
    f.world.Tick(ec.frame);
    if (i > 0) played += ec.frame;
    // Every loop passed in this frame fires once: the crossings of 0.25 + k.
    const int crossings = static_cast<int>(std::floor(played - 0.25) - std::floor(prev - 0.25));
    // With 2.5 s frames the first playing frame goes from 0 to 2.5: floor(2.25) - floor(-0.25) = 2
    // - (-1) = 3, for the events at 0.25, 1.25 and 2.25.
    EXPECT_EQ(feet->steps - before, crossings) << "frame " << i;
  }
  // The + 1 counts the event of the first loop, at 0.25 itself: 11 s played gives floor(10.75) + 1
  // = 11.
  EXPECT_EQ(feet->steps, static_cast<int>(std::floor(played - 0.25)) + 1);
  EXPECT_FLOAT_EQ(feet->lastSide, -1.f);
  EXPECT_EQ(bystander->calls, 0);
}

// The lengths run from many frames in one loop to several loops in one frame; at 3.7 s a frame
// passes the event three or four times.
INSTANTIATE_TEST_SUITE_P(FrameLengths, EventPerLoop,
                         ::testing::Values(EventCase{1 / 60.f, 400}, EventCase{0.3f, 40}, EventCase{1.f, 12},
                                           EventCase{2.5f, 8}, EventCase{3.7f, 6}));

TEST_F(Delivery, EventsAtTheStartAndEndAndWithoutReceivers) {
  auto shout = Hold("Shout", "Bone", kX, 0, 1.f, true);
  shout->AddEvent({0.f, "Shout", 0, 0, "start", {}});
  shout->AddEvent({0.5f, "Nobody", 0, 0, {}, {}});
  auto once = Hold("Once", "Bone", kX, 0, 1.f, false);
  once->AddEvent({1.f, "Shout", 0, 0, "end", {}});
  auto c = AnimatorController::Create();
  c->AddLayer("Base Layer");
  c->AddState(0, "Shout", shout);
  c->AddState(0, "Once", once);
  OneBone f(c);
  auto* feet = f.root->AddComponent<Footsteps>();
  LogCapture logs;
  for (int i = 0; i < 9; ++i) f.world.Tick(0.25f);  // 2 s played: loops start at 0, 1 and 2
  EXPECT_EQ(feet->words, (std::vector<std::string>{"start", "start", "start"}));
  // The event at 0.5 is passed twice, at 0.5 s and 1.5 s, yet the missing receiver is logged once.
  EXPECT_EQ(logs.Count("Nobody"), 1);
  feet->words.clear();
  // The event sits on the very end of a clip that does not loop. It must fire on arrival, and not
  // again on the later ticks that hold the last pose.
  f.anim->Play("Once", 0, 0.f);
  for (int i = 0; i < 12; ++i) f.world.Tick(0.25f);  // holds its end after 1 s
  EXPECT_EQ(feet->words, (std::vector<std::string>{"end"}));
}

}  // namespace
