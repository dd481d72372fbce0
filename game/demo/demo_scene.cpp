/*
 * Builds a small showcase of the renderer in code, from lights and generated textures to
 * particles, a trail, a line and decals. RegisterDemoScene only hands BuildDemo to the world under
 * the scene's name; BuildDemo then creates the objects from the sun down to the camera and runs
 * the extra builders last. From there the small components take over: the orbit and the spin move
 * their objects on each update, while the scorch marks are laid once in Start. The list of extra
 * builders is shared state that outlives a scene, so a builder added once runs again on later
 * builds.
 */
#include "game/demo/demo_scene.h"

#include <cmath>
#include <vector>

#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/render/billboard.h"
#include "engine/render/camera.h"
#include "engine/render/decal.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace outpost {

using namespace engine;

namespace {

// The list sits inside a function so that it is constructed on first use; a builder can then be
// added even from another file's static initialiser, whatever order those run in.
std::vector<std::function<void()>>& Extras() {
  static std::vector<std::function<void()>> v;
  return v;
}

// Flies a circle around a point, bobbing a little, facing where it goes.
class DemoOrbit : public Component {
 public:
  Vec3 center{0, 1.6f, 0};
  float radius = 3.f;
  float degreesPerSecond = 70.f;
  // Height swing to either side of the centre, in the same units as the radius: 0.35 round a
  // centre at 2.1 gives heights from 1.75 to 2.45.
  float bob = 0.35f;
  float angle = 0;

  void Update() override {
    angle += degreesPerSecond * Time::deltaTime();
    // Keeps the angle small so that a long run does not lose float precision. One subtraction is
    // enough while a step turns less than a full circle: 350 plus a step of 14 gives 364, which
    // becomes 4.
    if (angle > 360.f) angle -= 360.f;
    const float a = math::Deg2Rad(angle);
    // The height runs on twice the angle, so it rises and falls twice a lap and meets itself
    // without a jump where the angle wraps.
    const Vec3 p = center + Vec3(std::cos(a) * radius, std::sin(a * 2.f) * bob, std::sin(a) * radius);
    const Vec3 last = transform()->position();
    transform()->SetPosition(p);
    // The heading comes from the step just made. A frame with zero delta time makes no step and
    // gives no direction, so the old heading is kept.
    if (math::Distance(p, last) > 1e-4f) transform()->SetForward(p - last);
  }
};

// Slow turn for the figure so its lighting changes while the demo runs.
class DemoSpin : public Component {
 public:
  // At 20 degrees a second a full turn takes 18 seconds, whatever the frame rate.
  float degreesPerSecond = 20.f;
  void Update() override { transform()->Rotate(Vec3(0, degreesPerSecond * Time::deltaTime(), 0)); }
};

// Declared ahead because DemoScorches uses it before its definition further down.
std::shared_ptr<Texture2D> ScorchTexture();

class DemoScorches : public Component {
 public:
  void Start() override {
    auto* decals = DecalSystem::Get();
    // Without a decal system the marks are simply left out and the rest of the scene still stands.
    if (!decals) return;
    auto scorch = Material::Create(Color(0.10f, 0.09f, 0.08f, 0.85f), "Scorch");
    scorch->SetBlendMode(BlendMode::AlphaBlend);
    // The texture is plain white with the shape in its alpha, so the dark colour comes from the
    // material alone.
    scorch->SetMainTexture(ScorchTexture());
    decals->Spawn({Vec3(0.4f, 0.f, -1.6f), axis::Up, Vec2(1.6f, 1.6f), 30.f, scorch});
    decals->Spawn({Vec3(-2.2f, 0.f, -0.3f), axis::Up, Vec2(0.9f, 0.9f), 75.f, scorch});
  }
};

std::shared_ptr<Texture2D> FloorTexture() {
  // Concrete tiles: soft mottling inside, a darker seam around each 2 m tile.
  const int n = 256;
  auto t = std::make_shared<Texture2D>(n, n, "DemoFloor");
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Broad blotches plus finer grain; the weights add up to 1, so noise between 0 and 1 keeps
      // the brightness below between 0.85 and 0.95.
      const float noise = PerlinNoise(x * 0.045f, y * 0.045f) * 0.6f + PerlinNoise(x * 0.17f, y * 0.17f) * 0.4f;
      float v = 0.90f + (noise - 0.5f) * 0.10f;
      const int ex = std::min(x, n - 1 - x), ey = std::min(y, n - 1 - y);
      // Distance in pixels to the nearest border: 0 on the outermost row, so two pixels are dark
      // and the next two half-dark. Neighbouring tiles each bring their own border, which doubles
      // the seam and covers the join where the noise does not match up.
      const int edge = std::min(ex, ey);
      if (edge < 2) v *= 0.80f;
      else if (edge < 4) v *= 0.92f;
      t->SetPixel(x, y, Color(v, v, v * 0.98f, 1));
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> ScorchTexture() {
  const int n = 64;
  auto t = std::make_shared<Texture2D>(n, n, "DemoScorch");
  // Clamped so that filtering at the border does not blend in pixels from the opposite side.
  t->wrapMode = WrapMode::Clamp;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
      // Distance from the centre in half-widths, pushed in or out by up to about a quarter by the
      // noise, which makes the outline ragged instead of round.
      const float d = std::sqrt(dx * dx + dy * dy) + (PerlinNoise(x * 0.09f, y * 0.09f) - 0.5f) * 0.5f;
      const float a = math::Clamp01(1.f - d) * 0.85f;
      // Smoothstep softens both the core and the rim. With neutral noise, halfway out gives a =
      // 0.425 and an alpha of about 0.39; the centre reaches about 0.94.
      t->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
    }
  t->Apply();
  return t;
}

// `pos` is the middle of the underside, not of the box: the cube is raised by half its height.
// CrateB is given y = 1.4, the height of CrateA, and so rests on top of it with its centre at 1.8.
GameObject* Box(const char* name, Vec3 pos, Vec3 size, float yaw, const std::shared_ptr<Material>& m) {
  GameObject* go = CreatePrimitive(PrimitiveType::Cube, m, name);
  go->transform()->SetPosition(pos + Vec3(0, size.y * 0.5f, 0));
  go->transform()->SetLocalScale(size);
  go->transform()->SetEulerAngles(Vec3(0, yaw, 0));
  return go;
}

void BuildDemo() {
  // The settings are global, so they go back to their defaults before this scene's values are
  // written; resetting later would wipe the fog and ambient light set here.
  RenderSettings::Reset();
  RenderSettings& rs = RenderSettings::Current();
  rs.fogDensity = 0.018f;
  rs.ambientIntensity = 0.85f;

  // ---- sun ----
  GameObject* sun = CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(Vec3(38.f, 50.f, 0.f));
  auto* light = sun->AddComponent<Light>();
  light->SetType(LightType::Directional);
  light->SetColor(Color(1.f, 0.93f, 0.80f));
  light->SetIntensity(1.55f);
  light->SetShadows(LightShadows::Soft);
  light->SetShadowStrength(0.95f);

  // ---- floor ----
  auto floorMat = Material::Create(Color(0.74f, 0.73f, 0.69f), "DemoFloor");
  floorMat->SetMainTexture(FloorTexture());
  // Wide enough that its far edge is lost in the fog; 2 m tiles.
  floorMat->SetTextureScale(Vec2(150.f, 150.f));
  GameObject* floor = CreatePrimitive(PrimitiveType::Plane, floorMat, "Floor");
  // This scale and the texture scale above belong together: 150 repeats of a 2 m tile cover 300 m.
  // Changing one alone resizes the tiles.
  floor->transform()->SetLocalScale(Vec3(30.f, 1.f, 30.f));
  // Nothing is under the floor: leaving it out of the shadow map saves filling it.
  floor->GetComponent<MeshRenderer>()->SetCastShadows(false);

  // ---- boxes ----
  auto terracotta = Material::Create(Color(0.85f, 0.40f, 0.27f), "Terracotta");
  auto teal = Material::Create(Color(0.18f, 0.60f, 0.62f), "Teal");
  auto mustard = Material::Create(Color(0.94f, 0.73f, 0.25f), "Mustard");
  auto slate = Material::Create(Color(0.36f, 0.47f, 0.80f), "Slate");
  auto cream = Material::Create(Color(0.93f, 0.90f, 0.82f), "Cream");
  Box("CrateA", Vec3(-3.4f, 0, 1.6f), Vec3(1.4f, 1.4f, 1.4f), 18.f, terracotta);
  Box("CrateB", Vec3(-3.2f, 1.4f, 1.5f), Vec3(0.8f, 0.8f, 0.8f), -12.f, mustard);
  Box("CrateC", Vec3(3.3f, 0, 2.4f), Vec3(1.2f, 2.2f, 1.2f), -25.f, teal);
  Box("CrateD", Vec3(2.0f, 0, -0.4f), Vec3(0.9f, 0.9f, 0.9f), 40.f, slate);
  Box("Wall", Vec3(-0.5f, 0, 6.5f), Vec3(7.f, 1.2f, 0.6f), 0.f, cream);
  Box("CrateE", Vec3(-5.6f, 0, 4.6f), Vec3(1.f, 1.f, 1.f), 8.f, slate);
  Box("CrateF", Vec3(5.8f, 0, 5.2f), Vec3(1.6f, 1.f, 1.f), -8.f, terracotta);

  // ---- capsule figure ----
  auto uniform = Material::Create(Color(0.36f, 0.52f, 0.34f), "Uniform");
  auto visorMat = Material::Create(Color(0.08f, 0.09f, 0.11f), "Visor");
  visorMat->SetEmission(Color(0.05f, 0.35f, 0.45f));
  GameObject* figure = CreatePrimitive(PrimitiveType::Capsule, uniform, "Figure");
  figure->transform()->SetPosition(Vec3(-0.9f, 1.f, 1.2f));
  figure->transform()->SetEulerAngles(Vec3(0, 150.f, 0));
  figure->AddComponent<DemoSpin>();
  // Visor and backpack are children of the figure, so their positions are local to it and they
  // turn along with its spin.
  GameObject* visor = CreatePrimitive(PrimitiveType::Cube, visorMat, "Visor", figure->transform());
  visor->transform()->SetLocalPosition(Vec3(0, 0.55f, 0.36f));
  visor->transform()->SetLocalScale(Vec3(0.6f, 0.2f, 0.3f));
  GameObject* pack = CreatePrimitive(PrimitiveType::Cube, slate, "Backpack", figure->transform());
  pack->transform()->SetLocalPosition(Vec3(0, 0.2f, -0.45f));
  pack->transform()->SetLocalScale(Vec3(0.6f, 0.7f, 0.3f));

  // ---- spark fountain: a pedestal, a looping burst, a warm point light ----
  auto stone = Material::Create(Color(0.55f, 0.55f, 0.58f), "Stone");
  GameObject* pedestal = CreatePrimitive(PrimitiveType::Cylinder, stone, "Pedestal");
  pedestal->transform()->SetPosition(Vec3(1.2f, 0.35f, 3.6f));
  pedestal->transform()->SetLocalScale(Vec3(0.9f, 0.35f, 0.9f));

  GameObject* sparks = CreateGameObject("Sparks");
  sparks->transform()->SetPosition(Vec3(1.2f, 0.75f, 3.6f));
  sparks->transform()->SetEulerAngles(Vec3(-90.f, 0, 0));  // the cone points up
  auto* ps = sparks->AddComponent<ParticleSystem>();
  ps->main.duration = 1.2f;
  ps->main.looping = true;
  ps->main.startLifetime = MinMax(0.7f, 1.3f);
  ps->main.startSpeed = MinMax(3.f, 6.f);
  ps->main.startSize = MinMax(0.10f, 0.22f);
  ps->main.startColor = Color(1.f, 0.80f, 0.35f);
  ps->main.startColor2 = Color(1.f, 0.55f, 0.20f);
  ps->main.gravityModifier = 0.8f;
  ps->main.simulationSpace = SimulationSpace::World;
  ps->emission.rateOverTime = 25.f;
  // The burst of 45 comes on top of the steady rate: a 1.2 second loop gives 30 + 45 = 75 sparks.
  ps->emission.bursts = {{0.f, 45, 1, 0.1f}};
  ps->shape.shape = ParticleShape::Cone;
  ps->shape.angle = 28.f;
  ps->shape.radius = 0.15f;
  ps->overLifetime.colorEnabled = true;
  // Starts at white so that a spark first shows its own start colour, then reddens and fades to
  // zero alpha, so it does not pop out at the end of its life.
  ps->overLifetime.color = ColorGradient({{0.f, Color(1, 1, 1, 1)}, {0.6f, Color(1, 0.7f, 0.5f, 0.9f)},
                                          {1.f, Color(0.8f, 0.3f, 0.2f, 0.f)}});
  ps->overLifetime.sizeEnabled = true;
  ps->overLifetime.size = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.3f);
  ps->rendering.renderMode = ParticleRenderMode::Stretched;
  ps->rendering.lengthScale = 1.5f;
  ps->rendering.velocityScale = 0.06f;
  // A fixed seed lets runs with the same time steps show the same sparks, which keeps screenshots
  // comparable.
  ps->SetRandomSeed(7);

  GameObject* glow = CreateGameObject("SparkLight");
  glow->transform()->SetPosition(Vec3(1.2f, 1.3f, 3.6f));
  auto* pl = glow->AddComponent<Light>();
  pl->SetType(LightType::Point);
  pl->SetColor(Color(1.f, 0.62f, 0.30f));
  pl->SetIntensity(2.2f);
  pl->SetRange(4.5f);
  auto* halo = glow->AddComponent<Billboard>();
  auto haloMat = Material::Create(Color(1.f, 0.65f, 0.3f, 0.55f), "Halo");
  // Unlit and additive: the halo only brightens what is behind it and takes no shading from the
  // sun or the point light it sits on.
  haloMat->SetUnlit(true);
  haloMat->SetBlendMode(BlendMode::Additive);
  haloMat->SetMainTexture(Texture2D::SoftDot());
  halo->SetSharedMaterial(haloMat);
  halo->size = Vec2(1.3f, 1.3f);

  // ---- drone with a trail ----
  auto droneMat = Material::Create(Color(0.9f, 0.92f, 0.95f), "Drone");
  droneMat->SetEmission(Color(0.10f, 0.25f, 0.30f));
  GameObject* drone = CreatePrimitive(PrimitiveType::Sphere, droneMat, "Drone");
  drone->transform()->SetLocalScale(Vec3(0.35f));
  auto* orbit = drone->AddComponent<DemoOrbit>();
  orbit->center = Vec3(0.3f, 2.1f, 2.2f);
  orbit->radius = 2.6f;
  // Where on the circle the flight begins. The drone gets no position here, because the orbit sets
  // it on each update.
  orbit->angle = 200.f;
  auto* trail = drone->AddComponent<TrailRenderer>();
  // At 70 degrees a second, 0.9 seconds is 63 degrees of the circle, a tail of nearly 2.9 m at
  // this radius.
  trail->time = 0.9f;
  trail->minVertexDistance = 0.05f;
  trail->startWidth = 0.22f;
  trail->endWidth = 0.0f;
  trail->colorGradient = ColorGradient({{0.f, Color(0.55f, 0.95f, 1.f, 0.95f)}, {1.f, Color(0.2f, 0.5f, 1.f, 0.f)}});

  // ---- a laser from the figure's side arm to the teal column ----
  GameObject* laser = CreateGameObject("Laser");
  auto* line = laser->AddComponent<LineRenderer>();
  // Both ends are fixed points, not tied to any object: moving the figure or CrateC means changing
  // them here too.
  line->SetPositions({Vec3(-0.4f, 1.45f, 1.0f), Vec3(2.75f, 1.5f, 2.2f)});
  line->startWidth = 0.03f;
  line->endWidth = 0.03f;
  line->SetColors(Color(1.f, 0.25f, 0.2f, 0.9f), Color(1.f, 0.35f, 0.25f, 0.6f));

  // ---- scorch marks (decals belong to the active scene, so they go down in Start) ----
  CreateGameObject("Scorches")->AddComponent<DemoScorches>();

  // ---- camera ----
  GameObject* camGo = CreateGameObject("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition(Vec3(0.2f, 2.7f, -5.2f));
  camGo->transform()->LookAt(Vec3(0.f, 1.05f, 2.6f));
  auto* cam = camGo->AddComponent<Camera>();
  cam->SetFieldOfView(55.f);
  cam->SetNearClipPlane(0.1f);
  cam->SetFarClipPlane(300.f);

  // Runs last, so a builder can count on the camera and the other objects being there. A builder
  // must not add another one from inside this loop, since growing the vector invalidates the
  // iteration.
  for (auto& extra : Extras())
    if (extra) extra();
}

}  // namespace

void RegisterDemoScene() { World::RegisterScene(kDemoSceneName, SceneStage(BuildDemo)); }

// Nothing is built at once: a builder added after the scene was built takes effect at the next
// build. Duplicates are not filtered, so adding the same one twice runs it twice; an empty
// function is dropped.
void AddDemoSceneExtra(std::function<void()> builder) {
  if (builder) Extras().push_back(std::move(builder));
}

}  // namespace outpost
