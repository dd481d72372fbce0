// The menu's gun shop and level board in the real "Menu" scene: the first-run gift,
// buying, unlocking by videos, equipping, the stored numbers it must not trust, and the
// marks of the board; then a whole visit: buy a gun, play a level with it, come back.
#include <climits>
#include <cmath>
#include <vector>

#include "core/input/input_receiver.h"
#include "console/console.h"
#include "engine/prefs/pref_store.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/base/random.h"
#include "game/bot/bot_player.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/scene_helpers.h"
#include "game/scenes/scenes.h"
#include "game/shop/rewarded_video.h"
#include "health/health.h"
#include "tests/game/shop/menu_fixture.h"

using namespace outpost;
using engine::PlayerPrefs;

namespace {

using MenuShop = shop_test::MenuScene;

constexpr int kRifle = 1, kRiflePrice = 4000;
const char* const kRifleName = "ASSAULT RIFLE";

TEST_F(MenuShop, TheFirstRunGiftIsPaidOnceAndTheFreeGunIsReady) {
  OpenMenu();
  EXPECT_EQ(DB::Coins(), 5000);
  EXPECT_EQ(PlayerPrefs::GetInt(DB::kGiveCoins, 0), 1);
  EXPECT_EQ(TextOf(Menu_UI_Manager::ins()->coinsTxt), "5000");
  // The free gun is owned and equipped on a fresh store; the others are locked.
  EXPECT_EQ(Shop()->CurrentIndex, 0);
  Press("Guns");
  EXPECT_TRUE(Active("Equip"));
  EXPECT_FALSE(Active("Buy"));
  EXPECT_FALSE(Shop()->PlayerBP[kRifle].isUnlocked);
  for (int run = 0; run < 2; ++run) {
    OpenMenu();
    EXPECT_EQ(DB::Coins(), 5000) << "no second gift";
  }
}

TEST_F(MenuShop, WithTheGiftSwitchedOffNothingIsPaidAndTheGiftWaits) {
  // Built by hand on its own object: the gift setting is a field of the component.
  ASSERT_TRUE(w->LoadScene(kCompoundScene));
  auto* shop = w->CreateGameObject("shop")->AddComponent<PlayerSelection>();
  shop->PlayerBP = ShopGuns();
  shop->GiveCoinsOnStart = false;
  Frames(1);
  EXPECT_EQ(DB::Coins(), 0);
  EXPECT_EQ(PlayerPrefs::GetInt(DB::kGiveCoins, -1), 0);
  OpenMenu();
  EXPECT_EQ(DB::Coins(), 5000) << "the next start with the gift on pays it";
}

TEST_F(MenuShop, BuyingChargesTheExactPriceOnlyWhenTheCoinsAreThere) {
  struct Case {
    int coins;
    bool bought;
    int after;
  } cases[] = {{0, false, 0}, {kRiflePrice - 1, false, kRiflePrice - 1}, {kRiflePrice, true, 0},
               {10000, true, 10000 - kRiflePrice}, {-50, false, -50} /* damaged balance: no purchase */};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    PlayerPrefs::DeleteKey(kRifleName);
    OpenMenuWithCoins(c.coins);
    Press("Guns");
    Press("Gun1");
    EXPECT_EQ(TextOf(Shop()->PriceText), std::to_string(kRiflePrice));
    Press("Buy");
    EXPECT_EQ(DB::Coins(), c.after);
    EXPECT_EQ(PlayerPrefs::GetInt(kRifleName, 0), c.bought ? 1 : 0);
    EXPECT_EQ(Active("NotEnoughCoins") != nullptr, !c.bought);
    EXPECT_EQ(Active("Equip") != nullptr, c.bought);
    EXPECT_EQ(Active("Gun1/lock") != nullptr, !c.bought);
  }
}

TEST_F(MenuShop, ADoubleTapOnBuyInOneFrameChargesOnce) {
  OpenMenuWithCoins(10000);
  Press("Guns");
  Press("Gun1");
  engine::GameObject* buy = Active("Buy");
  ASSERT_NE(buy, nullptr);
  // Two taps on the button's middle before the next frame.
  const engine::ui::Rect r = buy->GetComponent<engine::ui::RectTransform>()->screenRect();
  const engine::Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
  ASSERT_EQ(engine::ui::EventSystem::Current()->PressTarget(at), buy);
  for (int tap = 0; tap < 2; ++tap) {
    engine::ui::EventSystem::InjectPointer(0, at, engine::ui::PointerPhase::Down);
    engine::ui::EventSystem::InjectPointer(0, at, engine::ui::PointerPhase::Up);
  }
  Frames(1);
  EXPECT_EQ(DB::Coins(), 10000 - kRiflePrice);
  // Nor does a stale call on a gun owned since the menu opened.
  Shop()->BuyPlayer();
  EXPECT_EQ(DB::Coins(), 10000 - kRiflePrice);
}

TEST_F(MenuShop, TheThirdWatchedVideoUnlocksTheGunAndASkippedOneCountsNothing) {
  OpenMenuWithCoins(0);
  Press("Guns");
  Press("Gun1");
  auto* video = RewardedVideo();
  ASSERT_NE(video, nullptr);
  auto watch = [&](bool toTheEnd) {
    Press("WatchVideo");
    ASSERT_TRUE(video->IsShowing());
    ASSERT_TRUE(Active("RewardedVideo"));
    Frames(60);  // a second in: nothing yet
    if (!toTheEnd) return Press("SkipVideo");
    Frames(60 * 5);
    EXPECT_FALSE(video->IsShowing());
  };
  watch(true);
  EXPECT_EQ(TextOf(Shop()->AdsText), "1/3");
  watch(false);
  EXPECT_EQ(TextOf(Shop()->AdsText), "1/3") << "a skipped video grants nothing";
  watch(true);
  EXPECT_EQ(TextOf(Shop()->AdsText), "2/3");
  EXPECT_FALSE(Shop()->PlayerBP[kRifle].isUnlocked);
  watch(true);
  EXPECT_TRUE(Shop()->PlayerBP[kRifle].isUnlocked);
  EXPECT_EQ(PlayerPrefs::GetInt(kRifleName, 0), 1);
  EXPECT_EQ(DB::Coins(), 0) << "unlocked without coins";
  EXPECT_FALSE(Active("WatchVideo"));
  EXPECT_FALSE(Active("Gun1/lock"));
}

TEST_F(MenuShop, AnUpgradedGunHasItsPowerZoomAndMagazineDoubled) {
  PlayerPrefs::SetInt(kRifleName, 1);
  PlayerPrefs::SetInt(std::string(kRifleName) + "upgraded", 1);
  // A locked gun keeps its plain stats whatever its flag says.
  PlayerPrefs::SetInt("SHOTGUNupgraded", 1);
  OpenMenuWithCoins(0);
  const PlayerBluePrints base = ShopGuns()[kRifle], shotgun = ShopGuns()[2];
  struct Case {
    std::string key;
    float want;
  } cases[] = {{std::string(kRifleName) + "power", base.Power * 2},
               {std::string(kRifleName) + "max_zoom", base.MaxZoom * 2},
               {std::string(kRifleName) + "mag_size", base.MagSize * 2},
               {"SHOTGUNpower", shotgun.Power},
               {"SHOTGUNmag_size", shotgun.MagSize}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(c.key, -1), c.want) << c.key;
  Press("Guns");
  Press("Gun1");
  engine::ui::Image* bar = Shop()->Power_img.get();
  ASSERT_NE(bar, nullptr);
  auto* upgraded = bar->transform()->parent()->gameObject()->GetComponent<engine::ui::Image>();
  EXPECT_FLOAT_EQ(bar->fillAmount(), base.Power / kPowerScale);
  EXPECT_FLOAT_EQ(upgraded->fillAmount(), 2 * base.Power / kPowerScale);
  EXPECT_EQ(TextOf(Shop()->Power_txt), "420");
}

TEST_F(MenuShop, StoredGunNumbersOutsideTheListFallBackToTheFreeGun) {
  struct Case {
    int stored;
    int viewed;
  } cases[] = {{-1, 0}, {5, 0}, {99, 0}, {INT_MAX, 0}, {4, 4}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PlayerPrefs::SetInt(DB::kSelectedPlayer, c.stored);
    OpenMenuWithCoins(0);
    EXPECT_EQ(Shop()->CurrentIndex, c.viewed);
    Press("Guns");
    EXPECT_TRUE(Active("Gun" + std::to_string(c.viewed) + "/equipped"));
  }
  // Out-of-range clicks and equipping a locked gun change nothing.
  Shop()->ClickGuns_btn(-1);
  Shop()->ClickGuns_btn(12);
  EXPECT_EQ(Shop()->CurrentIndex, 3);
  Shop()->equipBtn();
  EXPECT_EQ(PlayerPrefs::GetInt(DB::kSelectedPlayer, 0), 3) << "the locked machine gun is not equipped";
  Shop()->On_WV_UnlockGun(40);
}

TEST_F(MenuShop, TheGiftSaturatesInsteadOfOverflowing) {
  DB::Coins(INT_MAX - 10);
  OpenMenu();
  EXPECT_EQ(DB::Coins(), INT_MAX);
}

TEST_F(MenuShop, EquippingMovesTheMarkAndTheLevelReadsIt) {
  OpenMenuWithCoins(100000);
  Press("Guns");
  for (int gun : {2, 3, 1}) {
    Press("Gun" + std::to_string(gun));
    Press("Buy");
    Press("Equip");
    EXPECT_EQ(PlayerPrefs::GetInt(DB::kSelectedPlayer, -1), gun);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Active("Gun" + std::to_string(i) + "/equipped") != nullptr, i == gun) << gun << " " << i;
    EXPECT_EQ(TextOf(Shop()->SelectText), "EQUIPPED");
  }
  Press("GunNext");
  EXPECT_EQ(Shop()->CurrentIndex, 2);
  EXPECT_EQ(TextOf(Shop()->SelectText), "EQUIP");
}

// What each board button shows: L locked, D done, C current (the next to play).
std::string Marks(shop_test::MenuScene& t) {
  std::string out;
  for (int i = 1; i <= kBoardLevels; ++i) {
    const std::string b = "Level" + std::to_string(i);
    const bool lock = t.Active(b + "/lock"), done = t.Active(b + "/done"), cur = t.Active(b + "/current");
    auto* button = t.ButtonNamed(b);
    const bool clickable = button && button->interactable();
    out += lock && !done && !cur && !clickable ? 'L' : done && !lock && !cur && clickable ? 'D'
           : cur && !lock && !done && clickable                                         ? 'C'
                                                                                        : '?';
  }
  return out;
}

TEST_F(MenuShop, TheLevelBoardMarksFollowTheModesProgress) {
  struct Case {
    int progress, completed;
    const char* marks;
    int firstLabel;
    bool secondBoard;
  } cases[] = {
      {0, 0, "CLLLLLLLLL", 1, false},  {3, 0, "DDDCLLLLLL", 1, false}, {5, 0, "DDDDDCLLLL", 1, true},
      {10, 1, "CLLLLLLLLL", 11, false}, {11, 1, "DCLLLLLLLL", 11, false}, {-4, 0, "CLLLLLLLLL", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    DB::LevelID_Global_Mode1(c.progress);
    DB::GameCompleted(c.completed);
    OpenMenuWithCoins(0);
    Press("Play");
    Press("Mode1");
    ASSERT_TRUE(Active("LevelSelectionPanel"));
    EXPECT_FALSE(Active("Modes")) << "the board replaces the mode choice";
    EXPECT_EQ(Marks(*this), c.marks);
    for (int i = 0; i < kBoardLevels; ++i)
      EXPECT_EQ(TextOf(Modes()->LevelNoText[size_t(i)]), "LEVEL " + std::to_string(c.firstLabel + i));
    EXPECT_EQ(Active("LevelSelectionPanel/BordTwo") != nullptr, c.secondBoard);
    EXPECT_EQ(Active("LevelSelectionPanel/BordOne") != nullptr, !c.secondBoard);
  }
}

TEST_F(MenuShop, AModeOnItsFirstTenAfterOneOnItsSecondShowsOneToTen) {
  DB::LevelID_Global_Mode1(11);
  DB::GameCompleted(1);
  DB::LevelID_Global_Mode2(3);
  OpenMenuWithCoins(0);
  Press("Play");
  Press("Mode1");
  EXPECT_EQ(TextOf(Modes()->LevelNoText[0]), "LEVEL 11");
  Press("BoardBack");
  Press("Mode2");
  EXPECT_EQ(Marks(*this), "DDDCLLLLLL");
  for (int i = 0; i < kBoardLevels; ++i)
    EXPECT_EQ(TextOf(Modes()->LevelNoText[size_t(i)]), "LEVEL " + std::to_string(i + 1));
}

TEST_F(MenuShop, ALockedOrOffBoardLevelIsNeverStoredOrPlayed) {
  DB::LevelID_Global_Mode1(2);
  DB::LevelID_Local_Mode1(1);
  OpenMenuWithCoins(0);
  Press("Play");
  Press("Mode1");
  for (int n : {3, 9, 10, -1, 1000}) Modes()->SelectLevel(n);
  Frames(2);
  EXPECT_EQ(DB::LevelID_Local_Mode1(), 1);
  EXPECT_FALSE(Menu_UI_Manager::ins()->IsLoading());
  Press("Level3");
  EXPECT_EQ(DB::LevelID_Local_Mode1(), 2);
  EXPECT_TRUE(Active("Loading1"));
}

TEST_F(MenuShop, KeysAndPadMoveTheFocusAndWorkTheFocusedControl) {
  namespace in = engine::input;
  OpenMenuWithCoins(0);
  Key(in::Key::DownArrow);  // the first press shows the focus on the top button
  Key(in::Key::DownArrow);
  Key(in::Key::Enter);
  ASSERT_TRUE(Active("GunShop")) << "down from PLAY is GUNS";
  Key(in::Key::Escape);
  EXPECT_TRUE(Active("Home"));
  EXPECT_FALSE(Active("GunShop"));
  // The same with a pad: PLAY, then the first mode, then its board.
  in::Script::GamepadButton(in::GamepadButton::DpadUp, true);
  Frames(1);
  in::Script::GamepadButton(in::GamepadButton::DpadUp, false);
  Frames(1);
  in::Script::GamepadButton(in::GamepadButton::South, true);
  Frames(1);
  in::Script::GamepadButton(in::GamepadButton::South, false);
  Frames(1);
  ASSERT_TRUE(Active("Modes"));
  Key(in::Key::LeftArrow);
  Key(in::Key::Enter);
  ASSERT_TRUE(Active("LevelSelectionPanel"));
  // B backs out a step at a time: the board, then the modes.
  for (const char* left : {"Modes", "Home"}) {
    in::Script::GamepadButton(in::GamepadButton::East, true);
    Frames(1);
    in::Script::GamepadButton(in::GamepadButton::East, false);
    Frames(1);
    EXPECT_TRUE(Active(left));
  }
  // In the settings panel the keys reach its slider and toggle too: the volume goes a
  // tenth down, inverted look flips, and Esc saves and closes as BACK does.
  Press("Settings");
  ASSERT_TRUE(Active("SettingsPanel"));
  auto* volume = Active("Volume")->GetComponent<engine::ui::Slider>();
  auto* invert = Active("InvertLook")->GetComponent<engine::ui::Toggle>();
  const float loud = volume->value();
  const bool inverted = invert->isOn();
  Key(in::Key::DownArrow);  // the focus shows on the top control, the volume slider
  Key(in::Key::LeftArrow);
  EXPECT_NEAR(volume->value(), loud - 0.1f, 1e-5f);
  Key(in::Key::DownArrow);  // past the drop-downs (keys do not reach them) to inverted look
  Key(in::Key::Space);
  EXPECT_NE(invert->isOn(), inverted);
  Key(in::Key::Escape);
  EXPECT_FALSE(Active("SettingsPanel"));
  EXPECT_TRUE(Active("Home"));
  // Once a level loads, the keys reach nothing under the loading screen.
  Press("Play");
  Press("Mode1");
  Press("Level1");
  ASSERT_TRUE(Active("Loading1"));
  Key(in::Key::Escape);
  Key(in::Key::UpArrow);
  Key(in::Key::Enter);
  EXPECT_TRUE(Active("LevelSelectionPanel"));
  EXPECT_TRUE(Active("Loading1"));
}

TEST(MenuCounters, PointsReadWithThousandsSeparatorsAndNoFraction) {
  struct Case {
    double value;
    const char* shown;
  } cases[] = {{0, "0"},           {999.4, "999"},         {999.5, "1,000"}, {1234567.2, "1,234,567"},
               {-1234, "-1,234"}, {std::nan(""), "0"},    {1e30, "9,000,000,000,000,000,000"}};
  for (const Case& c : cases) EXPECT_EQ(ThousandsSeparated(c.value), c.shown) << c.value;
}

// While the developer console is open the keys are the console's: typing a space or an
// arrow reaches no menu button, and the Esc that closes the console backs out of nothing.
TEST_F(MenuShop, KeysTypedIntoTheConsoleNeverWorkTheMenu) {
  namespace in = engine::input;
  VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Initialize();  // the console's keys
  OpenMenuWithCoins(0);
  Press("Guns");
  ASSERT_TRUE(Active("GunShop"));
  Key(in::Key::DownArrow);  // the focus shows on a shop control
  Key(in::Key::Backquote);
  auto* console = VarnelFPSRuntime::CoreModules::CommandLine::Console::Instance();
  ASSERT_NE(console, nullptr);
  ASSERT_FALSE(console->IsClosed()) << "the backquote opens the console";
  for (in::Key k : {in::Key::Space, in::Key::Enter, in::Key::LeftArrow, in::Key::DownArrow, in::Key::Space})
    Key(k);
  EXPECT_TRUE(Active("GunShop")) << "typing in the console pressed a menu button";
  Key(in::Key::Escape);  // closes the console
  EXPECT_TRUE(console->IsClosed());
  EXPECT_TRUE(Active("GunShop")) << "the console's Esc also backed the menu out";
  Key(in::Key::Escape);  // now the menu's own
  EXPECT_TRUE(Active("Home"));
}

TEST_F(MenuShop, QuitEndsTheGameOnTheDesktop) {
  OpenMenuWithCoins(0);
  int quits = 0;
  Menu_UI_Manager::ins()->quit = [&] { ++quits; };
  Press("Quit");
  // The screen fades to black first, then the game ends, once.
  EXPECT_EQ(quits, 0);
  Frames(30);
  EXPECT_EQ(quits, 1);
  engine::GameObject* cover = w->Find("QuitCover");
  ASSERT_NE(cover, nullptr);
  EXPECT_FLOAT_EQ(cover->GetComponent<engine::ui::CanvasGroup>()->alpha(), 1.f);
  Press("Quit");
  Frames(60);
  EXPECT_EQ(quits, 1);
}

// A whole visit: a fresh store, buy and equip the rifle, play mode 1 level 1 to a win,
// and back in the menu the balance, the board and the gun drawn in the level agree.
TEST_F(MenuShop, BuyEquipPlayWinAndComeBack) {
  using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;
  OpenMenu();
  const int start = DB::Coins();
  Press("Guns");
  Press("Gun1");
  Press("Buy");
  Press("Equip");
  EXPECT_EQ(DB::Coins(), start - kRiflePrice);
  Press("ShopBack");
  Press("Play");
  Press("Mode1");
  Press("Level1");
  for (int i = 0; i < 60 * 8 && !GameManager::ins(); ++i) Frames(1);
  ASSERT_NE(GameManager::ins(), nullptr) << "the loading screen loads the level";
  Frames(2);
  EXPECT_EQ(DB::Mode_ID(), 0);
  EXPECT_EQ(GameManager::ins()->PlayedLevelNumber(), 1);
  auto* rack = w->FindWithTag("Player")->GetComponentInChildren<PlayerWeapons>();
  ASSERT_NE(rack, nullptr);
  EXPECT_EQ(rack->current(), WeaponKey::Rifle_Key) << "the level draws the equipped gun";

  auto* ui = GamePlay_UI_Manager::ins();
  ui->StartQuest();
  Frames(2);
  const int beforeWin = DB::Coins();
  for (int i = 0; i < 120 && rack->inventory()->IsProcessing(); ++i) Frames(1);
  // Each soldier in turn is stood still 8 m ahead of the player, and auto-shoot fires
  // the equipped rifle at it, scoring its hits.
  engine::GameObject* player = w->FindWithTag("Player");
  for (int guard = 0; guard < 20 && !ui->levelEnded; ++guard) {
    engine::GameObject* target = nullptr;
    for (auto* g : w->FindGameObjectsWithTag("Enemy"))
      if (auto* h = g->GetComponent<IHealth>(); h && h->IsAlive()) target = g;
    ASSERT_NE(target, nullptr);
    if (auto* ai = target->GetComponent<EnemyAISwitch>()) ai->StandDown();
    engine::Vec3 fwd = rack->transform()->forward();
    fwd.y = 0;
    fwd = glm::normalize(fwd);
    const engine::Vec3 at = player->transform()->position() + fwd * 8.f;
    target->transform()->SetPosition({at.x, player->transform()->position().y, at.z});
    target->transform()->LookAt(player->transform()->position());
    auto* health = target->GetComponent<IHealth>();
    for (int f = 0; f < 600 && health->IsAlive(); ++f) Frames(1);
    EXPECT_FALSE(health->IsAlive()) << "auto-shoot brings it down";
  }
  ASSERT_TRUE(ui->levelEnded);
  Frames(60 * 4);
  ASSERT_TRUE(ui->levelWon);
  const int reward = DB::Coins() - beforeWin;
  EXPECT_GE(reward, 500);

  ui->Home_btn();
  for (int i = 0; i < 30 && !Shop(); ++i) Frames(1);
  ASSERT_NE(Shop(), nullptr) << "MENU goes back to the menu";
  Frames(2);
  EXPECT_EQ(DB::Coins(), start - kRiflePrice + reward);
  EXPECT_EQ(TextOf(Menu_UI_Manager::ins()->coinsTxt), std::to_string(start - kRiflePrice + reward));
  EXPECT_GT(DB::Points(), 0.f);
  EXPECT_EQ(TextOf(Menu_UI_Manager::ins()->pointsTxt), ThousandsSeparated(DB::Points()));
  Press("Play");
  Press("Mode1");
  EXPECT_EQ(Marks(*this).substr(0, 3), "DCL") << "level 2 is unlocked";
  Press("BoardBack");
  Press("ModesBack");
  Press("Guns");
  EXPECT_TRUE(Active("Gun1/equipped"));
}

// Each mode's loading screen loads that mode's own map, names it and draws its plan;
// the mode buttons say where each is played.
TEST_F(MenuShop, EachModesLoadingScreenLoadsAndNamesItsOwnMap) {
  OpenMenu();
  Press("Play");
  auto* manager = Menu_UI_Manager::ins();
  ASSERT_NE(manager, nullptr);
  struct Case {
    int mode;
    engine::Ref<engine::GameObject> screen;
    const char* scene;
    const char* title;
  };
  const Case cases[] = {{0, manager->loadingScreen1, kCompoundScene, "THE COMPOUND"},
                        {1, manager->loadingScreen2, kVillageScene, "THE VILLAGE"},
                        {2, manager->loadingScreen3, kDepotScene, "THE DEPOT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    EXPECT_STREQ(LevelSceneForMode(c.mode), c.scene);
    engine::GameObject* screen = c.screen.get();
    ASSERT_NE(screen, nullptr);
    auto* loading = screen->GetComponent<Loading>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->nextSceneToLoad, c.scene);
    engine::Transform* map = screen->transform()->Find("map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->gameObject()->GetComponent<engine::ui::Text>()->text(), c.title);
    engine::Transform* plan = screen->transform()->Find("plan");
    ASSERT_NE(plan, nullptr) << "the screen shows the map's plan";
    EXPECT_GT(plan->Find("ground")->childCount(), 3) << "with the map's buildings on it";
    engine::GameObject* button = w->Find("Mode" + std::to_string(c.mode + 1));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->GetComponentInChildren<engine::ui::Text>()->text().find(c.title), std::string::npos);
  }
}

// A first visit that plays the second mode: a fresh store, the menu, mode 2 level 1,
// the loading screen naming the village, the village itself played by the bot with the
// player's controls only, and back in the menu the balance is the old one plus what
// the win paid, and mode 2's level 2 is open while mode 1's board is untouched.
TEST_F(MenuShop, AFreshStorePlaysTheVillageToAWinAndComesBackPaid) {
  engine::random::InitState(0xb07u + 1u + 100u);  // the bot's first village mission seed
  OpenMenu();
  const int balance = DB::Coins();
  Press("Play");
  Press("Mode2");
  EXPECT_EQ(Marks(*this).substr(0, 3), "CLL");
  Press("Level1");
  ASSERT_TRUE(Active("Loading2"));
  EXPECT_EQ(TextOf(engine::Ref<engine::ui::Text>(
                Active("Loading2/map")->GetComponent<engine::ui::Text>())),
            "THE VILLAGE");
  for (int i = 0; i < 60 * 8 && !GameManager::ins(); ++i) Frames(1);
  ASSERT_NE(GameManager::ins(), nullptr) << "the loading screen loads the level";
  Frames(2);
  EXPECT_EQ(w->activeScene()->name(), kVillageScene);
  EXPECT_EQ(DB::Mode_ID(), 1);
  auto* gm = GameManager::ins();
  EXPECT_EQ(gm->PlayedLevelNumber(), 1);

  auto* ui = GamePlay_UI_Manager::ins();
  w->CreateGameObject("Bot")->AddComponent<bot::BotPlayer>();
  ui->StartQuest();
  int pay = -1;
  for (int f = 0; f < 60 * 150 && !ui->levelEnded; ++f) Frames(1);
  ASSERT_TRUE(ui->levelEnded) << "the bot finishes the first village mission";
  ASSERT_TRUE(ui->levelWon);
  pay = DB::Coins() - balance;
  EXPECT_GE(pay, 500) << "the win's pay";
  EXPECT_LE(pay, 1000);
  Frames(60 * 4);  // the score bonus is paid with the result panel
  ASSERT_TRUE(ui->levelWinCanvas->activeSelf());
  const int bonus = static_cast<int>(std::trunc(gm->totalLevelPoints + static_cast<float>(gm->totalLevelCoins)));
  const int expected = balance + pay + bonus;
  EXPECT_EQ(DB::Coins(), expected);

  ui->Home_btn();
  for (int i = 0; i < 30 && !Shop(); ++i) Frames(1);
  ASSERT_NE(Shop(), nullptr) << "MENU goes back to the menu";
  Frames(2);
  EXPECT_EQ(DB::Coins(), expected);
  EXPECT_EQ(TextOf(Menu_UI_Manager::ins()->coinsTxt), std::to_string(expected));
  Press("Play");
  Press("Mode2");
  EXPECT_EQ(Marks(*this).substr(0, 3), "DCL") << "level 2 of mode 2 is unlocked";
  Press("BoardBack");
  Press("Mode1");
  EXPECT_EQ(Marks(*this).substr(0, 3), "CLL") << "mode 1 keeps its own progress";
}

}  // namespace

namespace {

// The menu's buttons click as they are pressed (by a tap, and by the keys through the
// focus), a locked one stays silent, and a new coin balance pulses its label.
TEST_F(MenuShop, ButtonsClickWhenPressedAndANewBalancePulses) {
  engine::ui::SetScreenOverride(engine::ui::MakeScreen(1280, 720));
  OpenMenuWithCoins(5000);
  Frames(60);  // the first balance's pulse is over
  engine::AudioSource* sounds = w->Find("Menu Canvas")->GetComponent<engine::AudioSource>();
  ASSERT_NE(sounds, nullptr);
  engine::Transform* coins = w->Find("Coins")->transform();
  EXPECT_FLOAT_EQ(coins->localScale().x, 1.f);

  const int quiet = sounds->activeOneShots();
  engine::input::Script::TouchDown(0, {230, 360});  // GUNS
  Frames(1);
  EXPECT_GT(sounds->activeOneShots(), quiet) << "the press clicks";
  engine::input::Script::TouchUp(0, {230, 360});
  Frames(1);
  ASSERT_NE(Active("Menu Canvas/GunShop"), nullptr);
  Frames(60);

  Press("Gun1");
  Press("Buy");
  float peak = 1.f;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    peak = std::max(peak, coins->localScale().x);
  }
  EXPECT_GT(peak, 1.1f) << "the balance went down: its label pulsed";
  EXPECT_FLOAT_EQ(coins->localScale().x, 1.f);
  Press("ShopBack");
  Frames(60);

  // The keys: two steps down from nothing is GUNS, Enter presses it.
  Key(engine::input::Key::DownArrow);
  Key(engine::input::Key::DownArrow);
  Frames(60);
  const int before = sounds->activeOneShots();
  engine::input::Script::KeyDown(engine::input::Key::Enter);
  Frames(1);
  EXPECT_GT(sounds->activeOneShots(), before) << "a press from the keys clicks too";
  engine::input::Script::KeyUp(engine::input::Key::Enter);
  Frames(1);
  engine::ui::SetScreenOverride(std::nullopt);
}

}  // namespace
