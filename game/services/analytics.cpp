/*
 * Sends named game events to an analytics client, by default one that appends JSON lines to a file
 * in the data folder. The component asks the client in Start whether it can run, picks up the
 * answer in Update and then switches collection on. The client sits in one static slot shared by
 * all users, and Client creates the built-in one when that slot is empty.
 */
#include "game/services/analytics.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/prefs/data_path.h"
#include "engine/scene/world.h"

namespace outpost {

namespace {
std::shared_ptr<IAnalytics>& ClientSlot() {
  // Created on first use, so it is ready however early a client is set or asked for.
  static std::shared_ptr<IAnalytics> client;
  return client;
}
}  // namespace

void FileAnalytics::CheckDependencies(std::function<void(const std::string&)> done) {
  // Answers during the call itself, so with this client the set-up happens in the first Update
  // after Start.
  if (done) done("available");
}

void FileAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  Append(engine::Json{{"property", name}, {"value", value}}.dump());
}

void FileAnalytics::LogEvent(const std::string& name) {
  if (!enabled_) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // One object per line, time in milliseconds since the epoch, for example
  // {"event":"WatchVideo_2xCoins_Clicked","time":1500}.
  Append(engine::Json{{"event", name}, {"time", ms}}.dump());
}

void FileAnalytics::Append(const std::string& line) {
  // Append only: a line already written is never rewritten, so a crash costs at most the last one.
  std::FILE* f = std::fopen(path_.c_str(), "ab");
  bool ok = f != nullptr;
  if (f) {
    const std::string l = line + "\n";
    ok = std::fwrite(l.data(), 1, l.size(), f) == l.size();
    // Closing flushes the buffer, so a full disk may only show up here. fclose stands first in the
    // condition so that the file is closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
  }
  if (!ok && !warned_) {
    warned_ = true;
    engine::log::Warning("Analytics: cannot write " + path_ + "; events are dropped");
  }
}

void TSAnalytics::SetClient(std::shared_ptr<IAnalytics> client) { ClientSlot() = std::move(client); }
IAnalytics* TSAnalytics::Client() {
  // The built-in client follows the data folder (the --data-dir option may set it late).
  static std::weak_ptr<FileAnalytics> builtIn;
  const std::string path = engine::PersistentDataPath() + "/" + FileAnalytics::kFileName;
  auto own = builtIn.lock();
  // Replaces the client only when the slot is empty or holds the built-in one with an outdated
  // path; a client given to SetClient stays. The pointer returned belongs to the slot and should
  // not be kept, since a later call may swap the client.
  if (!ClientSlot() || (own && own == ClientSlot() && own->path() != path)) {
    own = std::make_shared<FileAnalytics>(path);
    // A filled slot means an earlier built-in client is being replaced. Set-up does not run again
    // for the new one, so collection is switched on here.
    if (ClientSlot()) own->SetCollectionEnabled(true);
    builtIn = own;
    ClientSlot() = own;
  }
  return ClientSlot().get();
}

// Shared by the client's callback and Update; the mutex guards status.
struct TSAnalytics::Pending {
  std::mutex m;
  std::optional<std::string> status;
};

void TSAnalytics::Awake() {
  if (ins_ && ins_.get() != this) {
    duplicate_ = true;
    engine::Destroy(gameObject());
    return;
  }
  ins_ = engine::Ref<TSAnalytics>(this);
  engine::DontDestroyOnLoad(gameObject());
}

void TSAnalytics::Start() {
  if (duplicate_) return;
  IAnalytics* c = Client();
  if (!c) return;
  // The answer may arrive on the client's thread: it is only recorded there and acted on
  // in the next Update, on the main thread.
  pending_ = std::make_shared<Pending>();
  // The callback holds only a weak pointer, so an answer that comes after the component is gone is
  // dropped.
  std::weak_ptr<Pending> weak = pending_;
  try {
    c->CheckDependencies([weak](const std::string& status) {
      if (auto p = weak.lock()) {
        std::lock_guard<std::mutex> lock(p->m);
        p->status = status;
      }
    });
  } catch (...) {
    engine::log::Error("Analytics: the dependency check failed");
  }
}

void TSAnalytics::Update() {
  if (!pending_) return;
  std::optional<std::string> status;
  {
    std::lock_guard<std::mutex> lock(pending_->m);
    // Swapped out under the lock and acted on after it is released, so the client's thread never
    // waits for the set-up.
    status.swap(pending_->status);
  }
  if (!status) return;
  // Makes the answer count once: later updates stop at the first line.
  pending_.reset();
  if (*status == "available") InitializeTessaly();
  else engine::log::Error("Could not resolve all analytics dependencies: " + *status);
}

void TSAnalytics::OnDestroy() {
  // A duplicate fails this comparison and leaves the first instance registered.
  if (ins_.get() == this) ins_.reset();
}

void TSAnalytics::InitializeTessaly() {
  IAnalytics* c = Client();
  if (!c) return;
  try {
    c->SetCollectionEnabled(true);
    c->SetUserProperty("sign_up_method", "Google");
    c->SetUserProperty("campaign", "Google");
    c->SetSessionTimeoutSeconds(30 * 60);
    // Reached only if no call above threw; otherwise it is not set.
    initialized_ = true;
  } catch (const std::exception& e) {
    engine::log::Error(std::string("Analytics: set-up failed: ") + e.what());
  } catch (...) {
    engine::log::Error("Analytics: set-up failed");
  }
}

void TSAnalytics::Send(const std::string& name) {
  // Does not look at initialized_: an event sent before set-up still reaches the client, and the
  // file client drops it while its collection is off.
  IAnalytics* c = Client();
  if (!c) return;
  try {
    c->LogEvent(name);
  } catch (...) {
    // A failing service never reaches play.
  }
}

// The level number travels inside the event name, since Send takes nothing but a name.
void TSAnalytics::LevelUpEvent(int levelID) { Send(LevelCompleteName(levelID)); }
void TSAnalytics::LevelFailEvent(int levelID) { Send(LevelFailedName(levelID)); }
void TSAnalytics::LevelEnterEvent(int levelID) { Send(LevelEnterName(levelID)); }
void TSAnalytics::LevelStartEvent(int levelID) { Send(LevelStartName(levelID)); }
void TSAnalytics::WatchVideo_FreeCoins_Clicked_Event() { Send("WatchVideo_FreeCoins_Clicked"); }
void TSAnalytics::WatchVideo_FreeCoins_Rewarded_Event() { Send("WatchVideo_FreeCoins_Rewarded"); }
void TSAnalytics::WatchVideo_2xCoins_Clicked_Event() { Send("WatchVideo_2xCoins_Clicked"); }
void TSAnalytics::WatchVideo_2xCoins_Rewarded_Event() { Send("WatchVideo_2xCoins_Rewarded"); }

}  // namespace outpost
