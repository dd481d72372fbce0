// The look drawn for real: a small fixed scene (a box of every map material on the
// baked gravel, under the sky with its clouds and sun, in the fog) rendered offscreen
// through the GL device and compared with a stored picture, so a broken material, a
// lost normal map, a missing texture or a changed sky fails here. Skipped only where no
// GL 3.3 context can be made (Mesa's llvmpipe makes one headless).
//
// After a deliberate change of the look, write a new reference with
//   OUTPOST_UPDATE_REFERENCE=1 build/dev/tests/game/art/game_art_tests --gtest_filter='LookReference.*'
// and look at it (tests/game/art/data/look_reference.png) before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/offscreen.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"
#include "game/art/materials.h"
#include "game/art/outdoor_look.h"
#include "game/art/palette.h"
#include "game/art/static_boxes.h"
#include "tests/support/render/image_diff.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;

namespace {

constexpr int kW = 480, kH = 270;
const std::string kReference = std::string(OUTPOST_ART_TEST_DATA) + "/look_reference.png";

// A PNG of stored (uncompressed) deflate blocks: enough for a reference picture,
// with no library to link.
void Crc(uint32_t& crc, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
}
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgbaTopFirst, int w, int h) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgbaTopFirst.begin() + std::ptrdiff_t(size_t(y) * size_t(w) * 4),
               rgbaTopFirst.begin() + std::ptrdiff_t(size_t(y + 1) * size_t(w) * 4));
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  for (size_t off = 0; off < raw.size() || off == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - off);
    const bool last = off + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n & 0xff));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n & 0xff));
    z.push_back(uint8_t((~n >> 8) & 0xff));
    z.insert(z.end(), raw.begin() + std::ptrdiff_t(off), raw.begin() + std::ptrdiff_t(off + n));
    off += n;
    if (last) break;
  }
  const uint32_t adler = (b << 16) | a;
  for (int s = 24; s >= 0; s -= 8) z.push_back(uint8_t(adler >> s));
  std::string out("\x89PNG\r\n\x1a\n", 8);
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    const uint32_t n = uint32_t(data.size());
    for (int s = 24; s >= 0; s -= 8) out.push_back(char(n >> s));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    uint32_t crc = 0xffffffffu;
    Crc(crc, body.data(), body.size());
    crc ^= 0xffffffffu;
    out.append(body.begin(), body.end());
    for (int s = 24; s >= 0; s -= 8) out.push_back(char(crc >> s));
  };
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {uint32_t(w), uint32_t(h)})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(uint8_t(v >> s));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", {});
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f.write(out.data(), std::streamsize(out.size()));
    if (!f) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

// The stored picture, top row first; empty when missing or unreadable.
std::vector<uint8_t> ReadPng(const std::string& path, int& w, int& h) {
  std::ifstream f(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto tex = Texture2D::LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
  if (!tex) return {};
  w = tex->width();
  h = tex->height();
  std::vector<uint8_t> px(tex->pixels().size());
  const size_t row = size_t(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(tex->pixels().begin() + std::ptrdiff_t(size_t(h - 1 - y) * row), row,
                px.begin() + std::ptrdiff_t(size_t(y) * row));
  return px;
}

class LookReference : public render_test::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    outpost::art::ApplyOutdoorLook();
    Camera* cam = MakeCamera({0, 3.2f, -7.5f}, {0, 0.6f, 1.5f});
    cam->SetClearFlags(CameraClearFlags::Skybox);
    cam->SetFieldOfView(60);
    GameObject* sun = world_.CreateGameObject("sun");
    sun->transform()->SetEulerAngles({40, -35, 0});
    Light* l = sun->AddComponent<Light>();
    l->SetColor(outpost::art::CurrentPalette().sun);
    l->SetIntensity(1.15f);
    l->SetShadows(LightShadows::Soft);

    // Every material on a box of its own in rows on the gravel, drawn through the
    // baker like the maps' boxes; the barrels' on drums, with the drum's coordinates.
    outpost::art::StaticBoxBaker baker;
    auto place = [&](Vec3 pos, Vec3 size, float yaw) {
      GameObject* g = world_.CreateGameObject("box");
      g->transform()->SetPosition(pos + Vec3(0, size.y * 0.5f, 0));
      g->transform()->SetEulerAngles({0, yaw, 0});
      g->transform()->SetLocalScale(size);
      return g;
    };
    baker.Add(place({0, -0.5f, 10}, {60, 0.5f, 60}, 0), outpost::art::MaterialNamed("road"), false);
    int i = 0;
    for (const auto& d : outpost::art::MaterialDefinitions()) {
      const std::string name = d.name;
      if (name == "road") continue;
      const int col = i % 6, row = i / 6;
      const Vec3 at(-4.5f + float(col) * 1.8f, 0, float(row) * 2.2f);
      ++i;
      if (name.rfind("barrel", 0) == 0) {
        GameObject* drum = CreatePrimitive(PrimitiveType::Cylinder, outpost::art::MaterialNamed(d.name));
        drum->transform()->SetPosition(at + Vec3(0, 0.6f, 0));
        drum->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
        continue;
      }
      baker.Add(place(at, {1.2f, 1.2f + float(row) * 0.4f, 1.2f}, float(col) * 9.f), outpost::art::MaterialNamed(d.name));
    }
    baker.Add(place({0, 0, 8.5f}, {14, 3.5f, 0.6f}, 0), outpost::art::MaterialNamed("concrete"));
    baker.Bake(nullptr);
  }

  // The scene on a desktop GL context at one preset; empty with `why` set where no
  // context can be made.
  std::vector<uint8_t> Draw(bool fast, std::string* why) {
    std::unique_ptr<OffscreenGL> gl = OffscreenGL::Create(kW, kH, why, GLApi::Desktop);
    if (!gl) return {};
    QualitySettings::SetShadows(fast ? ShadowQuality::Off : ShadowQuality::Medium);
    QualitySettings::SetAntiAliasing(0);
    QualitySettings::SetRenderScale(1.f);
    QualitySettings::SetFastShading(fast);
    pipeline_.RenderFrame(world_, gl->device(), kW, kH);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(gl->device().ReadScreen(px, w, h));
    return px;
  }
  // Every map material without its normal map (put back by the caller).
  static std::vector<std::shared_ptr<Texture>> DropNormalMaps() {
    std::vector<std::shared_ptr<Texture>> kept;
    for (const auto& d : outpost::art::MaterialDefinitions()) {
      auto m = outpost::art::MaterialNamed(d.name);
      kept.push_back(m->normalMap());
      m->SetNormalMap(nullptr);
    }
    return kept;
  }
  static void PutBack(const std::vector<std::shared_ptr<Texture>>& kept) {
    size_t i = 0;
    for (const auto& d : outpost::art::MaterialDefinitions()) outpost::art::MaterialNamed(d.name)->SetNormalMap(kept[i++]);
  }

  // Rounding on another build of the rasteriser moves a channel by a step or two and
  // an edge by a pixel; a lost texture, normal map or sky changes whole regions (a
  // lost normal map alone moves the mean past 1).
  static bool Close(const render_test::ImageDiff& d) { return d.sameSize && d.mean <= 0.6 && d.p99 <= 8; }
};

TEST_F(LookReference, MatchesTheStoredPicture) {
  std::string why;
  const std::vector<uint8_t> px = Draw(false, &why);
  if (px.empty()) GTEST_SKIP() << "no desktop GL 3.3 core context here: " << why;
  if (const char* up = std::getenv("OUTPOST_UPDATE_REFERENCE"); up && *up && std::string(up) != "0") {
    ASSERT_TRUE(WritePng(kReference, px, kW, kH)) << kReference;
    std::printf("wrote %s\n", kReference.c_str());
    return;
  }
  int w = 0, h = 0;
  const std::vector<uint8_t> ref = ReadPng(kReference, w, h);
  ASSERT_FALSE(ref.empty()) << "no reference picture at " << kReference;
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  const render_test::ImageDiff d = render_test::CompareImages(px, ref);
  EXPECT_TRUE(Close(d)) << d;
  RecordProperty("diff", ::testing::PrintToString(d));
  if (!Close(d)) WritePng(::testing::TempDir() + "look_reference_actual.png", px, kW, kH);
}

TEST_F(LookReference, ALostNormalMapOrTextureIsFarOutsideTheTolerance) {
  std::string why;
  const std::vector<uint8_t> full = Draw(false, &why);
  if (full.empty()) GTEST_SKIP() << "no desktop GL 3.3 core context here: " << why;
  const auto kept = DropNormalMaps();
  const std::vector<uint8_t> flat = Draw(false, &why);
  PutBack(kept);
  EXPECT_FALSE(Close(render_test::CompareImages(full, flat))) << render_test::CompareImages(full, flat);

  auto concrete = outpost::art::MaterialNamed("concrete");
  auto texture = concrete->mainTexture();
  concrete->SetMainTexture(nullptr);
  const std::vector<uint8_t> plain = Draw(false, &why);
  concrete->SetMainTexture(texture);
  EXPECT_FALSE(Close(render_test::CompareImages(full, plain))) << render_test::CompareImages(full, plain);
}

TEST_F(LookReference, TheCheapestShadingIgnoresNormalMapsAndStillHasTheSky) {
  std::string why;
  const std::vector<uint8_t> fast = Draw(true, &why);
  if (fast.empty()) GTEST_SKIP() << "no desktop GL 3.3 core context here: " << why;
  const auto kept = DropNormalMaps();
  const std::vector<uint8_t> fastFlat = Draw(true, &why);
  PutBack(kept);
  const render_test::ImageDiff d = render_test::CompareImages(fast, fastFlat);
  EXPECT_EQ(d.max, 0) << d;
  // The sky at the top: bluer than red.
  const size_t top = (size_t(4) * kW + kW / 2) * 4;
  EXPECT_GT(fast[top + 2], fast[top]);
}

}  // namespace

namespace {

// The sun's disc sits where the light that casts the shadows comes from: looking
// straight back along the light, the sky's brightest point is in the middle of the
// picture, on every preset (the cheapest shading draws the disc too).
TEST_F(LookReference, TheSunDiscIsWhereTheShadowsComeFrom) {
  Light* sun = nullptr;
  for (Light* l : world_.FindObjectsOfType<Light>()) sun = l;
  ASSERT_NE(sun, nullptr);
  GameObject* eye = world_.CreateGameObject("eye");
  eye->transform()->SetPosition({0, 50, 0});
  eye->transform()->LookAt(Vec3(0, 50, 0) - sun->direction() * 10.f);
  Camera* cam = eye->AddComponent<Camera>();
  cam->SetClearFlags(CameraClearFlags::Skybox);
  cam->SetDepth(10);
  outpost::art::ApplyOutdoorLook();
  RenderSettings::Current().cloudCover = 0;  // nothing in front of the disc
  for (bool fast : {false, true}) {
    std::string why;
    const std::vector<uint8_t> px = Draw(fast, &why);
    if (px.empty()) GTEST_SKIP() << "no desktop GL 3.3 core context here: " << why;
    // The disc is a plateau of its brightest value: take the middle of the plateau.
    auto value = [&](int x, int y) {
      const size_t i = (size_t(y) * kW + size_t(x)) * 4;
      return px[i] + px[i + 1] + px[i + 2];
    };
    int best = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) best = std::max(best, value(x, y));
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (value(x, y) >= best - 6) {
          sx += x;
          sy += y;
          ++n;
        }
    ASSERT_GT(n, 0);
    EXPECT_NEAR(sx / n, kW / 2.0, 3) << (fast ? "cheapest shading" : "full shading");
    EXPECT_NEAR(sy / n, kH / 2.0, 3) << (fast ? "cheapest shading" : "full shading");
  }
}

}  // namespace
