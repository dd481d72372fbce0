/*
 * Keeps the menu's coin and point counters equal to the stored progress by rewriting them each
 * frame, and turns on the loading screen of the chosen mode. Awake takes the shared slot if it is
 * free and resets the time scale; Start frees the cursor and asks for a banner. ModeSelection
 * reaches ShowLoading through ins().
 */
#include "game/shop/menu_ui_manager.h"

#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/input/named_input.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/progress/db.h"
#include "game/services/services.h"

namespace outpost {

std::string ThousandsSeparated(double value) {
  // NaN would pass through the clamp, and casting it to an integer is undefined; it shows as 0, as
  // infinity does.
  if (!std::isfinite(value)) value = 0;
  const double r = std::round(value);
  // Beyond what a long long holds the counter shows its ceiling rather than garbage.
  const double cap = 9.0e18;
  const long long n = static_cast<long long>(std::clamp(r, -cap, cap));
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, this one included, are a multiple of
    // three: 1234567 gets them at i = 1 (six left) and i = 4 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

void Menu_UI_Manager::Awake() {
  if (!ins_) ins_ = engine::Ref<Menu_UI_Manager>(this);
  world().SetTimeScale(1);
  // A handler set before waking is kept.
  if (!quit) quit = [] { engine::RequestQuit(); };
}

void Menu_UI_Manager::OnDestroy() {
  if (ins_.get() == this) ins_.reset();
}

void Menu_UI_Manager::Start() {
  UpdateScoreUI();
  engine::Cursor::SetLockState(engine::CursorLockMode::None);
  engine::Cursor::SetVisible(true);
  if (auto* ads = AdsManager_new::ins()) ads->ShowSimpleOrMedRecBanner(AdsManager_new::Standard, AdsManager_new::Top);
}

void Menu_UI_Manager::UpdateScoreUI() {
  if (auto* t = pointsTxt.get()) t->SetText(ThousandsSeparated(DB::Points()));
  if (auto* t = coinsTxt.get()) t->SetText(std::to_string(DB::Coins()));
}

bool Menu_UI_Manager::IsLoading() const {
  for (const auto* s : {&loadingScreen1, &loadingScreen2, &loadingScreen3})
    if (auto* g = s->get(); g && g->activeSelf()) return true;
  return false;
}

void Menu_UI_Manager::ShowLoading(int mode) {
  // The first request wins until its screen is inactive again.
  if (IsLoading()) return;
  const engine::Ref<engine::GameObject>* screen = mode == 0   ? &loadingScreen1
                                                  : mode == 1 ? &loadingScreen2
                                                  : mode == 2 ? &loadingScreen3
                                                              : nullptr;
  if (screen)
    if (auto* g = screen->get()) g->SetActive(true);
}

void Menu_UI_Manager::Quit() {
  if (kCanQuit && quit) quit();
}

void Menu_UI_Manager::StartHunt() { engine::log::Info("start gampley"); }

}  // namespace outpost
