/*
 * Builds three hidden hint panels just below the screen centre and shows the one that fits the
 * loot in view. On each LateUpdate the component asks the PickButton for that loot, adds an offset
 * for its kind to its message code, and passes the sum to the switcher, whose table the builder
 * filled with the same sums.
 */
#include "game/level/hud_interaction_hint.h"

#include "engine/scene/game_object.h"
#include "engine/scene/presentation.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui_kit/ui_kit.h"
#include "game/level/hud_readouts.h"
#include "game/level/pick_button.h"
#include "hud/interactive_object_ui_switcher.h"
#include "inventory/loot/loot_ammo.h"
#include "inventory/loot/loot_weapon.h"

namespace outpost {

namespace sm = VarnelFPSRuntime::SystemModules;

void InteractionHint::LateUpdate() {
  auto* s = switcher.get();
  PickButton* p = pick.get();
  if (!s) return;
  sm::LootObject* loot = p ? p->LootInView() : nullptr;
  const int code = loot ? loot->GetStoredMessageCode() : 0;
  // With no loot the pointer is null, so both casts yield null and control reaches the branch that
  // hides the hints. A code of 0 does the same for loot that is in view.
  if (auto* gun = dynamic_cast<sm::InventoryModules::LootWeapon*>(loot); gun && code != 0) {
    const std::string name = gun->item ? GunDisplayName(gun->item->itemName) : "GUN";
    if (auto* t = pickUpText.get()) t->SetText("PICK UP " + name);
    if (auto* t = swapText.get()) t->SetText("SWAP FOR " + name);
    // Code 2 on a gun gives 12, the swap panel; code 1 on a box gives 21.
    s->UpdateUIElements(nullptr, kWeapon + code);
  } else if (dynamic_cast<sm::InventoryModules::LootAmmo*>(loot) && code != 0) {
    s->UpdateUIElements(nullptr, kAmmo + code);
  } else if (s->GetLastMessageCode()) {
    // The last code is checked first, so the switcher is not told to hide again on frames where
    // nothing is showing.
    s->DisableUIElements();
  }
}

InteractionHint* BuildInteractionHint(engine::Transform* root, PickButton* pick) {
  using namespace outpost::uikit;
  namespace hud = VarnelFPSRuntime::UIModules::UIElements::HUD;
  engine::GameObject* holder = Element(root, "InteractionHint", {0.5f, 0.5f}, {0, -74}, {360, 36});
  auto* switcher = holder->AddComponent<hud::InteractiveObjectUISwitcher>();
  auto hint = [&](const char* name, const char* text) {
    engine::ui::Image* back = Panel(holder->transform(), name, {0.5f, 0.5f}, {0, 0}, {360, 36}, {0.05f, 0.06f, 0.07f, 0.6f});
    back->raycastTarget = false;
    engine::ui::Text* t = Label(back->transform(), "text", text, 22, {0.5f, 0.5f}, {0, 0}, {350, 34}, {1, 1, 1, 1});
    t->raycastTarget = false;
    back->gameObject()->SetActive(false);
    return std::make_pair(engine::Ref<engine::GameObject>(back->gameObject()), t);
  };
  auto [pickUp, pickUpText] = hint("pickUp", "PICK UP");
  auto [swap, swapText] = hint("swap", "SWAP");
  auto [ammo, ammoText] = hint("ammo", "TAKE AMMO");
  // These keys (11, 12 and 21) must stay equal to the sums LateUpdate makes.
  switcher->states = {{InteractionHint::kWeapon + 1, {pickUp}},
                      {InteractionHint::kWeapon + 2, {swap}},
                      {InteractionHint::kAmmo + 1, {ammo}}};
  auto* h = holder->AddComponent<InteractionHint>();
  h->switcher = engine::Ref<hud::InteractiveObjectUISwitcher>(switcher);
  h->pick = engine::Ref<PickButton>(pick);
  h->pickUpText = engine::Ref<engine::ITextLabel>(pickUpText);
  h->swapText = engine::Ref<engine::ITextLabel>(swapText);
  return h;
}

}  // namespace outpost
