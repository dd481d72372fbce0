// The canvas manager: which overlay a press opens when several share an action or
// are open at once, the player's input maps locked while one is open, and time given
// back to whatever it ran at, however the freezes of the canvases and of anyone else
// overlap.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "hud/canvas_manager.h"
#include "tests/hud/hud_fixture.h"

namespace {

using namespace hud_test;
using VarnelFPSRuntime::SystemModules::CanvasManager;
namespace in = engine::input;

// Builds one input asset with a Player map to be locked and a UI map holding the overlay actions,
// and a manager over five canvases. The canvases stay reachable by name, so the tables can state
// expectations as plain text.
struct CanvasManagerTest : HudTest {
  std::shared_ptr<in::InputActionAsset> asset;
  CanvasManager* manager = nullptr;
  std::map<std::string, engine::ui::Canvas*> canvases;

  // The sorting order is the priority the cases rely on. The object starts inactive, so Open() is
  // empty until a press shows something.
  engine::ui::Canvas* MakeCanvas(const std::string& name, int order) {
    engine::GameObject* g = world->CreateGameObject(name);
    auto* c = g->AddComponent<engine::ui::Canvas>();
    c->sortingOrder = order;
    g->SetActive(false);
    canvases[name] = c;
    return c;
  }
  void SetUp() override {
    HudTest::SetUp();
    asset = std::make_shared<in::InputActionAsset>();
    asset->AddMap("Player")->AddAction("Jump");
    in::InputActionMap* ui = asset->AddMap("UI");
    for (const char* a : {"Pause", "Inventory", "Scores", "Map"}) ui->AddAction(a);
    InputReceiver::Initialize();
    InputReceiver::SetAsset(asset);
    manager = world->CreateGameObject("manager")->AddComponent<CanvasManager>();
    // The list is filled before the first Frame() below, so the manager has its entries by then.
    // Building it also fills the canvases map through MakeCanvas.
    manager->canvasProperties = {
        CanvasManager::CanvasProperty(MakeCanvas("pause", 10), "UI/Pause"),
        CanvasManager::CanvasProperty(MakeCanvas("inventory", 5), "UI/Inventory"),
        // Two on one action, the lower listed first.
        CanvasManager::CanvasProperty(MakeCanvas("scores-low", 3), "UI/Scores"),
        CanvasManager::CanvasProperty(MakeCanvas("scores-high", 7), "UI/Scores"),
        // Shown while held; leaves time and the player alone.
        CanvasManager::CanvasProperty(MakeCanvas("map", 5), "UI/Map", false, true, true, false, false, 0, {}),
    };
    Frame();
  }
  // Calls the manager's handlers directly with a hand-made context, so no device input is needed.
  // One call sends one phase only: a hold-to-show canvas needs a second call with release set.
  void Press(const std::string& action, bool release = false) {
    in::CallbackContext c;
    c.action = asset->FindAction("UI/" + action);
    c.phase = release ? in::InputActionPhase::Canceled : in::InputActionPhase::Performed;
    if (release) manager->OnCanceledAction(c);
    else manager->OnPerformedAction(c);
  }
  // Joins the active canvases in the map's alphabetical order. Two open at once would read
  // "inventory,pause", so comparing with a single name also proves that nothing else is showing.
  std::string Open() const {
    std::string s;
    for (const auto& [name, c] : canvases)
      if (c->gameObject()->activeSelf()) s += (s.empty() ? "" : ",") + name;
    return s;
  }
  // Dereferences the asset, so it must not be called once a test has reset it.
  bool PlayerMap() const { return asset->FindActionMap("Player")->enabled(); }
};

TEST_F(CanvasManagerTest, PriorityAndRestoreInEveryOrder) {
  // One action followed by the whole state expected after it. The last two defaults describe
  // normal play: time at 1 and the player's map enabled.
  struct Step {
    enum Kind { Press, Release, Scale, HoldFreeze, DropFreeze } kind;
    std::string action;  // Press / Release
    float scale = 0;     // Scale
    std::string open;    // expected afterwards
    float timeScale = 1;
    bool playerMap = true;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  using S = Step;
  // The cases run in turn on one fixture, so each has to end closed and at scale 1; that is why
  // the slow-motion ones finish with a Scale step. Traced: scale 0.25, pause opens and time reads
  // 0, pause closes and time reads 0.25 again. Where pause (10) replaces inventory (5), closing
  // pause does not bring inventory back.
  const Case cases[] = {
      {"pause pressed twice",
       {{S::Press, "Pause", 0, "pause", 0, false}, {S::Press, "Pause", 0, "", 1, true}}},
      {"the higher of one action wins and one more press closes it",
       {{S::Press, "Scores", 0, "scores-high", 0, false}, {S::Press, "Scores", 0, "", 1, true}}},
      {"a lower canvas never replaces a higher one",
       {{S::Press, "Pause", 0, "pause", 0, false},
        {S::Press, "Inventory", 0, "pause", 0, false},
        {S::Press, "Pause", 0, "", 1, true}}},
      {"a higher canvas replaces a lower one, and time waits for the last",
       {{S::Press, "Inventory", 0, "inventory", 0, false},
        {S::Press, "Pause", 0, "pause", 0, false},
        {S::Press, "Pause", 0, "", 1, true}}},
      {"hold to show",
       {{S::Press, "Map", 0, "map", 1, true}, {S::Release, "Map", 0, "", 1, true}}},
      {"slow motion under a canvas resumes",
       {{S::Scale, "", 0.25f, "", 0.25f, true},
        {S::Press, "Pause", 0, "pause", 0, false},
        {S::Press, "Pause", 0, "", 0.25f, true},
        {S::Scale, "", 1, "", 1, true}}},
      {"a scale set while open is the one time resumes at",
       {{S::Press, "Pause", 0, "pause", 0, false},
        {S::Scale, "", 0.5f, "pause", 0, false},
        {S::Press, "Pause", 0, "", 0.5f, true},
        {S::Scale, "", 1, "", 1, true}}},
      {"someone else's freeze outlasts the canvas",
       {{S::HoldFreeze, "", 0, "", 0, true},
        {S::Press, "Pause", 0, "pause", 0, false},
        {S::Press, "Pause", 0, "", 0, true},
        {S::DropFreeze, "", 0, "", 1, true}}},
      {"the canvas outlasts someone else's freeze",
       {{S::Press, "Pause", 0, "pause", 0, false},
        {S::HoldFreeze, "", 0, "pause", 0, false},
        {S::DropFreeze, "", 0, "pause", 0, false},
        {S::Press, "Pause", 0, "", 1, true}}},
  };
  for (const Case& c : cases) {
    // Holds the token from HoldFreeze for the DropFreeze later in the same case, so a case must
    // list them in that order.
    engine::World::FreezeToken other = 0;
    int i = 0;
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case S::Press: Press(s.action); break;
        case S::Release: Press(s.action, true); break;
        case S::Scale: world->SetTimeScale(s.scale); break;
        case S::HoldFreeze: other = world->PushFreeze(); break;
        case S::DropFreeze: world->PopFreeze(other); break;
      }
      Frame();
      EXPECT_EQ(Open(), s.open) << c.name << ", step " << i;
      EXPECT_FLOAT_EQ(world->time().timeScale, s.timeScale) << c.name << ", step " << i;
      EXPECT_EQ(PlayerMap(), s.playerMap) << c.name << ", step " << i;
      ++i;
    }
    // An assert rather than an expect: a canvas left open would make the following cases fail for
    // the wrong reason.
    ASSERT_EQ(Open(), "") << c.name << " leaves everything closed";
  }
}

TEST_F(CanvasManagerTest, ACanvasOpenWhenTheManagerGoesLeavesNoFreezeBehind) {
  Press("Pause");
  // Proves the freeze was really held; otherwise the check for 1 below could pass without testing
  // anything.
  ASSERT_FLOAT_EQ(world->time().timeScale, 0.f);
  // The pause canvas is an object of its own and is not destroyed here, so the freeze and the map
  // lock must end with the manager, without a closing press.
  engine::Destroy(manager->gameObject());
  Frame();
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.f);
  EXPECT_TRUE(PlayerMap());
}

TEST_F(CanvasManagerTest, PropertiesAnswerFromCode) {
  CanvasManager::CanvasProperty* p = nullptr;
  ASSERT_TRUE(manager->TryGetCanvasProperty(canvases["inventory"], p));
  EXPECT_EQ(p->GetOrder(), 5);
  EXPECT_TRUE(p->InputPredicate("UI"));
  EXPECT_FALSE(p->InputPredicate("Player"));
  // Without an action it still opens and closes from code.
  CanvasManager::CanvasProperty loose(canvases["map"], "");
  // This property is not in the manager's list, so the test initializes it by hand.
  loose.Inititalize();
  EXPECT_EQ(loose.GetInputAction(), nullptr);
  loose.Toggle(true);
  EXPECT_TRUE(canvases["map"]->gameObject()->activeSelf());
  loose.Toggle();
  EXPECT_FALSE(canvases["map"]->gameObject()->activeSelf());
  // Built with the same default options as the pause entry, which stops time while open, so the
  // two toggles must cancel out.
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.f);
  // The asset replaced: the old actions are gone and nothing reaches them.
  InputReceiver::SetAsset(std::make_shared<in::InputActionAsset>());
  // The receiver has already moved to an empty asset, so this drops the fixture's own share of the
  // old one. The property must then answer null.
  asset.reset();
  EXPECT_EQ(manager->GetProperty(0)->GetInputAction(), nullptr);
  // An index past the five entries gives null.
  EXPECT_EQ(manager->GetProperty(99), nullptr);
}

}  // namespace
