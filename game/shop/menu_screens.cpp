/*
 * Builds the menu's screens in code: gun shop, mode choice, level board, rewarded video and
 * loading. Each builder creates its panels, labels and buttons under the given root and returns
 * the top object switched off, for the caller to show. The shop, board and video builders also
 * store references to the parts that change in the controller they are given, leaving texts such
 * as names and prices empty for it. Presses travel the other way, from a button through a Ref to
 * the controller's method. Positions are offsets from the anchor, with y up.
 */
#include "game/shop/menu_screens.h"

#include <string>

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/level/scene_helpers.h"
#include "game/shop/menu_sounds.h"
#include "game/shop/mode_selection.h"
#include "game/shop/player_selection.h"
#include "game/shop/rewarded_video.h"
#include "game/ui_kit/ui_kit.h"

namespace outpost {

namespace ui = engine::ui;
using engine::Color;
using engine::Vec2;
using namespace uikit;

namespace {

const Color kPanel{0.05f, 0.06f, 0.07f, 0.88f}, kAccent{1.0f, 0.69f, 0.0f, 1}, kGreen{0.2f, 0.55f, 0.28f, 0.95f},
    kGrey{0.28f, 0.30f, 0.33f, 0.95f}, kBlue{0.16f, 0.36f, 0.62f, 0.95f}, kTrack{0.16f, 0.17f, 0.19f, 1},
    kGhost{1.0f, 0.69f, 0.0f, 0.35f}, kDim{0.62f, 0.64f, 0.67f, 1};
constexpr Vec2 kMid{0.5f, 0.5f};

// A button that clicks audibly as it is pressed.
ui::Button* Btn(engine::Transform* parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 pos,
                Vec2 size, Color color, std::function<void()> act, float font = 26) {
  ui::Button* b = Button(parent, name, text, anchor, pos, size, color, std::move(act), font);
  MenuSounds::AddButtonSounds(b);
  return b;
}

template <class T>
std::function<void()> On(T* target, void (T::*fn)()) {
  // The callback holds a Ref and not the bare pointer, so a press after the target has gone does
  // nothing.
  engine::Ref<T> t(target);
  return [t, fn] {
    if (auto* p = t.get()) (p->*fn)();
  };
}

engine::Ref<ui::Image> FilledBar(ui::Image* img) {
  img->type = ui::ImageType::Filled;
  img->fillMethod = ui::FillMethod::Horizontal;
  img->raycastTarget = false;
  return engine::Ref<ui::Image>(img);
}

// A stat row: name, a track with the upgraded value behind the bar, the value.
void StatRow(engine::Transform* p, const char* name, float y, engine::Ref<ui::Image>& bar, engine::Ref<ui::Text>& text) {
  Label(p, std::string("stat ") + name, name, 22, {0, 1}, {30, y}, {170, 34}, kDim, 3 /* middle left */);
  // The 8 is half the difference between the 34-high text and the 18-high track, which puts both
  // on one centre line: for y = -30 the text spans -30 to -64 and the track -38 to -56, both
  // centred on -47.
  ui::Image* track = Panel(p, std::string(name) + " track", {0, 1}, {200, y - 8}, {260, 18}, kTrack);
  track->raycastTarget = false;
  // The fill is a child of the ghost, so it draws over it and both start at the same left edge.
  // Only the fill is handed out as `bar`; code that has to set the upgraded value reaches the
  // ghost as its parent.
  ui::Image* ghost = Panel(track->transform(), "upgraded", {0, 0}, {0, 0}, {260, 18}, kGhost);
  ui::Image* fill = Panel(ghost->transform(), "value", {0, 0}, {0, 0}, {260, 18}, kAccent);
  FilledBar(ghost);
  bar = FilledBar(fill);
  text = engine::Ref<ui::Text>(Label(p, std::string(name) + " value", "", 22, {0, 1}, {470, y}, {110, 34},
                                     {1, 1, 1, 1}, 3));
}

// A rough side view of each gun from blocks, enough to tell them apart.
engine::GameObject* GunPicture(engine::Transform* card, int gun) {
  engine::GameObject* g = Element(card, "model " + std::to_string(gun), kMid, {0, 10}, {420, 160});
  const Color metal{0.55f, 0.58f, 0.62f, 1}, dark{0.25f, 0.27f, 0.30f, 1};
  struct Block { Vec2 pos, size; bool darkPart; };
  std::vector<Block> blocks;
  switch (gun) {
    case 0: blocks = {{{-20, 10}, {200, 46}, false}, {{120, 16}, {110, 14}, true}, {{-20, -40}, {30, 64}, true},
                      {{40, -40}, {26, 56}, true}, {{-140, 10}, {60, 30}, true}}; break;
    case 1: blocks = {{{0, 10}, {240, 40}, false}, {{170, 14}, {120, 12}, true}, {{-10, -38}, {30, 60}, true},
                      {{50, -34}, {30, 50}, true}, {{-170, 4}, {100, 36}, true}, {{20, 44}, {90, 16}, true}}; break;
    case 2: blocks = {{{0, 16}, {330, 22}, true}, {{-20, -6}, {220, 26}, false}, {{-10, -36}, {30, 40}, true},
                      {{-170, -4}, {90, 40}, true}}; break;
    // Serves gun 3 and any index above it. Its barrel ends 180 + 55 = 235 right of the middle, or
    // 188 once scaled by 0.8, while the right arrow begins 214 from the card's middle.
    default: blocks = {{{0, 12}, {260, 54}, false}, {{180, 16}, {110, 16}, true}, {{-20, -44}, {40, 48}, true},
                       {{50, -44}, {60, 40}, true}, {{-170, 6}, {80, 40}, true}, {{140, -30}, {20, 40}, true}}; break;
  }
  // Drawn at 0.8 so the longest gun clears the carousel's arrows.
  for (size_t i = 0; i < blocks.size(); ++i)
    Panel(g->transform(), "part " + std::to_string(i), kMid, blocks[i].pos * 0.8f, blocks[i].size * 0.8f,
          blocks[i].darkPart ? dark : metal)->raycastTarget = false;
  return g;
}

// A small mark on a button: a coloured tag with a word.
engine::GameObject* Tag(engine::Transform* p, const char* name, const char* text, Vec2 anchor, Vec2 pos, Vec2 size,
                        Color color) {
  ui::Image* t = Panel(p, name, anchor, pos, size, color);
  // The tag's image ignores the pointer, leaving presses to the button it marks.
  t->raycastTarget = false;
  Label(t->transform(), "text", text, 15, kMid, {0, 0}, size, {1, 1, 1, 1});
  return t->gameObject();
}

}  // namespace

// Fills `shop` with the gun list and with references to the tabs, pictures, bars, texts and action
// buttons built here, so it has to run before the shop refreshes its view. `shop` must not be
// null. Use it once per PlayerSelection: PlayerBP is replaced, but Gun_btns and Player_models are
// appended to, and their indices must go on matching PlayerBP.
engine::GameObject* BuildGunShop(engine::Transform* root, PlayerSelection* shop, std::function<void()> onBack) {
  engine::GameObject* view = Element(root, "GunShop", {0.5f, 0.5f}, {0, -40}, {1200, 560});
  view->AddComponent<ui::Image>()->color = kPanel;
  engine::Transform* v = view->transform();
  shop->PlayerBP = ShopGuns();
  const int n = static_cast<int>(shop->PlayerBP.size());

  // The guns' tabs across the top.
  const float tabW = 230, gap = 16, first = -(tabW + gap) * float(n - 1) / 2;
  // `first` centres the row for any number of guns: with four, the step is 230 + 16 = 246 and the
  // tabs sit at -369, -123, 123 and 369.
  for (int i = 0; i < n; ++i) {
    ui::Image* bg = Panel(v, "Gun" + std::to_string(i), {0.5f, 1}, {first + float(i) * (tabW + gap), -16}, {tabW, 70},
                          kGrey);
    auto* b = bg->gameObject()->AddComponent<ui::Button>();
    engine::Ref<PlayerSelection> s(shop);
    MenuSounds::AddButtonSounds(b);
    b->onClick.Add([s, i] {
      if (auto* p = s.get()) p->ClickGuns_btn(i);
    });
    engine::Transform* t = bg->transform();
    // Creation order fixes the child indices noted on these lines, so anything new in a tab
    // belongs after the four of them.
    ui::Image* frame = Panel(t, "frame", {0.5f, 1}, {0, 0}, {tabW, 6}, kAccent);  // child 0
    frame->raycastTarget = false;
    Label(t, "label", shop->PlayerBP[size_t(i)].Name, 22, kMid, {0, 10}, {tabW, 36});  // child 1
    Tag(t, "lock", "LOCKED", {0.5f, 0}, {0, 7}, {90, 20}, {0.55f, 0.12f, 0.1f, 1});     // child 2
    Tag(t, "equipped", "EQUIPPED", {0.5f, 0}, {0, 7}, {90, 20}, kGreen);              // child 3
    shop->Gun_btns.emplace_back(bg->gameObject());
  }

  // The viewed gun, with the carousel's arrows.
  ui::Image* card = Panel(v, "card", {0, 1}, {40, -100}, {520, 300}, {0.1f, 0.11f, 0.13f, 1});
  // One picture per gun, in PlayerBP order and all on the same spot, so showing the viewed gun
  // means activating its entry and hiding the others.
  for (int i = 0; i < n; ++i) shop->Player_models.emplace_back(GunPicture(card->transform(), i));
  shop->PlayerNames = Label(card->transform(), "name", "", 34, {0.5f, 0}, {0, 16}, {480, 48}, kAccent);
  Btn(v, "GunPrev", "<", {0, 1}, {40 - 10, -225}, {56, 80}, kGrey, [s = engine::Ref<PlayerSelection>(shop)] {
    if (auto* p = s.get()) p->Step(-1);
  }, 34);
  Btn(v, "GunNext", ">", {0, 1}, {40 + 520 - 46, -225}, {56, 80}, kGrey, [s = engine::Ref<PlayerSelection>(shop)] {
    if (auto* p = s.get()) p->Step(1);
  }, 34);

  // Stats on the right.
  ui::Image* stats = Panel(v, "stats", {1, 1}, {-40, -100}, {600, 300}, {0.1f, 0.11f, 0.13f, 1});
  engine::Transform* st = stats->transform();
  // Rows are 54 apart. The fifth starts at -246 and its text ends at -280, inside the 300-high
  // panel; a sixth at -300 would fall outside.
  StatRow(st, "POWER", -30, shop->Power_img, shop->Power_txt);
  StatRow(st, "STABILITY", -84, shop->Stability_img, shop->Stability_txt);
  StatRow(st, "ZOOM", -138, shop->MaxZoom_img, shop->MaxZoom_txt);
  StatRow(st, "MAGAZINE", -192, shop->MagSize_img, shop->MagSize_txt);
  StatRow(st, "RELOAD", -246, shop->ReloadTime_img, shop->ReloadTime_txt);

  // Price and the three actions along the bottom.
  Label(v, "price label", "PRICE", 24, {0, 0}, {40, 96}, {120, 40}, kDim, 3);
  shop->PriceText = Label(v, "Price", "", 34, {0, 0}, {150, 96}, {220, 40}, kAccent, 3);
  shop->BuyBTN = engine::Ref<engine::GameObject>(
      Btn(v, "Buy", "BUY", {0.5f, 0}, {-150, 30}, {260, 70}, kGreen, On(shop, &PlayerSelection::BuyPlayer), 30)
          ->gameObject());
  ui::Button* ads = Btn(v, "WatchVideo", "", {0.5f, 0}, {150, 30}, {300, 70}, kBlue,
                        On(shop, &PlayerSelection::WV_UnlockGun), 24);
  // Relies on Button naming its text child "label", as the equip button does below. Raising the
  // text by 10 makes room for the video count along the button's bottom edge.
  auto* adsLabel = ads->transform()->Find("label")->gameObject()->GetComponent<ui::Text>();
  adsLabel->SetText("WATCH VIDEOS");
  adsLabel->GetComponent<ui::RectTransform>()->anchoredPosition.y = 10;
  shop->AdsText = Label(ads->transform(), "count", "", 18, {0.5f, 0}, {0, 4}, {300, 22}, {0.85f, 0.9f, 1, 1});
  shop->AdsBTN = engine::Ref<engine::GameObject>(ads->gameObject());
  // Equip spans -150 to 150 and so lies across both Buy (-280 to -20) and WatchVideo (0 to 300).
  // It must not be active together with either of them.
  ui::Button* equip = Btn(v, "Equip", "EQUIP", {0.5f, 0}, {0, 30}, {300, 70}, kGreen,
                          On(shop, &PlayerSelection::equipBtn), 30);
  shop->SelectBTN = engine::Ref<engine::GameObject>(equip->gameObject());
  shop->SelectText = equip->transform()->Find("label")->gameObject()->GetComponent<ui::Text>();
  Btn(v, "ShopBack", "BACK", {1, 0}, {-40, 30}, {200, 70}, kGrey, onBack, 28);

  // Shown over the shop when a purchase lacks coins.
  engine::GameObject* poor = Stretch(v, "NotEnoughCoins");
  // Being the last child of the view, this draws over the rest of the shop, and its full-size
  // image catches presses meant for the controls underneath until OK hides it.
  poor->AddComponent<ui::Image>()->color = {0, 0, 0, 0.6f};
  ui::Image* box = Panel(poor->transform(), "box", kMid, {0, 0}, {560, 240}, {0.12f, 0.07f, 0.06f, 0.98f});
  Label(box->transform(), "title", "NOT ENOUGH COINS", 36, kMid, {0, 60}, {520, 50}, kAccent);
  Label(box->transform(), "hint", "Win levels to earn more, or watch videos.", 22, kMid, {0, 10}, {520, 36}, kDim);
  engine::Ref<engine::GameObject> poorRef(poor);
  Btn(box->transform(), "NotEnoughOk", "OK", kMid, {0, -70}, {200, 64}, kGrey, [poorRef] {
    if (auto* p = poorRef.get()) p->SetActive(false);
  }, 28);
  poor->SetActive(false);
  shop->coinsNotEnough_panel = engine::Ref<engine::GameObject>(poor);
  view->SetActive(false);
  return view;
}

// `places` may be shorter than the list of modes, or empty: a mode without an entry just loses the
// third line of its label. Nothing is stored in `modes`; the buttons only call it.
engine::GameObject* BuildModeChoice(engine::Transform* root, ModeSelection* modes, std::function<void()> onChosen,
                                    std::function<void()> onBack, const std::vector<std::string>& places) {
  engine::GameObject* view = Element(root, "Modes", {0.5f, 0.5f}, {0, -40}, {1200, 560});
  view->AddComponent<ui::Image>()->color = kPanel;
  engine::Transform* v = view->transform();
  Label(v, "title", "CHOOSE A MODE", 40, {0.5f, 1}, {0, -30}, {800, 56}, kAccent);
  engine::Ref<ModeSelection> m(modes);
  for (int i = 0; i < kModeCount; ++i) {
    std::string label = std::string("MODE ") + std::to_string(i + 1) + "\n" + ModeName(i);
    if (static_cast<size_t>(i) < places.size()) label += "\n" + places[static_cast<size_t>(i)];
    // The i - 1 centres a row of three, at x = -360, 0 and 360. With 320-wide buttons that leaves
    // gaps of 40.
    Btn(v, "Mode" + std::to_string(i + 1), label, kMid, {float(i - 1) * 360, 10}, {320, 220}, kBlue, [m, i, onChosen] {
      // The mode is selected before onChosen runs, so a callback that opens the level board finds
      // the new choice in place.
      if (auto* p = m.get()) p->SelectMode(i);
      if (onChosen) onChosen();
    }, 34);
  }
  Btn(v, "ModesBack", "BACK", {1, 0}, {-40, 30}, {200, 70}, kGrey, onBack, 28);
  view->SetActive(false);
  return view;
}

// Stores the board's parts in `modes`, which must not be null. LevelNoText and levels are appended
// to in step, so entry i of both belongs to level i + 1; a second call for the same ModeSelection
// would break that match.
engine::GameObject* BuildLevelBoard(engine::Transform* root, ModeSelection* modes, std::function<void()> onBack) {
  engine::GameObject* view = Element(root, "LevelSelectionPanel", {0.5f, 0.5f}, {0, -40}, {1200, 560});
  view->AddComponent<ui::Image>()->color = kPanel;
  engine::Transform* v = view->transform();
  // Two backgrounds: the second once the board's second half is reached.
  ui::Image* one = Panel(v, "BordOne", kMid, {0, -10}, {1140, 380}, {0.09f, 0.12f, 0.10f, 1});
  ui::Image* two = Panel(v, "BordTwo", kMid, {0, -10}, {1140, 380}, {0.13f, 0.10f, 0.07f, 1});
  // Both backgrounds fill the same rectangle and BordTwo is the later sibling, so it covers
  // BordOne whenever it is active. Content is created after both to keep the level buttons on top.
  one->raycastTarget = two->raycastTarget = false;
  modes->BordOne = engine::Ref<engine::GameObject>(one->gameObject());
  modes->BordTwo = engine::Ref<engine::GameObject>(two->gameObject());
  modes->ModeTitle = Label(v, "title", "", 36, {0.5f, 1}, {0, -24}, {900, 50}, kAccent);
  engine::GameObject* content = Element(v, "Content", kMid, {0, -10}, {1140, 400});
  modes->Content = engine::Ref<engine::GameObject>(content);
  engine::Ref<ModeSelection> m(modes);
  for (int i = 0; i < kBoardLevels; ++i) {
    // Two rows of five: i = 0 gives (-428, 95), and i = 7 gives (0, -95). From i = 10 on, buttons
    // would land on the second row again, so the layout holds ten levels at most.
    const float x = float(i % 5 - 2) * 214, y = i < 5 ? 95.f : -95.f;
    ui::Image* bg = Panel(content->transform(), "Level" + std::to_string(i + 1), kMid, {x, y}, {190, 150}, kGrey);
    auto* b = bg->gameObject()->AddComponent<ui::Button>();
    MenuSounds::AddButtonSounds(b);
    b->onClick.Add([m, i] {
      if (auto* p = m.get()) p->SelectLevel(i);
    });
    engine::Transform* t = bg->transform();
    // As with the gun tabs, these three have to stay the first children, in this order, for the
    // noted indices to hold.
    Tag(t, "lock", "LOCKED", {0.5f, 0}, {0, 14}, {120, 30}, {0.42f, 0.1f, 0.08f, 1});  // child 0
    Tag(t, "done", "DONE", {0.5f, 0}, {0, 14}, {120, 30}, kGreen);                      // child 1
    Tag(t, "current", "NEXT", {0.5f, 0}, {0, 14}, {120, 30}, {0.75f, 0.5f, 0.0f, 1});   // child 2
    modes->LevelNoText.emplace_back(
        Label(t, "label", "LEVEL " + std::to_string(i + 1), 28, kMid, {0, 22}, {190, 44}));
    modes->levels.emplace_back(bg->gameObject());
  }
  Btn(v, "BoardBack", "BACK", {1, 0}, {-40, 14}, {200, 56}, kGrey, onBack, 28);
  modes->LevelSelectionPanel = engine::Ref<engine::GameObject>(view);
  view->SetActive(false);
  return view;
}

// Shares its name with the video settings screen's builder, and the second argument picks the
// overload: a LocalRewardedVideo here, an optional close callback there. The countdown text starts
// empty and is handed to `video` together with the panel.
engine::GameObject* BuildVideoPanel(engine::Transform* root, LocalRewardedVideo* video) {
  engine::GameObject* panel = Stretch(root, "RewardedVideo");
  panel->AddComponent<ui::Image>()->color = {0.02f, 0.02f, 0.03f, 0.97f};
  Label(panel->transform(), "title", "REWARDED VIDEO", 44, kMid, {0, 120}, {800, 60}, kAccent);
  Label(panel->transform(), "hint", "Watch to the end for your reward.", 26, kMid, {0, 60}, {800, 40}, kDim);
  video->countdown = Label(panel->transform(), "countdown", "", 40, kMid, {0, -10}, {600, 56});
  Btn(panel->transform(), "SkipVideo", "SKIP", kMid, {0, -120}, {220, 64}, kGrey, On(video, &LocalRewardedVideo::Skip),
      28);
  panel->SetActive(false);
  video->panel = engine::Ref<engine::GameObject>(panel);
  return panel;
}

engine::GameObject* BuildLoadingScreen(engine::Transform* root, int mode, const std::string& scene,
                                       const LoadingLook& look) {
  engine::GameObject* loading = Stretch(root, "Loading" + std::to_string(mode + 1));
  // Inactive before the component wakes, so its countdown starts when it is shown.
  loading->SetActive(false);
  loading->AddComponent<ui::Image>()->color = {0.04f, 0.05f, 0.06f, 1};
  engine::Transform* t = loading->transform();
  // The map's plan on the left, what it is and the bar on the right.
  if (look.picture) look.picture(t, {-330, 0}, 380);
  // Centre of the right-hand column. The 660-wide title spans -130 to 530, which leaves the space
  // further left to the picture.
  const float x = 200;
  Label(t, "map", look.title, 48, kMid, {x, 120}, {660, 64}, kAccent);
  Label(t, "tagline", look.tagline, 22, kMid, {x, 68}, {660, 36}, kDim);
  Label(t, "mode", std::string("MODE ") + std::to_string(mode + 1) + ": " + ModeName(mode), 26, kMid, {x, 20},
        {600, 40}, kDim);
  Label(t, "title", "LOADING", 32, kMid, {x, -50}, {600, 48});
  // The track and the bar share one rectangle; the bar comes second so that it draws on top, and
  // it starts at 0 so that only the track shows at first.
  Panel(t, "bar-bg", kMid, {x, -100}, {560, 18}, {0.2f, 0.2f, 0.2f, 1});
  ui::Image* bar = Panel(t, "bar", kMid, {x, -100}, {560, 18}, kAccent);
  FilledBar(bar);
  bar->SetFillAmount(0);
  auto* l = loading->AddComponent<Loading>();
  // Set while the object is still inactive, so the bar, the scene name and the duration are in
  // place before the countdown starts.
  l->LoadingFiller_img = engine::Ref<engine::IFillAmount>(bar);
  l->nextSceneToLoad = scene;
  l->fillDuration = 1.5f;  // the level builds in well under that; the bar is for show
  return loading;
}

}  // namespace outpost
