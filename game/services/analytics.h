#pragma once
// Game events for the reports: one named event per moment of play. The service behind
// `IAnalytics` may be missing or failing; play never notices.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace outpost {

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  // Checks the client is usable; `done(status)` runs once, "available" when it is. The
  // answer may come from any thread.
  virtual void CheckDependencies(std::function<void(const std::string& status)> done) = 0;
  virtual void SetCollectionEnabled(bool on) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  virtual void SetSessionTimeoutSeconds(int seconds) = 0;
  virtual void LogEvent(const std::string& name) = 0;
};

// Appends each event as one JSON line ({"event":..., "time":...}) to a file; a failed write
// logs one line and the game goes on.
class FileAnalytics : public IAnalytics {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  explicit FileAnalytics(std::string path) : path_(std::move(path)) {}
  void CheckDependencies(std::function<void(const std::string&)> done) override;
  void SetCollectionEnabled(bool on) override { enabled_ = on; }
  void SetUserProperty(const std::string& name, const std::string& value) override;
  void SetSessionTimeoutSeconds(int seconds) override { timeout_ = seconds; }
  void LogEvent(const std::string& name) override;
  int sessionTimeoutSeconds() const { return timeout_; }
  bool enabled() const { return enabled_; }
  const std::string& path() const { return path_; }

 private:
  void Append(const std::string& line);
  std::string path_;
  bool enabled_ = false;
  bool warned_ = false;
  int timeout_ = 0;
};

class TSAnalytics : public engine::Component {
 public:
  static TSAnalytics* ins() { return ins_.get(); }
  // The client every manager uses; a FileAnalytics in the data folder unless set first.
  static void SetClient(std::shared_ptr<IAnalytics> client);
  static IAnalytics* Client();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void InitializeTessaly();
  bool initialized() const { return initialized_; }

  void LevelUpEvent(int levelID);
  void LevelFailEvent(int levelID);
  void LevelEnterEvent(int levelID);
  void LevelStartEvent(int levelID);
  void WatchVideo_FreeCoins_Clicked_Event();
  void WatchVideo_FreeCoins_Rewarded_Event();
  void WatchVideo_2xCoins_Clicked_Event();
  void WatchVideo_2xCoins_Rewarded_Event();

  // The names the operations send, so the reports and the code agree.
  static std::string LevelCompleteName(int levelID) { return "LevelComplete_" + std::to_string(levelID); }
  static std::string LevelFailedName(int levelID) { return "LevelFailed_" + std::to_string(levelID); }
  static std::string LevelEnterName(int levelID) { return "LevelEnter_" + std::to_string(levelID); }
  static std::string LevelStartName(int levelID) { return "LevelStart_" + std::to_string(levelID); }

 private:
  void Send(const std::string& name);
  static inline engine::Ref<TSAnalytics> ins_;
  bool duplicate_ = false, initialized_ = false;
  // Filled by the dependency check from whatever thread answers; read on the main thread.
  struct Pending;
  std::shared_ptr<Pending> pending_;
};

}  // namespace outpost
