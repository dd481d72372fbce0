// Analytics events: their names, the set-up on the main thread, and a failing service that
// never reaches play.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/json.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/services/analytics.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

using namespace outpost;

namespace {

// Records what the manager asks; may answer the dependency check from another thread,
// and may throw from every call.
struct Recorder : IAnalytics {
  // Holds just the events that got through: when fail is set, LogEvent throws before it records.
  std::vector<std::string> events;
  // A default id matches no running thread, so a set-up that did not happen cannot pass for one on
  // the main thread.
  std::thread::id setUpThread;
  // Stays -1 until the manager sets a timeout.
  int timeout = -1;
  bool answerElsewhere = false, fail = false;
  std::string status = "available";
  void CheckDependencies(std::function<void(const std::string&)> done) override {
    if (!answerElsewhere) return done(status);
    // Joined before returning, so the callback has run to its end on the other thread and nothing
    // outlives the test. The status is copied into the thread.
    std::thread([done, s = status] { done(s); }).join();
  }
  void SetCollectionEnabled(bool) override {
    if (fail) throw std::runtime_error("offline");
    setUpThread = std::this_thread::get_id();
  }
  void SetUserProperty(const std::string&, const std::string&) override {}
  void SetSessionTimeoutSeconds(int s) override { timeout = s; }
  void LogEvent(const std::string& name) override {
    if (fail) throw std::runtime_error("offline");
    events.push_back(name);
  }
};

struct Analytics : ::testing::Test {
  engine::World w;
  std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
  TSAnalytics* a = nullptr;
  // The client is static, so it is put in place before Make creates the component and taken out
  // again afterwards, or the next test would inherit this recorder.
  void SetUp() override { TSAnalytics::SetClient(rec); }
  void TearDown() override { TSAnalytics::SetClient(nullptr); }
  void Make() {
    a = w.CreateGameObject("TSAnalytics")->AddComponent<TSAnalytics>();
    // An answer given on another thread has to be picked up by the main one, which needs ticks.
    for (int i = 0; i < 3; ++i) w.Tick(1.f / 60.f);
  }
};

struct NameCase {
  std::function<void(TSAnalytics&)> send;
  const char* name;
};

TEST_F(Analytics, EachOperationSendsItsName) {
  Make();
  const NameCase cases[] = {
      {[](TSAnalytics& t) { t.LevelUpEvent(12); }, "LevelComplete_12"},
      {[](TSAnalytics& t) { t.LevelUpEvent(1); }, "LevelComplete_1"},
      {[](TSAnalytics& t) { t.LevelFailEvent(3); }, "LevelFailed_3"},
      {[](TSAnalytics& t) { t.LevelEnterEvent(0); }, "LevelEnter_0"},
      {[](TSAnalytics& t) { t.LevelStartEvent(1); }, "LevelStart_1"},
      {[](TSAnalytics& t) { t.LevelStartEvent(-2); }, "LevelStart_-2"},
      {[](TSAnalytics& t) { t.WatchVideo_FreeCoins_Clicked_Event(); }, "WatchVideo_FreeCoins_Clicked"},
      {[](TSAnalytics& t) { t.WatchVideo_FreeCoins_Rewarded_Event(); }, "WatchVideo_FreeCoins_Rewarded"},
      {[](TSAnalytics& t) { t.WatchVideo_2xCoins_Clicked_Event(); }, "WatchVideo_2xCoins_Clicked"},
      {[](TSAnalytics& t) { t.WatchVideo_2xCoins_Rewarded_Event(); }, "WatchVideo_2xCoins_Rewarded"},
  };
  for (const auto& c : cases) {
    // Emptied for each row, so a size of 1 means exactly one event per call. The assertion also
    // guards the index after it. The rows with 0 and -2 show that level numbers are passed on
    // unclamped.
    rec->events.clear();
    c.send(*a);
    ASSERT_EQ(rec->events.size(), 1u) << c.name;
    EXPECT_EQ(rec->events[0], c.name);
  }
}

TEST_F(Analytics, TheSetUpRunsOnTheMainThreadWhateverThreadAnswers) {
  rec->answerElsewhere = true;
  Make();
  EXPECT_TRUE(a->initialized());
  EXPECT_EQ(rec->setUpThread, std::this_thread::get_id());
  EXPECT_EQ(rec->timeout, 30 * 60);
}

TEST_F(Analytics, AnUnavailableOrFailingServiceNeverStopsPlay) {
  testing_support::LogCapture log;
  // Both are set before Make, because the dependency check runs while the component starts.
  rec->status = "missing";
  rec->fail = true;
  Make();
  EXPECT_FALSE(a->initialized());
  EXPECT_EQ(log.Count("missing"), 1);
  // Neither call may let an exception out, although the service would throw on every event.
  a->LevelStartEvent(1);
  a->LevelUpEvent(1);
  EXPECT_TRUE(rec->events.empty());
  a->InitializeTessaly();  // throws inside: caught and logged
  EXPECT_FALSE(a->initialized());
}

TEST(FileAnalyticsLog, AppendsOneJsonLinePerEventAndSurvivesAnUnwritableFile) {
  testing_support::TempFolder dir("outpost-analytics");
  const std::string path = dir.path() + "/" + FileAnalytics::kFileName;
  {
    // The inner scope closes the first writer before a second opens the same file, as two runs of
    // the game would. Before is dropped, so the two events expected are one from each writer.
    FileAnalytics f(path);
    f.LogEvent("Before");  // collection is off until the set-up
    f.SetCollectionEnabled(true);
    f.LogEvent("LevelStart_1");
  }
  FileAnalytics again(path);
  again.SetCollectionEnabled(true);
  again.LogEvent("LevelComplete_1");
  std::ifstream in(path);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    // With exceptions turned off, a bad line gives a discarded value, and the assertion can print
    // the line.
    const auto j = engine::Json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    // Lines without an event name are passed over, so the log may hold other records too.
    if (j.contains("event")) names.push_back(j["event"].get<std::string>());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"LevelStart_1", "LevelComplete_1"})) << "appended, never rewritten";

  testing_support::LogCapture log(engine::LogLevel::Warning);
  // The folder does not exist, so the file cannot be opened.
  FileAnalytics broken(dir.path() + "/no/such/folder/log.jsonl");
  broken.SetCollectionEnabled(true);
  for (int i = 0; i < 5; ++i) broken.LogEvent("LevelStart_1");
  // Five events but one warning: the failure is reported once and does not flood the log.
  EXPECT_EQ(log.Count("Analytics: cannot write"), 1);
}

}  // namespace
