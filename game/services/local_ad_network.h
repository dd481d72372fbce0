#pragma once
// A network that never leaves the machine: adverts "load" after `delay` seconds of real
// time (or fail with `failure`), banners are placeholder panels at their anchors, and
// full-screen adverts are panels over everything: interstitials and app-open adverts get
// a close button after `closeAfter` seconds, a rewarded video ends by itself after
// `rewardedDuration` (SKIP closes it early, without a reward).
#include <array>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/services/ad_network.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
class Button;
}  // namespace ui
}  // namespace engine

namespace outpost {

class LocalAdNetwork : public engine::Component, public IAdNetwork {
 public:
  std::string label = "AD";    // shown on every panel, so two networks can be told apart
  bool fill = true;            // false: every load fails with "no fill"
  std::string failure;         // non-empty: every load fails with this error
  float delay = 0.5f;          // seconds of real time a load takes
  float closeAfter = 3;        // seconds before an interstitial can be closed
  float rewardedDuration = 5;  // seconds a rewarded video plays

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Initialize(bool testMode) override { testMode_ = testMode; }
  void Load(AdKind kind, const std::string& unit, AdAnchor anchor,
            std::function<void(bool, const std::string&)> done) override;
  bool IsLoaded(AdKind kind) const override { return slot(kind).loaded; }
  bool Show(AdKind kind, std::function<void(AdOutcome)> closed) override;
  void SetBannerVisible(AdKind kind, bool visible) override;
  void DestroyBanner(AdKind kind) override;
  bool HasBanner(AdKind kind) const override;

  // The full-screen advert on screen, and its controls (for the close and skip buttons and tests).
  bool IsShowingFullScreen() const { return showing_ >= 0; }
  AdKind showingKind() const { return static_cast<AdKind>(showing_ < 0 ? 0 : showing_); }
  bool CanClose() const;
  void Close();
  void Skip();
  bool testMode() const { return testMode_; }
  engine::GameObject* bannerObject(AdKind kind) const;
  engine::GameObject* fullScreenObject() const { return screen_.get(); }

 private:
  struct Slot {
    bool pending = false, loaded = false;
    float wait = 0;
    std::string unit;
    AdAnchor anchor = AdAnchor::Top;
    std::function<void(bool, const std::string&)> done;
    engine::Ref<engine::GameObject> banner;
  };
  Slot& slot(AdKind k) { return slots_[static_cast<size_t>(k)]; }
  const Slot& slot(AdKind k) const { return slots_[static_cast<size_t>(k)]; }
  void Finish(AdOutcome outcome);
  void BuildBanner(AdKind kind);
  void RefreshScreen();

  std::array<Slot, 5> slots_{};
  bool testMode_ = false;
  int showing_ = -1;
  float shownFor_ = 0;
  std::function<void(AdOutcome)> closed_;
  engine::Ref<engine::GameObject> canvas_, screen_;
  engine::Ref<engine::ui::Text> screenText_;
  engine::Ref<engine::ui::Button> closeButton_, skipButton_;
};

}  // namespace outpost
