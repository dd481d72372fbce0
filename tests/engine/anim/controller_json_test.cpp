// Controllers read from JSON: the same machine as one built in code, and bad input
// that is skipped or refused with log lines instead of crashing.
#include <gtest/gtest.h>

#include "tests/support/anim/anim_fixture.h"

using namespace engine;
using namespace anim_test;

namespace {

// The Shoot state names a clip "Shot" that the "clips" object does not define, so this text needs
// a clip library beside it. Idle holds x at 0 and Run starts at 2, so the bone's x shows the blend
// weight: Speed 0.25 gives 0.75 * 0 + 0.25 * 2 = 0.5.
const char* kSoldier = R"({
  "name": "JsonSoldier",
  "parameters": [
    {"name": "Speed", "type": "float", "default": 0.25},
    {"name": "Crouched", "type": "bool", "default": true},
    {"name": "Fire", "type": "trigger"}
  ],
  "clips": {
    "Idle": {"loop": true, "tracks": [{"path": "Bone", "property": "position.x", "keys": [[0, 0], [1, 0]]}]},
    "Run":  {"loop": true, "length": 2, "tracks": [{"path": "Bone", "property": "position.x",
              "interpolation": "linear", "keys": [[0, 2], [2, 4]]}],
             "events": [{"time": 0.5, "function": "Step", "float": 1}]}
  },
  "layers": [{
    "name": "Base Layer",
    "defaultState": "Locomotion",
    "states": [
      {"name": "Locomotion", "blend": {"type": "1d", "parameter": "Speed",
        "children": [{"clip": "Idle", "threshold": 0}, {"clip": "Run", "threshold": 1}]},
       "transitions": [{"to": "Shoot", "duration": 0,
                        "conditions": [{"parameter": "Fire", "mode": "if"}]}]},
      {"name": "Shoot", "clip": "Shot", "speed": 2,
       "transitions": [{"to": "Locomotion", "hasExitTime": true, "exitTime": 1, "duration": 0}]}
    ]
  }]
})";

TEST(ControllerJson, LoadsAndRunsWithCodeClips) {
  // "Shot" comes from the clips built in code.
  ClipLibrary library{{"Shot", Hold("Shot", "Bone", ClipChannel::PositionX, 9, 0.5f, false)}};
  auto c = ParseAnimatorController(kSoldier, library);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name(), "JsonSoldier");
  ASSERT_EQ(c->parameters().size(), 3u);
  EXPECT_EQ(c->parameters()[0].nameHash, StringHash("Speed"));
  OneBone f(c);
  EXPECT_FLOAT_EQ(f.anim->GetFloat("Speed"), 0.25f);
  EXPECT_TRUE(f.anim->GetBool("Crouched"));
  // The first tick shows the start of the state and plays no time, so Run still gives its first
  // key.
  f.world.Tick(0.1f);
  EXPECT_NEAR(f.x(), 0.5f, 1e-4f) << "a quarter of the way from idle (0) to run (2 at its start)";
  f.anim->SetTrigger("Fire");
  // With duration 0 nothing of Locomotion is left in the pose after this tick, and x is the 9 held
  // by "Shot".
  f.world.Tick(0.1f);
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Shoot"));
  EXPECT_FLOAT_EQ(f.x(), 9.f);
  // Three ticks add 1.2 clip lengths at this speed, past the exitTime of 1; two would add 0.8.
  for (int i = 0; i < 3; ++i) f.world.Tick(0.1f);  // 0.5 s clip at speed 2: done after 0.25 s
  // IsName takes the bare state name as well as the path with the layer used above.
  EXPECT_TRUE(f.anim->GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));
}

TEST(ControllerJson, BadInputIsSkippedOrRefused) {
  LogCapture logs;
  EXPECT_EQ(ParseAnimatorController("{ not json"), nullptr);
  EXPECT_EQ(ParseAnimatorController("[1, 2]"), nullptr);
  EXPECT_EQ(logs.count(), 2u);

  logs.clear();
  // Good and bad entries share each list, to show that a bad one is dropped without its
  // neighbours. What survives is parameter B, the position.x track, state S and the transition to
  // "Nowhere". The "sideways" condition takes its whole transition with it; a transition kept
  // without its condition would raise the count below to 2.
  auto c = ParseAnimatorController(R"({
    "parameters": [{"name": "A", "type": "vector"}, {"type": "float"}, {"name": "B", "type": "bool"}],
    "clips": {"C": {"tracks": [{"path": "Bone", "property": "colour", "keys": [[0, 1]]},
                               {"path": "Bone", "property": "position.y", "keys": [[0, "x"]]},
                               {"path": "Bone", "property": "position.x", "keys": [[0, 1], [1, 3]]}]}},
    "layers": [{"name": "L", "states": [{"name": "S", "clip": "C",
                 "transitions": [{"to": "Nowhere"}, {"conditions": []},
                                 {"to": "S", "conditions": [{"parameter": "B", "mode": "sideways"}]}]},
                {"clip": "C"}]}]
  })");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->parameters().size(), 1u);
  ASSERT_EQ(c->layers().size(), 1u);
  ASSERT_EQ(c->layers()[0].states.size(), 1u);
  const auto clip = c->layers()[0].states[0].clip;
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->tracks().size(), 1u);
  EXPECT_EQ(c->layers()[0].states[0].transitions.size(), 1u) << "the one to an unknown state is judged at bind";
  EXPECT_GE(logs.count(), 6u);

  OneBone f(c);  // binding drops the transition to "Nowhere" with a line, and runs
  // The first tick plays no time and the second brings the clip to 0.5 s, half way between the
  // keys 1 and 3, so x is 2.
  f.world.Tick(0.5f);
  f.world.Tick(0.5f);
  EXPECT_NEAR(f.x(), 2.f, 1e-4f);
  EXPECT_GE(logs.Count("Nowhere"), 1);
}

TEST(ControllerJson, MissingFileIsRefused) {
  LogCapture logs;
  EXPECT_EQ(LoadAnimatorController("Anim/does-not-exist.json"), nullptr);
  EXPECT_EQ(LoadAnimatorController("../outside.json"), nullptr);
  EXPECT_EQ(logs.Count("does-not-exist.json"), 1);
  EXPECT_GE(logs.Count("outside.json"), 1);
}

}  // namespace
