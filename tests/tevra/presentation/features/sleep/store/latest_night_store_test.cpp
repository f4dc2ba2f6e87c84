/*
 * Drives LatestNightStore against a fake broker and a fake clock, then checks the pure sleep
 * formatting and layout rules. A test sets the token and the broker's answer, calls showRoom or
 * reload, and lets the scheduler run before it reads loading, error and night. The store and the
 * test share one FakeBroker, so the answer can change between two loads and the requests can be
 * read back from `seen`. Time moves only by hand, which makes the request's date range and its
 * time-out exact.
 */
#include "tevra/presentation/features/sleep/store/latest_night_store.h"

#include <gtest/gtest.h>

#include "base/async/cancellation.h"
#include "base/async/combinators.h"
#include "base/net/errors.h"
#include "base/net/http_client.h"
#include "base/sys/clock.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace tevra::sleep {
namespace {

using namespace std::chrono_literals;
using base::net::Headers;
using base::net::HttpRequest;
using base::net::HttpResponse;
using base::net::HttpStream;
using ulvi::wire::DateTime;
using ulvi::wire::parseDateTime;

// Status and body in one piece, or silence until closed.
class FakeStream final : public HttpStream {
 public:
  // A stalled stream still reports its status; only its body never comes.
  FakeStream(int status, std::string body, bool stall) : status_(status), body_(std::move(body)), stall_(stall) {}
  int status() const override { return status_; }
  const std::string& reason() const override { return empty_; }
  const Headers& headers() const override { return headers_; }
  const std::string& finalUrl() const override { return empty_; }
  // Without a stall the first call yields the whole body and the next one nullopt, the end of the
  // stream. With a stall the call waits for close() or 24 hours, whichever is first, and then ends
  // with no data at all.
  base::async::Task<std::optional<std::string>> nextChunk() override {
    if (stall_) {
      try {
        // The wait hangs on closed_'s token, so close() wakes it at once. The cancellation is
        // swallowed below, because for the reader a closed stream has ended and not failed.
        co_await base::async::delay(std::chrono::hours(24), closed_.token());
      } catch (const base::async::CancelledError&) {
      }
      co_return std::nullopt;
    }
    if (done_) co_return std::nullopt;
    done_ = true;
    co_return body_;
  }
  // Covers both kinds of stream: done_ stops a body not yet read, and the cancel releases a reader
  // that is waiting in nextChunk.
  void close() override {
    done_ = true;
    closed_.cancel();
  }

 private:
  int status_;
  std::string body_;
  bool stall_;
  bool done_ = false;
  std::string empty_;
  Headers headers_;
  base::async::CancellationSource closed_;
};

// The broker: one answer for every request (the body by request URL when `bodyFor` is set).
class FakeBroker final : public base::net::HttpClient {
 public:
  int status = 200;
  std::string body = R"({"data":[]})";
  std::function<std::string(const std::string& url)> bodyFor;
  bool stall = false;
  // Stalls chosen requests by URL, so that one room can hang while another is answered; `stall`
  // hangs them all.
  std::function<bool(const std::string& url)> stallFor;
  std::vector<HttpRequest> seen;

  // Throws at the call, so a store that switched from openStream to send would show up in these
  // tests.
  base::async::Task<HttpResponse> send(HttpRequest) override { throw std::logic_error("send is not used"); }
  base::async::Task<std::unique_ptr<HttpStream>> openStream(HttpRequest request) override {
    // Recorded before the answer is made, so a request that stalls or gets an error status is
    // counted too.
    seen.push_back(request);
    const bool stalls = stall || (stallFor && stallFor(request.url));
    co_return std::make_unique<FakeStream>(status, bodyFor ? bodyFor(request.url) : body, stalls);
  }
};

// The text must be a date parseDateTime can read, as the result is dereferenced without a check.
DateTime at(const char* text) { return *parseDateTime(text); }

// The name is compared with its exact case and the first match wins. A missing header gives an
// empty string, which fails a comparison with the expected value.
std::string header(const HttpRequest& r, const std::string& name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return {};
}

class LatestNightStoreTest : public ulvi::api::test::ApiTest {
 protected:
  // The store gets the URL through a function that holds its own copy, and shares `http` and
  // `tokens` with the fixture. Changes a test makes to either after this call still reach the
  // store.
  std::shared_ptr<LatestNightStore> make(std::string brokerUrl = "https://broker.test/api/v2") {
    LatestNightServices s;
    s.brokerUrl = [brokerUrl] { return brokerUrl; };
    s.tokens = tokens;
    s.http = http;
    s.scheduler = &scheduler_;
    return LatestNightStore::create(std::move(s));
  }
  void settle() { scheduler_.runUntilIdle(); }
  // A request given up on keeps running until its own bounds end; they end here, before the scheduler goes.
  void TearDown() override {
    // 25 hours outlast the 24-hour wait in FakeStream::nextChunk, so even a stalled stream nobody
    // closed comes to its end.
    scheduler_.advance(std::chrono::hours(25));
    settle();
    ApiTest::TearDown();
  }

  std::shared_ptr<FakeBroker> http = std::make_shared<FakeBroker>();
  // The instant is 2026-03-02T09:00:00.123Z, the `to` of the expected request; 720 days earlier is
  // 2024-03-12 at the same time, its `from`. The odd milliseconds show that they are kept in the
  // URL.
  base::sys::FakeClock clock_{std::chrono::system_clock::time_point(std::chrono::milliseconds(1'772'442'000'123))};
  // Declared after clock_ because it refers to it: members are built in this order and destroyed
  // in reverse.
  base::sys::ScopedClock scopedClock_{clock_};
};

TEST_F(LatestNightStoreTest, RequestsTheLast720DaysOfTheRoomAndShowsTheLatestNightInAnyOrder) {
  tokens->setUserJWT("https://broker.test/api/v2", "user-jwt");
  // The later night comes second, so taking the first element would show 300 and not 425. The
  // string must be passed over, and the entry without a date must not win although it stands last.
  http->body = R"({"data":[
    {"Date":"2026-02-28T20:00:00Z","TimeInBedMinutes":300},
    {"Date":"2026-03-01T20:00:00Z","TimeInBedMinutes":425,"Quality":"good"},
    "not a night",
    {"TimeInBedMinutes":1}
  ]})";
  auto store = make();
  store->showRoom("room/7 a");
  settle();

  ASSERT_EQ(http->seen.size(), 1u);
  const auto& r = http->seen[0];
  EXPECT_EQ(r.method, "GET");
  // The room's oid is one encoded segment; the path replaces the base URL's own.
  EXPECT_EQ(r.url,
            "https://broker.test/sleep-analysis/room/"
            "room%2F7%20a?from=2024-03-12T09%3A00%3A00.123Z&to=2026-03-02T09%3A00%3A00.123Z");
  EXPECT_EQ(header(r, "Authorization"), "Bearer user-jwt");
  EXPECT_EQ(header(r, "Accept"), "application/json");
  EXPECT_FALSE(store->loading());
  EXPECT_EQ(store->error(), std::nullopt);
  ASSERT_TRUE(store->night());
  EXPECT_EQ(store->night()->timeInBedMinutes, 425);

  store->showRoom("room/7 a");  // the same room: no second request
  settle();
  EXPECT_EQ(http->seen.size(), 1u);
}

// Each failure ends in what the summary says of it (the technical reason is logged); a room the broker knows no
// night of is no failure.
TEST_F(LatestNightStoreTest, EachFailureEndsInItsMessage) {
  struct Case {
    const char* name;
    std::string broker;
    bool jwt;
    std::optional<std::string> oid;
    int status;
    std::string body;
    const char* expected;
  };
  const std::vector<Case> cases{
      {"empty URL", "", true, "r1", 200, "{}", kUnavailable},
      {"no JWT", "https://broker.test", false, "r1", 200, "{}", kUnavailable},
      {"no oid", "https://broker.test", true, std::nullopt, 200, "{}", kUnavailable},
      {"404", "https://broker.test", true, "r1", 404, "{}", "(none)"},
      {"403", "https://broker.test", true, "r1", 403, "{}", kRefused},
      {"500", "https://broker.test", true, "r1", 500, "{}", kServerFailed},
      {"data not a list", "https://broker.test", true, "r1", 200, R"({"data":3})", kServerFailed},
  };
  // A 200 with no "data" is no failure, so the first three messages come from the missing URL,
  // token or oid and not from the answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the token of the case before; otherwise "no JWT" would still find one.
    tokens->clearUserSessions();
    if (c.jwt) tokens->setUserJWT("https://elsewhere.test", "primary-jwt");  // the primary token stands in
    http->status = c.status;
    http->body = c.body;
    // A new store for each case, since "r1" shown twice in the same store would send no second
    // request.
    auto store = make(c.broker);
    store->showRoom(c.oid);
    settle();
    EXPECT_FALSE(store->loading());
    EXPECT_EQ(store->error().value_or("(none)"), c.expected);
    EXPECT_FALSE(store->night());
  }
  // A body that is not JSON is a failure with the parser's text, not a crash.
  tokens->setUserJWT("https://broker.test", "jwt");
  http->status = 200;
  http->body = "<html>";
  auto store = make("https://broker.test");
  store->showRoom("r1");
  settle();
  EXPECT_EQ(store->error(), std::optional<std::string>(kServerFailed));
  // No night at all is no failure.
  http->body = R"({"status":200})";
  // reload asks again for the room already shown, where showRoom would do nothing. It must also
  // clear the error left by the load before.
  store->reload();
  settle();
  EXPECT_EQ(store->error(), std::nullopt);
  EXPECT_FALSE(store->night());
  http->status = 404;
  store->reload();
  settle();
  EXPECT_EQ(store->error(), std::nullopt);
  EXPECT_FALSE(store->night());
}

TEST_F(LatestNightStoreTest, AStalledBrokerTimesOutAfter30Seconds) {
  tokens->setUserJWT("https://broker.test", "jwt");
  http->stall = true;
  auto store = make("https://broker.test");
  store->showRoom("r1");
  // One millisecond short of the limit the load must still be running; the next step makes it
  // exactly 30,000 ms.
  scheduler_.advance(29'999ms);
  EXPECT_TRUE(store->loading());
  scheduler_.advance(1ms);
  settle();
  EXPECT_FALSE(store->loading());
  EXPECT_EQ(store->error(), std::optional<std::string>(kUnreachable));
}

TEST_F(LatestNightStoreTest, AnAnswerForThePreviousRoomIsDropped) {
  tokens->setUserJWT("https://broker.test", "jwt");
  // The first room's answer ends last, with its time-out.
  http->stallFor = [](const std::string& url) { return url.find("/room/old") != std::string::npos; };
  http->body = R"({"data":[{"TimeInBedMinutes":2}]})";
  auto store = make("https://broker.test");
  store->showRoom("old");
  // Asked while the first request still hangs, so two loads overlap and only the second may change
  // what is shown.
  store->showRoom("new");
  settle();
  // Goes past the old request's 30 seconds. If its end were not dropped, kUnreachable would appear
  // beside or instead of the new room's night.
  scheduler_.advance(31s);
  settle();
  ASSERT_TRUE(store->night());
  EXPECT_EQ(store->night()->timeInBedMinutes, 2);
  EXPECT_EQ(store->error(), std::nullopt);
  EXPECT_EQ(store->loads(), 2);
}

TEST(SleepRules, CardTilesAndChronogram) {
  // 425 is 7 * 60 + 5, and the minutes get two digits only when hours stand before them.
  EXPECT_EQ(fmtMinutes(425), "7h 05m");
  EXPECT_EQ(fmtMinutes(45), "45m");
  EXPECT_EQ(fmtMinutes(0), "0m");
  // 0.856 is 85.6 percent, rounded to 86; 1.4 would be 140 and is held at 100.
  EXPECT_EQ(efficiencyPercent(0.856), 86);
  EXPECT_EQ(efficiencyPercent(1.4), 100);
  EXPECT_EQ(efficiencyPercent(std::nullopt), 0);
  EXPECT_EQ(qualityIndex(ulvicore::SleepQuality::good), SleepQualityIndex::good);
  EXPECT_EQ(qualityIndex(ulvicore::SleepQuality::agitated), SleepQualityIndex::agitated);
  // A value the enum does not know and a missing value share the same index.
  EXPECT_EQ(qualityIndex(ulvicore::SleepQuality::swaggerGeneratedUnknown), SleepQualityIndex::interrupted);
  EXPECT_EQ(qualityIndex(std::nullopt), SleepQualityIndex::interrupted);

  ulvicore::NightSleepDto night;
  night.segments = {{.start = at("2026-03-01T22:00:00Z"), .end = at("2026-03-01T23:00:00Z"), .code = 30},
                    {.start = at("2026-03-01T23:00:00Z"), .end = at("2026-03-01T23:30:00Z"), .code = 44},
                    {.start = std::nullopt, .end = at("2026-03-01T23:40:00Z"), .code = 44},
                    {.start = at("2026-03-01T23:30:00Z"), .end = at("2026-03-02T00:00:00Z"), .code = 44}};
  const auto segments = localSegments(night);
  // The third segment has no start and is left out. The two kept segments with code 44 touch at
  // 23:30 and are still counted separately by bedExits.
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(bedExits(segments), 2);
  // A block is left edge, width and code. The span is 120 minutes over a width of 200, so 60
  // minutes take 100 and 30 minutes take 50.
  EXPECT_EQ(chronogramBlocks(segments, 200),
            (std::vector<ChronogramBlock>{{0, 100, 30}, {100, 50, 44}, {150, 50, 44}}));
  // 05:00 lies well past the last end, and the fraction stops at 1.
  EXPECT_DOUBLE_EQ(fractionOf(at("2026-03-02T05:00:00Z"), segments.front().start, segments.back().end), 1.0);

  // A span of zero or less puts every block at the left edge, 0.5 wide.
  const std::vector<SleepSegment> backwards{{at("2026-03-02T00:00:00Z"), at("2026-03-02T01:00:00Z"), 30},
                                            {at("2026-03-01T22:00:00Z"), at("2026-03-01T23:00:00Z"), 31}};
  // The span runs from the first segment's start to the last one's end, here from midnight back to
  // 23:00, minus one hour. Dividing by it would give negative positions.
  EXPECT_EQ(chronogramBlocks(backwards, 200), (std::vector<ChronogramBlock>{{0, 0.5, 30}, {0, 0.5, 31}}));
}

}  // namespace
}  // namespace tevra::sleep
