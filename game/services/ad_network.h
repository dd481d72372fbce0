#pragma once
// What the game asks of an advertising network. Both networks the game uses are reached
// through this; every answer comes back later, on the main thread.
#include <functional>
#include <string>

namespace outpost {

enum class AdKind { Banner = 0, MediumRectangle = 1, Interstitial = 2, Rewarded = 3, AppOpen = 4 };
enum class AdAnchor { Top = 0, Bottom = 1, BottomLeft = 2 };
// How a full-screen advert ended: closed after its end, closed early, or never shown.
enum class AdOutcome { Completed, Skipped, Failed };

class IAdNetwork {
 public:
  virtual ~IAdNetwork() = default;
  virtual void Initialize(bool testMode) = 0;
  // Asks for an advert of `kind` from `unit`; `done(ok, error)` runs once when it has loaded
  // or failed. A banner loads where `anchor` says and stays there.
  virtual void Load(AdKind kind, const std::string& unit, AdAnchor anchor,
                    std::function<void(bool ok, const std::string& error)> done) = 0;
  virtual bool IsLoaded(AdKind kind) const = 0;
  // Shows a loaded full-screen advert (the loaded one is used up); `closed` runs once.
  // False, and `closed` dropped, when none is loaded or one is on screen.
  virtual bool Show(AdKind kind, std::function<void(AdOutcome)> closed) = 0;
  virtual void SetBannerVisible(AdKind kind, bool visible) = 0;
  virtual void DestroyBanner(AdKind kind) = 0;
  virtual bool HasBanner(AdKind kind) const = 0;
};

}  // namespace outpost
