// The device used headless and in tests: executes nothing, keeps nothing. The
// pipeline still culls, batches and counts, so the statistics match a real frame.
#include "engine/render/render_device.h"
#include "engine/render/render_packet.h"

namespace engine {

namespace {
class NullDevice final : public RenderDevice {
 public:
  bool isNull() const override { return true; }
  void BeginFrame(int sw, int sh, int, float scale) override {
    sceneW_ = ScaledSize(sw, scale);
    sceneH_ = ScaledSize(sh, scale);
  }
  void RenderView(const render_detail::ViewPacket&) override {}
  void ClearScreen(Color) override {}
  void EndFrame() override {}
  bool ReadScreen(std::vector<uint8_t>& rgba, int& w, int& h) override {
    rgba.clear();
    w = h = 0;
    return false;
  }
  uint32_t NativeTexture(const Texture*) override { return 0; }
  const std::string& rendererName() const override { return name_; }
  int sceneWidth() const override { return sceneW_; }
  int sceneHeight() const override { return sceneH_; }

 private:
  std::string name_ = "null";
  int sceneW_ = 1, sceneH_ = 1;
};
}  // namespace

std::unique_ptr<RenderDevice> CreateNullRenderDevice() { return std::make_unique<NullDevice>(); }

}  // namespace engine
