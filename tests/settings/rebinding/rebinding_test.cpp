// The controls menu's rows on a real input asset and the input layer's interactive
// rebinding, with keys pressed through the device layer: rebinding, swapping and
// highlighting collisions, ignore pairs and interactions, and what is stored.
#include <filesystem>

#include "engine/input/actions.h"
#include "engine/ui/text.h"
#include "settings/rebinding/control_buttons.h"
#include "settings/system/settings_system.h"
#include "tests/settings/system/settings_fixture.h"
#include "tests/support/input/input_test_support.h"
#include "tests/support/temp_folder.h"

namespace settings_test {
namespace {

using namespace VarnelFPSRuntime;
namespace in = engine::input;
using in::Key;
using Solving = ControlButtonsCollisionsHandler::CollisionSolving;

// Fixture with one input asset that outlives the menus built on it. BuildMenu replaces the world
// and its rows, while binding overrides stay in the asset until a test removes them.
class Rebinding : public input_test::InputTest {
 protected:
  // Storage is pointed at the temporary folder before SettingsSystem starts, so its files go
  // there. The bindings are chosen to clash or to share keys in the ways the tests need.
  void SetUp() override {
    InputTest::SetUp();
    engine::SetPersistentDataPath(folder.path());
    SettingsSystem::ResetForTests();
    SettingsSystem::Initialize();
    in::InputActionMap* map = asset.AddMap("Player");
    map->AddAction("Jump")->AddBinding("<Keyboard>/space");
    in::InputAction* crouch = map->AddAction("Crouch");
    crouch->AddBinding("<Gamepad>/buttonEast");
    crouch->AddBinding("<Keyboard>/w");  // the row's binding is the keyboard one, at index 1
    // The composite itself takes index 0, its negative part 1 and its positive part 2, so the D
    // key is found at index 2.
    map->AddAction("Move", in::ActionType::Value)
        ->AddComposite("1DAxis", {{"negative", "<Keyboard>/s"}, {"positive", "<Keyboard>/d"}});
    // Inspect and Use share E but differ in interaction, a hold against a tap. Lean and Peek below
    // share Q with no such difference, so they do count as a collision unless paired.
    map->AddAction("Inspect", in::ActionType::Button, "hold(duration=0.4)")->AddBinding("<Keyboard>/e");
    map->AddAction("Use", in::ActionType::Button, "tap")->AddBinding("<Keyboard>/e");
    map->AddAction("Lean")->AddBinding("<Keyboard>/q");
    map->AddAction("Peek")->AddBinding("<Keyboard>/q");
    asset.Enable();
  }
  // The world goes first, because its rows hold plain pointers to the asset, which is a member of
  // this fixture and is destroyed after TearDown.
  void TearDown() override {
    menu = nullptr;
    world.reset();
    SettingsSystem::ResetForTests();
    engine::SetPersistentDataPath("");
    InputTest::TearDown();
  }
  // Makes a new world holding just the menu object and its handler. Rows from an earlier call die
  // with the old world, so their pointers must not be used afterwards. The menu stays inactive
  // until the handler's mode and ignore pairs are set.
  void BuildMenu(Solving solving, std::vector<std::pair<std::string, std::string>> ignore = {}) {
    world = std::make_unique<engine::World>();
    world->MakeCurrent();
    menu = world->CreateGameObject("Controls");
    menu->SetActive(false);
    handler = menu->AddComponent<ControlButtonsCollisionsHandler>();
    handler->collisionSolving = solving;
    handler->ignoreActions = std::move(ignore);
    menu->SetActive(true);
  }
  // Plain pointers into the current world, good until the next BuildMenu or TearDown.
  struct Row {
    ControlButtonsSettingsProcessor* processor;
    ControlButtonRebinder* rebinder;
    engine::ui::Text* label;
  };
  // Adds one row under the menu, inactive until every field is set. A part name such as "positive"
  // marks the row as a composite's part and also joins the key, giving "bind.Movepositive". The
  // row finds its binding and loads on the next frame.
  Row AddRow(const std::string& action, const std::string& part = "") {
    engine::GameObject* go = world->CreateGameObject(action + part, menu->transform());
    go->SetActive(false);
    auto* label = go->AddComponent<engine::ui::Text>();
    auto* rebinder = go->AddComponent<ControlButtonRebinder>();
    rebinder->inputField = engine::Ref<engine::ui::Text>(label);
    auto* p = go->AddComponent<ControlButtonsSettingsProcessor>();
    p->asset = &asset;
    p->section = "Input";
    p->guid = "bind." + action + part;
    p->actionName = action;
    p->devices = {"<Keyboard>"};
    p->isBindingComposite = !part.empty();
    p->axisName = part;
    p->inputField = engine::Ref<engine::ui::Text>(label);
    p->rebinder = engine::Ref<ControlButtonRebinder>(rebinder);
    go->SetActive(true);
    return {p, rebinder, label};
  }
  // The frame between press and release lets the input layer see the key held down. The second
  // frame lets it see the key go up before the next step.
  void Tap(Key k) {
    in::Script::KeyDown(k);
    Frame();
    in::Script::KeyUp(k);
    Frame();
  }
  // Reads the path in force, override included, so it shows the result of a rebind. The index
  // counts all of the action's bindings, not just the keyboard ones.
  std::string PathOf(const std::string& action, int index = 0) {
    return asset.FindAction("Player/" + action)->bindings()[size_t(index)].effectivePath();
  }

  testing_support::TempFolder folder{"rebinding"};
  in::InputActionAsset asset;
  engine::GameObject* menu = nullptr;
  ControlButtonsCollisionsHandler* handler = nullptr;
};

TEST_F(Rebinding, RowsFindTheirBindingAndShowIt) {
  BuildMenu(Solving::Highlight);
  // The asset has no action called Fly, so that row ends up with index -1.
  Row jump = AddRow("Jump"), crouch = AddRow("Crouch"), right = AddRow("Move", "positive"), none = AddRow("Fly");
  Frame();
  EXPECT_EQ(jump.processor->bindingIndex(), 0);
  EXPECT_EQ(crouch.processor->bindingIndex(), 1) << "the keyboard binding, not the first one";
  EXPECT_EQ(right.processor->bindingIndex(), 2) << "the composite's positive part";
  EXPECT_EQ(none.processor->bindingIndex(), -1);
  EXPECT_EQ(jump.label->text(), "SPACE");
  EXPECT_EQ(crouch.label->text(), "W");
  EXPECT_EQ(right.label->text(), "D");
  // A row with nothing to bind neither waits nor stores anything.
  none.rebinder->StartRebind();
  EXPECT_FALSE(none.rebinder->IsWaiting());
  SettingsSystem::Save("Input");
  // Jump was never rebound, yet a save still stores its current path.
  EXPECT_EQ(SettingsSystem::TryGetValue("Input", "bind.Jump"), SettingValue(std::string("<Keyboard>/space")));
}

// Jump from Space to W while Crouch uses W: in Swap mode Crouch gets Space.
TEST_F(Rebinding, SwapGivesTheOldKeyToTheOtherAction) {
  BuildMenu(Solving::Swap);
  Row jump = AddRow("Jump"), crouch = AddRow("Crouch");
  Frame();
  // Starting the wait changes the label but not the binding, which changes when a key arrives.
  jump.rebinder->StartRebind();
  EXPECT_EQ(jump.label->text(), "...");
  jump.rebinder->StartRebind();  // a second press while waiting changes nothing
  Tap(Key::W);
  EXPECT_FALSE(jump.rebinder->IsWaiting());
  // Jump takes W from Crouch's binding 1 and Crouch receives Jump's old Space. Crouch's gamepad
  // binding at index 0 is not the one exchanged.
  EXPECT_EQ(PathOf("Jump"), "<Keyboard>/w");
  EXPECT_EQ(PathOf("Crouch", 1), "<Keyboard>/space");
  EXPECT_EQ(jump.label->text(), "W");
  EXPECT_EQ(crouch.label->text(), "SPACE");
  EXPECT_EQ(handler->collisionCount(), 0u);
  // Saved, then loaded into a fresh asset: the new keys come back.
  SettingsSystem::Save("Input");
  // Puts the asset back to Space and W, so the swapped keys checked below can come only from the
  // saved file.
  asset.RemoveAllBindingOverrides();
  SettingsSystem::ResetForTests();
  SettingsSystem::Initialize();  // the next run reads the file
  BuildMenu(Solving::Swap);
  Row jump2 = AddRow("Jump"), crouch2 = AddRow("Crouch");
  // The rows load in this frame. Before it the asset still has its default keys.
  Frame();
  EXPECT_EQ(PathOf("Jump"), "<Keyboard>/w");
  EXPECT_EQ(PathOf("Crouch", 1), "<Keyboard>/space");
  EXPECT_EQ(jump2.label->text(), "W");
  EXPECT_EQ(crouch2.label->text(), "SPACE");
}

TEST_F(Rebinding, HighlightMarksBothRowsUntilOneMoves) {
  BuildMenu(Solving::Highlight);
  Row jump = AddRow("Jump"), crouch = AddRow("Crouch");
  Frame();
  jump.rebinder->StartRebind();
  Tap(Key::W);
  EXPECT_EQ(PathOf("Jump"), "<Keyboard>/w");
  EXPECT_EQ(PathOf("Crouch", 1), "<Keyboard>/w") << "only shown, not solved";
  // A collision is counted per pair, not per row: one here, although two labels are coloured.
  EXPECT_EQ(handler->collisionCount(), 1u);
  EXPECT_EQ(jump.label->color, handler->highlightColor);
  EXPECT_EQ(crouch.label->color, handler->highlightColor);
  crouch.rebinder->StartRebind();
  // C is used by no other action in the asset, so the pair is resolved and both labels return to
  // the default colour, including Jump's, which was not touched.
  Tap(Key::C);
  EXPECT_EQ(handler->collisionCount(), 0u);
  EXPECT_EQ(jump.label->color, handler->defaultColor);
  EXPECT_EQ(crouch.label->color, handler->defaultColor);
}

TEST_F(Rebinding, IgnorePairsAndDifferentInteractionsMayShareAKey) {
  // The pair names Peek first while the rows are added with Lean first, so the order within a pair
  // must not matter.
  BuildMenu(Solving::Highlight, {{"Peek", "Lean"}});
  AddRow("Lean");
  AddRow("Peek");
  AddRow("Inspect");
  AddRow("Use");
  Frames(2);  // all loaded: the whole menu is checked once
  EXPECT_EQ(handler->collisionCount(), 0u) << "Q is shared by an ignore pair, E by a hold and a tap";

  // The world is replaced here, so the earlier rows are gone. With Lean and Peek alone and no
  // ignore pair, Q gives exactly one collision.
  BuildMenu(Solving::Highlight);  // the same rows without the pair
  Row lean = AddRow("Lean");
  AddRow("Peek");
  Frames(2);
  EXPECT_EQ(handler->collisionCount(), 1u);
  EXPECT_EQ(lean.label->color, handler->highlightColor);
}

TEST_F(Rebinding, CancelRestoresTheLabelAndReleasesTheWait) {
  BuildMenu(Solving::Swap);
  Row jump = AddRow("Jump");
  Frame();
  int cancels = 0;
  // Counts cancellations, to show that two StartRebind calls followed by one Escape report a
  // single cancel.
  jump.rebinder->onRebindCanceledCallback.Add([&](const std::string&) { ++cancels; });
  jump.rebinder->StartRebind();
  jump.rebinder->StartRebind();  // pressed again while waiting: "..." is not the old key
  Tap(Key::Escape);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(jump.rebinder->IsWaiting());
  EXPECT_EQ(jump.label->text(), "SPACE");
  EXPECT_EQ(PathOf("Jump"), "<Keyboard>/space");
  // The label passed through "..." during the wait, so this checks that the stored value is the
  // binding's path and not the label's text.
  SettingsSystem::Save("Input");
  EXPECT_EQ(SettingsSystem::TryGetValue("Input", "bind.Jump"), SettingValue(std::string("<Keyboard>/space")))
      << "never the \"...\" shown while waiting";
  // A row closed while it waits lets go of the wait: the next key is the game's again.
  jump.rebinder->StartRebind();
  // Hiding the parent menu must end the wait in its child row too. If the wait went on, the K
  // tapped next would become Jump's key.
  menu->SetActive(false);
  Tap(Key::K);
  EXPECT_EQ(PathOf("Jump"), "<Keyboard>/space");
  EXPECT_EQ(jump.label->text(), "SPACE");
}

TEST_F(Rebinding, StoredPathsApplyOnlyWhenTheyDifferAndAreReal) {
  SettingsSystem::AddValue("Input", "bind.Jump", std::string("<Keyboard>/space"));  // as it is
  SettingsSystem::AddValue("Input", "bind.Crouch", std::string("<Keyboard>/noSuchKey"));
  // The key is "bind." plus the action and part names run together, matching what AddRow builds.
  // All three values are added before the rows exist, so they are found at first load.
  SettingsSystem::AddValue("Input", "bind.Movepositive", std::string("<Keyboard>/rightArrow"));
  BuildMenu(Solving::Highlight);
  AddRow("Jump");
  Row crouch = AddRow("Crouch");
  AddRow("Move", "positive");
  Frame();
  // Compares the override flag, not the path, since an override equal to the default would give
  // the same effective path.
  EXPECT_FALSE(asset.FindAction("Player/Jump")->bindings()[0].hasOverride()) << "no override for the same path";
  EXPECT_EQ(PathOf("Crouch", 1), "<Keyboard>/w") << "a control that does not exist is refused";
  EXPECT_EQ(crouch.label->text(), "W");
  // A real control that differs from the default is applied, and to the positive part at index 2
  // rather than to the composite itself.
  EXPECT_EQ(PathOf("Move", 2), "<Keyboard>/rightArrow");
}

}  // namespace
}  // namespace settings_test
