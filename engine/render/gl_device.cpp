// OpenGL back end: desktop GL 3.3 core, or GLES 3.0 on Android, loaded through
// epoxy. Executes view packets exactly as built by the pipeline (one GL draw per
// batch), so the pipeline's draw-call counts are what the GPU sees.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/gpu_resources.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/render_device.h"
#include "engine/render/render_packet.h"
#include "engine/render/texture.h"

namespace engine {

using namespace render_detail;

namespace {

// Attribute slots shared by mesh, dynamic and instance data. The model matrix takes four slots in
// a row, 4 to 7, one per column, which is why the instance colour starts at 8. Link binds no names
// to slots, so the shaders' inputs have to use the same numbers.
constexpr GLuint kLocPos = 0, kLocNormal = 1, kLocUV = 2, kLocColor = 3, kLocM0 = 4, kLocInstColor = 8,
                 kLocInstEmission = 9;

// Uniform locations, looked up once per program. Variant fills this by position, so the order of
// the fields must match the order of the names there. A uniform that a variant does not use has
// location -1, which the glUniform calls ignore.
struct SurfaceUniforms {
  GLint viewProj, lightViewProj, texST, normalOffset, tex, shadowMap, unlit, cutoff, additive, flipBack, sunDir,
      sunColor, ambSky, ambGround, camPos, fogOn, fogMode, fogColor, fogParams, pointCount, pointPos, pointColor,
      shadow, shadowTexel, exposure, normalMap, roughness;
};
// Filled by position as well, in Init, once for the full sky program and once for the fast one.
struct SkyUniforms {
  GLint skyBasis, zenith, horizon, ground, sunDir, sunTint, glow, cloudCover, cloudColor;
};
// The surface shader in two variants: with alpha testing (cut-out materials) and
// without, so everything else keeps early depth testing.
struct SurfaceProgram {
  // 0 marks a variant that failed to build.
  GLuint id = 0;
  SurfaceUniforms u{};
  uint64_t viewStamp = 0;  // the view whose uniforms it holds
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint64_t version = 0;
};
// GPU side of a picture or a render texture; both kinds share one map keyed by texture id. For
// pictures fbo and depth stay 0, which the cleanup code tests.
struct GpuTexture {
  GLuint tex = 0;
  GLuint fbo = 0, depth = 0;  // render textures only
  uint64_t version = 0;
  uint64_t samplingSerial = ~uint64_t(0);  // the texture settings it was set up with
  int w = 0, h = 0;
};

// Returns 0 on failure, after logging the driver's message and deleting the shader, so the caller
// has something to delete only when the result is not 0.
GLuint Compile(GLenum type, const std::string& src, const char* name) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char logBuf[2048] = {};
    glGetShaderInfoLog(s, sizeof logBuf, nullptr, logBuf);
    log::Error(std::string("GL: shader '") + name + "' failed to compile: " + logBuf);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Builds a program from a vertex and a fragment source, both prefixed with the same header of
// version line and defines. Both stages are compiled before either result is checked, so one run
// logs the errors of both. Returns 0 on failure, with the shaders and the program deleted.
GLuint Link(const std::string& header, const char* vs, const char* fs, const char* name) {
  GLuint v = Compile(GL_VERTEX_SHADER, header + vs, name);
  GLuint f = Compile(GL_FRAGMENT_SHADER, header + fs, name);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it: GL keeps it until the program goes too, so nothing
  // has to remember these names.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char logBuf[2048] = {};
    glGetProgramInfoLog(p, sizeof logBuf, nullptr, logBuf);
    log::Error(std::string("GL: program '") + name + "' failed to link: " + logBuf);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Owns the GL objects of the back end, so its context must be current whenever it is used or
// destroyed. A frame is BeginFrame, then any ClearScreen and RenderView calls, then EndFrame; the
// calls between rely on the framebuffer and sizes that BeginFrame chose. GPU copies of meshes and
// textures are made on first use and refreshed when their version changes.
class GLDevice final : public RenderDevice {
 public:
  bool Init();
  ~GLDevice() override;
  bool isNull() const override { return false; }
  void BeginFrame(int sw, int sh, int msaa, float sceneScale) override;
  void RenderView(const ViewPacket& p) override;
  void ClearScreen(Color c) override;
  void EndFrame() override;
  bool ReadScreen(std::vector<uint8_t>& rgba, int& w, int& h) override;
  uint32_t NativeTexture(const Texture* t) override;
  const std::string& rendererName() const override { return rendererName_; }
  int sceneWidth() const override { return sceneW_; }
  int sceneHeight() const override { return sceneH_; }

 private:
  void EnsureLowRes(int w, int h);
  // True when the scene is drawn at a size other than the window's. BeginFrame sets the scene size
  // back to the window's if the low-res buffer fails, so this also tells whether that buffer is in
  // use.
  bool Scaled() const { return sceneW_ != screenW_ || sceneH_ != screenH_; }
  void ReleaseDead();
  GpuMesh* MeshFor(const Mesh* m);
  GLuint TextureFor(const Texture* t);
  GpuTexture* TargetFor(const RenderTexture* t);
  void ApplySampling(GpuTexture& g, const Texture& t);
  float maxAniso_ = 0.f;  // 0: no anisotropic filtering on this GPU
  void EnsureShadowMap(int w, int h);
  void EnsureMsaa(int w, int h, int samples);
  GLuint EnsureResolve(int w, int h);
  void Upload(GLenum target, GLuint buf, size_t& cap, const void* data, size_t bytes);
  void PointInstances(uint32_t firstInstance);
  SurfaceProgram* Variant(bool unlit, bool cutout, int taps, bool points, bool fast = false, bool normalMap = false);
  void UseSurface(const ViewPacket& P, const MaterialState& s);
  void ViewUniforms(SurfaceProgram& prog, const ViewPacket& P);
  void SetMaterial(const ViewPacket& P, const MaterialState& s, bool dynamic);
  void DrawMeshBatch(const MeshBatch& b);
  void DrawDynamic(const DynamicBatch& b);
  void SetBlend(BlendMode m);

  bool gles_ = false;
  std::string header_;
  // Keyed by the feature bits packed in Variant. Inserting into an unordered_map does not move its
  // elements, so current_ stays valid while variants are added.
  std::unordered_map<uint32_t, SurfaceProgram> variants_;
  // The surface program bound at the moment; null makes the next UseSurface bind one. It has to be
  // cleared whenever another program is bound directly, as RenderView does after the sky.
  SurfaceProgram* current_ = nullptr;
  // Goes up by one for each RenderView. Programs start at stamp 0 and the first view is 1, so a
  // new program gets its uniforms on first use.
  uint64_t viewStamp_ = 0;
  GLuint sky_ = 0, skyFast_ = 0, shadow_ = 0;
  SkyUniforms ku_{}, kuFast_{};
  GLint shadowVP_ = -1;
  GLuint emptyVao_ = 0, dynVao_ = 0, dynVbo_ = 0, dynIbo_ = 0, instVbo_ = 0;
  // Bytes allocated for the streaming buffers; Upload grows them and does not shrink them.
  size_t dynVboCap_ = 0, dynIboCap_ = 0, instCap_ = 0;
  GLuint whiteTex_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowW_ = 0, shadowH_ = 0;
  GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  int msW_ = 0, msH_ = 0, msSamples_ = 0;
  GLint maxSamples_ = 0;
  int screenW_ = 1, screenH_ = 1;
  GLuint sceneFbo_ = 0;  // where screen cameras draw: the MSAA buffer, the low-res buffer or the window
  // The scaled-down scene: drawn into directly, or the MSAA buffer resolved into it,
  // then stretched onto the window.
  GLuint lowFbo_ = 0, lowColor_ = 0, lowDepth_ = 0;
  int lowW_ = 0, lowH_ = 0;
  // GLES resolves a multisampled buffer only into one of exactly its format, which
  // the window's need not be: the full-size scene is resolved here on the way.
  GLuint resolveFbo_ = 0, resolveColor_ = 0;
  int resolveW_ = 0, resolveH_ = 0;
  bool presentFailed_ = false;  // the last frame's scene did not reach the screen
  int sceneW_ = 1, sceneH_ = 1;
  std::string rendererName_;
  std::unordered_map<uint64_t, GpuMesh> meshes_;
  std::unordered_map<uint64_t, GpuTexture> textures_;
};

// Builds what does not depend on the size of a frame, and returns false if the context is too old
// or a basic shader fails. The destructor then still runs on a half-built device; names never made
// are 0, and GL ignores deleting those.
bool GLDevice::Init() {
  gles_ = !epoxy_is_desktop_gl();
  const int ver = epoxy_gl_version();
  // epoxy reports a version as ten times the major number plus the minor one, so 33 is 3.3 and 30
  // is 3.0.
  if ((gles_ && ver < 30) || (!gles_ && ver < 33)) {
    log::Error("GL: version " + std::to_string(ver / 10) + "." + std::to_string(ver % 10) + " is too old (need " +
               (gles_ ? "GLES 3.0" : "GL 3.3") + ")");
    return false;
  }
  const std::string header = GLSLHeader();
  header_ = header;
  sky_ = Link(header, shaders::kSkyVS, shaders::kSkyFS, "sky");
  skyFast_ = Link(header + "#define FAST_SHADING 1\n", shaders::kSkyVS, shaders::kSkyFS, "sky (fast)");
  shadow_ = Link(header, shaders::kShadowVS, shaders::kShadowFS, "shadow");
  // The two variants every scene needs, built now so a broken shader shows at start.
  if (!sky_ || !skyFast_ || !shadow_ || !Variant(false, false, 0, false) || !Variant(true, false, 0, false)) return false;
  auto U = [&](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  glUseProgram(0);
  auto skyU = [&](GLuint p) {
    return SkyUniforms{U(p, "uSkyBasis"), U(p, "uZenith"),  U(p, "uHorizon"), U(p, "uGround"),    U(p, "uSunDir"),
                       U(p, "uSunTint"),  U(p, "uGlow"),    U(p, "uCloudCover"), U(p, "uCloudColor")};
  };
  ku_ = skyU(sky_);
  kuFast_ = skyU(skyFast_);
  shadowVP_ = U(shadow_, "uLightViewProj");
  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instVbo_);
  glGenBuffers(1, &dynVbo_);
  glGenBuffers(1, &dynIbo_);
  glGenVertexArrays(1, &dynVao_);
  // The VAO records the attribute layout and the index buffer, so this is done once. Upload later
  // gives the buffers new storage under the same names, which leaves the recorded layout valid.
  glBindVertexArray(dynVao_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
  const GLsizei stride = sizeof(DynVertex);
  glEnableVertexAttribArray(kLocPos);
  glVertexAttribPointer(kLocPos, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(DynVertex, pos));
  glEnableVertexAttribArray(kLocNormal);
  glVertexAttribPointer(kLocNormal, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(DynVertex, normal));
  glEnableVertexAttribArray(kLocUV);
  glVertexAttribPointer(kLocUV, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(DynVertex, uv));
  glEnableVertexAttribArray(kLocColor);
  // Four normalised bytes: a stored 51 reaches the shader as 0.2.
  glVertexAttribPointer(kLocColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*)offsetof(DynVertex, color));
  glBindVertexArray(0);

  // 1x1 white for untextured materials.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
  // Anisotropic filtering is core from desktop GL 4.6 and an extension elsewhere. Without it
  // maxAniso_ stays 0 and ApplySampling leaves the parameter alone, as setting an unknown one
  // would raise a GL error.
  if ((!gles_ && ver >= 46) || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso_);
  EnsureShadowMap(16, 16);  // a valid shadow sampler even while shadows are off

  SetReleaseTracking(true);
  // Reading the error also clears it, so a fault during setup is not reported later as one of the
  // first view.
  const GLenum err = glGetError();
  if (err != GL_NO_ERROR) log::Warning("GL: error " + std::to_string(err) + " while setting up the renderer");
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  rendererName_ = renderer ? renderer : "?";
  log::Info("GL renderer: " + rendererName_ + (gles_ ? " (GLES)" : " (desktop GL)"));
  return true;
}

// Each call here goes to GL, so the context must outlive the device. Release tracking goes off
// first, as no further BeginFrame will collect the released ids.
GLDevice::~GLDevice() {
  SetReleaseTracking(false);
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : textures_) {
    glDeleteTextures(1, &t.tex);
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  }
  if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
  if (msColor_) glDeleteRenderbuffers(1, &msColor_);
  if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
  if (lowFbo_) glDeleteFramebuffers(1, &lowFbo_);
  if (lowColor_) glDeleteRenderbuffers(1, &lowColor_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
  if (lowDepth_) glDeleteRenderbuffers(1, &lowDepth_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  glDeleteTextures(1, &whiteTex_);
  GLuint bufs[] = {instVbo_, dynVbo_, dynIbo_};
  glDeleteBuffers(3, bufs);
  GLuint vaos[] = {emptyVao_, dynVao_};
  glDeleteVertexArrays(2, vaos);
  for (auto& [key, v] : variants_)
    if (v.id) glDeleteProgram(v.id);
  if (sky_) glDeleteProgram(sky_);
  if (skyFast_) glDeleteProgram(skyFast_);
  if (shadow_) glDeleteProgram(shadow_);
}

// Frees the GPU copies of meshes and textures that were released since the last call. An id
// without an entry is normal: that resource was never drawn by this device. Running from
// BeginFrame puts the GL deletes at a point where the context is in use, wherever the resource
// itself was let go.
void GLDevice::ReleaseDead() {
  for (const ReleasedResource& r : TakeReleased()) {
    if (r.kind == ResourceKind::Mesh) {
      auto it = meshes_.find(r.id);
      if (it == meshes_.end()) continue;
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      meshes_.erase(it);
    } else {
      auto it = textures_.find(r.id);
      if (it == textures_.end()) continue;
      glDeleteTextures(1, &it->second.tex);
      if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
      if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
      textures_.erase(it);
    }
  }
}

// Returns the GPU copy of a mesh, uploading it when its version has changed, or null for a missing
// or empty mesh. A changed mesh is rewritten whole under the same VAO and buffer names. Instance
// attributes are only enabled here: PointInstances must set their pointers before each draw. The
// result stays valid until ReleaseDead erases the entry.
GpuMesh* GLDevice::MeshFor(const Mesh* m) {
  if (!m || m->triangleCount() == 0) return nullptr;
  GpuMesh& g = meshes_[m->id()];
  if (g.version == m->version()) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  // Interleave position, normal, uv and colour; missing normals, uvs or colours read
  // as up, zero and white.
  const auto& P = m->vertices();
  const auto& N = m->normals();
  const auto& T = m->uv();
  const auto& C = m->colors();
  // Built as bytes: a packed colour read as a float can be a NaN, which copying as a
  // float may quietly rewrite.
  constexpr size_t kStride = 8 * sizeof(float) + sizeof(uint32_t);
  // A vertex takes 36 bytes: 8 floats make 32, the packed colour 4. Vertex 2 thus starts at byte
  // 72 and its colour at byte 104.
  std::vector<uint8_t> v(P.size() * kStride);
  for (size_t i = 0; i < P.size(); ++i) {
    const Vec3 n = i < N.size() ? N[i] : Vec3(0, 1, 0);
    const Vec2 t = i < T.size() ? T[i] : Vec2(0);
    const uint32_t c = i < C.size() ? PackColor(C[i]) : 0xffffffffu;
    const float f[8] = {P[i].x, P[i].y, P[i].z, n.x, n.y, n.z, t.x, t.y};
    std::memcpy(&v[i * kStride], f, sizeof f);
    std::memcpy(&v[i * kStride + sizeof f], &c, sizeof c);
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size()), v.data(), GL_STATIC_DRAW);
  // The index buffer binding is stored in the bound VAO, so this has to happen while g.vao is
  // bound; drawing then needs the VAO alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->triangles().size() * sizeof(uint32_t)), m->triangles().data(),
               GL_STATIC_DRAW);
  const GLsizei stride = GLsizei(kStride);
  glEnableVertexAttribArray(kLocPos);
  glVertexAttribPointer(kLocPos, 3, GL_FLOAT, GL_FALSE, stride, (void*)0);
  glEnableVertexAttribArray(kLocNormal);
  glVertexAttribPointer(kLocNormal, 3, GL_FLOAT, GL_FALSE, stride, (void*)(3 * sizeof(float)));
  glEnableVertexAttribArray(kLocUV);
  glVertexAttribPointer(kLocUV, 2, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
  glEnableVertexAttribArray(kLocColor);
  glVertexAttribPointer(kLocColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*)(8 * sizeof(float)));
  // Slots 4 to 9: four matrix columns, colour and emission. A divisor of 1 moves them on once per
  // instance instead of once per vertex.
  for (GLuint i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(kLocM0 + i);
    glVertexAttribDivisor(kLocM0 + i, 1);
  }
  glBindVertexArray(0);
  g.indexCount = GLsizei(m->triangles().size());
  g.version = m->version();
  return &g;
}

// Returns a texture name to bind, with the white texel for null, so untextured materials use the
// same shader path. A picture whose pixels are current is returned as it is, or has just its
// sampling redone if the quality settings changed; otherwise it is uploaded. Uploading or redoing
// the sampling binds the texture on the active unit, so callers should bind their own textures
// after this call.
GLuint GLDevice::TextureFor(const Texture* t) {
  if (!t) return whiteTex_;
  if (t->isRenderTexture()) {
    GpuTexture* g = TargetFor(static_cast<const RenderTexture*>(t));
    return g ? g->tex : whiteTex_;
  }
  const auto* t2 = static_cast<const Texture2D*>(t);
  GpuTexture& g = textures_[t->id()];
  if (g.version == t->version() && g.tex) {
    if (g.samplingSerial != QualitySettings::textureSettingsSerial()) {
      glBindTexture(GL_TEXTURE_2D, g.tex);
      ApplySampling(g, *t);
    }
    return g.tex;
  }
  if (!g.tex) glGenTextures(1, &g.tex);
  glBindTexture(GL_TEXTURE_2D, g.tex);
  // Rows are tightly packed. With GL's default alignment of 4, a one-byte-per-pixel picture 5 wide
  // would be read as if each row took 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (t2->format() == TextureFormat::Alpha8) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t->width(), t->height(), 0, GL_RED, GL_UNSIGNED_BYTE, t2->pixels().data());
    // Sampled as white with the byte as alpha, as GetPixel reads it: a font atlas then
    // draws with the same colour-times-texture program as a picture.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    // The four swizzle names have consecutive values, so adding c walks through red, green, blue
    // and alpha. They are set one by one because GLES 3.0 has no parameter that takes all four.
    for (int c = 0; c < 4; ++c) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + c, swizzle[c]);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t2->pixels().data());
  }
  const bool mips = t->filterMode == FilterMode::Trilinear;
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  const GLint mag = t->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  // Only trilinear textures have mipmaps made above. A mipmap filter on a texture without its
  // smaller levels would make it incomplete, and it would not sample properly.
  const GLint min = t->filterMode == FilterMode::Point ? GL_NEAREST : mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
  const GLint wrap = t->wrapMode == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  g.version = t->version();
  g.w = t->width();
  g.h = t->height();
  ApplySampling(g, *t);
  return g.tex;
}

// The quality settings' part of sampling, on the bound texture: its largest mip levels
// skipped (mipmapped textures only: a texture without mips has only its full size) and
// anisotropic filtering where the GPU has it.
void GLDevice::ApplySampling(GpuTexture& g, const Texture& t) {
  // Noted so that TextureFor repeats this once per settings change, not on each use. g.w and g.h
  // are read below, which is why an upload fills them in before calling this.
  g.samplingSerial = QualitySettings::textureSettingsSerial();
  const bool mips = t.filterMode == FilterMode::Trilinear;
  if (mips) {
    int levels = 0;
    // Counts the halvings down to a side of 1: a 1024 by 256 texture gives 10, so its levels run
    // from 0 to 10. The limit is capped at that last level, since a base level past the end would
    // leave nothing to sample.
    for (int side = std::max(g.w, g.h); side > 1; side /= 2) ++levels;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(QualitySettings::masterTextureLimit(), levels));
  }
  if (maxAniso_ > 1.f) {
    const int level = QualitySettings::anisotropicLevel();
    // Textures without mips take part only when anisotropy is forced. Where it does not apply the
    // value 1 is still written, so that a texture filtered this way earlier goes back to normal
    // after a settings change.
    const bool applies = level > 0 && (mips || QualitySettings::anisotropicForced());
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    applies ? std::clamp(float(level), 1.f, maxAniso_) : 1.f);
  }
}

// Returns the colour texture and framebuffer of a render texture. A new version rebuilds all of
// it, because size, format of use and depth may differ, and the old picture is lost. A rebuild
// ends with framebuffer 0 bound, so the caller has to bind its target after this call.
GpuTexture* GLDevice::TargetFor(const RenderTexture* t) {
  GpuTexture& g = textures_[t->id()];
  if (g.tex && g.version == t->version()) return &g;
  if (g.tex) glDeleteTextures(1, &g.tex);
  if (g.fbo) glDeleteFramebuffers(1, &g.fbo);
  if (g.depth) glDeleteRenderbuffers(1, &g.depth);
  // Clears the deleted names. Without this, a render texture rebuilt without depth would keep the
  // name of a renderbuffer that no longer exists.
  g = GpuTexture{};
  glGenTextures(1, &g.tex);
  glBindTexture(GL_TEXTURE_2D, g.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const GLint f = t->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  const GLint wrap = t->wrapMode == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glGenFramebuffers(1, &g.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
  if (t->hasDepth()) {
    glGenRenderbuffers(1, &g.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t->width(), t->height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Once(LogLevel::Error, "gl-rt-incomplete", "GL: render texture '" + t->name() + "' is not usable");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  g.version = t->version();
  g.w = t->width();
  g.h = t->height();
  return &g;
}

// Makes the depth texture and its framebuffer, or resizes them under the same names when the
// cascade layout changes. Resizing discards the stored depths, so the map has to be drawn again
// afterwards. One map serves all views in turn.
void GLDevice::EnsureShadowMap(int w, int h) {
  if (shadowTex_ && shadowW_ == w && shadowH_ == h) return;
  if (!shadowTex_) glGenTextures(1, &shadowTex_);
  if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a lookup returns the outcome of a depth test instead of a depth: lit where
  // the reference is at or nearer than the stored value. Linear filtering then blends the outcomes
  // of neighbouring texels, which softens shadow edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // This framebuffer has no colour attachment. Desktop GL 3.3 can call it incomplete unless both
  // the draw and the read buffer are set to none.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Once(LogLevel::Error, "gl-shadow-incomplete", "GL: shadow map framebuffer is not usable");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  shadowW_ = w;
  shadowH_ = h;
}

// Picks sceneFbo_ as well as making the buffer. It is the multisampled framebuffer, or 0 if fewer
// than two samples remain under the GPU's limit or the buffer cannot be made; BeginFrame reads
// that 0 as a sign to choose another target. Asking for 8 samples where the GPU allows 4 gives 4.
void GLDevice::EnsureMsaa(int w, int h, int samples) {
  samples = std::min(samples, int(maxSamples_));
  if (samples < 2) {
    sceneFbo_ = 0;
    return;
  }
  if (msFbo_ && msW_ == w && msH_ == h && msSamples_ == samples) {
    sceneFbo_ = msFbo_;
    return;
  }
  if (!msFbo_) {
    glGenFramebuffers(1, &msFbo_);
    glGenRenderbuffers(1, &msColor_);
    glGenRenderbuffers(1, &msDepth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::Once(LogLevel::Warning, "gl-msaa", "GL: multisampled buffer not available; drawing without anti-aliasing");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sceneFbo_ = 0;
    // Requests that get this far have at least 2 samples, so 0 cannot match and the next frame
    // tries again.
    msSamples_ = 0;
    return;
  }
  msW_ = w;
  msH_ = h;
  msSamples_ = samples;
  sceneFbo_ = msFbo_;
}

// Makes or resizes the smaller scene buffer. If it cannot be used, lowFbo_ ends as 0, and
// BeginFrame takes that as the signal to draw at window size.
void GLDevice::EnsureLowRes(int w, int h) {
  if (lowFbo_ && lowW_ == w && lowH_ == h) return;
  if (!lowFbo_) {
    glGenFramebuffers(1, &lowFbo_);
    glGenRenderbuffers(1, &lowColor_);
    glGenRenderbuffers(1, &lowDepth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, lowColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, lowDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, lowFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, lowColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, lowDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::Once(LogLevel::Warning, "gl-lowres", "GL: scaled scene buffer not available; drawing at full resolution");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &lowFbo_);
    lowFbo_ = 0;
    lowW_ = lowH_ = 0;
    return;
  }
  lowW_ = w;
  lowH_ = h;
}

// Returns a single-sampled framebuffer of the given size, or 0 if it cannot be made; EndFrame then
// copies straight from the multisampled one. It has no depth, as only colour is copied. Building
// it leaves framebuffer 0 bound, so both ends of the copy must be bound after this call.
GLuint GLDevice::EnsureResolve(int w, int h) {
  if (resolveFbo_ && resolveW_ == w && resolveH_ == h) return resolveFbo_;
  if (!resolveFbo_) {
    glGenFramebuffers(1, &resolveFbo_);
    glGenRenderbuffers(1, &resolveColor_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);  // the multisampled buffer's format
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    log::Once(LogLevel::Warning, "gl-resolve", "GL: resolve buffer not available; anti-aliased frames may not show");
    // Size 0 does not match a real request, so the next call tries again instead of returning an
    // unusable framebuffer.
    resolveW_ = resolveH_ = 0;
    return 0;
  }
  resolveW_ = w;
  resolveH_ = h;
  return resolveFbo_;
}

// Replaces the contents of a streaming buffer and leaves it bound to target. Growth at least
// doubles the capacity, so slowly rising sizes cause few steps: from 1000 bytes, a need of 1200
// gives 2000, and a need of 5000 gives 5000.
void GLDevice::Upload(GLenum target, GLuint buf, size_t& cap, const void* data, size_t bytes) {
  glBindBuffer(target, buf);
  if (bytes > cap) {
    cap = std::max(bytes, cap * 2);
    glBufferData(target, GLsizeiptr(cap), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(target, GLsizeiptr(cap), nullptr, GL_STREAM_DRAW);  // orphan: no wait on the last frame
  }
  if (bytes) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

// Frees dead resources, settles the scene's size and framebuffer, and puts GL into a known state.
// The low-res buffer comes first because its failure changes the scene size, and EnsureMsaa has to
// be given the final one.
void GLDevice::BeginFrame(int sw, int sh, int msaa, float sceneScale) {
  ReleaseDead();
  screenW_ = sw;
  screenH_ = sh;
  sceneW_ = ScaledSize(sw, sceneScale);
  sceneH_ = ScaledSize(sh, sceneScale);
  if (Scaled()) {
    EnsureLowRes(sceneW_, sceneH_);
    if (!lowFbo_) {
      sceneW_ = sw;
      sceneH_ = sh;
    }
  }
  EnsureMsaa(sceneW_, sceneH_, msaa);
  // EnsureMsaa leaves 0 when there is no multisampling. At window size that is already right,
  // since 0 names the window's own framebuffer.
  if (!sceneFbo_ && Scaled()) sceneFbo_ = lowFbo_;
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glViewport(0, 0, sceneW_, sceneH_);
  // Whatever the UI passes of the last frame left behind.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glBlendEquation(GL_FUNC_ADD);
  // A bound sampler object overrides a texture's own filter and wrap settings, so any left on
  // these units would change how materials look.
  glBindSampler(0, 0);
  glBindSampler(1, 0);
  // glClear obeys the write masks: with either one closed, the clear below would leave parts of an
  // old frame standing.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  // GLES has only the float form of this call.
  if (gles_) glClearDepthf(1.f);
  else glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Clears the scene target rather than the window, so it belongs between BeginFrame and EndFrame.
// Scissoring is turned off because it would confine the clear to the last camera's rectangle.
void GLDevice::ClearScreen(Color c) {
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, sceneW_, sceneH_);
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLDevice::PointInstances(uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
  const size_t base = size_t(first) * sizeof(InstanceData);
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(kLocM0 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          (void*)(base + offsetof(InstanceData, model) + i * sizeof(Vec4)));
  glVertexAttribPointer(kLocInstColor, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        (void*)(base + offsetof(InstanceData, color)));
  glVertexAttribPointer(kLocInstEmission, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        (void*)(base + offsetof(InstanceData, emission)));
}

// Alpha has its own factors. In AlphaBlend a source alpha of 0.5 over 0.5 leaves 0.5 + 0.5 * 0.5 =
// 0.75, the combined coverage. Additive keeps the target's alpha, so a glow does not make a
// see-through render texture more solid. The remaining modes write without blending.
void GLDevice::SetBlend(BlendMode m) {
  if (m == BlendMode::AlphaBlend) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else if (m == BlendMode::Additive) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  } else {
    glDisable(GL_BLEND);
  }
}

// Finds or builds the surface program for a set of features. Features that cannot matter are
// switched off first, so requests that amount to the same share one program: unlit drops shadows
// and point lights. A new combination is compiled on the spot, in the middle of a frame if need
// be. Returns null for one that failed.
SurfaceProgram* GLDevice::Variant(bool unlit, bool cutout, int taps, bool points, bool fast, bool normalMap) {
  if (unlit) {
    taps = 0;
    points = false;
  }
  // The cheapest shading keeps the surface's own normal: a normal map costs a
  // texture read and derivatives per pixel that a software rasteriser pays in full.
  if (unlit || fast) normalMap = false;
  // Rounds the shadow samples down to a supported 0, 1, 4 or 9: a request for 6 gives index 2,
  // which is 4 taps.
  const int tapIndex = taps >= 9 ? 3 : taps >= 4 ? 2 : taps >= 1 ? 1 : 0;
  // Bit 0 is unlit, bit 1 cutout, bits 2 and 3 the tap index, then point lights, fast and normal
  // map. A lit cutout with 4 taps and point lights is 2 + 8 + 16 = 26. A further feature needs a
  // bit of its own, or two different programs would share an entry.
  const uint32_t key = uint32_t(unlit) | uint32_t(cutout) << 1 | uint32_t(tapIndex) << 2 | uint32_t(points) << 4 |
                       uint32_t(fast) << 5 | uint32_t(normalMap) << 6;
  auto it = variants_.find(key);
  if (it != variants_.end()) return it->second.id ? &it->second : nullptr;
  std::string defs = header_;
  if (unlit) defs += "#define UNLIT 1\n";
  if (cutout) defs += "#define ALPHA_TEST 1\n";
  if (fast) defs += "#define FAST_SHADING 1\n";
  if (normalMap) defs += "#define NORMAL_MAP 1\n";
  static const int kTaps[] = {0, 1, 4, 9};
  defs += "#define SHADOW_TAPS " + std::to_string(kTaps[tapIndex]) + "\n";
  defs += std::string("#define POINT_LIGHTS ") + (points ? "1" : "0") + "\n";
  // The entry goes in before linking, so a failure is remembered and later lookups return null
  // without compiling again.
  SurfaceProgram& sp = variants_[key];
  sp.id = Link(defs, shaders::kSurfaceVS, shaders::kSurfaceFS, "surface");
  if (!sp.id) return nullptr;
  auto U = [&](const char* n) { return glGetUniformLocation(sp.id, n); };
  sp.u = {U("uViewProj"),  U("uLightViewProj"), U("uTexST"),     U("uNormalOffset"), U("uTex"),
          U("uShadowMap"), U("uUnlit"),         U("uCutoff"),    U("uAdditive"),     U("uFlipBack"),
          U("uSunDir"),    U("uSunColor"),      U("uAmbSky"),    U("uAmbGround"),    U("uCamPos"),
          U("uFogOn"),     U("uFogMode"),       U("uFogColor"),  U("uFogParams"),    U("uPointCount"),
          U("uPointPos"),  U("uPointColor"),    U("uShadow"),    U("uShadowTexel"),  U("uExposure"),
          U("uNormalMap"), U("uRoughness")};
  // The texture units are fixed for the program's life: 0 colour, 1 shadow map, 2 normal map.
  // Setting them needs the program bound, so the earlier one is put back; otherwise current_ would
  // no longer agree with what GL has bound.
  GLint prev = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &prev);
  glUseProgram(sp.id);
  glUniform1i(sp.u.tex, 0);
  glUniform1i(sp.u.shadowMap, 1);
  glUniform1i(sp.u.normalMap, 2);
  glUseProgram(GLuint(prev));
  return &sp;
}

// Binds the program a material needs in this view, and fills in its view uniforms on its first use
// in the view. The fallback without cut-out, shadows and point lights is one of the two that Init
// insists on, so it is available for both lit and unlit materials.
void GLDevice::UseSurface(const ViewPacket& P, const MaterialState& s) {
  const int taps = P.shadow.enabled ? P.shadow.taps : 0;
  SurfaceProgram* prog = Variant(s.unlit, s.blend == BlendMode::Cutout, taps, !P.pointLights.empty(), P.fastShading,
                                 s.normalMap != nullptr);
  if (!prog) {
    log::Once(LogLevel::Error, "gl-variant", "GL: a surface shader variant failed; drawing with the plain one");
    prog = Variant(s.unlit, false, 0, false);
  }
  if (current_ != prog) {
    glUseProgram(prog->id);
    current_ = prog;
  }
  if (prog->viewStamp != viewStamp_) ViewUniforms(*prog, P);
}

// Uploads what holds for the whole view: camera, sun, ambient light, fog, point lights and shadow
// setup. The glUniform calls write to the bound program, so prog must be bound already, as
// UseSurface sees to.
void GLDevice::ViewUniforms(SurfaceProgram& prog, const ViewPacket& P) {
  prog.viewStamp = viewStamp_;
  const SurfaceUniforms& u = prog.u;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &P.viewProj[0][0]);
  const ShadowSetup& sh = P.shadow;
  // With a single cascade the first matrix is sent twice, so the second place holds a usable one
  // too.
  const Mat4 lvp[kMaxCascades] = {sh.cascades[0].lightViewProj, sh.cascades[sh.cascadeCount > 1 ? 1 : 0].lightViewProj};
  glUniformMatrix4fv(u.lightViewProj, kMaxCascades, GL_FALSE, &lvp[0][0][0]);
  glUniform2f(u.normalOffset, sh.enabled ? sh.cascades[0].normalOffset : 0.f,
              sh.enabled ? sh.cascades[sh.cascadeCount > 1 ? 1 : 0].normalOffset : 0.f);
  glUniform3fv(u.sunDir, 1, &P.sunDirection[0]);
  const Vec3 sunCol = P.hasSun ? P.sunColor : Vec3(0);
  glUniform3fv(u.sunColor, 1, &sunCol[0]);
  glUniform3fv(u.ambSky, 1, &P.ambientSky[0]);
  glUniform3fv(u.ambGround, 1, &P.ambientGround[0]);
  glUniform3fv(u.camPos, 1, &P.cameraPos[0]);
  glUniform1f(u.fogOn, P.fog ? 1.f : 0.f);
  glUniform1i(u.fogMode, P.fogMode);
  glUniform3fv(u.fogColor, 1, &P.fogColor[0]);
  glUniform3f(u.fogParams, P.fogDensity, P.fogStart, P.fogEnd);
  // Lights past the array size are dropped in packet order, so the packet should list the
  // important ones first. Unused places are sent as zero.
  const int pc = int(std::min<size_t>(P.pointLights.size(), kMaxPointLights));
  glUniform1i(u.pointCount, pc);
  Vec4 pp[kMaxPointLights]{};
  Vec3 pcol[kMaxPointLights]{};
  for (int i = 0; i < pc; ++i) {
    // Position in xyz and range in w. A range of 0 is raised to 0.01, which keeps w usable as a
    // divisor.
    pp[i] = Vec4(P.pointLights[size_t(i)].position, std::max(P.pointLights[size_t(i)].range, 0.01f));
    pcol[i] = P.pointLights[size_t(i)].color;
  }
  glUniform4fv(u.pointPos, kMaxPointLights, &pp[0][0]);
  glUniform3fv(u.pointColor, kMaxPointLights, &pcol[0][0]);
  // With one cascade the split goes out to 1e9, beyond the distances of a normal scene, so the
  // second is not reached.
  glUniform4f(u.shadow, sh.cascadeCount > 1 ? sh.split : 1e9f, float(std::max(1, sh.cascadeCount)), sh.strength,
              sh.distance);
  // One texel of the whole map, not of one cascade: two cascades of 1024 make a 2048 by 1024 map,
  // so the steps are 1/2048 and 1/1024.
  glUniform4f(u.shadowTexel, 1.f / float(std::max(1, shadowW_)), 1.f / float(std::max(1, shadowH_)), sh.depthBias, 0.f);
  glUniform1f(u.exposure, P.exposure);
}

// Prepares program, textures, uniforms, culling and blending for one batch. UseSurface has to come
// first, since the uniforms below go to the program it binds. Depth testing and depth writes are
// left to RenderView, which sets them per pass.
void GLDevice::SetMaterial(const ViewPacket& P, const MaterialState& s, bool dynamic) {
  UseSurface(P, s);
  const SurfaceUniforms& u = current_->u;
  // Both names first: making a texture's GPU copy binds it on the active unit, which
  // would put the normal map in the colour's place on the frame it is uploaded.
  glActiveTexture(GL_TEXTURE0);
  // With fast shading a texture flagged as detail gives way to the white texel, so the surface
  // shows its plain colour and the texture is not uploaded for this.
  const GLuint albedo = (P.fastShading && s.detailTexture) ? whiteTex_ : TextureFor(s.texture);
  // The location is -1 in variants without normal mapping, such as unlit and fast ones, so the map
  // is not uploaded for those.
  const GLuint normalMap = (s.normalMap && u.normalMap >= 0) ? TextureFor(s.normalMap) : 0;
  if (normalMap) {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, normalMap);
    glActiveTexture(GL_TEXTURE0);
  }
  glBindTexture(GL_TEXTURE_2D, albedo);
  glUniform1f(u.roughness, s.roughness);
  glUniform4f(u.texST, s.texST.x, s.texST.y, s.texST.z, s.texST.w);
  glUniform1f(u.unlit, s.unlit ? 1.f : 0.f);
  // A cut-out material with a cutoff of 0 still sends 0.0001, which keeps it apart from the 0 that
  // the other modes send.
  glUniform1f(u.cutoff, s.blend == BlendMode::Cutout ? std::max(s.cutoff, 1e-4f) : 0.f);
  glUniform1f(u.additive, s.blend == BlendMode::Additive ? 1.f : 0.f);
  glUniform1f(u.flipBack, (s.doubleSided && !dynamic) ? 1.f : 0.f);
  // Dynamic geometry is drawn whichever way its triangles wind, even with a single-sided material;
  // meshes follow the material's setting.
  if (s.doubleSided || dynamic) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  SetBlend(s.blend);
}

// Sets no program or material, so the shadow pass and the colour passes can share it. The packet's
// instances must be in the instance buffer already.
void GLDevice::DrawMeshBatch(const MeshBatch& b) {
  GpuMesh* g = MeshFor(b.mesh);
  if (!g || b.instanceCount == 0) return;
  glBindVertexArray(g->vao);
  PointInstances(b.firstInstance);
  glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instanceCount));
}

// Draws one index range of the shared dynamic buffers. dynVao_ has no arrays on the instance
// slots, so GL uses the constant values set here: an identity matrix, as the vertices are in world
// space already, plus the batch's colour and emission. Such constants belong to the context, not
// to the VAO, so they are set for each batch.
void GLDevice::DrawDynamic(const DynamicBatch& b) {
  if (b.indexCount == 0) return;
  glBindVertexArray(dynVao_);
  glVertexAttrib4f(kLocM0 + 0, 1, 0, 0, 0);
  glVertexAttrib4f(kLocM0 + 1, 0, 1, 0, 0);
  glVertexAttrib4f(kLocM0 + 2, 0, 0, 1, 0);
  glVertexAttrib4f(kLocM0 + 3, 0, 0, 0, 1);
  glVertexAttrib4f(kLocInstColor, b.color.x, b.color.y, b.color.z, b.color.w);
  glVertexAttrib4f(kLocInstEmission, b.emission.x, b.emission.y, b.emission.z, b.emission.w);
  // GL wants the start as a byte offset: firstIndex 6 becomes byte 24.
  glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT, (void*)(size_t(b.firstIndex) * sizeof(uint32_t)));
}

// Draws one packet, to the screen's scene buffer or to a render texture. All batches refer to
// ranges in three shared buffers, so these are uploaded before anything is drawn. The shadow map
// is finished next, both because it needs its own framebuffer and because the surfaces drawn
// afterwards read it.
void GLDevice::RenderView(const ViewPacket& P) {
  // ---- buffers for this view ----
  Upload(GL_ARRAY_BUFFER, instVbo_, instCap_, P.instances.data(), P.instances.size() * sizeof(InstanceData));
  glBindVertexArray(dynVao_);  // the index buffer binding belongs to the VAO
  Upload(GL_ARRAY_BUFFER, dynVbo_, dynVboCap_, P.dynVertices.data(), P.dynVertices.size() * sizeof(DynVertex));
  Upload(GL_ELEMENT_ARRAY_BUFFER, dynIbo_, dynIboCap_, P.dynIndices.data(), P.dynIndices.size() * sizeof(uint32_t));
  glBindVertexArray(0);

  glFrontFace(GL_CW);  // left-handed world: front faces wind clockwise on screen
  glCullFace(GL_BACK);
  glDisable(GL_SCISSOR_TEST);

  // ---- shadow map: cascades side by side ----
  if (P.shadow.enabled) {
    const ShadowSetup& sh = P.shadow;
    EnsureShadowMap(sh.resolution * sh.cascadeCount, sh.resolution);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowW_, shadowH_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more on slopes, so that a surface does not
    // shadow itself through rounding.
    glPolygonOffset(1.5f, 3.f);
    glUseProgram(shadow_);
    for (int c = 0; c < sh.cascadeCount; ++c) {
      // Each cascade has its own square: at a resolution of 1024, cascade 1 covers x from 1024 to
      // 2047. Triangles are clipped to the viewport, so they do not spill into the neighbour.
      glViewport(c * sh.resolution, 0, sh.resolution, sh.resolution);
      glUniformMatrix4fv(shadowVP_, 1, GL_FALSE, &sh.cascades[c].lightViewProj[0][0]);
      for (const MeshBatch& b : sh.cascades[c].batches) DrawMeshBatch(b);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // ---- target ----
  GLuint fbo = sceneFbo_;
  int vx = P.vx, vy = P.vy, vw = P.vw, vh = P.vh;
  if (P.target) {
    // Render textures take the viewport as given: scene scaling and multisampling apply to screen
    // cameras only.
    GpuTexture* g = TargetFor(P.target);
    fbo = g->fbo;
  } else if (Scaled()) {
    // The camera's pixel rectangle on the screen, mapped onto the smaller scene
    // buffer edge to edge so neighbouring viewports still meet.
    auto map = [](int v, int from, int to) { return int((int64_t(v) * to) / std::max(from, 1)); };
    // Both edges are mapped and then subtracted. With a 101 wide screen scaled to 50, views at
    // 0..50 and 50..101 become 0..24 and 24..50. Scaling the widths alone would give 24 and 25 and
    // leave a column undrawn.
    const int x1 = map(P.vx + P.vw, screenW_, sceneW_), y1 = map(P.vy + P.vh, screenH_, sceneH_);
    vx = map(P.vx, screenW_, sceneW_);
    vy = map(P.vy, screenH_, sceneH_);
    vw = std::max(1, x1 - vx);
    vh = std::max(1, y1 - vy);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(vx, vy, vw, vh);
  // glClear ignores the viewport but obeys the scissor box, so this keeps the clear from wiping
  // other cameras' parts of the screen.
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  GLbitfield clearBits = 0;
  if (P.clear == CameraClearFlags::SolidColor) {
    glClearColor(P.background.x, P.background.y, P.background.z, P.background.w);
    clearBits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (P.clear != CameraClearFlags::Nothing) {
    // Colour is left alone here: with a skybox, the sky pass later fills the pixels that opaque
    // geometry left open.
    clearBits = GL_DEPTH_BUFFER_BIT;
  }
  if (clearBits) glClear(clearBits);

  // ---- per-view surface state ----
  ++viewStamp_;
  // The shadow pass has bound its own program, as may code that ran between frames, so the first
  // material must bind afresh.
  current_ = nullptr;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glVertexAttrib4f(kLocColor, 1, 1, 1, 1);  // meshes carry no vertex colour

  glEnable(GL_DEPTH_TEST);
  // Equal depths must pass: the sky lies at the far plane, where the cleared depth is already 1,
  // and a strict test would reject it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);

  // ---- opaque ----
  for (const MeshBatch& b : P.opaque) {
    SetMaterial(P, b.state, false);
    DrawMeshBatch(b);
  }
  for (const DynamicBatch& b : P.dynOpaque) {
    SetMaterial(P, b.state, true);
    DrawDynamic(b);
    glVertexAttrib4f(kLocColor, 1, 1, 1, 1);
  }

  // ---- sky, at the far plane behind everything drawn so far ----
  if (P.clear == CameraClearFlags::Skybox) {
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const SkyUniforms& ku = P.fastShading ? kuFast_ : ku_;
    glUseProgram(P.fastShading ? skyFast_ : sky_);
    current_ = nullptr;
    glUniformMatrix3fv(ku.skyBasis, 1, GL_FALSE, &P.skyBasis[0][0]);
    glUniform3fv(ku.zenith, 1, &P.skyZenith[0]);
    glUniform3fv(ku.horizon, 1, &P.skyHorizon[0]);
    glUniform3fv(ku.ground, 1, &P.skyGround[0]);
    const Vec3 sunDir = P.hasSun ? P.sunDirection : Vec3(0, -1, 0);
    glUniform3fv(ku.sunDir, 1, &sunDir[0]);
    // Limits the sun colour to 0..4 and applies a 1/2.2 gamma, so 0.5 becomes about 0.73. The
    // lower limit also matters to pow, which has no defined result for negative values.
    Vec3 tint = P.hasSun ? glm::pow(glm::clamp(P.sunColor, Vec3(0), Vec3(4)), Vec3(1.f / 2.2f)) : Vec3(0);
    glUniform3fv(ku.sunTint, 1, &tint[0]);
    glUniform1f(ku.glow, P.sunGlow);
    glUniform1f(ku.cloudCover, P.cloudCover);
    glUniform3fv(ku.cloudColor, 1, &P.cloudColor[0]);
    // The core profile draws nothing without a VAO, even when no attributes are used. This one is
    // empty, so the vertex shader has to place the three corners by vertex number.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }

  // ---- decals, then transparent far to near ----
  glDepthMask(GL_FALSE);
  if (!P.decals.empty()) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls decals slightly towards the viewer; they lie in the surface's own plane and would
    // otherwise flicker against it.
    glPolygonOffset(-1.f, -4.f);
    for (const DynamicBatch& b : P.decals) {
      SetMaterial(P, b.state, true);
      // SetMaterial has just turned blending off for these two modes, so this has to follow it for
      // the decal's alpha to have an effect.
      if (b.state.blend == BlendMode::Opaque || b.state.blend == BlendMode::Cutout) SetBlend(BlendMode::AlphaBlend);
      DrawDynamic(b);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  // The packet fixes the order; each entry names one of two lists and an index into it. Depth is
  // tested but not written, so opaque objects hide these pieces while the pieces do not cut holes
  // in each other.
  for (const TransparentItem& it : P.transparentOrder) {
    if (it.dynamic) {
      const DynamicBatch& b = P.dynTransparent[it.index];
      SetMaterial(P, b.state, true);
      DrawDynamic(b);
    } else {
      const MeshBatch& b = P.transparentMeshes[it.index];
      SetMaterial(P, b.state, false);
      glVertexAttrib4f(kLocColor, 1, 1, 1, 1);
      DrawMeshBatch(b);
    }
  }

  // Must be open again for the next view, or its depth clear would do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  const GLenum err = glGetError();
  if (err != GL_NO_ERROR) log::Once(LogLevel::Warning, "gl-view-error", "GL: error " + std::to_string(err) + " in a view");
}

// Brings the finished scene to the window. A scaled scene goes through the low-res buffer, a
// full-size multisampled one is resolved, and one drawn straight into the window needs no copy.
// Afterwards the state that views change is reset, so that drawing done on top, such as the UI,
// starts from a known point with the window bound.
void GLDevice::EndFrame() {
  if (Scaled()) {
    // A multisampled buffer can only be resolved at its own size: resolve into the
    // low-res buffer first, then stretch that with filtering.
    if (sceneFbo_ != lowFbo_) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, lowFbo_);
      glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, sceneW_, sceneH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, lowFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, screenW_, screenH_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  } else if (sceneFbo_) {
    GLuint from = sceneFbo_;
    if (gles_) {
      if (const GLuint resolve = EnsureResolve(screenW_, screenH_)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve);
        glBlitFramebuffer(0, 0, screenW_, screenH_, 0, 0, screenW_, screenH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = resolve;
      }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // On desktop GL, or when no resolve buffer could be made, from is still the multisampled
    // buffer and this copy does the resolving.
    glBlitFramebuffer(0, 0, screenW_, screenH_, 0, 0, screenW_, screenH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // A copy the driver refused leaves the screen as it was: said once, and a
  // screenshot of that frame is refused rather than written black.
  const GLenum presentErr = glGetError();
  presentFailed_ = presentErr != GL_NO_ERROR;
  if (presentFailed_)
    log::Once(LogLevel::Warning, "gl-present", "GL: error " + std::to_string(presentErr) + " putting the scene on the screen");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screenW_, screenH_);
  glUseProgram(0);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  // GL's default winding again, since each view switches to clockwise.
  glFrontFace(GL_CCW);
  glDepthMask(GL_TRUE);
  // The units are emptied from 2 down to 0 so that unit 0 is left active, which is what code that
  // binds without choosing a unit expects.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Reads the window's pixels with the top row first. Call it after EndFrame and before the buffers
// are swapped, as a swap may leave the back buffer undefined. Returns false on a GL error or when
// the scene did not reach the window; w, h and rgba have been overwritten by then.
bool GLDevice::ReadScreen(std::vector<uint8_t>& rgba, int& w, int& h) {
  w = screenW_;
  h = screenH_;
  rgba.assign(size_t(w) * size_t(h) * 4, 0);
  std::vector<uint8_t> raw(rgba.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR || presentFailed_) return false;
  const size_t row = size_t(w) * 4;
  // GL's first row is the bottom one, so the rows are copied in reverse: with h = 3, output row 0
  // comes from raw row 2.
  for (int y = 0; y < h; ++y) std::memcpy(&rgba[size_t(y) * row], &raw[size_t(h - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no use for alpha
  return true;
}

// Null gives 0 here, not the white texture. This can upload or rebuild the texture, and a rebuilt
// render texture may have a new name, so ask again rather than keep the result.
uint32_t GLDevice::NativeTexture(const Texture* t) { return t ? TextureFor(t) : 0; }

}  // namespace

// GLSL wants the version line before any other code, so Link puts this header in front of defines
// and source. A context must be current, as epoxy asks it which kind of GL it is.
const char* GLSLHeader() {
  // highp throughout: world positions and shadow depths lose visible detail at
  // mediump, and every GLES 3.0 fragment stage has highp.
  return epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

// Returns null when Init fails, with the reason already in the log. The context must be current
// before this call.
std::unique_ptr<RenderDevice> CreateGLRenderDevice() {
  auto d = std::make_unique<GLDevice>();
  if (!d->Init()) return nullptr;
  return d;
}

}  // namespace engine
