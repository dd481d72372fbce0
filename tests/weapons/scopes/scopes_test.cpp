// A weapon's optics on a real player camera's zoom: the order of the lens fade and the
// sight's switching (tables of zoom events and frames), the sniper scope's parts against
// its lens cap, the holographic overlay, and a gun put away while zoomed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas_group.h"
#include "tests/support/player/camera_support.h"
#include "tests/support/weapons/weapon_rig.h"
#include "weapons/scopes/holographic_sight.h"
#include "weapons/scopes/scope_utility.h"
#include "weapons/scopes/sight_fade.h"
#include "weapons/scopes/sniper_sight.h"

namespace {

using namespace VarnelFPSRuntime::WeaponModules;

constexpr float kDt = 1.f / 64.f;  // exact in binary

// Each scene is a real player rig from RigTest, whose world, hinge and camera the tests drive. The
// fade is judged by one number, the red of the lens colour, while the sight's switching is judged
// by which objects are active.
class Scopes : public weapon_rig::RigTest {
 protected:
  // A scoped gun under the hinge: the sight camera, the lens and the reticle as its
  // children, the lens and the reticle drawn with materials of their own.
  ScopeUtility* ScopedGun(float up = 0.25f, float down = 0.25f) {
    engine::GameObject* g = world->CreateGameObject("scoped", hinge);
    // Kept inactive until its parts are set, so that enabling, which takes up the camera's current
    // zoom, first happens with the sight camera, lens and reticle in place.
    g->SetActive(false);
    auto* sightCam = world->CreateGameObject("sight camera", g->transform())->AddComponent<engine::Camera>();
    lens = world->CreateGameObject("lens", g->transform());
    lensMaterial = std::make_shared<engine::Material>();
    // Black is the faded-out end of the scale: Lens() starts at 0, the value the row without any
    // zoom still expects after 20 frames.
    lensMaterial->SetColor({0, 0, 0, 1});
    lens->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Quad), lensMaterial);
    reticle = world->CreateGameObject("reticle", g->transform());
    reticle->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Quad), std::make_shared<engine::Material>());
    auto* s = g->AddComponent<ScopeUtility>();
    s->sightCamera = sightCam;
    s->renderTextureObj = lens;
    s->sightTextureObj = reticle;
    s->durationUp = up;
    s->durationDown = down;
    // Awake ran when added, before the parts were set: found again as a scene would have them.
    s->Awake();
    // Starts the sight switched off while the gun is still inactive, so that a later "on" can only
    // come from the zoom.
    s->SightEnabled(false);
    g->SetActive(true);
    return s;
  }
  // Reads the very material given to the lens renderer, so it sees the fade only as long as the
  // scope writes to that material and not to a copy.
  float Lens() const { return lensMaterial->color().r; }
  engine::GameObject* lens = nullptr;
  engine::GameObject* reticle = nullptr;
  std::shared_ptr<engine::Material> lensMaterial;
};

// Each row: what happens, then frames of kDt; after them the sight is on or off and the
// lens is within a band.
struct FadeStep {
  // The event comes before the frames, so a step of "in", 1 is read after the first frame of the
  // new fade.
  const char* what;  // "in", "out", "" (nothing)
  int frames;
  bool sightOn;
  float lensMin, lensMax;
};
// The name doubles as the gtest parameter name, so it must be unique and made of letters, digits
// and underscores only.
struct FadeOrderCase {
  const char* name;
  std::vector<FadeStep> steps;
};

class ScopeFadeOrder : public Scopes, public ::testing::WithParamInterface<FadeOrderCase> {};

// Three witnesses of the switch have to agree after every step: the scope's own answer, the sight
// camera's object and the reticle.
TEST_P(ScopeFadeOrder, TheSightIsOnFromTheZoomInUntilTheFadeOutEnds) {
  ScopeUtility* s = ScopedGun();
  // Without the camera control no zoom event reaches the scope, and each row below would fail for
  // that one reason.
  ASSERT_NE(s->cameraControl.get(), nullptr) << "found through the player controller above";
  for (const FadeStep& st : GetParam().steps) {
    if (std::string(st.what) == "in") camera->ZoomIn();
    if (std::string(st.what) == "out") camera->ZoomOut();
    Frames(st.frames, kDt);
    const std::string at = std::string(GetParam().name) + " after '" + st.what + "' +" + std::to_string(st.frames);
    EXPECT_EQ(s->IsSightEnabled(), st.sightOn) << at;
    EXPECT_EQ(s->sightCamera->gameObject()->activeSelf(), st.sightOn) << at;
    EXPECT_EQ(reticle->activeSelf(), st.sightOn) << at;
    EXPECT_GE(Lens(), st.lensMin - 1e-4f) << at;
    EXPECT_LE(Lens(), st.lensMax + 1e-4f) << at;
  }
}

// In InThenOut the first frame is 1/16 of the fade's time, hence a lens near 0, and 18 frames pass
// the full 16. Going out, the sight is still on after 1 + 8 frames and off after 18. In the third
// row the zoom returns after 6 of 16 frames out; the last 30 frames, longer than a whole fade,
// show that the abandoned fade-out doesn't switch the sight off later.
INSTANTIATE_TEST_SUITE_P(
    Table, ScopeFadeOrder,
    ::testing::Values(
        // 0.25 s is 16 frames.
        FadeOrderCase{"InThenOut",
                      {{"in", 1, true, 0.f, 0.1f},
                       {"", 17, true, 1.f, 1.f},
                       {"out", 1, true, 0.9f, 1.f},
                       {"", 8, true, 0.f, 0.9f},
                       {"", 9, false, 0.f, 0.f}}},
        FadeOrderCase{"OutCutsTheFadeInShortFromWhereItGot",
                      {{"in", 6, true, 0.05f, 0.95f},
                       {"out", 1, true, 0.02f, 0.95f},
                       {"", 17, false, 0.f, 0.f}}},
        FadeOrderCase{"InAgainDuringTheFadeOutKeepsTheSight",
                      {{"in", 17, true, 1.f, 1.f},
                       {"out", 6, true, 0.2f, 0.99f},
                       {"in", 1, true, 0.2f, 1.f},
                       {"", 17, true, 1.f, 1.f},
                       {"", 30, true, 1.f, 1.f}}},
        FadeOrderCase{"NothingHappensWithoutAZoom", {{"", 20, false, 0.f, 0.f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scopes, AFadeOfNoLengthOrAStoppedClockNeverWritesNaN) {
  // Zero for the way up and NaN for the way down: both have to behave as a fade that is over after
  // one moving frame.
  ScopeUtility* s = ScopedGun(0.f, NAN);
  camera->ZoomIn();
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(Lens(), 1.f) << "a fade of no length lands at once";
  camera->ZoomOut();
  // A frame of zero time in the middle of the NaN fade. Only finiteness is asked here, since where
  // the lens stands before time moves is left open.
  Frames(1, 0.f);
  EXPECT_TRUE(std::isfinite(Lens()));
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(Lens(), 0.f);
  EXPECT_FALSE(s->IsSightEnabled());
}

TEST_F(Scopes, EnabledWhileZoomedItFadesInAtOnceAndPutAwayItGoesAtOnce) {
  // The zoom comes before the gun exists, so the scope can't have heard the event and has to learn
  // the state from the camera when it is enabled.
  camera->ZoomIn();
  Frames(2, kDt);
  ScopeUtility* s = ScopedGun();
  Frames(1, kDt);
  EXPECT_TRUE(s->IsSightEnabled()) << "drawn while already zoomed";
  EXPECT_GT(Lens(), 0.f);
  // No frame runs between this and the two checks, so the sight has to go in the disabling itself
  // and not in a later update.
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->IsSightEnabled());
  EXPECT_FALSE(reticle->activeSelf());
  // Put away, it no longer answers the zoom.
  camera->ZoomOut();
  // Out and then in again, because a handler still attached would show itself by switching the
  // reticle back on.
  camera->ZoomIn();
  Frames(3, kDt);
  EXPECT_FALSE(reticle->activeSelf());
  // Destroyed, the camera's lists are left clean.
  engine::Destroy(s->gameObject());
  // Destruction is carried out at the end of a frame, so one has to pass before the zoom events
  // below can meet a scope that is really gone.
  Frames(1, kDt);
  camera->ZoomOut();
  camera->ZoomIn();
  Frames(2, kDt);
}

TEST_F(Scopes, WithoutACameraAboveTheScopeDoesNothing) {
  // Created at the root of the world and not under the hinge, so no player controller is found
  // above it.
  engine::GameObject* g = world->CreateGameObject("loose scope");
  auto* s = g->AddComponent<ScopeUtility>();
  camera->ZoomIn();
  Frames(5, kDt);
  EXPECT_EQ(s->cameraControl.get(), nullptr);
  EXPECT_FALSE(s->IsSightEnabled());
}

// The sight's alpha rises and the cap's falls as the field of view narrows from 60 to 30, and both
// turn back as it widens. Only alpha may change.
TEST_F(Scopes, SniperSightPartsComeUpAsTheLensCapGoesWithTheFieldOfView) {
  engine::GameObject* g = world->CreateGameObject("sniper", hinge);
  auto part = [&](const char* n, float alpha) {
    auto* r = world->CreateGameObject(n, g->transform())
                  ->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Quad), std::make_shared<engine::Material>());
    // Three different channel values, so that a fade writing white or black over the colour would
    // be noticed.
    r->material()->SetColor({0.5f, 0.4f, 0.3f, alpha});
    return r;
  };
  engine::MeshRenderer* sight = part("sight", 0);
  engine::MeshRenderer* cap = part("cap", 1);
  camera->SetCamera(player_test::AddCamera(world->CreateGameObject("eye", hinge), 60.f));
  auto* ss = g->AddComponent<SniperSight>();
  // The empty second entry stands for a part that was never assigned; the fade has to pass over it
  // and still reach the first.
  ss->sightComponents = {sight, {}};
  ss->plugComponents = {cap};
  camera->zoomSettings = VarnelFPSRuntime::SystemModules::FieldOfViewSettings(30, 0.25f);
  camera->defaultFOVSettings = VarnelFPSRuntime::SystemModules::FieldOfViewSettings(60, 0.25f);
  struct Step {
    bool zoom;
    int frames;
    float sightMin, sightMax;  // alpha bands
    float capMin, capMax;
  } steps[] = {
      {true, 4, 0.f, 0.9f, 0.1f, 1.f},
      {true, 20, 0.99f, 1.f, 0.f, 0.01f},
      {false, 4, 0.1f, 1.f, 0.f, 0.9f},
      {false, 20, 0.f, 0.01f, 0.99f, 1.f},
  };
  for (const Step& st : steps) {
    // Zooms only when the row differs from the camera's state, so the second row continues the
    // first: 4 and then 20 frames make 24 of one zoom.
    if (st.zoom != camera->IsZooming()) st.zoom ? camera->ZoomIn() : camera->ZoomOut();
    Frames(st.frames, kDt);
    const float a = sight->material()->color().a, c = cap->material()->color().a;
    EXPECT_GE(a, st.sightMin) << st.zoom << "+" << st.frames;
    EXPECT_LE(a, st.sightMax) << st.zoom << "+" << st.frames;
    EXPECT_GE(c, st.capMin) << st.zoom << "+" << st.frames;
    EXPECT_LE(c, st.capMax) << st.zoom << "+" << st.frames;
    EXPECT_FLOAT_EQ(sight->material()->color().r, 0.5f) << "the colour keeps its hue";
  }
  // Called directly, since the camera itself gives no NaN here; a bad field of view must not end
  // up in the material.
  ss->OnFOVChanged(NAN);
  EXPECT_TRUE(std::isfinite(sight->material()->color().a));
}

TEST_F(Scopes, HolographicOverlayFadesWithTheZoomAndGoesWhenPutAway) {
  engine::GameObject* holder = world->CreateGameObject("red dot", hinge);
  engine::GameObject* overlay = world->CreateGameObject("overlay", holder->transform());
  auto* group = overlay->AddComponent<engine::ui::CanvasGroup>();
  holder->SetActive(false);
  auto* h = holder->AddComponent<HolographicSight>();
  h->transition = group;
  // Awake already ran when the component was added, before transition was set, so it is run again
  // by hand.
  h->Awake();
  holder->SetActive(true);
  Frames(1, kDt);
  EXPECT_FALSE(overlay->activeSelf()) << "not zoomed: out of sight";
  camera->ZoomIn();
  Frames(1, kDt);
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_GT(group->alpha(), 0.f);
  EXPECT_LT(group->alpha(), 1.f) << "fading, not snapped";
  Frames(20, kDt);
  EXPECT_FLOAT_EQ(group->alpha(), 1.f);
  camera->ZoomOut();
  Frames(20, kDt);
  EXPECT_FLOAT_EQ(group->alpha(), 0.f);
  EXPECT_FALSE(overlay->activeSelf());
  camera->ZoomIn();
  // Brings the overlay fully back first; otherwise the alpha of 0 expected after putting the gun
  // away would prove nothing.
  Frames(20, kDt);
  holder->SetActive(false);
  EXPECT_FLOAT_EQ(group->alpha(), 0.f) << "put away while zoomed: gone at once";
  EXPECT_FALSE(overlay->activeSelf());
}

// One step of 0.5 with a durationUp of 1 lands at half time. The straight line gives 0.5 there,
// the constant curve is already at 1, and a curve without keys has to match SightFade::Ease(0.5).
TEST(SightFadeCurves, ACurveShapesTheFadeAndABrokenOneFallsBackToTheEase) {
  struct Case {
    const char* name;
    engine::AnimationCurve curve;
    float afterHalf;  // value after half the duration, in one step from 0
  } cases[] = {
      {"ease", {}, SightFade::Ease(0.5f)},
      {"linear", engine::AnimationCurve::Linear(0, 0, 1, 1), 0.5f},
      {"step", engine::AnimationCurve::Constant(0, 1, 1), 1.f},
  };
  for (const Case& c : cases) {
    SightFade f;
    f.durationUp = 1;
    f.upCurve = c.curve;
    f.Start(true);
    f.Step(0.5f);
    EXPECT_NEAR(f.value, c.afterHalf, 1e-4f) << c.name;
  }
}

}  // namespace
