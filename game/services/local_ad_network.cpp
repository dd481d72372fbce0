/*
 * Stands in for an advert network on the machine itself, with a timer for the server and plain
 * panels for the adverts. Load arms the slot of its kind, Update counts that slot down and answers
 * through the callback, and Show then spends a loaded full-screen slot. Banners are built hidden
 * when their load succeeds and are switched by SetBannerVisible. One full-screen advert can run at
 * a time, tracked by `showing_` (-1 for none), and however it ends it passes through Finish. Awake
 * must have made the canvases before anything can be drawn.
 */
#include "game/services/local_ad_network.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui_kit/ui_kit.h"

using namespace outpost::uikit;

namespace outpost {

namespace {
const char* KindName(AdKind k) {
  switch (k) {
    case AdKind::Banner: return "Banner";
    case AdKind::MediumRectangle: return "MedRec";
    case AdKind::Interstitial: return "Interstitial";
    case AdKind::Rewarded: return "Rewarded";
    case AdKind::AppOpen: return "AppOpen";
  }
  return "Ad";
}
// Fractions of the canvas with y growing upwards, so Top is {0.5, 1}; a value outside the enum
// falls back to Top.
engine::Vec2 AnchorPoint(AdAnchor a) {
  switch (a) {
    case AdAnchor::Top: return {0.5f, 1};
    case AdAnchor::Bottom: return {0.5f, 0};
    case AdAnchor::BottomLeft: return {0, 0};
  }
  return {0.5f, 1};
}
}  // namespace

void LocalAdNetwork::Awake() {
  // Over the game's own canvases, loading screens included; a full-screen advert over the banners.
  canvas_ = MakeCanvas("Banner Canvas", 55, transform())->gameObject();
  engine::ui::Canvas* c = MakeCanvas("Ad Canvas", 60, transform());
  engine::GameObject* screen = Stretch(c->transform(), "AdScreen");
  screen->AddComponent<engine::ui::Image>()->color = {0.03f, 0.03f, 0.05f, 1};
  screen_ = screen;
  screenText_ = Label(screen->transform(), "AdText", "", 44, {0.5f, 0.5f}, {0, 60}, {1000, 200}, {1, 1, 1, 1});
  // The button callbacks go through a Ref and check it, so a click that finds the component gone
  // does nothing.
  engine::Ref<LocalAdNetwork> self(this);
  closeButton_ = Button(screen->transform(), "CloseAd", "CLOSE", {1, 1}, {-30, -30}, {180, 64}, {0.3f, 0.3f, 0.32f, 0.95f},
                        [self] {
                          if (auto* n = self.get()) n->Close();
                        });
  skipButton_ = Button(screen->transform(), "SkipAd", "SKIP", {0.5f, 0.5f}, {0, -120}, {220, 64},
                       {0.3f, 0.3f, 0.32f, 0.95f}, [self] {
                         if (auto* n = self.get()) n->Skip();
                       });
  screen->SetActive(false);
}

void LocalAdNetwork::OnDestroy() {
  // An advert cut off by teardown ends, so whoever waits on it is not left waiting.
  if (showing_ >= 0) Finish(AdOutcome::Failed);
}

void LocalAdNetwork::Load(AdKind kind, const std::string& unit, AdAnchor anchor,
                          std::function<void(bool, const std::string&)> done) {
  // A second Load of the same kind takes the slot over: the wait restarts from zero and the
  // earlier `done` is replaced without being called.
  Slot& s = slot(kind);
  s.pending = true;
  s.loaded = false;
  s.wait = 0;
  s.unit = unit;
  s.anchor = anchor;
  s.done = std::move(done);
  // The old banner goes at once, so HasBanner stays false until the new load succeeds.
  if (kind == AdKind::Banner || kind == AdKind::MediumRectangle) DestroyBanner(kind);
}

void LocalAdNetwork::Update() {
  const float dt = world().time().unscaledDeltaTime;
  // A NaN, infinite or negative frame time counts as zero, so one bad frame cannot upset the
  // timers.
  const float step = std::isfinite(dt) && dt > 0 ? dt : 0.f;
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.pending) continue;
    s.wait += step;
    // With a delay of 0.5 and frames of 0.2 s, the wait reads 0.2, 0.4, then 0.6, and the answer
    // comes on the third frame.
    if (s.wait < delay) continue;
    s.pending = false;
    // `failure` wins over `fill`, and an empty error is what marks success.
    const std::string error = !failure.empty() ? failure : fill ? std::string() : std::string("no fill");
    s.loaded = error.empty();
    const auto kind = static_cast<AdKind>(i);
    // Built before the callback runs, so `done` can already show the banner.
    if (s.loaded && (kind == AdKind::Banner || kind == AdKind::MediumRectangle)) BuildBanner(kind);
    // Taken out first: the answer may ask for the next advert at once.
    auto done = std::move(s.done);
    // A moved-from std::function has no specified content, so it is emptied by hand. Doing this
    // after the call would wipe the `done` of a Load made inside it.
    s.done = nullptr;
    if (done) done(s.loaded, error);
  }
  if (showing_ >= 0) {
    shownFor_ += step;
    // Returns at once, because Finish has already cleared the state that RefreshScreen draws from.
    if (static_cast<AdKind>(showing_) == AdKind::Rewarded && shownFor_ >= rewardedDuration) return Finish(AdOutcome::Completed);
    RefreshScreen();
  }
}

bool LocalAdNetwork::Show(AdKind kind, std::function<void(AdOutcome)> closed) {
  if (kind == AdKind::Banner || kind == AdKind::MediumRectangle) return false;
  Slot& s = slot(kind);
  if (!s.loaded || showing_ >= 0) return false;
  // One load pays for one showing; the next Show of this kind needs a new Load.
  s.loaded = false;
  showing_ = static_cast<int>(kind);
  shownFor_ = 0;
  closed_ = std::move(closed);
  if (auto* g = screen_.get()) g->SetActive(true);
  // Sets the text and buttons now, so the last advert's leftovers are not seen until the next
  // Update.
  RefreshScreen();
  return true;
}

bool LocalAdNetwork::CanClose() const {
  if (showing_ < 0) return false;
  return static_cast<AdKind>(showing_) != AdKind::Rewarded && shownFor_ >= closeAfter;
}

void LocalAdNetwork::Close() {
  if (CanClose()) Finish(AdOutcome::Completed);
}

void LocalAdNetwork::Skip() {
  if (showing_ >= 0 && static_cast<AdKind>(showing_) == AdKind::Rewarded) Finish(AdOutcome::Skipped);
}

// The state is cleared before the callback, so `closed` may start another loaded advert and find
// the screen free. Emptying `closed_` first also keeps it from running twice.
void LocalAdNetwork::Finish(AdOutcome outcome) {
  showing_ = -1;
  if (auto* g = screen_.get()) g->SetActive(false);
  auto closed = std::move(closed_);
  closed_ = nullptr;
  if (closed) closed(outcome);
}

void LocalAdNetwork::RefreshScreen() {
  if (showing_ < 0) return;
  const auto kind = static_cast<AdKind>(showing_);
  const bool rewarded = kind == AdKind::Rewarded;
  const float total = rewarded ? rewardedDuration : closeAfter;
  // Rounded up, so the count reaches 0 only when the time is really over: 0.5 s into a total of 3,
  // the 2.5 left reads as 3. The close button therefore appears just when CanClose turns true.
  const int left = static_cast<int>(std::ceil(std::max(0.f, total - shownFor_)));
  std::string line = label + " " + KindName(kind) + (testMode_ ? " (test)" : "");
  if (rewarded) line += "\nREWARD IN " + std::to_string(left);
  else if (left > 0) line += "\nCLOSE IN " + std::to_string(left);
  if (auto* t = screenText_.get()) t->SetText(line);
  if (auto* b = closeButton_.get()) b->gameObject()->SetActive(!rewarded && left == 0);
  if (auto* b = skipButton_.get()) b->gameObject()->SetActive(rewarded);
}

void LocalAdNetwork::BuildBanner(AdKind kind) {
  engine::GameObject* c = canvas_.get();
  if (!c) return;
  Slot& s = slot(kind);
  const bool med = kind == AdKind::MediumRectangle;
  const engine::Vec2 size = med ? engine::Vec2{300, 250} : engine::Vec2{728, 90};
  const engine::Vec2 anchor = AnchorPoint(s.anchor);
  engine::ui::Image* panel = Panel(c->transform(), std::string(med ? "MedRecBanner" : "Banner"), anchor, {0, 0}, size,
                                   {0.85f, 0.85f, 0.88f, 0.95f});
  Label(panel->transform(), "text", label + " " + KindName(kind), 26, {0.5f, 0.5f}, {0, 0}, size, {0.1f, 0.1f, 0.1f, 1});
  panel->gameObject()->SetActive(false);
  s.banner = panel->gameObject();
}

void LocalAdNetwork::SetBannerVisible(AdKind kind, bool visible) {
  if (auto* g = slot(kind).banner.get()) g->SetActive(visible);
}

void LocalAdNetwork::DestroyBanner(AdKind kind) {
  Slot& s = slot(kind);
  engine::Destroy(s.banner);
  // Cleared by hand so HasBanner is false straight away, whenever the engine carries out the
  // destroy.
  s.banner = {};
}

bool LocalAdNetwork::HasBanner(AdKind kind) const { return slot(kind).banner.get() != nullptr; }

engine::GameObject* LocalAdNetwork::bannerObject(AdKind kind) const { return slot(kind).banner.get(); }

}  // namespace outpost
