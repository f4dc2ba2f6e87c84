// The notification events store and its page use case against the loopback server, over the fleet world.
#include "ulvi_common/domain/store/notification/notification_events_store.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "ulvi_common/domain/usecase/notification/get_notification_events_use_case.h"

namespace ulvi {
namespace {

using base::json::Json;
using tevra::test::Reply;
using usecase::NotificationEventsPagination;

// Builds one notification event as raw JSON text. Only the id differs between rows, so tests tell
// loaded events apart by notificationId alone.
std::string row(const std::string& id) {
  return R"({"notificationId":")" + id + R"(","notificationCreatedAt":"2026-03-02T09:00:00Z",)" +
         R"("notificationType":"TwilioCall","organizationLabel":"org"})";
}

// Wraps rows in the core server's envelope, where the list sits under "data" twice and the
// pagination lies beside the inner list. The pagination argument is raw JSON, so a test can pass a
// malformed one. Empty text leaves the key out: corePage({"n1"}, "") gives
// {"data":{"data":[row]}}.
std::string corePage(const std::vector<std::string>& ids, const std::string& pagination) {
  std::string rows;
  for (const auto& id : ids) rows += (rows.empty() ? "" : ",") + row(id);
  return R"({"data":{"data":[)" + rows + "]" + (pagination.empty() ? "" : R"(,"pagination":)" + pagination) + "}}";
}

class NotificationEventsTest : public usecase::test::FleetUseCaseTest {
 protected:
  // Declared before the store, so the organization is set up by the time the store and its use
  // case are built.
  std::shared_ptr<ObservableOrganization> org = coreOrg("org");
  std::shared_ptr<NotificationEventsStore> store = NotificationEventsStore::create(
      {.useCase = std::make_shared<usecase::GetNotificationEventsUseCase>(
           usecase::GetNotificationEventsUseCase::Deps{.clients = clients, .current = fleet, .fleet = fleet}),
       .timeZone = "UTC"});
  // Both literals have to parse, because the results are dereferenced unchecked. The end is the
  // last second of March, not the first of April.
  NotificationEventsDateRange march{*wire::parseDateTime("2026-03-01T00:00:00"),
                                    *wire::parseDateTime("2026-03-31T23:59:59")};

  // Choosing a range also loads the first page, so this one call brings the store from fresh to
  // loaded.
  void open() { run(store->setDateRange(march, ApiType::ulvicore, "month", coreUrl, "org")); }
  // Counts only requests to the core events path, from 0. The at() throws when fewer were sent, so
  // a missing request fails the test instead of reading past the end.
  Json sent(std::size_t i) { return Json::parse(server.requestsTo("/core/report/notification-events").at(i).body); }
};

TEST_F(NotificationEventsTest, AFreshStoreNeedsADateRangeAndHasNothingMore) {
  EXPECT_FALSE(store->hasMoreData());
  EXPECT_EQ(store->currentPage(), 1);
  EXPECT_EQ(store->totalEvents(), 0);
  run(store->loadEvents(ApiType::ulvicore, coreUrl, "org"));
  EXPECT_EQ(store->error(), "Date range is required");
  // With nothing more to load this returns without a request. The check below also covers the load
  // refused above for want of a range.
  run(store->loadMore());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(NotificationEventsTest, LoadMoreAsksTheNextPageAndAppendsIt) {
  // The answer to the first request claims page 2 although page 1 was asked. That shows the store
  // takes its position from the server's answer: the next request must be 2 + 1 = 3, not 1 + 1 =
  // 2.
  server.route("POST", "/core/report/notification-events", [](const tevra::test::RecordedRequest& r) {
    const bool third = Json::parse(r.body).at("page") == 3;
    return third ? Reply::json(corePage({"n3"}, R"({"page":3,"total":3,"hasNextPage":false})"))
                 : Reply::json(corePage({"n1", "n2"}, R"({"page":2,"total":3,"hasNextPage":true})"));
  });
  run(store->setSearchTerm("ann", ApiType::ulvicore, coreUrl, "org"));  // no range yet: nothing sent
  open();
  EXPECT_EQ(store->events().size(), 2u);
  EXPECT_TRUE(store->hasMoreData());
  EXPECT_EQ(store->currentPage(), 2);
  // The search term set before any range existed was kept and goes out here as the recipient.
  EXPECT_EQ(sent(0), Json::parse(R"({"organizationLabel":"org","dateFrom":"2026-03-01T00:00:00.000",
      "dateTo":"2026-03-31T23:59:59.000","recipient":"ann","page":1,"limit":50})"));

  run(store->loadMore());
  EXPECT_EQ(sent(1).at("page"), 3);
  EXPECT_EQ(sent(1).at("limit"), 50);
  ASSERT_EQ(store->events().size(), 3u);
  EXPECT_EQ(store->events()[2].notificationId, "n3");
  EXPECT_FALSE(store->hasMoreData());

  // A cleared search sends no recipient.
  run(store->setSearchTerm("", ApiType::ulvicore, coreUrl, "org"));
  // Changing the term reloads at once, which makes this the third request, index 2.
  EXPECT_FALSE(sent(2).contains("recipient"));
}

TEST_F(NotificationEventsTest, APageThatDoesNotDecodeKeepsTheLoadedPagesAndSetsTheError) {
  server.route("POST", "/core/report/notification-events",
               Reply::json(corePage({"n1"}, R"({"page":1,"total":9,"hasNextPage":true})")));
  open();
  ASSERT_EQ(store->events().size(), 1u);
  // Kept to show that a failed further page leaves the position untouched, so the same page can be
  // asked again.
  const auto loaded = store->pagination();

  // A further page that fails is only logged.
  server.route("POST", "/core/report/notification-events", Reply::json("{}", 500));
  run(store->loadMore());
  EXPECT_EQ(store->events().size(), 1u);
  EXPECT_EQ(store->pagination(), loaded);
  EXPECT_FALSE(store->error());

  // The list in this answer is readable and only the page number is not. The store must still show
  // n1 rather than n7: an answer is applied whole or not at all.
  server.route("POST", "/core/report/notification-events", Reply::json(corePage({"n7"}, R"({"page":"one"})")));
  // A new filter starts a fresh load rather than a further page, and a failure there does reach
  // error().
  run(store->setNotificationType("Email", ApiType::ulvicore, coreUrl, "org"));
  ASSERT_TRUE(store->error());
  EXPECT_TRUE(store->error()->starts_with("Unexpected error: ")) << *store->error();
  EXPECT_EQ(store->events().size(), 1u);
  EXPECT_EQ(store->events()[0].notificationId, "n1");
  EXPECT_FALSE(store->isLoading());
}

TEST_F(NotificationEventsTest, AnOrganizationOnTheOpenApiAsksTheConfiguredClient) {
  auto open = openOrg("open-org");
  // The open API answers with the list directly under "data" and snake_case pagination keys,
  // unlike the core envelope. The bare 7 is an element that is not an object.
  server.route("POST", "/open/report/notification-events",
               Reply::json(R"({"data":[)" + row("o1") + R"(,7],"pagination":{"total_pages":4,"has_next_page":true}})"));
  run(store->setDateRange(march, ApiType::openAPI, "month", openUrl, "open-org"));
  EXPECT_FALSE(store->error());
  ASSERT_EQ(store->events().size(), 1u);  // the element that is no object is dropped
  EXPECT_EQ(store->pagination()->totalPages, 4);
  EXPECT_TRUE(store->hasMoreData());
  EXPECT_EQ(store->currentPage(), 1);  // no "page": the first

  // Once the configured address differs, the organization's own URL no longer matches a usable
  // client, and the load ends in an error message.
  clients->openUrl = server.url("/none");
  run(store->loadEvents(ApiType::openAPI, openUrl, "open-org"));
  EXPECT_EQ(store->error(), "OpenAPI not available");
}

struct RangeCase {
  const char* zone;
  const char* start;
  const char* end;
};

// The start is today's local midnight less 90 times 24 hours, not the midnight 90 calendar days
// ago. In Brussels, 15 June 00:00 summer time is 14 June 22:00 UTC; 90 days earlier is 16 March
// 22:00 UTC, which is 23:00 winter time.
TEST(NotificationEventsDefaults, NinetyDaysOfFixedLengthBackFromTodaysEnd) {
  const RangeCase cases[] = {
      {"UTC", "2024-03-17T00:00:00.000", "2024-06-15T23:59:59.000"},
      // Clocks went forward within the period: the start lies an hour before midnight.
      {"Europe/Brussels", "2024-03-16T23:00:00.000", "2024-06-15T23:59:59.000"},
  };
  // 10:00 UTC is noon in Brussels, so both zones agree that today is 15 June.
  base::sys::FakeClock clock(std::chrono::sys_days{std::chrono::year{2024} / std::chrono::June / 15} +
                             std::chrono::hours(10));
  base::sys::ScopedClock scoped(clock);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    // The default range needs only the zone and the clock, so no use case is given.
    auto store = NotificationEventsStore::create({.timeZone = c.zone});
    const auto range = store->defaultRange();
    EXPECT_EQ(wire::formatDateTime(range.start), c.start);
    EXPECT_EQ(wire::formatDateTime(range.end), c.end);
  }
}

}  // namespace
}  // namespace ulvi
