// The API health pill's figures from fake syncer cells, the server's label and the byte format.
#include "ulvi_common/presentation/top_bar/store/api_health_model.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "base/sys/clock.h"
#include "shell_fakes.h"
#include "ulvi_common/utils/karvo_editions.h"

namespace ulvi::test {
namespace {

using syncer::SyncerKind;

TEST(ApiHealth, FormatBytes) {
  // The unit changes just above each limit, not at it: 1024 is still shown in "o", and 1025 / 1024
  // gives "1.0Ko". Likewise 1048576 is "1024.0Ko", and one byte more is "1.0Mo".
  const std::vector<std::pair<std::int64_t, const char*>> cases = {
      {0, "0o"}, {1024, "1024o"}, {1025, "1.0Ko"}, {1048576, "1024.0Ko"}, {1048577, "1.0Mo"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(formatBytes(n), text) << n;
}

TEST(ApiHealth, ServerLabel) {
  struct FakeEdition : KarvoApp {
    std::string packageName() const override { return "p"; }
    std::string appName() const override { return "a"; }
    std::string API_openapi_url() const override { return "https://open"; }
    std::string API_ulvicoreLogistic_url() const override { return "https://logistic"; }
  } edition;
  struct Case {
    std::string url;
    const KarvoApp* app;
    std::string broker;
    const char* label;
    ApiHealthColor color;
  };
  // The edition's own URLs are compared before the broker. A broker match needs an edition as
  // well: with a null app the same URL falls back to the grey "API".
  const std::vector<Case> cases = {
      {"https://open", &edition, "https://open", "OpenAPI", ApiHealthColor::purple},  // wins over the broker
      {"https://logistic", &edition, "", "Logistic", ApiHealthColor::teal},
      {"https://broker", &edition, "https://broker", "Servilo", ApiHealthColor::orange},
      {"https://broker", nullptr, "https://broker", "API", ApiHealthColor::grey},
      {"https://elsewhere", &edition, "https://broker", "API", ApiHealthColor::grey},
  };
  for (const auto& c : cases) {
    auto s = apiHealthServer(c.url, c.app, c.broker);
    EXPECT_EQ(s.label, c.label) << c.url;
    EXPECT_EQ(s.color, c.color) << c.url;
  }
}

TEST(ApiHealth, FiguresFollowTheSyncers) {
  // The scheduler and the clock are installed before any syncer exists, and are declared first so
  // that they outlive the syncers.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed(scheduler);
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock(clock);
  const std::string url = "https://logistic";
  SyncerList syncers;
  EXPECT_FALSE(apiHealthFigures(syncers, url));  // "loading" until the poll syncer exists

  // One decoy shares the poll syncer's kind but not its URL, the other its URL but not its kind.
  // If the URL were ignored, position 9 could show up instead of 3.
  auto poll = std::make_shared<TestSyncer>(SyncerKind::UlvicoreSPFleet, url, scheduler);
  auto otherServer = std::make_shared<TestSyncer>(SyncerKind::UlvicoreSPFleet, "https://open", scheduler);
  auto alerts = std::make_shared<TestSyncer>(SyncerKind::REVozodi, url, scheduler);
  syncers = {poll, otherServer, alerts};
  // 1900 microseconds are cut down to 1 ms, not rounded to 2.
  poll->setSp_lastDuration(std::chrono::microseconds(1900));
  poll->setSp_position(3);
  poll->setReceived_total(2048);
  otherServer->setSp_position(9);
  // The last three figures belong to the event stream and show their empty values while there is
  // no such syncer.
  EXPECT_EQ(apiHealthFigures(syncers, url),
            (ApiHealthFigures{" lat: 1ms", " #3/12", " 2.0Ko", " lm N/A", " #0", " 0o"}));

  auto stream = std::make_shared<TestSyncer>(SyncerKind::UlviCoreSSE, url, scheduler);
  syncers.push_back(stream);
  EXPECT_EQ(apiHealthFigures(syncers, url)->lastMessage, " lm N/A");  // no message yet
  stream->recordReceived(100);
  stream->recordReceived(1200);
  // The clock and the scheduler move separately: this sets the age of the last message, and the
  // scheduler's step lets the syncer notice it. 59.9 s is cut to 59.
  clock.advance(std::chrono::milliseconds(59900));
  scheduler.advance(std::chrono::seconds(1));  // the syncer's clock ticks
  auto f = apiHealthFigures(syncers, url);
  EXPECT_EQ(f->lastMessage, " lm 59s");
  EXPECT_EQ(f->messageCount, " #2");
  // 100 + 1200 = 1300 bytes, and 1300 / 1024 is 1.27, shown as 1.3.
  EXPECT_EQ(f->streamReceived, " 1.3Ko");
  for (auto& s : {poll, otherServer, alerts, stream}) s->dispose();
}

}  // namespace
}  // namespace ulvi::test
