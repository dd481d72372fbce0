// The HUD's value receivers: what each writes into its label or slider, and when.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "health/health.h"
#include "hud/damage_effect.h"
#include "hud/value_receivers.h"
#include "inventory/items/equippable_object.h"
#include "tests/hud/hud_fixture.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace {

using namespace hud_test;
namespace hud = VarnelFPSRuntime::UIModules::UIElements::HUD;
namespace wm = VarnelFPSRuntime::WeaponModules;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

// Each row runs health, maximum and the share flag through HealthShown and then HealthText, so the
// pair is checked together. With the flag set the number is a share of 100: 75 of 150 is a half,
// shown as "50". Without it the points themselves are rounded up: 74.2 shows as "75".
TEST(HealthText, WholePointsRoundedUpNeverZeroWhileAlive) {
  struct Case {
    float health, max;
    bool present;
    const char* expected;
  };
  // Broken numbers must still give a readable label: NaN shows as "0" and infinity stops at
  // "999999".
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {150, 150, false, "150"},
      {75, 150, true, "50"},     // the share of 100
      {74.2f, 100, false, "75"},  // a part point still counts
      {0.01f, 100, false, "1"},   // standing: never reads 0
      {0, 100, false, "0"},
      {-5, 100, false, "0"},
      {100.f / 3 * 3, 100, false, "100"},  // float sums a hair over a whole point
      {50, 0, true, "0"},                  // no maximum to share out of
      {nan, 100, false, "0"},
      {inf, 100, false, "999999"},
  };
  // The message prints the inputs, since all rows share this one check.
  for (const Case& c : cases)
    EXPECT_EQ(hud::HealthText(hud::HealthShown(c.health, c.max, c.present)), c.expected)
        << c.health << " of " << c.max << (c.present ? " (share)" : "");
}

// The quotient is held between 0 and 1: 15 of 30 gives 0.5, 40 of 30 stops at 1 and -1 of 30 at 0.
// A maximum of zero or less gives 0 whatever the value, and so does a value that is NaN.
TEST(Fraction, ClampedAndSafeWithoutAMaximum) {
  struct Case {
    float v, max, expected;
  };
  const Case cases[] = {{15, 30, 0.5f}, {40, 30, 1}, {-1, 30, 0}, {5, 0, 0}, {5, -3, 0}, {std::nanf(""), 30, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(hud::Fraction(c.v, c.max), c.expected) << c.v << "/" << c.max;
}

struct Receivers : HudTest {
  // Puts a label and a receiver on one object and returns both. The Text goes on first, and no
  // test hands the receiver a label, so it has to find the one beside it. The world owns both
  // components, so the pointers are good only while the object lives.
  template <class R>
  std::pair<R*, engine::ui::Text*> Labelled(const char* name) {
    engine::GameObject* g = world->CreateGameObject(name);
    // A text no receiver would produce, so a test can tell a label that was written from one left
    // alone.
    auto* t = g->AddComponent<engine::ui::Text>("design text");
    return {g->AddComponent<R>(), t};
  }
};

TEST_F(Receivers, MagazineReserveAndHealthFollowTheirSources) {
  // One component feeds all four displays: it is passed as an AmmoSystem for the magazine, its
  // maximum and the slider, and as a WeaponReloadSystem for the reserve.
  auto* ammo = world->CreateGameObject("gun")->AddComponent<wm::WeaponStandardReloadSystem>();
  ammo->maxAmmoCount = 30;
  ammo->ammoCount = 30;
  ammo->clipCount = 90;
  ammo->maxClipCount = 240;
  auto [mag, magText] = Labelled<hud::BulletCountReceiver>("mag");
  mag->ammoSystem = engine::Ref<wm::AmmoSystem>(ammo);
  auto [magMax, magMaxText] = Labelled<hud::MaxBulletCountReceiver>("magMax");
  magMax->ammoSystem = engine::Ref<wm::AmmoSystem>(ammo);
  auto [reserve, reserveText] = Labelled<hud::ClipCountReceiver>("reserve");
  reserve->reloadSystem = engine::Ref<wm::WeaponReloadSystem>(ammo);
  engine::GameObject* sliderGo = world->CreateGameObject("slider");
  auto* slider = sliderGo->AddComponent<engine::ui::Slider>();
  sliderGo->AddComponent<hud::AmmoSliderDrawer>()->ammoSystem = engine::Ref<wm::AmmoSystem>(ammo);

  struct Step {
    int mag, reserve;
    const char* magText;
    const char* reserveText;
    float slider;
  };
  // The slider shows the magazine over its maximum of 30, so 29 rounds give 29/30. The reserve
  // does not move it: with 30 loaded it reads 1 at a reserve of 90 and of 60.
  const Step steps[] = {{30, 90, "30", "90", 1}, {29, 90, "29", "90", 29.f / 30}, {0, 90, "0", "90", 0},
                        {30, 60, "30", "60", 1}, {0, 0, "0", "0", 0}};
  for (const Step& s : steps) {
    // The counts are changed directly, with no call to the receivers; they have to pick the new
    // values up during the frame that follows.
    ammo->ammoCount = s.mag;
    ammo->clipCount = s.reserve;
    Frame();
    EXPECT_EQ(magText->text(), s.magText);
    EXPECT_EQ(reserveText->text(), s.reserveText);
    // The maximum stays the same through the steps, so its label must not follow the magazine.
    EXPECT_EQ(magMaxText->text(), "30");
    EXPECT_NEAR(slider->value(), s.slider, 1e-5f);
  }
  // The gun goes away (tossed, scene change): the last numbers stay, nothing breaks.
  engine::Destroy(ammo->gameObject());
  // The receivers go on updating with references to a destroyed gun. The last step left the
  // magazine empty, which is why "0" is the text expected to stay.
  Frames(2);
  EXPECT_EQ(magText->text(), "0");
}

TEST_F(Receivers, HealthIsWrittenOnlyWhenItChangesAndZeroFromTheStartStillShows) {
  auto* health = world->CreateGameObject("target")->AddComponent<ObjectHealth>();
  health->SetMaxHealth(150);
  // Zero is the awkward first value: a receiver that began by remembering 0 as already shown would
  // see no change and leave the design text in place.
  health->health = 0;
  auto [points, text] = Labelled<hud::HealthPointsReceiver>("health");
  points->reference = engine::Ref<ObjectHealth>(health);
  // Present shows the share of 100, so with a maximum of 150 a health of 75 reads "50" and 30
  // reads "20".
  points->display = hud::HealthPointsReceiver::DisplayType::Present;
  Frame();
  EXPECT_EQ(text->text(), "0") << "not the label's design text";
  health->health = 75;
  Frame();
  EXPECT_EQ(text->text(), "50");
  // Unchanged health: a label written by someone else stays as it is.
  text->SetText("other");
  Frame();
  EXPECT_EQ(text->text(), "other");
  // A real change is written again, over the text that came from elsewhere.
  health->health = 30;
  Frame();
  EXPECT_EQ(text->text(), "20");
}

TEST_F(Receivers, WeaponNameTypeAndFireMode) {
  auto item = std::make_shared<VarnelFPSRuntime::SystemModules::InventoryModules::EquippableItem>();
  // The name label is expected to show this string exactly as it stands in the item.
  item->itemName = "Rifle_Key";
  item->itemType = "Rifle";
  auto* id = world->CreateGameObject("gun")->AddComponent<VarnelFPSRuntime::SystemModules::InventoryModules::EquippableObjectIdentifier>();
  id->item = item;
  auto [name, nameText] = Labelled<hud::WeaponNameReceiver>("name");
  name->weaponIdentifier = engine::Ref<hud::EquippableObjectIdentifier>(id);
  auto [type, typeText] = Labelled<hud::WeaponTypeReceiver>("type");
  type->weaponIdentifier = engine::Ref<hud::EquippableObjectIdentifier>(id);
  Frame();
  EXPECT_EQ(nameText->text(), "Rifle_Key");
  EXPECT_EQ(typeText->text(), "Rifle");

  // This receiver gets no weapon, and no frame runs after it is added: the table asks TextOf
  // directly.
  auto [mode, modeText] = Labelled<hud::FireModeReceiver>("mode");
  struct Case {
    wm::FireMode mode;
    const char* expected;  // null: none, the label keeps what it had
  };
  // The last two rows, a mode cast from 5 and All, have no text of their own, so TextOf must
  // return an empty optional and not an empty string.
  const Case cases[] = {{wm::FireMode::Single, "Single"}, {wm::FireMode::Queue, "Queue"},
                        {wm::FireMode::Free, "Free"},     {wm::FireMode::Mute, "Mute"},
                        {static_cast<wm::FireMode>(5), nullptr}, {wm::FireMode::All, nullptr}};
  for (const Case& c : cases) {
    auto t = mode->TextOf(c.mode);
    EXPECT_EQ(t.has_value(), c.expected != nullptr) << static_cast<int>(c.mode);
    // Both sides are tested before the dereference, so a mismatch already reported above does not
    // also read an empty optional.
    if (t && c.expected) EXPECT_EQ(*t, c.expected);
  }
  // TextOf only answers; asking it for a text must not write to the label.
  EXPECT_EQ(modeText->text(), "design text");
}

// The red picture thickens under its start point, up to its most.
TEST_F(Receivers, DamageEffectOpacityFollowsHealthUnderItsStartPoint) {
  auto* health = world->CreateGameObject("player")->AddComponent<ObjectHealth>();
  health->SetMaxHealth(100);
  auto* img = world->CreateGameObject("red")->AddComponent<engine::ui::Image>();
  // The starting alpha of 0.3 matches none of the expected values, so even the first row proves
  // the effect wrote it.
  img->color = {0.8f, 0.1f, 0.1f, 0.3f};
  auto* fx = img->gameObject()->AddComponent<hud::DamageEffect>();
  fx->characterHealth = engine::Ref<ObjectHealth>(health);
  fx->image = engine::Ref<engine::ui::Image>(img);
  fx->startPoint = 50;
  fx->maxAlpha = 0.8f;
  struct Case {
    float health, alpha;
  };
  // Alpha is the part of the start point that has been lost: at 25 health (50 - 25) / 50 = 0.5. At
  // 5 health the same sum gives 0.9, which is cut to maxAlpha. The maximum is a ceiling and not a
  // factor, or 25 health would give 0.4.
  const Case cases[] = {{100, 0}, {60, 0}, {50, 0}, {25, 0.5f}, {5, 0.8f}, {0, 0.8f}};
  for (const Case& c : cases) {
    health->health = c.health;
    Frame();
    EXPECT_NEAR(img->color.a, c.alpha, 1e-5f) << c.health;
    EXPECT_FLOAT_EQ(img->color.r, 0.8f) << "the colour stays";
  }
  // A start point on the minimum never divides by nothing.
  fx->startPoint = 0;
  // Health and start point are both 0 here, so a plain division would be 0 / 0 and put NaN into
  // the colour.
  health->health = 0;
  Frame();
  EXPECT_TRUE(std::isfinite(img->color.a));
}

}  // namespace
